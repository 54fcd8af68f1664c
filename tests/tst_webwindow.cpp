// The web services in the window, offscreen: the last available firmware dialog (rows, order,
// colours, failures said, Download through the save dialog, read once per run), the download
// progress window, and the update check from the Help menu up to starting the file.

#include "dialogs/savedialog.h"
#include "dialogs/tffirmwareversiondlg.h"
#include "dialogs/webwindows.h"
#include "fixtures/httpserver.h"
#include "fixtures/testports.h"
#include "mainwindow/tfmainform.h"
#include "settings/inifile.h"
#include "settings/settingspath.h"
#include "translation/language.h"
#include "web/webfileinfo.h"
#include "widgets/messagebox.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Builds one META line of a list file as the test server hands it out, with the field name in
// HTTP-EQUIV, the value in CONTENT and a CRLF at the end. For example, meta("FileSize", "1023")
// gives a single line carrying FileSize and 1023.
QByteArray meta(const char *name, const QByteArray &value)
{
    return "<META HTTP-EQUIV=\"" + QByteArray(name) + "\" CONTENT=\"" + value + "\">\r\n";
}

// Closes the firmware dialog once it is shown (after its list has been read).
void acceptFirmwareDialogWhenShown(QObject *context)
{
    // The timer is parented to the context object, so it goes away with that object even if the
    // dialog never shows. It polls every 20 ms because the dialog appears only after its list has
    // been read. deleteLater stops the polling after the first accept, so each opening of the
    // dialog needs its own call.
    auto *timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        TFFirmwareVersionDlg *dialog = TFFirmwareVersionDlg::instance();
        if (dialog && dialog->isVisible()) {
            dialog->accept();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

// Receives the file URLs that QDesktopServices would otherwise open. It records each URL instead
// of launching it, so updateCheck can tell whether the downloaded update would have been started.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // Must stay a slot named open, because setUrlHandler is given that method name as a string.
    void open(const QUrl &url) { opened << url; }
};

} // namespace

class TestWebWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void progressWindow();
    void cancelInTheProgressWindow();
    void firmwareDialog();
    void firmwareTraceInLoadOrder();
    void updateCheck_data();
    void updateCheck();
    void serverTextIsShownAsItIs();

private:
    std::unique_ptr<TFMainForm> newForm();
    // Built once in initTestCase and shared by every test. Its base() URL is written as the
    // WebServer setting before each test, so each new form fetches from it.
    std::unique_ptr<HttpServer> FServer;
    // One folder for the whole run. Tests that save files use distinct names in it, such as the
    // per-row names in updateCheck.
    QTemporaryDir FDir;
};

void TestWebWindow::initTestCase()
{
    useTestPorts();
    FServer = std::make_unique<HttpServer>();
}

void TestWebWindow::init()
{
    // Each test starts from empty settings. Only the WebServer entry of the Global section is
    // written, so the forms created later read the test server's address.
    QDir(SettingsPath::folder()).removeRecursively();
    QVERIFY(QDir().mkpath(SettingsPath::folder()));
    IniFile ini(SettingsPath::fileName());
    ini.writeString(u"Global"_qs, u"WebServer"_qs, FServer->base());
    QVERIFY(ini.save());
    Language::setCurrentLanguage(u"en"_qs);
    // Turned off again in cleanup. serverTextIsShownAsItIs also turns it off so that real message
    // boxes appear; the other tests read their boxes back through takeRecords.
    MessageBox::setAnswering(true);
}

void TestWebWindow::cleanup()
{
    MessageBox::setAnswering(false);
    // Clears the runner because the lambdas given to setRunner capture locals of a test that has
    // ended by reference.
    SaveDialog::setRunner({});
}

std::unique_ptr<TFMainForm> TestWebWindow::newForm()
{
    auto form = std::make_unique<TFMainForm>();
    form->show();
    // Uses qFatal because QVERIFY can only return from a void function, and this helper returns
    // the form.
    if (!QTest::qWaitForWindowExposed(form.get()))
        qFatal("the main window was not shown");
    return form;
}

void TestWebWindow::progressWindow()
{
    TWebDlProgress window;
    QSignalSpy cancels(&window, &TWebDlProgress::cancelClicked);
    window.setCaption(u"Downloading file..."_qs);
    // The counts are shown with group separators: 1234 and 1234567 read as 1,234 and 1,234,567.
    window.showProgress(1234, 1234567);
    QCOMPARE(window.findChild<QLabel *>(u"lblProgress"_qs)->text(),
             u"1,234 of 1,234,567 bytes received."_qs);
    auto *bar = window.findChild<QProgressBar *>(u"pbarProgress"_qs);
    // 617284 of 1234567 is 50.00004 %, so the bar shows 50.
    window.showProgress(617284, 1234567);
    QCOMPARE(bar->value(), 50);
    // A smaller count than before leaves the bar at the highest value it has reached.
    window.showProgress(1000, 1234567); // never back
    QCOMPARE(bar->value(), 50);
    // A total of -1 means the length is unknown, so the bar keeps its last value.
    window.showProgress(5000, -1); // no length: the bar stays
    QCOMPARE(bar->value(), 50);
    // Escape acts as Cancel: it emits cancelClicked exactly once and also sets userCancel.
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(cancels.count(), 1);
    QVERIFY(window.userCancel());
}

void TestWebWindow::cancelInTheProgressWindow()
{
    // A 4 MiB body, requested through the /slow/ prefix below, so the transfer is still running
    // when Cancel is clicked.
    FServer->put(u"files/big.zip"_qs, QByteArray(4 * 1024 * 1024, 'b'));
    QWidget owner;
    owner.show();
    TtavWebFileInfo web;
    // Gives the progress window an owner; the poll below finds the window as a child of that
    // owner.
    WebWindows::attach(web, &owner);
    // The user presses Cancel once the window shows some progress.
    QTimer poll;
    // Clicks Cancel only once the label has text, that is, after at least one progress report.
    // This way the cancel hits a download that is already under way.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *window = owner.findChild<TWebDlProgress *>();
        if (window && window->isVisible() &&
            !window->findChild<QLabel *>(u"lblProgress"_qs)->text().isEmpty()) {
            QTest::mouseClick(window->findChild<QPushButton *>(u"btnCancel"_qs), Qt::LeftButton);
            poll.stop();
        }
    });
    poll.start(10);
    const QString target = FDir.filePath(u"cancelled.zip"_qs);
    {
        // Writes content at the target first, to show that a cancelled download leaves the earlier
        // file untouched.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the file before");
    }
    // DoDownload returns false when cancelled. LastError then holds the text compared on the next
    // line.
    QVERIFY(!web.DoDownload(FServer->base() + u"/slow/files/big.zip"_qs, target,
                            u"Downloading file..."_qs));
    QCOMPARE(web.LastError(), u"404: Connection aborted on request"_qs);
    // The file there before stays as it was; nothing of the partial data is left.
    QFile old(target);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the file before"));
    // Lists the target's name followed by any suffix, hidden files included. An empty list shows
    // that no partial file is left beside the target.
    QCOMPARE(QDir(FDir.path()).entryList({u"cancelled.zip.*"_qs}, QDir::Files | QDir::Hidden),
             QStringList());
    // QTRY allows the window to close or hide after DoDownload has returned; it may also already
    // be gone.
    QTRY_VERIFY(!owner.findChild<TWebDlProgress *>() ||
                !owner.findChild<TWebDlProgress *>()->isVisible());
}

void TestWebWindow::firmwareDialog()
{
    // List files are served from this folder. Only n2.txt and k3.txt exist, so the other list
    // files the dialog asks for answer 404.
    const QString folder = u"ftp/media/firmware/"_qs;
    // The SHA256 line of n2.txt carries the hex digest of these exact bytes, so the download of
    // n2fw.zip matches it.
    const QByteArray archive("PK archive of n2fw");
    FServer->put(
        folder + u"n2.txt"_qs,
        meta("FileVersion", "2.0") + meta("FileName", "n2fw.n2") + meta("FileSize", "1048576") +
            meta("FileDate", "12/03/2024") +
            meta("DownloadURL", FServer->base().toUtf8() + "/files/n2fw.zip") +
            meta("SHA256", QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex()));
    // k3.txt has neither a SHA256 nor a FileDate line. It is used later for the download that
    // cannot be verified.
    FServer->put(folder + u"k3.txt"_qs, meta("FileVersion", "1.0") + meta("FileName", "k3.k3") +
                                            meta("FileSize", "1023") +
                                            meta("DownloadURL", FServer->base().toUtf8() + "/x"));
    FServer->put(u"files/n2fw.zip"_qs, archive);
    auto form = newForm();

    // Armed before trigger so that it is already polling when the dialog appears.
    acceptFirmwareDialogWhenShown(this);
    form->findChild<QAction *>(u"Lastavailablefirmware1"_qs)->trigger();
    TFFirmwareVersionDlg *dialog = TFFirmwareVersionDlg::instance();
    QVERIFY(dialog);

    // The ten missing list files are said, one box each; the loading went on.
    const auto records = MessageBox::takeRecords();
    QCOMPARE(records.size(), 20); // the status box of the component, then the dialog's
    QCOMPARE(records.at(1).text, u"Get Firmware info failed\r\n404: Not Found"_qs);

    auto *table = dialog->findChild<QTableWidget *>(u"cxGrid1DBTableView1"_qs);
    QCOMPARE(table->rowCount(), 11);
    QStringList printers;
    for (int row = 0; row < table->rowCount(); ++row)
        printers << table->item(row, 0)->text();
    // The rows must already be in the sorted order of their printer-name column.
    QStringList sorted = printers;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(printers, sorted);
    QCOMPARE(table->currentRow(), 0);
    // The first two rows carry different background colours, compared exactly.
    QCOMPARE(table->item(0, 0)->background().color(), QColor(0xF0, 0xFF, 0xF0));
    QCOMPARE(table->item(1, 0)->background().color(), QColor(0xFF, 0xF5, 0xF0));
    // Row 0 is the n2 row: 1048576 bytes divided by 1048576 is 1.00, written with the system
    // locale's decimal sign and two decimals.
    QCOMPARE(table->item(0, 3)->text(), QLocale::system().toString(1.0, 'f', 2) + u" MB"_qs);
    QCOMPARE(table->horizontalHeaderItem(5)->text(), u"Download"_qs);

    // Download: the archive's name proposed, ".zip" added to the name chosen.
    QString proposed;
    const QString chosen = FDir.filePath(u"saved.n2"_qs);
    // Stands in for the save dialog. It records the proposed name and returns the chosen path with
    // filter index 0.
    SaveDialog::setRunner([&](QWidget *, const QString &name, const QStringList &) {
        proposed = name;
        return SaveDialog::Choice{chosen, 0};
    });
    dialog->downloadRow(0);
    QCOMPARE(proposed, u"n2fw.n2"_qs);
    // With filter 0 the download gets ".zip" appended, so the chosen "saved.n2" is written as
    // "saved.n2.zip".
    QFile saved(chosen + u".zip"_qs);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), archive);
    // Exactly one box, because saved.n2.zip did not exist yet and there was no replace question.
    auto done = MessageBox::takeRecords();
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.first().text, u"Firmware download completed"_qs);

    // A row whose list publishes no checksum, to the same name: the dialog asked about
    // "saved.n2", so replacing "saved.n2.zip" is asked first. Then downloaded, and the box says
    // it is not verified.
    FServer->put(u"x"_qs, "PK k3");
    // The row is looked up by name because rows follow sort order rather than the order the files
    // were served in.
    const int k3 = int(printers.indexOf(u"K3"_qs));
    QVERIFY(k3 >= 0);
    dialog->downloadRow(k3);
    done = MessageBox::takeRecords();
    QCOMPARE(done.size(), 2);
    QCOMPARE(done.first().kind, MessageBox::Kind::Question);
    QVERIFY(done.first().text.contains(u"saved.n2.zip already exists."_qs));
    QCOMPARE(done.last().text, u"Firmware download completed\r\nThe list publishes no SHA-256 "
                               u"checksum for it: the file is not verified."_qs);
    // 5 bytes is "PK k3", the body served at "x", so the earlier archive was replaced.
    QCOMPARE(QFile(chosen + u".zip"_qs).size(), 5);

    // Answered "no": the file stays as it was.
    MessageBox::queueConfirmAnswer(false);
    dialog->downloadRow(0);
    done = MessageBox::takeRecords();
    QCOMPARE(done.size(), 1);
    QCOMPARE(QFile(chosen + u".zip"_qs).size(), 5);

    // Read once per run: a second opening shows the same rows without fetching.
    QDir(FServer->folder()).removeRecursively();
    acceptFirmwareDialogWhenShown(this);
    form->findChild<QAction *>(u"Lastavailablefirmware1"_qs)->trigger();
    QCOMPARE(TFFirmwareVersionDlg::instance(), dialog);
    QCOMPARE(table->rowCount(), 11);
    QVERIFY(MessageBox::takeRecords().isEmpty());
    // instance() returned the same dialog on the second opening. Deleting it here keeps the next
    // test from getting this one back with its old rows.
    delete dialog;
}

void TestWebWindow::firmwareTraceInLoadOrder()
{
    // With /debug the list's trace (FirmwareVersion.txt on the desktop) follows the loading: list
    // file after list file, each in the catalogue's order; the table shows printer-name order.
    const QString folder = u"ftp/media/firmware/"_qs;
    FServer->put(folder + u"n2.txt"_qs, meta("FileVersion", "2.0") + meta("FileName", "n2fw.n2") +
                                            meta("FileSize", "1048576") +
                                            meta("DownloadURL", FServer->base().toUtf8() + "/x"));
    FServer->put(folder + u"k3.txt"_qs, meta("FileVersion", "1.0") + meta("FileName", "k3.k3") +
                                            meta("FileSize", "1023") +
                                            meta("DownloadURL", FServer->base().toUtf8() + "/x"));
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Creates the desktop folder if it is missing, so the trace file can be written there.
    QVERIFY(QDir().mkpath(desktop));
    // The /debug argument turns on the trace file that is read below.
    auto form = std::make_unique<TFMainForm>(QStringList{u"/debug"_qs});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    acceptFirmwareDialogWhenShown(this);
    form->findChild<QAction *>(u"Lastavailablefirmware1"_qs)->trigger();
    // Clears the failure boxes of the missing list files so they do not reach later tests.
    MessageBox::takeRecords(); // the list files the server lacks
    QFile trace(QDir(desktop).filePath(u"FirmwareVersion.txt"_qs));
    QVERIFY(trace.open(QIODevice::ReadOnly));
    QStringList printers;
    for (const QByteArray &line : trace.readAll().split('\n')) {
        // Keeps only the printer-name lines. 14 is the length of "PRINTER_NAME:", which is 13
        // characters, plus the tab.
        if (line.startsWith("PRINTER_NAME:\t"))
            printers << QString::fromUtf8(line.mid(14).trimmed());
    }
    QCOMPARE(printers,
             (QStringList{u"K3"_qs, u"K2+"_qs, u"K4+, K4.3+, K4+M, K4+T"_qs, u"K6+"_qs, u"K8+"_qs,
                          u"Ostrel+2, Ostrel+4, Ostrel+6"_qs, u"Ostrel C6"_qs, u"Vinta4"_qs,
                          u"ZEB4, ZEB6"_qs, u"FEN4, FEN6"_qs, u"GRAU4M, GRAU4T"_qs}));
    auto *table =
        TFFirmwareVersionDlg::instance()->findChild<QTableWidget *>(u"cxGrid1DBTableView1"_qs);
    // The trace starts with K3, in loading order, while the table's first row is "FEN4, FEN6",
    // first in name order.
    QCOMPARE(table->item(0, 0)->text(), u"FEN4, FEN6"_qs);
}

void TestWebWindow::updateCheck_data()
{
    // An empty published version marks the row where the list file is removed, so its page answers
    // 404.
    QTest::addColumn<QByteArray>("published");
    // When false, the SHA256 line holds 64 'f' characters, a hex digest that differs from the one
    // of the served program.
    QTest::addColumn<bool>("sumMatches");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("lastBox");
    QTest::newRow("newer, checksum matches: started, the window closes")
        << QByteArray("99.0") << true << true << "Do you want to install the update now?";
    QTest::newRow("newer, checksum differs: not saved, not started")
        << QByteArray("99.0") << false << false
        << "An error occurred while downloading the update.\r\nError: \"its SHA-256 checksum";
    QTest::newRow("no newer version")
        << QByteArray("1.0") << true << false << "There is no update available.";
    QTest::newRow("no page") << QByteArray() << true << false
                             << "Checking for a newer version of Quorvane failed\r\n404: Not Found";
}

void TestWebWindow::updateCheck()
{
    QFETCH(QByteArray, published);
    QFETCH(bool, sumMatches);
    QFETCH(bool, started);
    QFETCH(QString, lastBox);
    const QByteArray program("new program");
    FServer->put(
        u"ftp/media/firmware/Quorvane.txt"_qs,
        meta("Version", published) + meta("FileName", "quorvane-99.deb") +
            meta("DownloadURL", FServer->base().toUtf8() + "/files/q.deb") +
            meta("SHA256",
                 sumMatches ? QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex()
                            : QByteArray(64, 'f')));
    FServer->put(u"files/q.deb"_qs, program);
    // The list file is put and then deleted, so the "no page" row sees a missing file rather than
    // an empty one.
    if (published.isEmpty())
        QFile::remove(FServer->folder() + u"/ftp/media/firmware/Quorvane.txt"_qs);
    // Names the target from the hash of the row's data tag, so the rows do not share a file in the
    // one folder.
    const QString target =
        FDir.filePath(u"update-%1"_qs.arg(qHash(QByteArray(QTest::currentDataTag()))));
    SaveDialog::setRunner([&](QWidget *, const QString &, const QStringList &) {
        return SaveDialog::Choice{target, 2}; // "All Files": the name as typed
    });
    UrlCatcher catcher;
    // Starting the saved update goes through QDesktopServices with a file URL. The catcher records
    // that URL instead of running anything.
    QDesktopServices::setUrlHandler(u"file"_qs, &catcher, "open");
    auto form = newForm();
    form->findChild<QAction *>(u"CheckForUpdate1"_qs)->trigger();
    // Unset before the checks, so the handler does not outlive catcher, which is a local.
    QDesktopServices::unsetUrlHandler(u"file"_qs);

    const auto records = MessageBox::takeRecords();
    QVERIFY(!records.isEmpty());
    // Only the last box is checked, and only for containing the expected text. On failure the full
    // text is printed.
    QVERIFY2(records.last().text.contains(lastBox), qPrintable(records.last().text));
    QCOMPARE(catcher.opened.size(), started ? 1 : 0);
    if (started) {
        QCOMPARE(catcher.opened.first(), QUrl::fromLocalFile(target));
        QTRY_VERIFY(!form->isVisible()); // the program ends for the update
    } else {
        QVERIFY(form->isVisible());
    }
    // Only a newer version whose checksum matches leaves a file at the target. A mismatch leaves
    // none, as the data row says it is not saved.
    if (published == "99.0" && sumMatches)
        QCOMPARE(QFileInfo(target).size(), program.size());
    else
        QVERIFY(!QFileInfo::exists(target));
}

void TestWebWindow::serverTextIsShownAsItIs()
{
    // A reason phrase with markup reaches the real box as text: shown as the server sent it,
    // with no bold and no link to click.
    IniFile ini(SettingsPath::fileName());
    QVERIFY(ini.load());
    FServer->put(u"phrase"_qs, "Not <b>Found</b> <a href=http://x>link</a>");
    // Points the web server setting at the /reason/404/phrase prefix of the test server. The
    // requests of the update check then get the marked-up phrase as their reason.
    ini.writeString(u"Global"_qs, u"WebServer"_qs, FServer->base() + u"/reason/404/phrase"_qs);
    QVERIFY(ini.save());
    // Real boxes now appear; the poll below reads them and closes them.
    MessageBox::setAnswering(false);
    auto form = newForm();
    QString shown; // of the last box: the status code's box comes first
    Qt::TextFormat format = Qt::AutoText;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        // Records the label text and format of each visible box, then accepts it. The values of
        // the last box stay in shown and format.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            const auto *label = box->findChild<QLabel *>(u"qt_msgbox_label"_qs);
            shown = label->text();
            format = label->textFormat();
            box->accept();
        }
    });
    poll.start(10);
    form->findChild<QAction *>(u"CheckForUpdate1"_qs)->trigger();
    // PlainText shows that the label does not interpret the markup.
    QCOMPARE(format, Qt::PlainText);
    QVERIFY2(shown.endsWith(u"404: Not <b>Found</b> <a href=http://x>link</a>"_qs),
             qPrintable(shown));
}

QTEST_MAIN(TestWebWindow)
#include "tst_webwindow.moc"

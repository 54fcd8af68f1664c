// The main window, driven as a user drives it, offscreen: the model rules, the settings file,
// the Update button through the progress window to the printer emulator, and the keyboard.

#include "dialogs/tfcomportdlg.h"
#include "dialogs/tfftppassword.h"
#include "dialogs/tfparallelportdlg.h"
#include "dialogs/tfprogressdlg.h"
#include "dialogs/tfusbprinters.h"
#include "dialogs/twophaseprogressbar.h"
#include "fixtures/cupsserver.h"
#include "fixtures/fakeclock.h"
#include "fixtures/ftpserver.h"
#include "fixtures/models.h"
#include "fixtures/printeremulator.h"
#include "fixtures/ptypair.h"
#include "fixtures/testports.h"
#include "mainwindow/appstyle.h"
#include "mainwindow/filenameedit.h"
#include "mainwindow/tfmainform.h"
#include "settings/settingspath.h"
#include "testfiles.h"
#include "transfer/sendthread.h"
#include "transfer/systemports.h"
#include "translation/language.h"
#include "widgets/busycursor.h"
#include "widgets/messagebox.h"
#include "workflow/updatesession.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSvgWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using MessageBox::Kind;

namespace {

// Drives the main window offscreen as a user does. Each test makes a window through newForm, whose
// install-time count runs on the fake clock FClock, then sets model, port and file by object name
// and clicks buttons. Updates go to local fixtures: a TCP printer emulator, an FTP server, a
// pseudo-terminal and a CUPS server, which record what arrived. Message boxes are answered and
// recorded, and tests take the records to check what the user would have seen. Modal dialogs are
// driven by code queued on a zero-time timer before the call that opens them. The settings folder
// is removed before every test.
template <typename T> T *child(QWidget *parent, const char *name)
{
    T *widget = parent->findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no child %s", name);
    return widget;
}

// Reads cxRadioGroupPort_0, _1 and so on until a number is missing, so the count follows the
// model.
QStringList portCaptions(TFMainForm &form)
{
    QStringList captions;
    for (int i = 0;; ++i) {
        auto *radio = form.findChild<QRadioButton *>(QStringLiteral("cxRadioGroupPort_%1").arg(i));
        if (!radio)
            return captions;
        captions << radio->text();
    }
}

// The same walk over the update kind buttons.
QStringList kindCaptions(TFMainForm &form)
{
    QStringList captions;
    for (int i = 0;; ++i) {
        auto *radio =
            form.findChild<QRadioButton *>(QStringLiteral("cxRadioGroupUpdateKind_%1").arg(i));
        if (!radio)
            return captions;
        captions << radio->text();
    }
}

// Joins the names of the pictures visible within the window, so a single name means exactly one
// picture is shown for the model.
QString visiblePicture(TFMainForm &form)
{
    QStringList visible;
    for (QSvgWidget *picture : form.findChildren<QSvgWidget *>())
        if (picture->isVisibleTo(&form))
            visible << picture->objectName();
    return visible.join(QLatin1Char(','));
}

// The bar inside the progress dialog; child stops the run if it is missing.
TwoPhaseProgressBar *progressBar(TFProgressDlg *dlg)
{
    return child<TwoPhaseProgressBar>(dlg, "cxProgressBar1");
}

// The progress dialog's cancel button.
QPushButton *cancelButton(TFProgressDlg *dlg)
{
    return child<QPushButton>(dlg, "cxButton1");
}

// Whether the install time of the window's update is being counted.
bool countingInstallTime(const TFMainForm &form)
{
    // True only while a session exists and is in its waiting stage, the stage the fake clock
    // counts down.
    return form.session() && form.session()->stage() == UpdateSession::Stage::Waiting;
}

// The information box shown at the end of every successful update.
const QString UpdateDone = QStringLiteral(
    "Update done.\r\nIf your printer is not ready, please press any key on printer to reboot it.");

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaultsWithoutSettingsFile();
    void modelRules_data();
    void modelRules();
    void switchingWithRememberedPort();
    void passwordBoxFollowsEthernet();
    void pppKindOfModel15();
    void fileDialogRemembersFile();
    void settingsRoundTrip();
    void unwritableSettingsFolder();
    void languageWrittenAtClose();
    void debugSwitch_data();
    void debugSwitch();
    void styleMenu();
    void refusalsBeforeSending_data();
    void refusalsBeforeSending();
    void fullFirmwareUpdateOverTcp();
    void cancelDuringTransfer();
    void closeRefusedWhileSending();
    void resultCodes_data();
    void resultCodes();
    void failureBoxSaysWhatThePrinterGot_data();
    void failureBoxSaysWhatThePrinterGot();
    void emptyFileEndsWithUpdateDone();
    void secondKindRunsWithoutProgressWindow();
    void twoPhaseBarColours();
    void keyboard();
    void modelListShowsTenRows();
    void progressWindowCentredOnItsOwner();
    void sameRefusalAsTheCommandLine();
    void handEditedSettings();
    void unreadableSettingsFileLeftAsItIs_data();
    void unreadableSettingsFileLeftAsItIs();
    void settingsChangedWhileTheWindowRuns();
    void fileNameWithALineBreak();
    void failedSaveIsReported();
    void progressReachesTheWindowAtItsPace();
    void serialDialog();
    void parallelDialogAndEmptyList();
    void serialUpdateThroughATerminal();
    void ftpPasswordDialog();
    void ftpUpdateFromTheUpdateButton();
    void usbPrinterChooser();
    void usbUpdateThroughTheChooser();

private:
    std::unique_ptr<TFMainForm> newForm(const QStringList &arguments = {});
    QString writeFile(const QString &name, qint64 size);
    void writeSettings(const QByteArray &text);
    void selectModel(TFMainForm &form, int model);
    // A window set up for an update of the model over raw TCP to the emulator.
    std::unique_ptr<TFMainForm> formForTcpUpdate(int model, const PrinterEmulator &printer,
                                                 const QString &file, int kind = 0);
    // The transfer over, the clock of the window's session is moved on to the end of the
    // install time (after the delay of a USB update): "Update done" comes now, not seconds later.
    void runOutInstallTime(const TFMainForm &form);

    // Shared by every window this object makes; its time moves only when a test calls advance.
    FakeClock FClock; // the window's install time counts by it
    // Holds the firmware files that writeFile makes.
    QTemporaryDir FDir;
};

void TestMainWindow::initTestCase()
{
    useTestPorts();
    // The run must point XDG_CONFIG_HOME at a folder of its own, because init deletes the settings
    // folder before every test.
    QVERIFY(qEnvironmentVariable("XDG_CONFIG_HOME").contains(QStringLiteral("home")));
    // The file chooser returns an empty name unless a test installs its own runner, so no real
    // dialog opens.
    FileNameEdit::setDialogRunner(
        [](QWidget *, const QString &, const QString &, const QString &) { return QString(); });
}

void TestMainWindow::init()
{
    // Every test starts with no settings file.
    QDir(SettingsPath::folder()).removeRecursively();
    MessageBox::setAnswering(true);
}

void TestMainWindow::cleanup()
{
    MessageBox::setAnswering(false);
    // A test that stops during an update can leave the busy cursor on, so it is restored here and
    // the next test's BusyCursor::isSet checks start clear.
    BusyCursor::restore();
}

std::unique_ptr<TFMainForm> TestMainWindow::newForm(const QStringList &arguments)
{
    auto form = std::make_unique<TFMainForm>(arguments);
    // Set before show, so the window's install time counts by FClock from its first update.
    form->setTickerFactory(FClock.factory());
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qFatal("the main window was not shown");
    return form;
}

void TestMainWindow::runOutInstallTime(const TFMainForm &form)
{
    // Waits up to 30 s of real time for the transfer result. Advancing by 0 then starts the count,
    // and 1 s steps follow, at most 3600 of them (an hour of fake time), until the session is
    // over.
    QTRY_VERIFY_WITH_TIMEOUT(form.session() && form.session()->report().code.has_value(), 30000);
    FClock.advance(0);
    for (int step = 0; step < 3600 && !form.session()->isOver(); ++step)
        FClock.advance(1000);
    QVERIFY(form.session()->isOver());
}

QString TestMainWindow::writeFile(const QString &name, qint64 size)
{
    // The file holds size bytes of 'F', so a size of 0 gives an empty file.
    return writeTestFile(FDir.filePath(name), QByteArray(size, 'F'));
}

void TestMainWindow::writeSettings(const QByteArray &text)
{
    QVERIFY(SettingsPath::ensureFolder());
    QFile file(SettingsPath::fileName());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The whole text replaces the file, which closes when the QFile goes out of scope.
    file.write(text);
}

void TestMainWindow::selectModel(TFMainForm &form, int model)
{
    // Goes through the combo box, as a user would, so the window reacts to the model change.
    child<QComboBox>(&form, "cxComboBoxPrinterModel")->setCurrentIndex(model);
}

std::unique_ptr<TFMainForm> TestMainWindow::formForTcpUpdate(int model,
                                                             const PrinterEmulator &printer,
                                                             const QString &file, int kind)
{
    auto form = newForm();
    selectModel(*form, model);
    // Index 3 is the fourth entry, Ethernet in a model with all four ports, such as model 13 in
    // modelRules.
    form->selectPort(3);
    form->selectUpdateKind(kind);
    child<QLineEdit>(form.get(), "JvIPAddress")->setText(QStringLiteral("127.0.0.1"));
    // The emulator listens on a port chosen at run time.
    child<QLineEdit>(form.get(), "cxMaskEditIPPort")->setText(QString::number(printer.port()));
    child<FileNameEdit>(form.get(), "JvFilenameEdit")->setFileName(file);
    return form;
}

void TestMainWindow::defaultsWithoutSettingsFile()
{
    auto form = newForm();
    QCOMPARE(form->windowTitle(), QStringLiteral("Quorvane"));
    QCOMPARE(form->modelIndex(), 0);
    QCOMPARE(form->updateKindIndex(), 0);
    QCOMPARE(form->portIndex(), 0);
    QCOMPARE(child<QLineEdit>(form.get(), "JvIPAddress")->text(), QStringLiteral("192.168.10.110"));
    QCOMPARE(child<QLineEdit>(form.get(), "cxMaskEditIPPort")->text(), QStringLiteral("9100"));
    QVERIFY(child<QCheckBox>(form.get(), "cxCheckBoxDefaultPassword")->isChecked());
    QVERIFY(child<QAction>(form.get(), "Office111")->isChecked());
    QCOMPARE(AppStyle::current(), AppStyle::Office11);
    QCOMPARE(child<QPushButton>(form.get(), "cxButtonUpdate")->text(), QStringLiteral("&Update"));
    QCOMPARE(child<QLabel>(form.get(), "lPrinterModel")->text(), QStringLiteral("Printer model:"));
    auto *ipPort = child<QLineEdit>(form.get(), "cxMaskEditIPPort");
    // The tooltip says 1 to 65535, yet 0 passes the validator below; the Update button refuses 0
    // later, in sameRefusalAsTheCommandLine.
    QCOMPARE(ipPort->toolTip(), QStringLiteral("1 to 65535"));
    // The IP port takes the numbers 0 to 65535 with at most five digits.
    for (const auto &[text, acceptable] : {std::pair{"9100", true},
                                           {"65535", true},
                                           {"00080", true},
                                           {"0", true},
                                           {"65536", false},
                                           {"70000", false},
                                           {"123456", false},
                                           {"91a", false}}) {
        QString input = QString::fromLatin1(text);
        int position = 0;
        // validate takes both arguments as non-const references, hence the local copies.
        QCOMPARE(ipPort->validator()->validate(input, position) == QValidator::Acceptable,
                 acceptable);
    }
    // The status line: copyright, an empty panel, the version.
    const QList<QLabel *> panels =
        child<QWidget>(form.get(), "StatusBar")->findChildren<QLabel *>();
    // At least three labels; the checks below take the first three in order.
    QVERIFY(panels.size() >= 3);
    QVERIFY(panels.at(0)->text().startsWith(QStringLiteral("Copyright")));
    QVERIFY(panels.at(1)->text().isEmpty());
    QVERIFY(panels.at(2)->text().startsWith(QLatin1Char('V')));
    // A start without a settings file raises no box.
    QVERIFY(MessageBox::takeRecords().isEmpty());
}

void TestMainWindow::modelRules_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("ipAddressShown");
    QTest::addColumn<bool>("ipPortShown");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QString>("filter");

    // The serial and parallel captions are the device names the test ports provide.
    const QStringList all{"/dev/ttyQV0", "/dev/lpQV0", "USB", "Ethernet"};
    const QStringList three{"/dev/ttyQV0", "USB", "Ethernet"};
    // Model 0 has only serial and parallel entries, so neither IP field is shown.
    QTest::newRow("0") << 0 << QStringList{"/dev/ttyQV0", "/dev/lpQV0"} << QStringList{"Firmware"}
                       << "ImageCorvin3" << false << false << 14000
                       << "Firmware Corvin 3/200|*.32h";
    QTest::newRow("7") << 7 << all << QStringList{"Firmware", "Bootloader"} << "ImageK4" << true
                       << true << 30000 << "Firmware K3.400, K4, K6, K8/300, Ostrel K|*.kx";
    QTest::newRow("10") << 10 << three << QStringList{"Firmware", "Bootloader"} << "ImageR4" << true
                        << true << 30000 << "Firmware R4|*.r4";
    QTest::newRow("13") << 13 << all << QStringList{"Firmware", "PPP"} << "ImageK4plus" << true
                        << true << 35000
                        << "Firmware K+, Ostrel+, Ostrel C, Vinta4, ZEB, FEN, GRAU4|*.n2";
    // Model 22 shows the address but not the IP port.
    QTest::newRow("22") << 22 << three << QStringList{"Firmware", "PPP"} << "ImageIDRA" << true
                        << false << 50000 << "Firmware IDRA1, IDRA4|*.tfw";
    const QString tfw =
        QStringLiteral("Firmware PELVO, VINTA 4S, IDRA2, IDRA5, OSTREL Q, ZEB Q|*.tfw");
    QTest::newRow("23") << 23 << three << QStringList{"Firmware"} << "ImagePelvo" << true << false
                        << 40000 << tfw;
    // Model 26 offers Ethernet only.
    QTest::newRow("26") << 26 << QStringList{"Ethernet"} << QStringList{"Firmware"} << "ImageMERV"
                        << true << false << 50000 << "Firmware MERV|*.gz";
    QTest::newRow("27") << 27 << three << QStringList{"Firmware"} << "ImageOstrelQ" << true << false
                        << 40000 << tfw;
    QTest::newRow("29") << 29 << three << QStringList{"Firmware"} << "ImageDULMA2" << true << false
                        << 40000 << tfw;
}

void TestMainWindow::modelRules()
{
    QFETCH(int, model);
    QFETCH(QStringList, ports);
    QFETCH(QStringList, kinds);
    QFETCH(QString, picture);
    QFETCH(bool, ipAddressShown);
    QFETCH(bool, ipPortShown);
    QFETCH(int, waitMs);
    QFETCH(QString, filter);

    auto form = newForm();
    // Choosing another model first makes the row's model a real change, even for model 0, which
    // the window starts on.
    selectModel(*form, TestModels::Corvin3_300); // a change from elsewhere
    selectModel(*form, model);
    QCOMPARE(portCaptions(*form), ports);
    QCOMPARE(kindCaptions(*form), kinds);
    // A model change always starts on the first kind.
    QCOMPARE(form->updateKindIndex(), 0);
    QCOMPARE(visiblePicture(*form), picture);
    auto *ip = child<QLineEdit>(form.get(), "JvIPAddress");
    QCOMPARE(ip->isVisibleTo(form.get()), ipAddressShown);
    QCOMPARE(child<QLineEdit>(form.get(), "cxMaskEditIPPort")->isVisibleTo(form.get()),
             ipPortShown);
    QCOMPARE(child<QLabel>(form.get(), "cxLabelIPPort")->isVisibleTo(form.get()), ipPortShown);
    // Each model has its own install time in milliseconds.
    QCOMPARE(form->progressDlg()->updateWaitTime(), waitMs);
    QCOMPARE(form->fileFilter(), filter);
    // The file field's tag is the model's slot for its first kind.
    QCOMPARE(child<FileNameEdit>(form.get(), "JvFilenameEdit")->tag(),
             Catalogue::filterSlot(model, 0));
    QCOMPARE(child<QLabel>(form.get(), "lBrowseNewFile")->text(),
             QStringLiteral("Browse for the file containing new Firmware:"));

    // The first entry is selected: Configure beside it for serial, none for Ethernet-only.
    QCOMPARE(form->portIndex(), 0);
    auto *configure = child<QPushButton>(form.get(), "cxButtonPort");
    // Model 26 has no serial or parallel entry, so there is nothing to configure.
    QCOMPARE(configure->isVisibleTo(form.get()), model != 26);
    if (model != 26) {
        const auto *first = child<QRadioButton>(form.get(), "cxRadioGroupPort_0");
        // Equal vertical centres put the button beside the first entry.
        QCOMPARE(configure->geometry().center().y(), first->geometry().center().y());
        // With a non-Ethernet entry selected, the address cannot be typed.
        QVERIFY(!ip->isEnabled());
    } else {
        QVERIFY(ip->isEnabled());
    }
    if (ipAddressShown) {
        // The address field sits beside the Ethernet entry.
        const auto *ethernet = child<QRadioButton>(
            form.get(), qPrintable(QStringLiteral("cxRadioGroupPort_%1").arg(ports.size() - 1)));
        QCOMPARE(ip->geometry().center().y(), ethernet->geometry().center().y());
        // The field's left edge lies past the radio button's right edge, with 2 pixels of slack
        // for overlapping frames.
        QVERIFY(ip->geometry().left() > ethernet->geometry().right() - 2);
    }
}

void TestMainWindow::switchingWithRememberedPort()
{
    auto form = newForm();
    auto *ip = child<QLineEdit>(form.get(), "JvIPAddress");

    // Model 7 with USB (third entry) to model 23: the third entry there is Ethernet.
    selectModel(*form, TestModels::K4);
    // Index 2 is USB among model 7's four entries.
    form->selectPort(2);
    selectModel(*form, TestModels::Pelvo);
    // The index is kept as a number, so in model 23 it now selects Ethernet.
    QCOMPARE(form->portIndex(), 2);
    QCOMPARE(portCaptions(*form).at(2), QStringLiteral("Ethernet"));
    QVERIFY(ip->isVisibleTo(form.get()));
    QVERIFY(ip->isEnabled());
    QVERIFY(!child<QPushButton>(form.get(), "cxButtonPort")->isVisibleTo(form.get()));

    // Ethernet (fourth) to model 0: the last of its two entries.
    selectModel(*form, TestModels::K4Plus);
    form->selectPort(3);
    selectModel(*form, TestModels::Corvin3);
    // Index 3 does not exist among model 0's two entries, so the last one, index 1, is taken.
    QCOMPARE(form->portIndex(), 1);
    QCOMPARE(portCaptions(*form).at(1), QStringLiteral("/dev/lpQV0"));
    auto *configure = child<QPushButton>(form.get(), "cxButtonPort");
    QVERIFY(configure->isVisibleTo(form.get()));
    QCOMPARE(configure->geometry().center().y(),
             child<QRadioButton>(form.get(), "cxRadioGroupPort_1")->geometry().center().y());

    // Model 10 keeps what it can: from the fourth entry nothing is selected, and Update says so.
    selectModel(*form, TestModels::K4Plus);
    form->selectPort(3);
    selectModel(*form, TestModels::R4);
    // Unlike model 0 above, the out-of-range index leaves no entry selected.
    QCOMPARE(form->portIndex(), -1);
    child<FileNameEdit>(form.get(), "JvFilenameEdit")->setFileName(writeFile("fw.r4", 10));
    // Update refuses with one error box and starts no transfer.
    form->cxButtonUpdateClick();
    const auto records = MessageBox::takeRecords();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).kind, Kind::Error);
    QVERIFY(!form->sendThread()->IsSending());

    // Model 10 with Ethernet: the IP port is shown and enabled, no password box.
    form->selectPort(2);
    QVERIFY(child<QLineEdit>(form.get(), "cxMaskEditIPPort")->isEnabled());
    QVERIFY(!child<QCheckBox>(form.get(), "cxCheckBoxDefaultPassword")->isVisibleTo(form.get()));
}

void TestMainWindow::passwordBoxFollowsEthernet()
{
    auto form = newForm();
    auto *box = child<QCheckBox>(form.get(), "cxCheckBoxDefaultPassword");
    selectModel(*form, TestModels::Idra1);
    // Model 22's entries are serial, USB and Ethernet.
    form->selectPort(1); // USB
    QVERIFY(!box->isVisibleTo(form.get()));
    form->selectPort(2); // Ethernet
    QVERIFY(box->isVisibleTo(form.get()));
    form->selectPort(0);
    QVERIFY(!box->isVisibleTo(form.get()));

    // Model 26: one Ethernet entry, the box always, and a click changes nothing.
    selectModel(*form, TestModels::Merv);
    QVERIFY(box->isVisibleTo(form.get()));
    // Clicking the only entry again must not hide the box.
    child<QRadioButton>(form.get(), "cxRadioGroupPort_0")->click();
    QVERIFY(box->isVisibleTo(form.get()));
    QVERIFY(child<QLineEdit>(form.get(), "JvIPAddress")->isEnabled());
    QVERIFY(!child<QPushButton>(form.get(), "cxButtonPort")->isVisibleTo(form.get()));
}

void TestMainWindow::pppKindOfModel15()
{
    auto form = newForm();
    // Model 15's second kind is PPP.
    selectModel(*form, TestModels::K8Plus);
    child<QRadioButton>(form.get(), "cxRadioGroupUpdateKind_1")->click();
    QCOMPARE(form->updateKindIndex(), 1);
    QCOMPARE(child<QLabel>(form.get(), "lBrowseNewFile")->text(),
             QStringLiteral("Browse for the file containing new PPP:"));
    QCOMPARE(form->fileFilter(),
             QStringLiteral("PPP K+, Ostrel+, Ostrel C, Vinta4, ZEB, FEN, GRAU4|*.ppp"));
    // The PPP install time is 2000 ms, against 35000 ms for firmware.
    QCOMPARE(form->progressDlg()->updateWaitTime(), 2000);
    // A model change returns to Firmware.
    selectModel(*form, TestModels::OstrelPlus);
    QCOMPARE(form->updateKindIndex(), 0);
    // Back on firmware after the model change, with the firmware install time.
    QCOMPARE(form->progressDlg()->updateWaitTime(), 35000);
}

void TestMainWindow::fileDialogRemembersFile()
{
    const QString chosen = writeFile("fw.k3", 10);
    QString filterSeen;
    FileNameEdit::setDialogRunner(
        [&](QWidget *, const QString &, const QString &filter, const QString &) {
            // The runner records the filter it was given and returns the file as if the user had
            // chosen it.
            filterSeen = filter;
            return chosen;
        });
    auto form = newForm();
    selectModel(*form, TestModels::K3);
    child<QToolButton>(form.get(), "BrowseButton")->click();
    // The empty runner is put back at once, so later tests do not get this file.
    FileNameEdit::setDialogRunner(
        [](QWidget *, const QString &, const QString &, const QString &) { return QString(); });

    // The dialog gets the filter as a name with the pattern in parentheses, not the Name|*.ext
    // form that fileFilter returns.
    QCOMPARE(filterSeen, QStringLiteral("Firmware K3 (*.k3)"));
    QCOMPARE(child<FileNameEdit>(form.get(), "JvFilenameEdit")->fileName(), chosen);
    QVERIFY(child<QPushButton>(form.get(), "cxButtonUpdate")->isEnabled());
    IniFile ini(SettingsPath::fileName());
    QVERIFY(ini.load());
    // The choice is stored at once under the model's key in [Firmware], not only at close.
    QCOMPARE(ini.readString(QStringLiteral("Firmware"), QStringLiteral("K3")), chosen);

    // Back on model 6 later, the remembered file comes back.
    selectModel(*form, TestModels::K4);
    // Cleared by hand, so the file seen next can only come from the settings.
    child<FileNameEdit>(form.get(), "JvFilenameEdit")->setFileName(QString());
    selectModel(*form, TestModels::K3);
    QCOMPARE(child<FileNameEdit>(form.get(), "JvFilenameEdit")->fileName(), chosen);
}

void TestMainWindow::settingsRoundTrip()
{
    const QString file = writeFile("fw.ppp", 10);
    {
        auto form = newForm();
        selectModel(*form, TestModels::K4Plus);
        // Model 13 with Ethernet, the fourth entry, and then its PPP kind.
        form->selectPort(3);
        child<QRadioButton>(form.get(), "cxRadioGroupUpdateKind_1")->click();
        child<QLineEdit>(form.get(), "JvIPAddress")->setText(QStringLiteral("10.1.2.3"));
        child<QLineEdit>(form.get(), "cxMaskEditIPPort")->setText(QStringLiteral("9101"));
        child<QCheckBox>(form.get(), "cxCheckBoxDefaultPassword")->setChecked(false);
        child<FileNameEdit>(form.get(), "JvFilenameEdit")->setFileName(file);
        // The Native look, chosen through its menu action.
        child<QAction>(form.get(), "Native1")->trigger();
        QVERIFY(form->close());
    }
    IniFile ini(SettingsPath::fileName());
    QVERIFY(ini.load());
    // The address is stored as one number: 10×16777216 + 1×65536 + 2×256 + 3 = 167838211.
    QCOMPARE(ini.readString("FMainForm", "JvIPAddress_Address"), QStringLiteral("167838211"));
    QCOMPARE(ini.readString("FMainForm", "Native1_Checked"), QStringLiteral("TRUE"));
    QVERIFY(ini.contains("Global", "AppLanguage"));

    // The look is reset first, so a Native look below can only come from the settings.
    AppStyle::apply(AppStyle::Office11);
    auto form = newForm();
    QCOMPARE(form->modelIndex(), 13);
    QCOMPARE(form->updateKindIndex(), 1); // re-selected after the model change
    QCOMPARE(form->portIndex(), 3);
    QCOMPARE(child<QLineEdit>(form.get(), "JvIPAddress")->text(), QStringLiteral("10.1.2.3"));
    QCOMPARE(child<QLineEdit>(form.get(), "cxMaskEditIPPort")->text(), QStringLiteral("9101"));
    QVERIFY(!child<QCheckBox>(form.get(), "cxCheckBoxDefaultPassword")->isChecked());
    QCOMPARE(child<FileNameEdit>(form.get(), "JvFilenameEdit")->fileName(), file);
    QVERIFY(child<QAction>(form.get(), "Native1")->isChecked());
    QVERIFY(!child<QAction>(form.get(), "Office111")->isChecked());
    QCOMPARE(AppStyle::current(), AppStyle::Native);
    // PPP's install time, so the kind's time was restored along with the kind.
    QCOMPARE(form->progressDlg()->updateWaitTime(), 2000);
    QVERIFY(child<QLineEdit>(form.get(), "JvIPAddress")->isEnabled());
}

void TestMainWindow::unwritableSettingsFolder()
{
    // A configuration folder that cannot exist (below a file): a box, and the program goes on.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const QString blocker = writeFile("not-a-folder", 1);
    // A path below a plain file cannot be created.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker + QStringLiteral("/config")));
    auto form = newForm();
    // Restored right after the window is made, so a failing check below cannot leave the
    // environment changed.
    qputenv("XDG_CONFIG_HOME", saved);
    const auto records = MessageBox::takeRecords();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).kind, Kind::Error);
    QVERIFY(records.at(0).text.startsWith(QStringLiteral("Unable to create the path:\r\n")));
    QVERIFY(records.at(0).text.endsWith(QStringLiteral("\r\nto store the ini file.")));
    // The window keeps working after the refusal: a model change and a close still succeed.
    selectModel(*form, TestModels::K4Plus);
    QVERIFY(form->close());
}

void TestMainWindow::languageWrittenAtClose()
{
    // Without a stored language, the system's is used and written at close.
    const QByteArray saved = qgetenv("LANG");
    // LANG decides the system language when no language is stored.
    qputenv("LANG", "de_DE.UTF-8");
    // Cleared so the window looks for a stored code, and after init there is none.
    Language::setCurrentLanguage(QString());
    {
        auto form = newForm();
        QCOMPARE(Language::currentLanguage(), QStringLiteral("de_DE"));
        QVERIFY(form->close());
    }
    qputenv("LANG", saved);
    IniFile ini(SettingsPath::fileName());
    QVERIFY(ini.load());
    QCOMPARE(ini.readString("Global", "AppLanguage"), QStringLiteral("de_DE"));

    // A stored language is kept as it is, even without a catalogue for it.
    Language::setCurrentLanguage(QString());
    // A code with no catalogue, which must still come back unchanged.
    writeSettings("[Global]\nAppLanguage=xx_YY\n");
    auto form = newForm();
    QCOMPARE(Language::currentLanguage(), QStringLiteral("xx_YY"));
    QVERIFY(form->close());
    // The same IniFile object reloads the file that the second window wrote.
    QVERIFY(ini.load());
    QCOMPARE(ini.readString("Global", "AppLanguage"), QStringLiteral("xx_YY"));
}

void TestMainWindow::debugSwitch_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("debug");
    QTest::newRow("none") << QStringList{} << false;
    QTest::newRow("/debug") << QStringList{"/debug"} << true;
    // The match is case-sensitive, so /DEBUG is not accepted.
    QTest::newRow("capitals") << QStringList{"/DEBUG"} << false;
    // --debug counts anywhere in the list, here after another argument.
    QTest::newRow("--debug") << QStringList{"other", "--debug"} << true;
}

void TestMainWindow::debugSwitch()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, debug);
    auto form = newForm(arguments);
    QCOMPARE(form->DebugMode(), debug);
    QCOMPARE(form->windowTitle(), debug ? QStringLiteral("Quorvane  ***** DEBUG MODE *****")
                                        : QStringLiteral("Quorvane"));
}

void TestMainWindow::styleMenu()
{
    auto form = newForm();
    // Action names and looks are paired by index.
    const QStringList names{"Flat1", "Standard1", "Ultraflat1", "Office111", "Native1"};
    const QList<AppStyle::Look> looks{AppStyle::Flat, AppStyle::Standard, AppStyle::UltraFlat,
                                      AppStyle::Office11, AppStyle::Native};
    QSet<QString> appearances;
    for (int i = 0; i < names.size(); ++i) {
        child<QAction>(form.get(), qPrintable(names.at(i)))->trigger();
        for (int j = 0; j < names.size(); ++j)
            QCOMPARE(child<QAction>(form.get(), qPrintable(names.at(j)))->isChecked(), i == j);
        QCOMPARE(AppStyle::current(), looks.at(i));
        // Style name, window colour and style sheet taken together, so two looks that share a
        // style still differ if another part differs.
        appearances.insert(QApplication::style()->name() +
                           QApplication::palette().window().color().name() + qApp->styleSheet());
    }
    QCOMPARE(appearances.size(), 5); // five distinct looks
    // The default look is restored for the tests that follow.
    AppStyle::apply(AppStyle::Office11);
}

void TestMainWindow::refusalsBeforeSending_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("address");
    const QString ip = QStringLiteral("127.0.0.1");
    // "@" stands for the temporary folder and is replaced in both the file name and the message.
    QTest::newRow("missing") << 13 << 3 << "@absent.n2"
                             << "File not found @absent.n2" << ip;
    // fw.bin exists but has the wrong extension for model 13.
    QTest::newRow("wrong extension")
        << 13 << 3 << "@fw.bin"
        << "The file fw.bin is not a valid firmware file for this printer !" << ip;
    // Model 26's only entry, Ethernet, is index 0; an address with three parts is refused.
    QTest::newRow("FTP, address not complete") << 26 << 0 << "@fw.gz"
                                               << "Please enter the printer's IP address"
                                               << "192.168.10";
    QTest::newRow("address not complete") << 13 << 3 << "@fw.n2"
                                          << "Please enter the printer's IP address"
                                          << "192.168.10";
}

void TestMainWindow::refusalsBeforeSending()
{
    QFETCH(int, model);
    QFETCH(int, port);
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(QString, address);
    // Every row's file exists except @absent.n2, so only that row fails on existence.
    writeFile("fw.bin", 1);
    writeFile("fw.n2", 1);
    writeFile("fw.gz", 1);
    file.replace('@', FDir.path() + '/');
    message.replace('@', FDir.path() + '/');

    auto form = newForm();
    selectModel(*form, model);
    form->selectPort(port);
    child<QLineEdit>(form.get(), "JvIPAddress")->setText(address);
    child<FileNameEdit>(form.get(), "JvFilenameEdit")->setFileName(file);
    child<QPushButton>(form.get(), "cxButtonUpdate")->click();
    const auto records = MessageBox::takeRecords();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).kind, Kind::Error);
    QVERIFY2(records.at(0).text.contains(message), qPrintable(records.at(0).text));
    // Nothing has started: no transfer, no progress window and no busy cursor.
    QVERIFY(!form->sendThread()->IsSending());
    QVERIFY(!form->progressDlg()->isVisible());
    QVERIFY(!BusyCursor::isSet());
}

void TestMainWindow::fullFirmwareUpdateOverTcp()
{
    PrinterEmulator printer;
    // A short EsctTimeOut of 50 is read from the settings file.
    writeSettings("[Global]\nEsctTimeOut=50\n");
    const QString file = writeFile("fw.n2", 300 * 1024);
    auto form = formForTcpUpdate(TestModels::K4Plus, printer, file);

    child<QPushButton>(form.get(), "cxButtonUpdate")->click();
    TFProgressDlg *dlg = form->progressDlg();
    QVERIFY(dlg->isVisible());
    // The dialog is modal, and the busy cursor is on while the update runs.
    QVERIFY(dlg->isModal());
    QVERIFY(BusyCursor::isSet());
    auto records = MessageBox::takeRecords();
    QCOMPARE(records.size(), 1);
    // The prepare question comes first and is answered by MessageBox.
    QCOMPARE(records.at(0).kind, Kind::Confirmation);
    QVERIFY(records.at(0).text.contains(QStringLiteral("printer displays 'Ready'")));

    QTRY_COMPARE_WITH_TIMEOUT(
        dlg->statusText(), QStringLiteral("File transfer finished. Waiting to update..."), 10000);
    // Cancel is disabled once the file has been sent.
    QVERIFY(!cancelButton(dlg)->isEnabled());
    FClock.advance(0); // the count begins
    // The maximum is twice the file size (614400) and the overload value equals the file size
    // (307200), half the maximum.
    QCOMPARE(progressBar(dlg)->maximum(), 2.0 * 300 * 1024);
    QCOMPARE(progressBar(dlg)->overloadValue(), 300.0 * 1024);
    QVERIFY(countingInstallTime(*form));
    // The seconds-left label counts the install time.
    QVERIFY(child<QLabel>(dlg, "SecondsLeft")->text().contains(QLatin1String("left")));

    runOutInstallTime(*form);
    QVERIFY(!dlg->isVisible());
    records = MessageBox::takeRecords();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).kind, Kind::Information);
    QCOMPARE(records.at(0).text, UpdateDone);
    QVERIFY(!BusyCursor::isSet());
    // The status text is cleared for the next update.
    QVERIFY(dlg->statusText().isEmpty());

    // Two connections: the first carries only a short command, the second exactly the 300 KiB
    // file.
    QVERIFY(printer.waitForClosedConnections(2, 5000));
    const auto connections = printer.connections();
    QCOMPARE(connections.size(), 2);
    QCOMPARE(connections.at(0).data, QByteArray("\x1b\x74q17;6914\r\n"));
    QCOMPARE(connections.at(1).data.size(), 300 * 1024);
}

void TestMainWindow::cancelDuringTransfer()
{
    PrinterEmulator printer;
    // The emulator stops reading, so the 32 MiB transfer stalls once the buffers fill and the
    // cancel arrives during the transfer.
    printer.setReading(false);
    const QString file = writeFile("big.kx", 32 * 1024 * 1024);
    auto form = formForTcpUpdate(TestModels::K3_2, printer, file);
    child<QPushButton>(form.get(), "cxButtonUpdate")->click();
    // The prepare question is dropped; only later boxes matter.
    MessageBox::takeRecords();

    TFProgressDlg *dlg = form->progressDlg();
    // Some bytes must have gone out before the cancel.
    QTRY_VERIFY_WITH_TIMEOUT(progressBar(dlg)->position() > 0, 10000);
    cancelButton(dlg)->click();
    QVERIFY(!dlg->isVisible());
    // Cancel() reports that the dialog was cancelled.
    QVERIFY(dlg->Cancel());
    QVERIFY(!BusyCursor::isSet());
    // The sending thread and the session both end within 5 s.
    QTRY_VERIFY_WITH_TIMEOUT(!form->sendThread()->IsSending(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(form->session()->isOver(), 5000);
    FClock.advance(60000);                        // longer than the wait phase would be
    QVERIFY(MessageBox::takeRecords().isEmpty()); // no "Update done", and -2 shows nothing
    QVERIFY(!countingInstallTime(*form));
}

void TestMainWindow::closeRefusedWhileSending()
{
    PrinterEmulator printer;
    printer.setReading(false);
    const QString file = writeFile("big.kx", 32 * 1024 * 1024);
    auto form = formForTcpUpdate(TestModels::K3_2, printer, file);
    child<QPushButton>(form.get(), "cxButtonUpdate")->click();
    MessageBox::takeRecords();
    QTRY_VERIFY_WITH_TIMEOUT(progressBar(form->progressDlg())->position() > 0, 10000);

    QVERIFY(!form->close()); // silently refused
    QVERIFY(form->isVisible());
    QVERIFY(MessageBox::takeRecords().isEmpty());
    // A second Update while the file goes out is refused as well.
    form->cxButtonUpdateClick();
    const auto records = MessageBox::takeRecords();
    QCOMPARE(records.size(), 1);
    QVERIFY(records.at(0).text.startsWith(QStringLiteral("An update is still being sent")));

    // Cancelling ends the transfer, after which the close is accepted.
    cancelButton(form->progressDlg())->click();
    QTRY_VERIFY_WITH_TIMEOUT(!form->sendThread()->IsSending(), 5000);
    QVERIFY(form->close());
}

void TestMainWindow::resultCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("windowStays");
    // windowStays says whether the progress window stays visible after the code; it stays only for
    // 2 and -3.
    QTest::newRow("1 failed") << 1 << "Transfer failed." << false;
    QTest::newRow("2 cancelled") << 2
                                 << "Transfer cancelled by user.\r\nPlease cancel task on printer."
                                 << true;
    QTest::newRow("3 login refused")
        << 3 << "Login failed. Please check username and/or password." << false;
    QTest::newRow("-3 spooler") << -3 << "" << true;
}

void TestMainWindow::resultCodes()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(bool, windowStays);
    auto form = newForm();
    TFProgressDlg *dlg = form->progressDlg();
    // The progress window, status text and busy cursor are set up as during an update, to show
    // what each result changes.
    TFProgressDlg::ShowProgressDlg(form.get());
    dlg->setStatusText(QStringLiteral("before"));
    BusyCursor::set();
    // The number is turned into a result, and the result into the outcome the window acts on.
    form->handleResult(Workflow::outcomeOf(resultOfNumber(code)));

    const auto records = MessageBox::takeRecords();
    QCOMPARE(dlg->isVisible(), windowStays);
    if (text.isEmpty()) {
        // Codes the window does not act on change nothing.
        QVERIFY(records.isEmpty());
        QCOMPARE(dlg->statusText(), QStringLiteral("before"));
        QVERIFY(BusyCursor::isSet());
    } else {
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.at(0).kind, Kind::Error);
        QCOMPARE(records.at(0).text, text);
        QCOMPARE(dlg->statusText(), text);
        QVERIFY(!BusyCursor::isSet());
    }
    // Closed in every row, including those that leave it visible.
    dlg->closeProgress();
}

void TestMainWindow::failureBoxSaysWhatThePrinterGot_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("said");
    QTest::newRow("no printer at the address")
        << false
        << "connection refused\r\nNothing was sent; check the printer's address and that it is "
           "switched on, then try again.";
    QTest::newRow("the printer resets the connection")
        << true << "the printer closed the connection after ";
}

void TestMainWindow::failureBoxSaysWhatThePrinterGot()
{
    // A real update that fails: the box says where and why, and whether anything was sent.
    QFETCH(bool, reachable);
    QFETCH(QString, said);
    PrinterEmulator printer;
    // A 16 KiB receive buffer and a close after 100000 bytes make the emulator end a 1 MiB
    // transfer partway.
    printer.setReceiveBuffer(16 * 1024);
    printer.setCloseAfter(100000);
    if (!reachable)
        printer.stopListening();
    auto form = formForTcpUpdate(TestModels::K3_2, printer, writeFile("fw.kx", 1024 * 1024));
    child<QPushButton>(form.get(), "cxButtonUpdate")->click();
    QCOMPARE(MessageBox::takeRecords().size(), 1); // the prepare question
    QTRY_VERIFY_WITH_TIMEOUT(!form->sendThread()->IsSending(), 10000);
    // The failure box can come after the thread ends, so the test waits for it.
    QTRY_COMPARE_WITH_TIMEOUT(MessageBox::records().size(), 1, 5000);
    const auto records = MessageBox::takeRecords();
    QCOMPARE(records.at(0).kind, Kind::Error);
    const QString target = QStringLiteral("127.0.0.1:%1").arg(printer.port());
    // The box begins with the target in the form address:port.
    QVERIFY2(records.at(0).text.startsWith(QStringLiteral("Transfer failed.\r\n%1: ").arg(target)),
             qPrintable(records.at(0).text));
    QVERIFY2(records.at(0).text.contains(said), qPrintable(records.at(0).text));
    QVERIFY(!form->progressDlg()->isVisible());
}

void TestMainWindow::emptyFileEndsWithUpdateDone()
{
    // An empty file reports no bytes, only its end: the install time is still counted.
    PrinterEmulator printer;
    auto form = formForTcpUpdate(TestModels::K3_2, printer, writeFile("empty.kx", 0));
    child<QPushButton>(form.get(), "cxButtonUpdate")->click();
    QCOMPARE(MessageBox::takeRecords().size(), 1); // the prepare question
    TFProgressDlg *dlg = form->progressDlg();
    QVERIFY(dlg->isVisible());
    runOutInstallTime(*form);
    QVERIFY(!dlg->isVisible());
    const auto records = MessageBox::takeRecords();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).text, UpdateDone);
    // An empty file leaves the bar's maximum at 0.
    QCOMPARE(progressBar(dlg)->maximum(), 0.0);
    QVERIFY(printer.waitForClosedConnections(1, 5000));
    // One connection carrying no bytes.
    QCOMPARE(printer.connections().at(0).data.size(), 0);
}

void TestMainWindow::secondKindRunsWithoutProgressWindow()
{
    PrinterEmulator printer;
    const QString file = writeFile("fw.ppp", 5000);
    // Kind 1 is PPP for model 13.
    auto form = formForTcpUpdate(TestModels::K4Plus, printer, file, 1);
    child<QPushButton>(form.get(), "cxButtonUpdate")->click();
    auto records = MessageBox::takeRecords();
    QCOMPARE(records.size(), 1);
    QVERIFY(records.at(0).text.startsWith(QStringLiteral("Prepare the printer to send your PPP")));
    // The second kind runs without the progress window and without the busy cursor.
    QVERIFY(!form->progressDlg()->isVisible());
    QVERIFY(!BusyCursor::isSet());
    runOutInstallTime(*form);
    records = MessageBox::takeRecords();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).text, UpdateDone);
    QVERIFY(printer.waitForClosedConnections(1, 5000));
    QCOMPARE(printer.connections().size(), 1); // no update-mode command for PPP
}

void TestMainWindow::twoPhaseBarColours()
{
    TwoPhaseProgressBar bar;
    // A 206×24 bar with maximum 200, overload value 100 and position 150. Pixel 5 lies in the
    // normal fill, pixel 120 (about 116 of 200) past the overload value, and pixel 190 (about 184)
    // past the position.
    bar.resize(206, 24);
    bar.setMaximum(200);
    bar.setOverloadValue(100);
    bar.setPosition(150);
    const QImage image = bar.grab().toImage();
    const QColor start = image.pixelColor(5, 12);      // beginning of the normal fill
    const QColor overload = image.pixelColor(120, 12); // just past the overload value
    const QColor empty = image.pixelColor(190, 12);    // beyond the position
    // Yellow: red and green high, blue low.
    QVERIFY2(start.red() > 240 && start.green() > 240 && start.blue() < 150,
             qPrintable(start.name()));
    // Orange-red: red high, green and blue low.
    QVERIFY2(overload.red() > 240 && overload.green() < 130 && overload.blue() < 40,
             qPrintable(overload.name()));
    // The part past the position shows the palette's base colour.
    QCOMPARE(empty, bar.palette().base().color());
}

void TestMainWindow::keyboard()
{
    auto form = newForm();
    // Key events go to the focus widget, which exists only in the active window.
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    selectModel(*form, TestModels::K4Plus);
    form->selectPort(3);
    // A file that does not exist, for the Enter check below.
    child<FileNameEdit>(form.get(), "JvFilenameEdit")->setFileName(QStringLiteral("x.n2"));

    // Tab reaches every control that can be used.
    auto *combo = child<QComboBox>(form.get(), "cxComboBoxPrinterModel");
    combo->setFocus();
    QSet<QString> reached;
    // Twenty presses are enough to go round all the controls; the name of each control reached is
    // collected.
    for (int i = 0; i < 20; ++i) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        reached.insert(focus->objectName());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // Of the port entries, only the selected one, cxRadioGroupPort_3, is expected.
    for (const char *name : {"cxComboBoxPrinterModel", "cxRadioGroupPort_3", "JvIPAddress",
                             "cxMaskEditIPPort", "cxRadioGroupUpdateKind_0", "FileNameText",
                             "BrowseButton", "cxButtonUpdate", "cxButtonClose"})
        QVERIFY2(reached.contains(QString::fromLatin1(name)),
                 qPrintable(QStringList(reached.values()).join(QLatin1Char(' '))));

    // The mnemonics: Alt+U and Alt+C on the buttons, Alt+F4 on Exit.
    QCOMPARE(child<QPushButton>(form.get(), "cxButtonUpdate")->shortcut(),
             QKeySequence(QStringLiteral("Alt+U")));
    QCOMPARE(child<QPushButton>(form.get(), "cxButtonClose")->shortcut(),
             QKeySequence(QStringLiteral("Alt+C")));
    QCOMPARE(child<QAction>(form.get(), "Exit1")->shortcut(),
             QKeySequence(QStringLiteral("Alt+F4")));
    // Enter on the main window is Update (the default button): the missing file is reported.
    child<QPushButton>(form.get(), "cxButtonUpdate")->setFocus();
    // Enter triggers the default button, Update, which runs its missing-file check.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    auto records = MessageBox::takeRecords();
    QCOMPARE(records.size(), 1);
    QVERIFY(records.at(0).text.startsWith(QStringLiteral("File not found")));

    // Enter on the progress window does not cancel.
    TFProgressDlg *dlg = form->progressDlg();
    TFProgressDlg::ShowProgressDlg(form.get());
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    // Neither Enter nor Escape cancels the progress window.
    QTest::keyClick(dlg, Qt::Key_Return);
    QTest::keyClick(dlg, Qt::Key_Escape);
    QVERIFY(dlg->isVisible());
    QVERIFY(!dlg->Cancel());
    dlg->closeProgress();

    // Escape leaves the main window open.
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_Escape);
    // A short wait lets any close be processed before the check.
    QTest::qWait(50);
    QVERIFY(form->isVisible());

    // Space on the focused Close button closes the window.
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto *close = child<QPushButton>(form.get(), "cxButtonClose");
    close->setFocus();
    QTest::keyClick(close, Qt::Key_Space);
    QTRY_VERIFY(!form->isVisible());
}

void TestMainWindow::modelListShowsTenRows()
{
    // In every look the model list drops down ten rows, not all thirty.
    auto form = newForm();
    auto *combo = child<QComboBox>(form.get(), "cxComboBoxPrinterModel");
    for (const AppStyle::Look look : {AppStyle::Flat, AppStyle::Standard, AppStyle::UltraFlat,
                                      AppStyle::Office11, AppStyle::Native}) {
        AppStyle::apply(look);
        combo->showPopup();
        QAbstractItemView *view = combo->view();
        QTRY_VERIFY(view->isVisible());
        // Visible rows are the viewport height divided by the height of one row; accepting 9 or 10
        // allows for frames that take part of a row.
        const int rows = view->viewport()->height() / view->sizeHintForRow(0);
        QVERIFY2(rows >= 9 && rows <= 10,
                 qPrintable(QStringLiteral("look %1: %2 rows visible").arg(int(look)).arg(rows)));
        combo->hidePopup();
    }
    AppStyle::apply(AppStyle::Office11);
}

void TestMainWindow::progressWindowCentredOnItsOwner()
{
    auto form = newForm();
    TFProgressDlg::ShowProgressDlg(form.get());
    TFProgressDlg *dlg = form->progressDlg();
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    // The difference of the two frame centres; up to 2 pixels in total are allowed for rounding.
    const QPoint offset = dlg->frameGeometry().center() - form->frameGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 2,
             qPrintable(QStringLiteral("off by %1, %2").arg(offset.x()).arg(offset.y())));
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Update progress"));
    dlg->closeProgress();
}

void TestMainWindow::sameRefusalAsTheCommandLine()
{
    // An IP port of 0: the window and quorvane-cli refuse it with the same text, before anything
    // is sent.
    PrinterEmulator printer;
    const QString file = writeFile("fw.n2", 100);
    auto form = formForTcpUpdate(TestModels::K4Plus, printer, file);
    // Port 0 passes the field's validator but is refused at Update.
    child<QLineEdit>(form.get(), "cxMaskEditIPPort")->setText(QStringLiteral("0"));
    child<QPushButton>(form.get(), "cxButtonUpdate")->click();
    const auto records = MessageBox::takeRecords();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).kind, Kind::Error);
    QVERIFY(!form->progressDlg()->isVisible());

    QProcess cli;
    // The command-line program, found through an environment variable set for the run, gets the
    // same request.
    cli.start(qEnvironmentVariable("QUORVANE_CLI"),
              {"send", "--model", "13", "--file", file, "--ethernet", "127.0.0.1", "--ip-port", "0",
               "--no-wait"});
    QVERIFY(cli.waitForFinished(10000));
    // The program exits with 64 and prints the window's text after ": " on standard error.
    QCOMPARE(cli.exitCode(), 64);
    QVERIFY(QString::fromUtf8(cli.readAllStandardError()).contains(": " + records.at(0).text));
    QCOMPARE(records.at(0).text, QStringLiteral("The IP port must be a number from 1 to 65535."));
    // The emulator saw no connection from either.
    QCOMPARE(printer.connections().size(), 0);
}

void TestMainWindow::handEditedSettings()
{
    // Stored values pass the checks of typed input; a place far off every screen is not used.
    writeSettings("[FMainForm]\ncxMaskEditIPPort_Text=70000\nPlacement_Left=10\n"
                  "Placement_Top=2147483647\ncxComboBoxPrinterModel_ItemIndex=99\n"
                  "cxRadioGroupPort_ItemIndex=-7\ncxRadioGroupUpdateKind_ItemIndex=5\n");
    {
        auto form = newForm();
        // 70000 is out of range, so the default 9100 is used.
        QCOMPARE(child<QLineEdit>(form.get(), "cxMaskEditIPPort")->text(), QStringLiteral("9100"));
        // Model 99 and kind 5 do not exist, so both fall back to 0.
        QCOMPARE(form->modelIndex(), 0);
        QCOMPARE(form->updateKindIndex(), 0);
        // A top of 2147483647 would put the window off every screen, so the window's centre must
        // lie within the screen.
        const QRect screen = form->screen()->availableGeometry();
        QVERIFY2(screen.contains(form->geometry().center()),
                 qPrintable(QStringLiteral("%1,%2").arg(form->x()).arg(form->y())));
        // Bad stored values are dropped without a box.
        QVERIFY(MessageBox::takeRecords().isEmpty());
        QVERIFY(form->close());
    }
    // A port that is not a number also gives the default.
    writeSettings("[FMainForm]\ncxMaskEditIPPort_Text=abc\n");
    auto form = newForm();
    QCOMPARE(child<QLineEdit>(form.get(), "cxMaskEditIPPort")->text(), QStringLiteral("9100"));
}

void TestMainWindow::unreadableSettingsFileLeftAsItIs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("too large") << "large";
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("binary garbage") << "binary";
}

void TestMainWindow::unreadableSettingsFileLeftAsItIs()
{
    // The window says once that it cannot use the file, and neither a chosen file nor the close
    // replaces it: the user's settings stay as they were.
    QFETCH(QString, kind);
    QVERIFY(SettingsPath::ensureFolder());
    const QString name = SettingsPath::fileName();
    QByteArray before;
    if (kind == u"large") {
        // Valid lines followed by 2 MiB of filler, too large to be read.
        before = "[Global]\nAppLanguage=de\n" + QByteArray(2 * 1024 * 1024, '#');
        writeTestFile(name, before);
    } else if (kind == u"binary") {
        // 23 bytes that are not text and include zero bytes, so the length is given explicitly.
        before = QByteArray("\x7f"
                            "ELF\x02\x01\x01\0\0\0\0\0[Global]\xff\xfe\n",
                            23);
        writeTestFile(name, before);
    } else if (kind == u"fifo") {
        // Opening a FIFO blocks until a writer comes; the window must not wait for one.
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    } else {
        QVERIFY(QDir().mkpath(name));
    }
    QElapsedTimer timer;
    timer.start();
    {
        auto form = newForm();
        QVERIFY(timer.elapsed() < 5000); // a FIFO must not block the start
        auto records = MessageBox::takeRecords();
        QCOMPARE(records.size(), 1);
        QVERIFY2(records.at(0).text.contains(QStringLiteral("cannot be read")),
                 qPrintable(records.at(0).text));
        // A chosen file is written to the settings at once in the usual case; here it must not be.
        form->JvFilenameEditAfterDialog(writeFile("fw.32h", 10));
        QVERIFY(form->close());
        QVERIFY(MessageBox::takeRecords().isEmpty());
    }
    const QFileInfo after(name);
    // before is empty only for the FIFO and the folder.
    if (!before.isEmpty()) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == before); // byte for byte
    } else if (kind == u"fifo") {
        // Still a FIFO: neither a file nor a folder, but present.
        QVERIFY(!after.isFile() && !after.isDir() && after.exists());
        // Removed so that the next row starts clean.
        QFile::remove(name);
    } else {
        QVERIFY(after.isDir());
        QDir(name).removeRecursively();
    }
}

void TestMainWindow::settingsChangedWhileTheWindowRuns()
{
    // While the window runs, an administrator changes the file. At the close the window writes
    // back only what the user changed in it, and nothing is left beside the file.
    writeSettings(
        "[Global]\nEsctTimeOut=1000\nAppLanguage=" + Language::currentLanguage().toUtf8() +
        "\n[FMainForm]\ncxMaskEditIPPort_Text=9100\nJvIPAddress_Address=3232238190\n");
    auto form = newForm();
    // Values the window also holds: those it did not change stay as the administrator wrote
    // them, whether they were in the file at the start or not.
    writeSettings("[Global]\nEsctTimeOut=1500\nWebServer=http://127.0.0.1:8080\nAppLanguage=fr\n"
                  "[FMainForm]\ncxMaskEditIPPort_Text=9200\nJvIPAddress_Address=3232238190\n"
                  "Native1_Checked=TRUE\n");
    // The only value the user changes.
    child<QLineEdit>(form.get(), "JvIPAddress")->setText(QStringLiteral("10.1.2.3"));
    QVERIFY(form->close());
    QVERIFY(MessageBox::takeRecords().isEmpty());
    IniFile ini(SettingsPath::fileName());
    QVERIFY(ini.load());
    // Values the user left alone keep the administrator's text, including WebServer and
    // Native1_Checked, which were not in the file at the start.
    QCOMPARE(ini.readString("Global", "EsctTimeOut"), QStringLiteral("1500"));
    QCOMPARE(ini.readString("Global", "WebServer"), QStringLiteral("http://127.0.0.1:8080"));
    QCOMPARE(ini.readString("FMainForm", "cxMaskEditIPPort_Text"), QStringLiteral("9200"));
    QCOMPARE(ini.readString("FMainForm", "JvIPAddress_Address"), QStringLiteral("167838211"));
    QCOMPARE(ini.readString("Global", "AppLanguage"), QStringLiteral("fr"));
    QCOMPARE(ini.readString("FMainForm", "Native1_Checked"), QStringLiteral("TRUE"));
    // Beside it only the lock file that saves take turns on.
    const QString name = QFileInfo(SettingsPath::fileName()).fileName();
    // QDir::Hidden also lists dot files, so any stray temporary file would show here.
    QCOMPARE(QDir(SettingsPath::folder()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{name, name + ".lock"}));
}

void TestMainWindow::fileNameWithALineBreak()
{
    // A firmware file whose name holds a line break and a [Global] line: the window takes the
    // file, but the name is not stored, so no entry of its own appears at the next start. In
    // debug mode the window says so.
    const QString old = writeFile("fw.32h", 10);
    // A stored name that must survive.
    writeSettings("[FMainForm]\nJvFilenameEdit_FileName=" + old.toUtf8() + "\n");
    // The name holds line breaks and a section line; written into the file as it is, it would add
    // a WebServer entry under [Global].
    const QString hostile = writeFile("fw\n[Global]\nWebServer=http:x.32h", 10);
    {
        // Debug mode, in which the window reports that the name is not stored; the box is answered
        // and recorded.
        auto form = newForm({QStringLiteral("/debug")});
        form->JvFilenameEditAfterDialog(hostile);
        // The window still uses the file.
        QCOMPARE(child<FileNameEdit>(form.get(), "JvFilenameEdit")->fileName(), hostile);
        QVERIFY(form->close());
    }
    IniFile ini(SettingsPath::fileName());
    QVERIFY(ini.load());
    QVERIFY(!ini.contains("Global", "WebServer"));
    QCOMPARE(ini.readString("FMainForm", "JvFilenameEdit_FileName"), old);
}

void TestMainWindow::failedSaveIsReported()
{
    // A settings file that cannot be replaced: the close says so instead of losing the
    // settings silently. Root writes everywhere, so the file is made immutable for it.
    writeSettings("[Global]\nAppLanguage=en\n");
    const QString name = SettingsPath::fileName();
    // Permissions do not stop root from writing.
    const bool root = ::geteuid() == 0;
    const auto lock = [&](bool on) {
        if (root)
            return QProcess::execute(QStringLiteral("chattr"),
                                     {on ? QStringLiteral("+i") : QStringLiteral("-i"), name});
        // Without write permission on the folder, no file can be created or renamed in it.
        return ::chmod(QFile::encodeName(SettingsPath::folder()).constData(), on ? 0555 : 0755);
    };
    // A non-zero result means the lock could not be set, and the test is skipped.
    if (lock(true) != 0)
        QSKIP("the settings file cannot be made unwritable here (file system without the "
              "immutable attribute)");
    auto form = newForm();
    const bool closed = form->close();
    const auto records = MessageBox::takeRecords();
    // Unlocked before any check, because a failing check returns at once and would leave the
    // settings unwritable.
    lock(false);
    // The window still closes; only the box says that the save failed.
    QVERIFY(closed);
    QCOMPARE(records.size(), 1);
    QVERIFY2(records.at(0).text.startsWith(QStringLiteral("The settings could not be saved in ")),
             qPrintable(records.at(0).text));
}

void TestMainWindow::progressReachesTheWindowAtItsPace()
{
    // 64 MiB over loopback are 16384 chunks: the window hears of them a few dozen times a
    // second, not once a chunk.
    struct EventCounter : QObject
    {
        int calls = 0;
        // Counts queued slot calls, the kind cross-thread reports arrive as, and lets every event
        // through.
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::MetaCall)
                ++calls;
            return false;
        }
    } counter;
    PrinterEmulator printer;
    const QString file = writeFile("big.kx", 64 * 1024 * 1024);
    auto form = formForTcpUpdate(TestModels::K3_2, printer, file);
    // Installed on the application, so it sees the events of every object.
    qApp->installEventFilter(&counter);
    QElapsedTimer timer;
    timer.start();
    child<QPushButton>(form.get(), "cxButtonUpdate")->click();
    // Waits only for the transfer result, not the install time, so elapsed covers the transfer
    // alone.
    QTRY_VERIFY_WITH_TIMEOUT(form->session() && form->session()->report().code == SendResult::Done,
                             30000);
    const qint64 elapsed = timer.elapsed();
    qApp->removeEventFilter(&counter);
    // At most one report per ProgressIntervalMs of elapsed time, plus 20 for other queued calls.
    QVERIFY2(
        counter.calls <= elapsed / UpdateSession::ProgressIntervalMs + 20,
        qPrintable(QStringLiteral("%1 queued calls in %2 ms").arg(counter.calls).arg(elapsed)));
    // All 64 MiB are counted as sent.
    QCOMPARE(form->session()->sent(), qint64(64 * 1024 * 1024));
    runOutInstallTime(*form);
    QVERIFY(!form->progressDlg()->isVisible());
    // The prepare question and "Update done" are dropped.
    MessageBox::takeRecords();
}

namespace {

// Runs code on a modal dialog once it is up (the opening call returns when it closes). A
// dialog the code leaves open is closed without storing, so that a failed check cannot hang.
void whenShown(QDialog *dialog, std::function<void()> action)
{
    // The timer fires inside the modal loop of the dialog opened next, because the opening call
    // does not return until the dialog closes.
    QTimer::singleShot(0, dialog, [dialog, action] {
        QDeadlineTimer deadline(5000);
        // Waits up to 5 s, processing events in 10 ms slices, for the dialog to show.
        while (!dialog->isVisible() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        action();
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected);
    });
}

// The test's own ports for a while; the usual ones come back at the end of the scope.
struct PortsForNow
{
    // The lister is called with a port kind and fills the list it is given.
    explicit PortsForNow(SystemPorts::Lister lister)
    {
        SystemPorts::setLister(std::move(lister), QStringLiteral("/dev/ttyQV0"),
                               QStringLiteral("/dev/lpQV0"));
    }
    // Brings back the test ports even when a check returns early.
    ~PortsForNow() { useTestPorts(); }
};

} // namespace

void TestMainWindow::serialDialog()
{
    auto form = newForm();
    // The dialog exists along with the window, before any opening.
    auto *dlg = TFComPortDlg::instance();
    QVERIFY(dlg);
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Configure serial port"));
    // The ports are listed when it opens, in the system's order, unsorted: QV10 after QV3.
    auto *ports = child<QComboBox>(dlg, "cxComboBoxPort");
    // The list stays empty until the first opening fills it.
    QCOMPARE(ports->count(), 0);
    QStringList listed;
    whenShown(dlg, [dlg, ports, &listed] {
        for (int i = 0; i < ports->count(); ++i)
            listed << ports->itemText(i);
        dlg->close();
    });
    TFComPortDlg::ShowSerialPortDlg(form.get(), QStringLiteral("/dev/ttyQV0"));
    // Unsorted: a text sort would put QV10 before QV3.
    QCOMPARE(listed, (QStringList{"/dev/ttyQV0", "/dev/ttyQV3", "/dev/ttyQV10"}));
    // What it shows at first is what the record holds at first.
    QCOMPARE(child<QComboBox>(dlg, "cxComboBoxSpeed")->currentText(), QStringLiteral("57600"));
    QCOMPARE(dlg->SerialPort().BaudRate, quint32(57600));
    QCOMPARE(dlg->SerialPort().Port, QStringLiteral("/dev/ttyQV0"));

    // Configure beside the serial entry: choose QV10 at 9600 baud, even parity, closed with OK.
    selectModel(*form, TestModels::K4Plus);
    form->selectPort(0);
    whenShown(dlg, [dlg] {
        child<QComboBox>(dlg, "cxComboBoxPort")->setCurrentIndex(2);
        child<QComboBox>(dlg, "cxComboBoxSpeed")->setCurrentText(QStringLiteral("9600"));
        // Parity index 2 is stored as 2 in the record.
        child<QComboBox>(dlg, "cxComboBoxParity")->setCurrentIndex(2);
        child<QPushButton>(dlg, "cxButtonOk")->click();
    });
    child<QPushButton>(form.get(), "cxButtonPort")->click();
    // The entry's caption shows the chosen port.
    QCOMPARE(portCaptions(*form).at(0), QStringLiteral("/dev/ttyQV10"));
    QCOMPARE(dlg->SerialPort().BaudRate, quint32(9600));
    QCOMPARE(dlg->SerialPort().Parity, quint8(2));
    // The request the window would send carries the new port and speed.
    const Workflow::UpdateChoice choice = form->currentChoice();
    QCOMPARE(choice.device, QStringLiteral("/dev/ttyQV10"));
    QCOMPARE(choice.serial.baudRate, quint32(9600));

    // A port not in the list: the earlier selection stays, the record holds the port until the
    // close; a second opening shows the earlier choices; the close box stores like OK.
    QString whileOpen;
    whenShown(dlg, [dlg, &whileOpen] {
        // Read while the dialog is open, when the record holds the requested port.
        whileOpen = dlg->SerialPort().Port;
        QCOMPARE(child<QComboBox>(dlg, "cxComboBoxPort")->currentText(),
                 QStringLiteral("/dev/ttyQV10"));
        QCOMPARE(child<QComboBox>(dlg, "cxComboBoxSpeed")->currentText(), QStringLiteral("9600"));
        child<QComboBox>(dlg, "cxComboBoxStopBits")->setCurrentIndex(2);
        dlg->close();
    });
    // /dev/ttyNOTHERE is not in the list.
    TFComPortDlg::ShowSerialPortDlg(form.get(), QStringLiteral("/dev/ttyNOTHERE"));
    QCOMPARE(whileOpen, QStringLiteral("/dev/ttyNOTHERE"));
    // After the close, the record is back on the port the list showed.
    QCOMPARE(dlg->SerialPort().Port, QStringLiteral("/dev/ttyQV10"));
    QCOMPARE(dlg->SerialPort().StopBits, quint8(2));

    // Escape stores as well.
    whenShown(dlg, [dlg] {
        child<QComboBox>(dlg, "cxComboBoxSpeed")->setCurrentText(QStringLiteral("115200"));
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    TFComPortDlg::ShowSerialPortDlg(form.get(), QStringLiteral("/dev/ttyQV10"));
    QCOMPARE(dlg->SerialPort().BaudRate, quint32(115200));

    // Data bits that are not a number: the dialog says so and stays open; the port and speed
    // are stored already.
    bool stillOpen = false;
    whenShown(dlg, [dlg, &stillOpen] {
        // Index 1 is QV3, stored before the data-bits check fails.
        child<QComboBox>(dlg, "cxComboBoxPort")->setCurrentIndex(1);
        child<QLineEdit>(dlg, "cxTextEditDataBits")->setText(QStringLiteral("x"));
        child<QPushButton>(dlg, "cxButtonOk")->click();
        stillOpen = dlg->isVisible();
        child<QLineEdit>(dlg, "cxTextEditDataBits")->setText(QStringLiteral("7"));
        child<QPushButton>(dlg, "cxButtonOk")->click();
    });
    TFComPortDlg::ShowSerialPortDlg(form.get(), QStringLiteral("/dev/ttyQV10"));
    QVERIFY(stillOpen);
    const auto records = MessageBox::takeRecords();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).text, QStringLiteral("'x' is not a valid number of data bits."));
    QCOMPARE(dlg->SerialPort().Port, QStringLiteral("/dev/ttyQV3"));
    QCOMPARE(dlg->SerialPort().ByteSize, quint8(7));
}

void TestMainWindow::parallelDialogAndEmptyList()
{
    auto form = newForm();
    auto *dlg = TFParallelPortDlg::instance();
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Configure parallel port"));
    selectModel(*form, TestModels::Corvin3);
    form->selectPort(1);
    // Closed at once; only the caption update is checked.
    whenShown(dlg, [dlg] { dlg->close(); });
    child<QPushButton>(form.get(), "cxButtonPort")->click();
    QCOMPARE(portCaptions(*form).at(1), QStringLiteral("/dev/lpQV0"));

    // A system without parallel ports: an empty list that cannot be used, an empty port stored,
    // and an Update that says to choose a port instead of sending.
    form.reset();
    // The serial kind gets one port and the parallel kind none.
    const PortsForNow noParallelPorts([](SystemPorts::Kind kind, QStringList &list) {
        if (kind == SystemPorts::Kind::Serial)
            list << "/dev/ttyQV0";
        return true;
    });
    form = newForm();
    auto *empty = TFParallelPortDlg::instance();
    selectModel(*form, TestModels::Corvin3);
    form->selectPort(1);
    bool listEnabled = true;
    whenShown(empty, [empty, &listEnabled] {
        // An empty list is disabled.
        listEnabled = child<QComboBox>(empty, "cxComboBoxPort")->isEnabled();
        child<QPushButton>(empty, "cxButtonOk")->click();
    });
    child<QPushButton>(form.get(), "cxButtonPort")->click();
    QVERIFY(!listEnabled);
    // OK stores an empty port.
    QCOMPARE(empty->ParallelPort().Port, QString());
    child<FileNameEdit>(form.get(), "JvFilenameEdit")->setFileName(writeFile("fw.32h", 10));
    // Update refuses with a request to choose a port instead of sending.
    form->cxButtonUpdateClick();
    const auto records = MessageBox::takeRecords();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).text, QStringLiteral("Please choose the port of the printer."));
}

void TestMainWindow::serialUpdateThroughATerminal()
{
    // A serial update from the Update button to "Update done", through a pseudo-terminal.
    PtyPair pty;
    // The pseudo-terminal's path is the only serial port.
    const PortsForNow terminal([&pty](SystemPorts::Kind kind, QStringList &list) {
        if (kind == SystemPorts::Kind::Serial)
            list << pty.path();
        return true;
    });
    // 30000 bytes followed by line-end bytes, which must reach the terminal unchanged because the
    // comparison is byte for byte.
    const QByteArray firmware = QByteArray(30000, 'S') + QByteArray("\r\n\n");
    const QString file = writeTestFile(FDir.filePath("serial.kx"), firmware);
    auto form = newForm();
    selectModel(*form, TestModels::K3_2); // K3-2: no update-mode command
    form->selectPort(0);
    auto *dlg = TFComPortDlg::instance();
    // OK without changes takes the only listed port, the pseudo-terminal.
    whenShown(dlg, [dlg] { child<QPushButton>(dlg, "cxButtonOk")->click(); });
    child<QPushButton>(form.get(), "cxButtonPort")->click();
    QCOMPARE(portCaptions(*form).at(0), pty.path());
    child<FileNameEdit>(form.get(), "JvFilenameEdit")->setFileName(file);
    child<QPushButton>(form.get(), "cxButtonUpdate")->click();
    QVERIFY(form->progressDlg()->isVisible());
    runOutInstallTime(*form);
    QVERIFY(!form->progressDlg()->isVisible());
    const auto records = MessageBox::takeRecords();
    QCOMPARE(records.size(), 2); // the prepare question and "Update done"
    QCOMPARE(records.at(1).text, UpdateDone);
    QVERIFY(pty.waitForBytes(firmware.size(), 5000));
    QCOMPARE(pty.received(), firmware);
}

void TestMainWindow::ftpPasswordDialog()
{
    // Model 22 over Ethernet without the default passwords: the account of the kind, the
    // password typed in the dialog; Cancel ends the update silently and still hands the text back.
    FtpServer server;
    // The FTP port from the settings points at the local server.
    writeSettings(QStringLiteral("[Global]\nFTPPort=%1\n").arg(server.port()).toUtf8());
    auto form = newForm();
    selectModel(*form, TestModels::Idra1);
    form->selectPort(2);
    child<QLineEdit>(form.get(), "JvIPAddress")->setText(QStringLiteral("127.0.0.1"));
    // Unchecked, so the window asks for the password.
    child<QCheckBox>(form.get(), "cxCheckBoxDefaultPassword")->setChecked(false);
    child<FileNameEdit>(form.get(), "JvFilenameEdit")->setFileName(writeFile("idra.tfw", 1000));

    // The first opening: focus in the empty field, OK disabled, Enter does nothing; typed, OK.
    bool focus = false, okAtFirst = true, enterIgnored = false, okAfterTyping = false;
    QString user;
    // Queued before Update, so it runs inside the dialog's modal loop; it returns without acting
    // if the dialog has not appeared within 5 s.
    QTimer::singleShot(0, form.get(), [&] {
        TFFTPPassword *dlg = nullptr;
        QDeadlineTimer deadline(5000);
        // instance() stays null until the first opening makes the dialog.
        while (!(dlg = TFFTPPassword::instance()) || !dlg->isVisible()) {
            if (deadline.hasExpired())
                return;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        auto *field = child<QLineEdit>(dlg, "EditFTPPassword");
        auto *ok = child<QPushButton>(dlg, "ButtonOK");
        QApplication::setActiveWindow(dlg);
        focus = dlg->focusWidget() == field;
        okAtFirst = ok->isEnabled();
        user = child<QLabel>(dlg, "LabelFTPUser")->text();
        // Enter with an empty field leaves the dialog open, because OK is disabled.
        QTest::keyClick(field, Qt::Key_Return);
        enterIgnored = dlg->isVisible();
        QTest::keyClicks(field, QStringLiteral("quoll"));
        // The typed characters are hidden.
        okAfterTyping = ok->isEnabled() && field->echoMode() == QLineEdit::Password;
        QTest::keyClick(field, Qt::Key_Return);
    });
    form->cxButtonUpdateClick();
    QVERIFY(focus);
    QVERIFY(!okAtFirst);
    QVERIFY(enterIgnored);
    QVERIFY(okAfterTyping);
    // The firmware kind logs in as ftpadmin.
    QCOMPARE(user, QStringLiteral("ftpadmin"));
    QTRY_VERIFY_WITH_TIMEOUT(!form->sendThread()->IsSending(), 10000);
    // The server received the file.
    QVERIFY(server.waitForCommand(QStringLiteral("STOR"), 5000));
    form->session()->cancel(); // no need to wait for the install time
    // Closed by hand, because the session ended early.
    form->progressDlg()->closeProgress();
    MessageBox::takeRecords();

    // The second opening shows the password typed before; Cancel hands it back and nothing is sent.
    QString shown;
    QTimer::singleShot(0, form.get(), [&] {
        TFFTPPassword *dlg = TFFTPPassword::instance();
        QDeadlineTimer deadline(5000);
        while (!dlg->isVisible() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        shown = child<QLineEdit>(dlg, "EditFTPPassword")->text();
        child<QPushButton>(dlg, "ButtonCancel")->click();
    });
    // The STOR count before the second Update, to show that none is added.
    const int stores = int(server.commands().count(QStringLiteral("STOR idra.tfw")));
    form->cxButtonUpdateClick();
    QCOMPARE(shown, QStringLiteral("quoll"));
    QVERIFY(MessageBox::takeRecords().isEmpty()); // silently
    QVERIFY(!form->sendThread()->IsSending());
    QVERIFY(!form->progressDlg()->isVisible());
    // A short wait gives any transfer time to reach the server.
    QTest::qWait(200);
    QCOMPARE(server.commands().count(QStringLiteral("STOR idra.tfw")), stores);
    QString handedBack = QStringLiteral("before");
    QTimer::singleShot(0, form.get(), [] {
        TFFTPPassword *dlg = TFFTPPassword::instance();
        QDeadlineTimer deadline(5000);
        while (!dlg->isVisible() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        dlg->close();
    });
    // Called directly: closing with the close box returns 2, and the earlier password comes back
    // through the reference.
    QCOMPARE(TFFTPPassword::ShowFTPPassword(form.get(), QStringLiteral("ftpprint"), handedBack), 2);
    QCOMPARE(handedBack, QStringLiteral("quoll"));
}

void TestMainWindow::ftpUpdateFromTheUpdateButton()
{
    // PPP of model 22 over FTP with the default password: as ftpprint, the file stored as it is,
    // then "Update done".
    FtpServer server;
    writeSettings(QStringLiteral("[Global]\nFTPPort=%1\n").arg(server.port()).toUtf8());
    const QByteArray content(200 * 1024, 'P');
    const QString file = writeTestFile(FDir.filePath("idra.ppp"), content);
    auto form = newForm();
    selectModel(*form, TestModels::Idra1);
    form->selectPort(2);
    // Kind 1 is PPP.
    form->selectUpdateKind(1);
    child<QLineEdit>(form.get(), "JvIPAddress")->setText(QStringLiteral("127.0.0.1"));
    child<FileNameEdit>(form.get(), "JvFilenameEdit")->setFileName(file);
    child<QPushButton>(form.get(), "cxButtonUpdate")->click();
    runOutInstallTime(*form);
    QCOMPARE(MessageBox::records().size(), 2); // prepare, then done
    const auto records = MessageBox::takeRecords();
    QVERIFY(records.at(0).text.startsWith(QStringLiteral("Prepare the printer to send your PPP")));
    QCOMPARE(records.at(1).text, UpdateDone);
    // PPP with the default password logs in as ftpprint.
    QVERIFY(server.commands().contains(QStringLiteral("USER ftpprint")));
    // Stored byte for byte under the file's own name.
    QCOMPARE(server.stored(QStringLiteral("idra.ppp")), content);
}

namespace {

// Runs action once the USB printer chooser is on screen (it is made at its first opening).
void whenChooserShown(QObject *context, std::function<void(TFUSBPrinters *)> action)
{
    // Polls for the instance as well as its visibility, because the chooser does not exist before
    // its first opening.
    QTimer::singleShot(0, context, [action] {
        TFUSBPrinters *dlg = nullptr;
        QDeadlineTimer deadline(5000);
        while (!(dlg = TFUSBPrinters::instance()) || !dlg->isVisible()) {
            if (deadline.hasExpired())
                return;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        action(dlg);
        if (dlg->isVisible())
            dlg->done(QDialog::Rejected);
    });
}

} // namespace

void TestMainWindow::usbPrinterChooser()
{
    // Offline printers hidden at first; OK only while a row is selected; the index is that of
    // the last printer of the selected name; the box clears the selection and keeps its state.
    const QList<TUSBPrinter> printers{
        {QStringLiteral("Bench"), QStringLiteral("usb://Maker/ZEB6?serial=1"), tssPrinterReady},
        {QStringLiteral("Shelf"), QStringLiteral("usb://Maker/ZEB6?serial=2"), tssPrinterOffline},
        {QStringLiteral("Bench"), QStringLiteral("usb://Maker/ZEB6?serial=3"), tssPrinterPaused},
    };
    auto form = newForm();
    QStringList seen;
    // -5 is never a real result, so an unchanged value shows that the lambda did not run.
    qsizetype indexOfSelection = -5;
    whenChooserShown(form.get(), [&](TFUSBPrinters *dlg) {
        auto *list = child<QTreeWidget>(dlg, "ListViewPrinters");
        auto *ok = child<QPushButton>(dlg, "ButtonOK");
        auto *hide = child<QCheckBox>(dlg, "CheckBoxHideOffline");
        QApplication::setActiveWindow(dlg);
        // Title, row count, OK state, hide-offline box, headers, stay-on-top flag and focus, in
        // that order.
        seen << dlg->windowTitle() << QString::number(list->topLevelItemCount())
             << (ok->isEnabled() ? "ok" : "no ok") << (hide->isChecked() ? "hidden" : "shown")
             << list->headerItem()->text(0) + "/" + list->headerItem()->text(1)
             << ((dlg->windowFlags() & Qt::WindowStaysOnTopHint) ? "on top" : "not on top")
             << (dlg->focusWidget() == list ? "list focused" : "focus elsewhere");
        // Row 1 of the two shown is the second Bench, third in printers, at index 2.
        list->setCurrentItem(list->topLevelItem(1)); // the second "Bench"
        seen << (ok->isEnabled() ? "ok" : "no ok");
        indexOfSelection = dlg->ListSelectedIndex();
        hide->click(); // all rows again, nothing selected
        seen << QString::number(list->topLevelItemCount()) << (ok->isEnabled() ? "ok" : "no ok");
        // Down moves to the first row from no selection, and Return accepts with result 1.
        QTest::keyClick(list, Qt::Key_Down); // the first row, by keyboard
        QTest::keyClick(list, Qt::Key_Return);
    });
    QCOMPARE(TFUSBPrinters::ShowUSBPrinters(form.get(), printers), 1);
    QCOMPARE(seen, (QStringList{"USB printers", "2", "no ok", "hidden", "Printer name/Port",
                                "on top", "list focused", "ok", "3", "no ok"}));
    QCOMPARE(indexOfSelection, 2);
    // The first row is also a Bench, so the index is that of the last Bench, 2, not the first, 0.
    QCOMPARE(TFUSBPrinters::instance()->ListSelectedIndex(), 2); // "Bench": the last one

    // The second opening: the box as it was left (all rows); the close box gives 2.
    int rows = 0;
    whenChooserShown(form.get(), [&rows](TFUSBPrinters *dlg) {
        rows = child<QTreeWidget>(dlg, "ListViewPrinters")->topLevelItemCount();
        dlg->close();
    });
    // Closing with the close box gives 2.
    QCOMPARE(TFUSBPrinters::ShowUSBPrinters(form.get(), printers), 2);
    QCOMPARE(rows, 3);

    // An empty list: no index.
    const QList<TUSBPrinter> none;
    whenChooserShown(form.get(), [](TFUSBPrinters *dlg) {
        // With no printers, OK stays disabled.
        QVERIFY(!child<QPushButton>(dlg, "ButtonOK")->isEnabled());
    });
    // The result is 2 and the index -1.
    QCOMPARE(TFUSBPrinters::ShowUSBPrinters(form.get(), none), 2);
    QCOMPARE(TFUSBPrinters::instance()->ListSelectedIndex(), -1);
}

void TestMainWindow::usbUpdateThroughTheChooser()
{
    // Two USB printers of the model: the chooser, the second one chosen, the prepare question,
    // command and file as one held job "Firmware update" of that printer, "Update done".
    CupsServer cups;
    QVERIFY2(cups.isRunning(), qPrintable(cups.errorString()));
    // Two printers of one model, each holding its jobs so they can be inspected after the update.
    for (const char *name : {"ZEB6_Bench", "ZEB6_Shelf"})
        QVERIFY2(cups.addPrinter(name, "Maker ZEB6 300dpi",
                                 QStringLiteral("usb://Maker/ZEB6?serial=%1").arg(name),
                                 {"job-hold-until-default=indefinite"}),
                 qPrintable(cups.errorString()));
    const QByteArray firmware = QByteArray(50000, 'U') + QByteArray("\r\n\x1b", 3);
    const QString file = writeTestFile(FDir.filePath("zeb.n2"), firmware);
    auto form = newForm();

    // A model without an installed printer: the program's message, nothing else.
    selectModel(*form, TestModels::Vinta4); // Vinta 4
    form->selectPort(2);
    child<FileNameEdit>(form.get(), "JvFilenameEdit")->setFileName(file);
    form->cxButtonUpdateClick();
    const auto refused = MessageBox::takeRecords();
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.first().text, QStringLiteral("No USB Windows driver seems to be installed."
                                                  "\r\nPlease install the Windows driver first."));
    QVERIFY(!form->sendThread()->IsSending());

    selectModel(*form, TestModels::Zeb); // ZEB4, ZEB6
    form->selectPort(2);
    // Index 2 is the USB entry for this model.
    QCOMPARE(portCaptions(*form).at(2), QStringLiteral("USB"));
    child<FileNameEdit>(form.get(), "JvFilenameEdit")->setFileName(file);
    QStringList offered;
    whenChooserShown(form.get(), [&offered](TFUSBPrinters *dlg) {
        auto *list = child<QTreeWidget>(dlg, "ListViewPrinters");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            offered << list->topLevelItem(i)->text(0);
        // The second printer, Shelf.
        list->setCurrentItem(list->topLevelItem(1));
        child<QPushButton>(dlg, "ButtonOK")->click();
    });
    child<QPushButton>(form.get(), "cxButtonUpdate")->click();
    QCOMPARE(offered, (QStringList{"ZEB6_Bench", "ZEB6_Shelf"}));
    QVERIFY(form->progressDlg()->isVisible());
    // 8 seconds after the transfer the install time starts; 1 second here.
    runOutInstallTime(*form);
    QVERIFY(!form->progressDlg()->isVisible());
    const auto records = MessageBox::takeRecords();
    QCOMPARE(records.size(), 2);
    QVERIFY(records.at(0).text.startsWith(QStringLiteral("Prepare the printer")));
    QCOMPARE(records.at(1).text, UpdateDone);
    // Nothing went to the other printer.
    QVERIFY(cups.jobs("ZEB6_Bench").isEmpty());
    const QList<CupsServer::Job> jobs = cups.jobs("ZEB6_Shelf");
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs.first().title, QStringLiteral("Firmware update"));
    // One document: a short command ahead of the unchanged firmware bytes.
    QCOMPARE(cups.document(jobs.first().id), QByteArray("q17;6914\r\n") + firmware);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

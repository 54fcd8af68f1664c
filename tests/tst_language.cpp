// Languages in the window, offscreen: the Language menu lists the catalogues there are, a switch
// rebuilds the window and every dialog that exists, the code is kept at close, and the About
// window's texts and link.

#include "dialogs/tfaboutdlg.h"
#include "dialogs/tfcomportdlg.h"
#include "fixtures/catalogues.h"
#include "fixtures/testports.h"
#include "mainwindow/tfmainform.h"
#include "settings/inifile.h"
#include "settings/settingspath.h"
#include "translation/language.h"
#include "translation/translation.h"
#include "version.h"
#include "widgets/messagebox.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <memory>

using TestCatalogues::Entries;

namespace {

// Drives the main window offscreen through language changes, using catalogues that initTestCase
// builds into a temporary folder. Each test sets the language, makes a window through newForm and
// reads widget texts by object name. Message boxes are answered automatically and recorded, and
// cleanup requires every test to have taken the records it caused. The About window is one
// instance that outlives window rebuilds, so cleanup deletes it. Its link is followed through
// desktop URL handlers that a catcher object replaces. The German table gives each source text a
// distinct translation, so a wrong text shows in any comparison.
const Entries German{
    {u"&Close"_qs, u"&Schließen"_qs},
    {u"Configure"_qs, u"Konfigurieren"_qs},
    {u"Port"_qs, u"Anschluss"_qs},
    {u"Update"_qs, u"Aktualisierung"_qs},
    {u"Firmware"_qs, u"Firmware (de)"_qs},
    {u"&Language"_qs, u"&Sprache"_qs},
    {u"Configure serial port"_qs, u"Seriellen Anschluss einstellen"_qs},
    {u"German - German"_qs, u"Deutsch - Deutsch"_qs},
    {u"English - English"_qs, u"Englisch - English"_qs},
    {u"About"_qs, u"Über"_qs},
    {u"Designed by %s"_qs, u"Entworfen von %s"_qs},
    {u"Version %s"_qs, u"Fassung %s"_qs},
};

// Receives the addresses the program hands to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Holds every address handed over, in order; aboutLink expects exactly one.
    QList<QUrl> opened;

public slots:
    // setUrlHandler looks this slot up by its name, so renaming it stops the catching.
    void open(const QUrl &url) { opened << url; }
};

// Each action becomes objectName=text, so one comparison checks both the order of the entries and
// their captions.
QStringList menuEntries(QMenu *menu)
{
    QStringList entries;
    for (QAction *action : menu->actions())
        entries << action->objectName() + u'=' + action->text();
    return entries;
}

// Looks the group box up by object name, which must exist in the window.
QString groupTitle(TFMainForm &form, const char *name)
{
    return form.findChild<QGroupBox *>(QLatin1String(name))->title();
}

// Takes any widget, so both the main window and a dialog can be searched.
QString buttonText(QWidget &window, const char *name)
{
    return window.findChild<QPushButton *>(QLatin1String(name))->text();
}

// Opens the About window from the Help menu and closes it once it is up.
void openAndCloseAbout(TFMainForm &form)
{
    // The About window runs modally, so the trigger below does not return until it closes. This
    // zero-time timer fires inside that modal loop, waits until the single instance is visible,
    // then accepts it.
    QTimer::singleShot(0, &form, [] {
        QTRY_VERIFY(TFAboutDlg::instance() && TFAboutDlg::instance()->isVisible());
        TFAboutDlg::instance()->accept();
    });
    // Returns only after the lambda above has closed the window.
    form.findChild<QAction *>(u"About1"_qs)->trigger();
}

// Reads the text of the current About instance; callers open the window first so that the instance
// exists.
QString aboutMemo()
{
    return TFAboutDlg::instance()->findChild<QTextEdit *>(u"MemoAbout"_qs)->toPlainText();
}

} // namespace

// QTest runs each private slot in declaration order, with init before and cleanup after each one.
// Each _data slot feeds rows to the slot of the same name.
class TestLanguage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void workingDirectoryPlaysNoPart();
    void menuListsTheCatalogues();
    void refusedCatalogueIsSaid();
    void switchRebuildsEverything();
    void switchToTheLanguageInUse();
    void storedCodeKeptAtClose_data();
    void storedCodeKeptAtClose();
    void aboutWindow();
    void aboutLink_data();
    void aboutLink();

private:
    std::unique_ptr<TFMainForm> newForm(const QString &language);
    // Holds every catalogue for the whole run; the folder goes away when the test object is
    // destroyed.
    QTemporaryDir FCatalogues;
};

void TestLanguage::initTestCase()
{
    // Replaces the system's port lists with the fixture's, so the window's entries are the same on
    // every machine.
    useTestPorts();
    const QString folder = FCatalogues.path();
    // Each make call here must return an empty QString; any other result fails the start, and
    // QCOMPARE prints that text.
    QCOMPARE(TestCatalogues::make(folder, u"de"_qs, German), QString());
    // English with no entries, so the window falls back to its source texts.
    QCOMPARE(TestCatalogues::make(folder, u"en"_qs, {}), QString());
    for (const QString &code : {u"es_MX"_qs, u"zh_TW"_qs})
        QCOMPARE(TestCatalogues::make(folder, code, {{u"Port"_qs, u"Port (%1)"_qs.arg(code)}}),
                 QString());
    // One that does not declare UTF-8, a folder without a catalogue, and a name that is no
    // language of the program.
    QCOMPARE(
        TestCatalogues::make(folder, u"it"_qs, {{u"Port"_qs, u"Porta"_qs}}, {"CP1252", "little"}),
        QString());
    // A locale folder with no catalogue in it; it must not appear in the Language menu.
    QVERIFY(QDir(folder).mkpath(u"fr/LC_MESSAGES"_qs));
    // A full catalogue under a code the program does not know; menuListsTheCatalogues shows that
    // it is not offered.
    QCOMPARE(TestCatalogues::make(folder, u"xx"_qs, German), QString());
}

void TestLanguage::init()
{
    // Each test starts without a settings file, so no stored language from an earlier test can
    // leak in.
    QDir(SettingsPath::folder()).removeRecursively();
    // Set again before every test because workingDirectoryPlaysNoPart clears the list.
    Translation::setCatalogueFolders({FCatalogues.path()});
    // Boxes are answered and recorded, so they do not block the offscreen run.
    MessageBox::setAnswering(true);
}

void TestLanguage::cleanup()
{
    // Every box a test causes must have been taken by then; a leftover one fails here.
    QVERIFY(MessageBox::takeRecords().isEmpty());
    MessageBox::setAnswering(false);
    // Deleting the single About instance makes the next test's window build its own.
    delete TFAboutDlg::instance();
}

std::unique_ptr<TFMainForm> TestLanguage::newForm(const QString &language)
{
    // The language is set before the window exists, so the window is built in that language from
    // the start.
    Language::setCurrentLanguage(language);
    auto form = std::make_unique<TFMainForm>();
    form->show();
    // qFatal is used instead of QVERIFY because this helper returns a value, and QVERIFY works
    // only in functions that return void.
    if (!QTest::qWaitForWindowExposed(form.get()))
        qFatal("the main window was not shown");
    return form;
}

void TestLanguage::workingDirectoryPlaysNoPart()
{
    // Catalogues in the working directory's "locale" are neither offered nor read: the program
    // reads those beside it (none beside this test) and in its data folder.
    QTemporaryDir elsewhere;
    // A German catalogue in the place where a program that reads the working directory would find
    // it.
    QCOMPARE(TestCatalogues::make(elsewhere.filePath(u"locale"_qs), u"de"_qs, German), QString());
    const QString saved = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    // With the working directory moved and the extra catalogue folders cleared, only the program's
    // own places remain.
    Translation::setCatalogueFolders({});
    auto form = newForm(u"de"_qs);
    const QStringList entries = menuEntries(form->findChild<QMenu *>(u"Language1"_qs));
    const QString close = buttonText(*form, "cxButtonClose");
    // The old directory is restored before the comparisons, because a failing QCOMPARE returns at
    // once and would leave it changed.
    QDir::setCurrent(saved);
    QCOMPARE(entries, QStringList());
    QCOMPARE(close, u"&Close"_qs);
}

void TestLanguage::menuListsTheCatalogues()
{
    auto form = newForm(u"en"_qs);

    auto *menu = form->findChild<QMenu *>(u"Language1"_qs);
    // In the table's order, named in the language in use; the flags where the set has them,
    // drawn when the menu first opens.
    QCOMPARE(
        menuEntries(menu),
        (QStringList{u"Language_en=English - English"_qs, u"Language_de=German - German"_qs,
                     u"Language_it=Italian - Italian"_qs, u"Language_es_MX=Spanish - Spanish"_qs,
                     u"Language_zh_TW=Traditional Chinese - Traditional Chinese"_qs}));
    // The icons are not drawn yet, because the menu has never been shown.
    for (QAction *entry : menu->actions())
        QVERIFY(entry->icon().isNull());
    // Popping the menu up and hiding it at once is enough to make it draw its flags.
    menu->popup(QPoint());
    menu->hide();
    for (QAction *entry : menu->actions()) {
        // The entries are plain commands, not check marks for the language in use.
        QVERIFY(!entry->isCheckable());
        QVERIFY2(!entry->icon().isNull(), qPrintable(entry->objectName()));
    }

    form->findChild<QAction *>(u"Language_de"_qs)->trigger();
    // After the switch, the English entry is named through the German table's "English - English"
    // row.
    QCOMPARE(menuEntries(menu).at(0), u"Language_en=Englisch - English"_qs);
    QCOMPARE(menu->title(), u"&Sprache"_qs);
}

void TestLanguage::switchRebuildsEverything()
{
    // Set here instead of through newForm, because this window gets the /debug argument.
    Language::setCurrentLanguage(u"en"_qs);
    auto form = std::make_unique<TFMainForm>(QStringList{u"/debug"_qs});
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto *model = form->findChild<QComboBox *>(u"cxComboBoxPrinterModel"_qs);
    // Index 6 offers a second update kind, whose 2000 ms install time differs from the firmware
    // time read next.
    model->setCurrentIndex(6); // a model with a second update kind
    // Read before the switch, so the check after the switch can show that the switch restores it.
    const int firmwareWaitMs = form->progressDlg()->updateWaitTime();
    form->selectUpdateKind(1);
    QCOMPARE(form->updateKindIndex(), 1);
    QCOMPARE(form->progressDlg()->updateWaitTime(), 2000);
    // The About window must exist before the switch, so that there is a hidden dialog for the
    // switch to rebuild.
    openAndCloseAbout(*form);
    QVERIFY(aboutMemo().startsWith(u"Designed by tav technologies"_qs));
    // Made along with the window but never shown in this test.
    TFComPortDlg *serial = TFComPortDlg::instance();
    QVERIFY(serial && !serial->isVisible());
    QCOMPARE(serial->windowTitle(), u"Configure serial port"_qs);

    form->findChild<QAction *>(u"Language_de"_qs)->trigger();

    QCOMPARE(Language::currentLanguage(), u"de"_qs);
    QCOMPARE(buttonText(*form, "cxButtonClose"), u"&Schließen"_qs);
    QCOMPARE(buttonText(*form, "cxButtonPort"), u"Konfigurieren"_qs);
    QCOMPARE(groupTitle(*form, "cxRadioGroupPort"), u"Anschluss"_qs);
    QCOMPARE(groupTitle(*form, "cxRadioGroupUpdateKind"), u"Aktualisierung"_qs);
    QCOMPARE(form->findChild<QRadioButton *>(u"cxRadioGroupUpdateKind_0"_qs)->text(),
             u"Firmware (de)"_qs);
    QCOMPARE(model->currentIndex(), 6);
    // The switch keeps the model but goes back to the first update kind.
    QCOMPARE(form->updateKindIndex(), 0);
    // Back on the first kind in every respect: its install time, its label in the new language.
    QCOMPARE(form->progressDlg()->updateWaitTime(), firmwareWaitMs);
    QVERIFY2(form->findChild<QLabel *>(u"lBrowseNewFile"_qs)->text().contains(u"Firmware (de)"_qs),
             qPrintable(form->findChild<QLabel *>(u"lBrowseNewFile"_qs)->text()));
    // The debug mark in the title survives the rebuild.
    QCOMPARE(form->windowTitle(), u"Quorvane  ***** DEBUG MODE *****"_qs);
    // The hidden serial dialog shows German at its next opening; the About window's title and
    // lines are German.
    QCOMPARE(serial->windowTitle(), u"Seriellen Anschluss einstellen"_qs);
    QCOMPARE(TFAboutDlg::instance()->windowTitle(), u"Über"_qs);
    // The first three lines are the designer line, an empty line and the version. The %s
    // placeholders are filled in the German wording as well.
    QCOMPARE(aboutMemo().split(u'\n').mid(0, 3),
             (QStringList{u"Entworfen von tav technologies"_qs, QString(),
                          u"Fassung " QUORVANE_VERSION ""_qs}));
    // The version panel is the last label in the status bar and reads the same in every language.
    QCOMPARE(
        form->findChild<QStatusBar *>(u"StatusBar"_qs)->findChildren<QLabel *>().last()->text(),
        u"V" QUORVANE_VERSION ""_qs);

    // And back to English from the menu.
    form->findChild<QAction *>(u"Language_en"_qs)->trigger();
    // Switching back undoes the German texts in the window and in both dialogs.
    QCOMPARE(buttonText(*form, "cxButtonClose"), u"&Close"_qs);
    QCOMPARE(serial->windowTitle(), u"Configure serial port"_qs);
    QVERIFY(aboutMemo().startsWith(u"Designed by tav technologies"_qs));
}

void TestLanguage::refusedCatalogueIsSaid()
{
    auto form = newForm(u"de"_qs);
    // The Italian catalogue is written in CP1252 without declaring UTF-8, so loading it is
    // refused.
    form->findChild<QAction *>(u"Language_it"_qs)->trigger();
    const auto records = MessageBox::takeRecords();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().kind, MessageBox::Kind::Error);
    QVERIFY2(records.first().text.contains(u"does not declare the character set UTF-8"_qs),
             qPrintable(records.first().text));
    // English from then on, and the code is the one kept.
    QCOMPARE(buttonText(*form, "cxButtonClose"), u"&Close"_qs);
    QCOMPARE(groupTitle(*form, "cxRadioGroupPort"), u"Port"_qs);
    QCOMPARE(Language::currentLanguage(), u"it"_qs);
}

void TestLanguage::switchToTheLanguageInUse()
{
    auto form = newForm(u"de"_qs);
    QCOMPARE(buttonText(*form, "cxButtonClose"), u"&Schließen"_qs);
    form->findChild<QComboBox *>(u"cxComboBoxPrinterModel"_qs)->setCurrentIndex(6);
    form->selectUpdateKind(1);
    // A title changed by hand shows whether the switch retranslates even when the language is
    // already in use.
    form->findChild<QGroupBox *>(u"cxRadioGroupPort"_qs)->setTitle(u"stale"_qs);
    // Counted before the switch, to show that the rebuild does not add the entries a second time.
    const int entries = form->findChild<QMenu *>(u"Language1"_qs)->actions().size();

    form->findChild<QAction *>(u"Language_de"_qs)->trigger();
    QCOMPARE(groupTitle(*form, "cxRadioGroupPort"), u"Anschluss"_qs);
    // Even without a change of language, the switch goes back to the first update kind.
    QCOMPARE(form->updateKindIndex(), 0);
    QCOMPARE(form->findChild<QMenu *>(u"Language1"_qs)->actions().size(), entries);
}

void TestLanguage::storedCodeKeptAtClose_data()
{
    QTest::addColumn<QString>("stored");
    // Each row stores a code in the settings file and gives the Close caption the window must then
    // show.
    QTest::addColumn<QString>("close"); // the Close button's text
    // initTestCase made no de_DE catalogue, so German comes from the de catalogue.
    QTest::newRow("de_DE read from de") << "de_DE"
                                        << "&Schließen";
    QTest::newRow("no catalogue at all") << "pt_BR"
                                         << "&Close";
    // The es_MX catalogue holds only Port, so the Close caption stays English.
    QTest::newRow("es_MX, not es_ES") << "es_MX"
                                      << "&Close";
}

void TestLanguage::storedCodeKeptAtClose()
{
    QFETCH(QString, stored);
    QFETCH(QString, close);
    // init removed the folder, so it is made again before the file is written.
    QVERIFY(QDir().mkpath(SettingsPath::folder()));
    {
        // The scope saves the file and drops the object before the window reads the settings.
        IniFile ini(SettingsPath::fileName());
        ini.writeString(u"Global"_qs, u"AppLanguage"_qs, stored);
        QVERIFY(ini.save());
    }
    {
        // Clearing the language makes the window take the stored code.
        Language::setCurrentLanguage(QString());
        auto form = std::make_unique<TFMainForm>();
        QCOMPARE(Language::currentLanguage(), stored);
        QCOMPARE(buttonText(*form, "cxButtonClose"), close);
        // Closing writes the settings, which are read back below.
        QVERIFY(form->close());
    }
    IniFile ini(SettingsPath::fileName());
    QVERIFY(ini.load());
    // The code comes back exactly as stored; de_DE is not shortened to the de it was read through.
    QCOMPARE(ini.readString(u"Global"_qs, u"AppLanguage"_qs), stored);
}

void TestLanguage::aboutWindow()
{
    auto form = newForm(u"en"_qs);
    openAndCloseAbout(*form);
    TFAboutDlg *about = TFAboutDlg::instance();
    QVERIFY(about);
    QCOMPARE(about->windowTitle(), u"About"_qs);
    QCOMPARE(about->parent(), form.get());
    const QStringList lines = aboutMemo().split(u'\n');
    // Four lines: designer, an empty line, version and build date.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(2), u"Version " QUORVANE_VERSION ""_qs);
    // The build date is the executable's modification date, printed in the system locale's short
    // format.
    const QDate built = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date();
    QCOMPARE(lines.at(3), QLocale::system().toString(built, QLocale::ShortFormat));
    auto *close = about->findChild<QPushButton *>(u"ButtonClose"_qs);
    QCOMPARE(close->text(), u"&Close"_qs);
    // The Close button is the default button, so Enter closes the About window.
    QVERIFY(close->isDefault());
    auto *name = about->findChild<QLabel *>(u"LabelProductName"_qs);
    QCOMPARE(name->text(), u"Quorvane"_qs);
    QVERIFY(name->font().bold());

    // A second opening reuses the window.
    openAndCloseAbout(*form);
    // The same object as before: the window is hidden and shown again, not made anew.
    QCOMPARE(TFAboutDlg::instance(), about);
}

void TestLanguage::aboutLink_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("site"); // "WebSite" in the settings file, or nothing
    QTest::addColumn<QString>("page");
    // Every row's page is built from this main address; a site in the settings file takes its
    // place.
    const QString main = u"https://www.tav-technologies.example"_qs;
    // Only the language part counts, so es_MX and es_ES both get the Spanish page.
    QTest::newRow("es_MX") << "es_MX"
                           << "" << main + "/es";
    QTest::newRow("es_ES") << "es_ES"
                           << "" << main + "/es";
    // French has a host of its own instead of a path.
    QTest::newRow("fr") << "fr"
                        << ""
                        << "https://fr.tav-technologies.example";
    QTest::newRow("zh_CN") << "zh_CN"
                           << "" << main + "/cn";
    // A language without a page of its own gets the English one.
    QTest::newRow("pt: no site of its own") << "pt"
                                            << "" << main + "/en";
    // A site from the settings file is used as given, with the language code appended: the site
    // plus "ko".
    QTest::newRow("site from the settings file") << "ko"
                                                 << "http://127.0.0.1:8080/maker/"
                                                 << "http://127.0.0.1:8080/maker/ko";
    // A file address is not a web address, so the main site is opened, with no language path.
    QTest::newRow("a site that is no web address") << "de"
                                                   << "file:///etc/passwd" << main;
}

void TestLanguage::aboutLink()
{
    QFETCH(QString, language);
    QFETCH(QString, site);
    QFETCH(QString, page);
    // An empty site leaves the settings file absent, because init removed the folder.
    if (!site.isEmpty()) {
        QVERIFY(QDir().mkpath(SettingsPath::folder()));
        IniFile ini(SettingsPath::fileName());
        ini.writeString(u"Global"_qs, u"WebSite"_qs, site);
        QVERIFY(ini.save());
    }
    UrlCatcher catcher;
    // All three schemes go to the catcher, so no browser starts and even a file address would be
    // caught.
    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &catcher, "open");
    auto form = newForm(language);
    openAndCloseAbout(*form);
    auto *link = TFAboutDlg::instance()->findChild<QLabel *>(u"LabelCopyright"_qs);
    QVERIFY(link->text().contains(u"<a href"_qs));
    // The signal is emitted directly, as a click on the link would emit it.
    emit link->linkActivated(u"site"_qs);
    // The handlers are removed before the comparison, because a failing QCOMPARE returns at once
    // and would destroy the catcher while it is still registered.
    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl(page)});
}

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"

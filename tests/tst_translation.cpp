// The catalogues: the MO reader on catalogues made by msgfmt and on damaged ones, where the
// catalogue of a language is found, lookups from another thread during switches, and the maker's
// page for a language.

#include "fixtures/catalogues.h"
#include "settings/globalsettings.h"
#include "translation/language.h"
#include "translation/mocatalogue.h"
#include "translation/tr.h"
#include "translation/translation.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <thread>

using TestCatalogues::Entries;

namespace {

// German translations used by the byte-order and damage tests; the third pair keeps a CR LF inside
// both texts, so a reader that altered line ends would fail the comparison.
const Entries German{
    {QStringLiteral("&Close"), QStringLiteral("&Schließen")},
    {QStringLiteral("Port"), QStringLiteral("Anschluss")},
    {QStringLiteral("Line one\r\nline two"), QStringLiteral("Zeile eins\r\nzwei")}};

// A catalogue per code whose one entry names it: "Close" → "Close (code)".
Entries naming(const QString &code)
{
    // One entry, so Texts::tr("Close") shows which code's catalogue answered: naming("es_MX")
    // gives "Close (es_MX)", which a fallback to another code could never produce.
    return {{QStringLiteral("Close"), QStringLiteral("Close (%1)").arg(code)}};
}

} // namespace

// Qt Test runs each private slot as a test function, once per row of its _data slot, and calls
// cleanup after every run; all rows share process-wide translation state.
class TestTranslation : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void readsBothByteOrders_data();
    void readsBothByteOrders();
    void refusesCatalogueWithoutUtf8_data();
    void refusesCatalogueWithoutUtf8();
    void refusesDamagedCatalogues();
    void textsBoundByTheFileSize_data();
    void textsBoundByTheFileSize();
    void languageCodes_data();
    void languageCodes();
    void findsTheCatalogueOfACode_data();
    void findsTheCatalogueOfACode();
    void lookupDuringSwitches();
    void commandLineLanguageList();
    void makerPage_data();
    void makerPage();
};

// Clearing the folders and selecting the empty code returns to English, so a catalogue chosen by
// one row can never answer a lookup in the next row or function.
void TestTranslation::cleanup()
{
    Translation::setCatalogueFolders({});
    Translation::select(QString());
}

void TestTranslation::readsBothByteOrders_data()
{
    // Each row's value goes to TestCatalogues::make as the byte order of the written file.
    QTest::addColumn<QByteArray>("endianness");
    QTest::newRow("little-endian") << QByteArray("little");
    QTest::newRow("big-endian") << QByteArray("big");
}

void TestTranslation::readsBothByteOrders()
{
    QFETCH(QByteArray, endianness);
    QTemporaryDir dir;
    Translation::setCatalogueFolders({dir.path()});
    // make returns an empty string on success, otherwise a message that QCOMPARE prints.
    QCOMPARE(TestCatalogues::make(dir.path(), QStringLiteral("de"), German, {"UTF-8", endianness}),
             QString());

    const Translation::Selection selection = Translation::select(QStringLiteral("de"));
    QVERIFY(selection.translated);
    QCOMPARE(selection.problem, QString());
    QCOMPARE(Texts::tr("&Close"), QStringLiteral("&Schließen"));
    QCOMPARE(Texts::tr("Line one\r\nline two"), QStringLiteral("Zeile eins\r\nzwei"));
    // Qt's own lookups answer from the same catalogue, whatever the class asking.
    Translation::installTranslator(*QCoreApplication::instance());
    // Qt's translate path is checked separately from Texts::tr, since installTranslator hands the
    // same catalogue to QCoreApplication.
    QCOMPARE(QCoreApplication::translate("TFMainForm", "Port"), QStringLiteral("Anschluss"));
    // Qt's own texts follow when Qt's translations are installed.
    if (QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qtbase_de.qm"_qs))
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Abbrechen"_qs);
    // A text the catalogue lacks stays English.
    QCOMPARE(Texts::tr("Configure"), QStringLiteral("Configure"));
    // The Qt path falls back to the source text just as Texts::tr does above.
    QCOMPARE(QCoreApplication::translate("TFMainForm", "Configure"), QStringLiteral("Configure"));
}

void TestTranslation::refusesCatalogueWithoutUtf8_data()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::newRow("ISO-8859-1") << QByteArray("ISO-8859-1");
    QTest::newRow("CP1252") << QByteArray("CP1252");
}

void TestTranslation::refusesCatalogueWithoutUtf8()
{
    QFETCH(QByteArray, charset);
    QTemporaryDir dir;
    Translation::setCatalogueFolders({dir.path()});
    // Only the charset declared in the header differs from the byte-order test; the byte order is
    // fixed.
    QCOMPARE(TestCatalogues::make(dir.path(), QStringLiteral("de"),
                                  {{QStringLiteral("Port"), QStringLiteral("Anschluss")}},
                                  {charset, "little"}),
             QString());

    // fr has no catalogue, so this select leaves English in place before de is tried.
    Translation::select(QStringLiteral("fr")); // nothing for fr: English
    const Translation::Selection selection = Translation::select(QStringLiteral("de"));
    QVERIFY(!selection.translated);
    QVERIFY2(selection.problem.contains(QLatin1String("does not declare the character set UTF-8")),
             qPrintable(selection.problem));
    // The message names the file, so the user can find which catalogue was refused.
    QVERIFY(selection.problem.contains(QLatin1String("default.mo")));
    // A refused catalogue answers nothing: the text stays as written.
    QCOMPARE(Texts::tr("Port"), QStringLiteral("Port"));
}

void TestTranslation::refusesDamagedCatalogues()
{
    // compile returns the catalogue's bytes; empty would mean it could not be built, and every
    // case below would be meaningless.
    const QByteArray good = TestCatalogues::compile(German);
    QVERIFY(!good.isEmpty());
    QCOMPARE(MoCatalogue::parse(good).problem, MoCatalogue::Problem::None);

    // Every shortened file: the strings lie at the end, so each cut damages one.
    for (qsizetype size = 0; size < good.size(); ++size) {
        // Every size from 0 up to one byte short, so sizes below the 28-byte header exercise the
        // header read as well as the string reads.
        const auto result = MoCatalogue::parse(good.left(size));
        QVERIFY2(result.problem == MoCatalogue::Problem::Damaged,
                 qPrintable(QString::number(size)));
        // A damaged result carries no catalogue, so a caller can never use a half-read one.
        QVERIFY(!result.catalogue);
    }

    // Counts, table offsets and string offsets and lengths pointing outside the file.
    const auto patched = [&good](int at, quint32 value) {
        // Copies good and overwrites one 32-bit word at byte offset at, little-endian; the cases
        // below take good's header to be little-endian.
        QByteArray bytes = good;
        qToLittleEndian(value, bytes.data() + at);
        return bytes;
    };
    // MO header words: 4 revision, 8 entry count, 12 and 16 the originals and translations table
    // offsets; with the originals table right after the 28-byte header, 28 and 32 are the first
    // id's length and offset. 1000 entries need tables larger than the file, 12 at size-4 starts a
    // table four bytes before the end, 0xfffffff0 and 0xfffffffc would wrap a 32-bit
    // offset-plus-length sum, and 0x00020000 puts 2 in the revision's major half.
    for (const QByteArray &bad :
         {patched(8, 0xffffffff), patched(8, 1000), patched(12, quint32(good.size()) - 4),
          patched(16, 0xfffffff0), patched(28, 0xffffffff), patched(32, 0xfffffffc),
          patched(32, quint32(good.size())), patched(4, 0x00020000)}) {
        QCOMPARE(MoCatalogue::parse(bad).problem, MoCatalogue::Problem::Damaged);
    }

    // Bytes changed at random: refused or read, never read beyond the file.
    QRandomGenerator random(20261213);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = good;
        // One to four bytes are replaced per round, anywhere in the file, header included.
        for (int flips = 1 + random.bounded(4); flips > 0; --flips)
            bytes[random.bounded(qsizetype(bytes.size()))] = char(random.bounded(256));
        const auto result = MoCatalogue::parse(bytes);
        // A catalogue comes back exactly when no problem is reported, whichever way the damaged
        // bytes are read.
        QCOMPARE(bool(result.catalogue), result.problem == MoCatalogue::Problem::None);
    }

    // A damaged file in place: English, and the user is told.
    QTemporaryDir dir;
    Translation::setCatalogueFolders({dir.path()});
    QCOMPARE(TestCatalogues::make(dir.path(), QStringLiteral("de"), German), QString());
    // The layout is <folder>/<code>/LC_MESSAGES/default.mo; make wrote the good file here first.
    QFile file(dir.filePath(QStringLiteral("de/LC_MESSAGES/default.mo")));
    // WriteOnly truncates, so the file keeps only the first half of good's bytes.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(good.left(good.size() / 2));
    file.close();
    // de_DE has no catalogue of its own and falls back to de, as the findsTheCatalogueOfACode rows
    // show, so the damaged file is the one reached.
    const Translation::Selection selection = Translation::select(QStringLiteral("de_DE"));
    QVERIFY(!selection.translated);
    QVERIFY2(selection.problem.contains(QLatin1String("is damaged")),
             qPrintable(selection.problem));
    QCOMPARE(Texts::tr("Port"), QStringLiteral("Port"));
}

namespace {

// A catalogue written by hand: the header, then count ids (idForm with %1 the entry's number)
// each translated by one text of textSize bytes, which all the entries share (as msgfmt never
// writes, and a hostile file may).
QByteArray sharingCatalogue(quint32 count, quint32 textSize, const QByteArray &idForm)
{
    // The header is the translation of the empty id, the first entry written below.
    const QByteArray header("Content-Type: text/plain; charset=UTF-8\n");
    // count ids plus the header entry.
    const quint32 entries = count + 1;
    const quint32 originals = 28;
    // Each table row is two 32-bit words, length then offset, 8 bytes. Example: count 3 gives 4
    // entries, translations at 28 + 32 = 60, strings at 60 + 32 = 92.
    const quint32 translations = originals + entries * 8;
    QByteArray strings;
    QList<QPair<quint32, quint32>> ids, texts; // length, offset
    const quint32 stringsAt = translations + entries * 8;
    // add appends the text and a NUL and returns its length without the NUL and its absolute
    // offset, so table rows point into the final file.
    const auto add = [&](const QByteArray &text) {
        const quint32 at = stringsAt + quint32(strings.size());
        strings += text + '\0';
        return qMakePair(quint32(text.size()), at);
    };
    // The header's empty id comes first in both tables, ahead of the numbered ids.
    ids << add(QByteArray());
    texts << add(header);
    // The shared text is stored once, yet every entry's translation row points at it, so the
    // translation lengths add up to count × textSize while the file holds one copy.
    const auto shared = add(QByteArray(qsizetype(textSize), 'x'));
    for (quint32 i = 0; i < count; ++i) {
        // replace works on a copy of idForm; an empty idForm gives every entry an empty id.
        ids << add(QByteArray(idForm).replace("%1", QByteArray::number(i)));
        texts << shared;
    }
    // Zero-filled header and tables, so the revision (offset 4) and the hash table size and offset
    // (20 to 27) stay 0.
    QByteArray file(qsizetype(stringsAt), '\0');
    const auto put = [&file](quint32 at, quint32 value) {
        qToLittleEndian(value, file.data() + at);
    };
    // The MO magic written little-endian, so the reader takes all the words as little-endian.
    put(0, 0x950412de);
    put(8, entries);
    put(12, originals);
    put(16, translations);
    for (quint32 i = 0; i < entries; ++i) {
        put(originals + i * 8, ids.at(i).first);
        put(originals + i * 8 + 4, ids.at(i).second);
        put(translations + i * 8, texts.at(i).first);
        put(translations + i * 8 + 4, texts.at(i).second);
    }
    // The strings follow the tables directly, matching the offsets add computed from stringsAt.
    return file + strings;
}

} // namespace

void TestTranslation::textsBoundByTheFileSize_data()
{
    QTest::addColumn<quint32>("count");
    QTest::addColumn<quint32>("textSize");
    QTest::addColumn<QByteArray>("idForm");
    QTest::addColumn<bool>("read");
    // 3 × 100 bytes of shared text fit easily, so this row must read.
    QTest::newRow("a few entries share a text") << 3u << 100u << QByteArray("id%1") << true;
    // 230 KB that would be a gigabyte of texts, and 5.7 MB that would be far more.
    QTest::newRow("thousands share a large one")
        << 10000u << 100000u << QByteArray("id%1") << false;
    // 700000 × 1000000 would be 7 × 10^11 bytes of texts, beyond any 32-bit count.
    QTest::newRow("a large file, all shared") << 700000u << 1000000u << QByteArray("id%1") << false;
    // Entries the reader skips are read all the same: they count too.
    QTest::newRow("contexts share a large one")
        << 10000u << 100000u << QByteArray("menu\4id%1") << false;
    // Empty ids make every entry look like a header, and they must be counted just the same.
    QTest::newRow("headers share a large one") << 10000u << 100000u << QByteArray() << false;
}

void TestTranslation::textsBoundByTheFileSize()
{
    QFETCH(quint32, count);
    QFETCH(quint32, textSize);
    QFETCH(QByteArray, idForm);
    QFETCH(bool, read);
    const QByteArray file = sharingCatalogue(count, textSize, idForm);
    const MoCatalogue::Result result = MoCatalogue::parse(file);
    // When the texts exceed the file, only Damaged is accepted.
    QCOMPARE(result.problem, read ? MoCatalogue::Problem::None : MoCatalogue::Problem::Damaged);
    if (read)
        QCOMPARE(result.catalogue->size(), qsizetype(count));
}

void TestTranslation::languageCodes_data()
{
    // A code names a folder of catalogues: from the settings, LANG or LANGUAGE it is a code or
    // it is ignored, never a path.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("valid"); // "-": ignored
    QTest::newRow("language") << "de"
                              << "de";
    QTest::newRow("with country") << "pt_BR"
                                  << "pt_BR";
    QTest::newRow("codeset dropped") << "de_DE.UTF-8"
                                     << "de_DE";
    QTest::newRow("codeset before a modifier") << "de_DE.UTF-8@euro"
                                               << "de_DE@euro";
    QTest::newRow("modifier") << "sr@latin"
                              << "sr@latin";
    QTest::newRow("up the tree") << "../../../../tmp/x"
                                 << "-";
    QTest::newRow("down a folder") << "de/../../x"
                                   << "-";
    QTest::newRow("dots only") << ".."
                               << "-";
    QTest::newRow("codeset with a path") << "de.UTF-8/../x"
                                         << "-";
    QTest::newRow("blank") << "de DE"
                           << "-";
    QTest::newRow("empty") << ""
                           << "-";
}

void TestTranslation::languageCodes()
{
    QFETCH(QString, code);
    QFETCH(QString, valid);
    // validCode's empty optional, for anything refused, is mapped to "-" for the comparison.
    QCOMPARE(Language::validCode(code).value_or(u"-"_qs), valid);
    // As the stored language: a code that is not one gives the system's.
    QCOMPARE(Language::startupLanguage(code), valid == u"-" ? Language::systemLanguage() : valid);
}

void TestTranslation::findsTheCatalogueOfACode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("close");
    // Texts::tr can still translate through a fallback while this is false.
    QTest::addColumn<bool>("inMenu"); // a catalogue for exactly this code
    QTest::newRow("de") << "de"
                        << "Close (de)" << true;
    QTest::newRow("de_DE falls back to de") << "de_DE"
                                            << "Close (de)" << false;
    QTest::newRow("de_AT falls back to de") << "de_AT"
                                            << "Close (de)" << false;
    QTest::newRow("es_ES") << "es_ES"
                           << "Close (es_ES)" << true;
    QTest::newRow("es_MX") << "es_MX"
                           << "Close (es_MX)" << true;
    QTest::newRow("es alone has none") << "es"
                                       << "Close" << false;
    QTest::newRow("zh_CN") << "zh_CN"
                           << "Close (zh_CN)" << true;
    QTest::newRow("zh_TW") << "zh_TW"
                           << "Close (zh_TW)" << true;
    QTest::newRow("zh_HK has none") << "zh_HK"
                                    << "Close" << false;
    QTest::newRow("fr_FR from the second folder") << "fr_FR"
                                                  << "Close (fr)" << false;
    QTest::newRow("no catalogue") << "pt"
                                  << "Close" << false;
    QTest::newRow("nothing chosen") << ""
                                    << "Close" << false;
    QTest::newRow("with a codeset") << "es_ES.UTF-8"
                                    << "Close (es_ES)" << true;
    // The other folder's catalogue reached by a path in the code: not taken.
    QTest::newRow("a path to a catalogue") << "../INSTALLED/fr"
                                           << "Close" << false;
}

void TestTranslation::findsTheCatalogueOfACode()
{
    QFETCH(QString, code);
    QFETCH(QString, close);
    QFETCH(bool, inMenu);
    // Order matters: beside is searched before installed.
    QTemporaryDir beside, installed;
    for (const char *c : {"de", "es_ES", "es_MX", "zh_CN", "zh_TW"})
        QCOMPARE(TestCatalogues::make(beside.path(), QLatin1String(c), naming(QLatin1String(c))),
                 QString());
    QCOMPARE(TestCatalogues::make(installed.path(), QStringLiteral("fr"), naming(u"fr"_qs)),
             QString());
    // A folder without a catalogue in it is not a language.
    QVERIFY(QDir().mkpath(beside.filePath(QStringLiteral("pt/LC_MESSAGES"))));
    Translation::setCatalogueFolders({beside.path(), installed.path()});
    // INSTALLED becomes the installed folder's name, so "../name/fr" read from beside reaches
    // installed's fr catalogue when both temporary folders share a parent.
    code.replace(u"INSTALLED"_qs, QFileInfo(installed.path()).fileName());
    // The path row must really lead to a catalogue; otherwise its refusal would prove nothing.
    QVERIFY(!code.contains(u'/') ||
            QFileInfo::exists(beside.filePath(code + u"/LC_MESSAGES/default.mo"_qs)));

    Translation::select(code);
    QCOMPARE(Texts::tr("Close"), close);
    // True only for a catalogue of exactly this code once a codeset is dropped: de_DE reaching de
    // and fr_FR reaching fr both give false, es_ES.UTF-8 gives true.
    QCOMPARE(Translation::hasCatalogue(code), inMenu);
}

void TestTranslation::lookupDuringSwitches()
{
    QTemporaryDir dir;
    for (const char *c : {"de", "fr"})
        QCOMPARE(TestCatalogues::make(dir.path(), QLatin1String(c), naming(QLatin1String(c))),
                 QString());
    Translation::setCatalogueFolders({dir.path()});
    Translation::installTranslator(*QCoreApplication::instance());

    // The send thread looks texts up while the window's thread switches languages.
    std::atomic<bool> stop{false};
    // Counts the sender's finished lookups, so the switching loop can wait for enough of them.
    std::atomic<int> lookups{0};
    // Incremented by the sender and read only after join, so every increment is seen.
    std::atomic<int> wrong{0};
    std::thread sender([&] {
        // pt has no catalogue, so plain "Close" is a valid answer at any moment between switches.
        const QStringList expected{u"Close"_qs, u"Close (de)"_qs, u"Close (fr)"_qs};
        while (!stop.load()) {
            const QString viaLookup = Texts::tr("Close");
            const QString viaQt = QCoreApplication::translate("TSendThread", "Close");
            // and a text of Qt's own, from Qt's translations where they are installed
            const QString qtOwn = QCoreApplication::translate("QPlatformTheme", "Cancel");
            // Any other text, such as one from neither catalogue, counts as wrong rather than
            // failing inside the thread, where QCOMPARE cannot be used.
            if (!expected.contains(viaLookup) || !expected.contains(viaQt) ||
                !QStringList{u"Cancel"_qs, u"Abbrechen"_qs, u"Annuler"_qs}.contains(qtOwn))
                ++wrong;
            ++lookups;
        }
    });
    // Switches go on until the other thread has looked up many texts meanwhile.
    for (int i = 0; i < 300 || lookups.load() < 5000; ++i)
        Translation::select(QLatin1String(i % 3 == 0 ? "de" : i % 3 == 1 ? "fr" : "pt"));
    // stop is set only after the loop, so every switch happened while the sender was running.
    stop = true;
    sender.join();
    QCOMPARE(wrong.load(), 0);
}

void TestTranslation::commandLineLanguageList()
{
    // LANGUAGE is a list: the first entry with a catalogue is taken.
    QTemporaryDir dir;
    QCOMPARE(TestCatalogues::make(dir.path(), QStringLiteral("fr"), naming(u"fr"_qs)), QString());
    Translation::setCatalogueFolders({dir.path()});
    // LC_ALL and LC_MESSAGES are set empty; LANG names it_IT, for which there is no catalogue
    // either.
    const QList<QPair<const char *, QByteArray>> environment{{"LANGUAGE", "pt_BR:fr_CA:de"},
                                                             {"LC_ALL", ""},
                                                             {"LC_MESSAGES", ""},
                                                             {"LANG", "it_IT.UTF-8"}};
    // The saved values are restored before the comparison, so a failed QCOMPARE cannot leave the
    // changed environment to later tests.
    QList<QByteArray> saved;
    for (const auto &[name, value] : environment) {
        saved << qgetenv(name);
        qputenv(name, value);
    }
    // pt_BR has no catalogue; fr_CA has none of its own but falls back to fr, so it is taken and
    // de is never reached.
    const QString chosen = Language::gettextLanguage();
    for (int i = 0; i < environment.size(); ++i)
        qputenv(environment.at(i).first, saved.at(i));
    // The result keeps the list's own code, fr_CA, not the fr of the catalogue found for it.
    QCOMPARE(chosen, QStringLiteral("fr_CA"));
}

void TestTranslation::makerPage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("page");
    // The main site, shared by the rows that expect it or a path under it.
    const QString main = QStringLiteral("https://www.tav-technologies.example");
    QTest::newRow("de_DE: main start page") << "de_DE" << main;
    QTest::newRow("fr: French site") << "fr"
                                     << "https://fr.tav-technologies.example";
    // The code's case is ignored in choosing the page.
    QTest::newRow("FR_be, any case") << "FR_be"
                                     << "https://fr.tav-technologies.example";
    QTest::newRow("es_ES") << "es_ES" << main + "/es";
    QTest::newRow("es_MX") << "es_MX" << main + "/es";
    QTest::newRow("it") << "it" << main + "/it";
    QTest::newRow("ko") << "ko" << main + "/ko";
    QTest::newRow("zh_CN") << "zh_CN" << main + "/cn";
    QTest::newRow("zh_TW") << "zh_TW" << main + "/tw";
    // A code with no site of its own, or none at all, gets the /en path under the main site.
    QTest::newRow("zh alone: no site of its own") << "zh" << main + "/en";
    QTest::newRow("pt: no site of its own") << "pt" << main + "/en";
    QTest::newRow("empty") << "" << main + "/en";
}

void TestTranslation::makerPage()
{
    QFETCH(QString, code);
    QFETCH(QString, page);
    // A fresh GlobalSettings per row, so no row depends on settings left by another.
    QCOMPARE(GlobalSettings().sitePage(code).toString(), page);
}

QTEST_GUILESS_MAIN(TestTranslation)
#include "tst_translation.moc"

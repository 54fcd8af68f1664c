// The printer model catalogue: the per-model rules as tables.

#include "catalogue/catalogue.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Catalogue;

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void displayNames();
    void firmwareFilesTable();
    void filterOfModelAndKind_data();
    void filterOfModelAndKind();
    void modelFacts_data();
    void modelFacts();
    void pictures();
    void fileSizeByName();
    void fileSizeBeyond4GiB();
};

// Models are numbered 0 to 29. The name lookup is exact, so the lowercase spelling gives -1, and
// facts(-1) throws std::out_of_range instead of answering.
void TestCatalogue::displayNames()
{
    QCOMPARE(Catalogue::displayNames().size(), 30);
    QCOMPARE(displayName(0), QStringLiteral("Corvin3 200dpi"));
    QCOMPARE(displayName(13), QStringLiteral("K4+, K4.3+, K4+M, K4+T"));
    QCOMPARE(displayName(18), QStringLiteral("Vinta 4"));
    QCOMPARE(displayName(29), QStringLiteral("DULMA 2"));
    QCOMPARE(modelByDisplayName(QStringLiteral("ZEB Q")), 28);
    QCOMPARE(modelByDisplayName(QStringLiteral("zeb q")), -1);
    QVERIFY(!isValidModel(30));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, facts(-1));
}

void TestCatalogue::firmwareFilesTable()
{
    // A scan over the firmware files table visits 29 rows and never yields model 29.
    QCOMPARE(int(ModelFirmwareFiles.size()), 29);
    // Row 18 carries Vinta4, the catalogue spelling of model 18's display name "Vinta 4", with no
    // space.
    QCOMPARE(QString::fromLatin1(ModelFirmwareFiles[18].catalogueName), QStringLiteral("Vinta4"));
    QCOMPARE(QString::fromLatin1(ModelFirmwareFiles[9].catalogueName), QStringLiteral("K8/300"));
    for (const auto &row : ModelFirmwareFiles)
        QVERIFY(QString::fromLatin1(row.catalogueName) != u"DULMA 2");
    // Model 29 has no row in that table, yet firmwareExtension still answers .tfw for it, the
    // extension of models 23 to 25, 27 and 28.
    QCOMPARE(firmwareExtension(29), QStringLiteral(".tfw"));
    QCOMPARE(firmwareExtension(26), QStringLiteral(".gz"));
    QCOMPARE(firmwareExtension(6), QStringLiteral(".k3"));
    // Unused slots hold a single space in both tables.
    for (int slot : {1, 3, 5, 7, 9, 21, 23}) {
        // A firmware slot is even, and its second kind sits in the next odd slot. These odd slots
        // follow models with firmware only (slots 0, 2, 4, 6, 8, 20 and 22), so they stay unused.
        QCOMPARE(QString::fromLatin1(FirmwareFilterNames[size_t(slot)]), QStringLiteral(" "));
        QCOMPARE(QString::fromLatin1(FirmwareFilterMasks[size_t(slot)]), QStringLiteral(" "));
    }
}

// Kind 0 is firmware and kind 1 the second kind. slot indexes the filter tables, and a filter
// reads "Name|*.ext", whose pattern ends in expectedExtension.
void TestCatalogue::filterOfModelAndKind_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expectedExtension");

    const QString corvin = QStringLiteral("Firmware Corvin %1|*.%2");
    // With %1 and %2 filled in, model 0 gives "Firmware Corvin 3/200|*.32h" in slot 0. Models 0 to
    // 4 take the even slots 0 to 8, one each.
    QTest::newRow("0 firmware") << 0 << 0 << 0 << corvin.arg("3/200", "32h") << ".32h";
    QTest::newRow("1 firmware") << 1 << 0 << 2 << corvin.arg("3/300", "33h") << ".33h";
    QTest::newRow("2 firmware") << 2 << 0 << 4 << corvin.arg("4/200", "42h") << ".42h";
    QTest::newRow("3 firmware") << 3 << 0 << 6 << corvin.arg("4/300", "43h") << ".43h";
    QTest::newRow("4 firmware") << 4 << 0 << 8 << "Firmware K8/200|*.k8"
                                << ".k8";
    const QString kx = QStringLiteral("Firmware K3.400, K4, K6, K8/300, Ostrel K|*.kx");
    const QString bnl = QStringLiteral("Bootloader K3.400, K4, K6, K8/300, OstrelK|*.bnl");
    // These five models share slots 12 and 13, so one filter per kind names them all.
    for (int model : {5, 7, 8, 9, 11}) {
        QTest::addRow("%d firmware", model) << model << 0 << 12 << kx << ".kx";
        QTest::addRow("%d bootloader", model) << model << 1 << 13 << bnl << ".bnl";
    }
    QTest::newRow("6 firmware") << 6 << 0 << 10 << "Firmware K3|*.k3"
                                << ".k3";
    QTest::newRow("6 bootloader") << 6 << 1 << 11 << "Bootloader K3|*.bk3"
                                  << ".bk3";
    QTest::newRow("10 firmware") << 10 << 0 << 14 << "Firmware R4|*.r4"
                                 << ".r4";
    // R4's bootloader takes the .bnl extension of the K-series bootloaders, but has its own slot
    // 15 and name.
    QTest::newRow("10 bootloader") << 10 << 1 << 15 << "Bootloader R4|*.bnl"
                                   << ".bnl";
    const QString n2 =
        QStringLiteral("Firmware K+, Ostrel+, Ostrel C, Vinta4, ZEB, FEN, GRAU4|*.n2");
    const QString ppp = QStringLiteral("PPP K+, Ostrel+, Ostrel C, Vinta4, ZEB, FEN, GRAU4|*.ppp");
    for (int model = 12; model <= 21; ++model) {
        QTest::addRow("%d firmware", model) << model << 0 << 16 << n2 << ".n2";
        QTest::addRow("%d ppp", model) << model << 1 << 17 << ppp << ".ppp";
    }
    // Model 22 keeps its own pair of slots, 18 and 19, although its firmware extension .tfw is the
    // one slot 20 uses.
    QTest::newRow("22 firmware") << 22 << 0 << 18 << "Firmware IDRA1, IDRA4|*.tfw"
                                 << ".tfw";
    QTest::newRow("22 ppp") << 22 << 1 << 19 << "PPP IDRA|*.ppp"
                            << ".ppp";
    const QString tfw =
        QStringLiteral("Firmware PELVO, VINTA 4S, IDRA2, IDRA5, OSTREL Q, ZEB Q|*.tfw");
    for (int model : {23, 24, 25, 27, 28, 29})
        QTest::addRow("%d firmware", model) << model << 0 << 20 << tfw << ".tfw";
    QTest::newRow("26 firmware") << 26 << 0 << 22 << "Firmware MERV|*.gz"
                                 << ".gz";
    // Model 26 has one update kind, so kind 1 still answers its firmware slot 22 and .gz.
    QTest::newRow("26 any kind") << 26 << 1 << 22 << "Firmware MERV|*.gz"
                                 << ".gz";
}

// The slot is checked through filterSlot and its text through fileFilter. The extension goes
// through firmwareExtension for firmware and for model 26's kind-1 row, and through
// expectedExtension for every other second kind.
void TestCatalogue::filterOfModelAndKind()
{
    QFETCH(int, model);
    QFETCH(int, kind);
    QFETCH(int, slot);
    QFETCH(QString, filter);
    QFETCH(QString, expectedExtension);
    QCOMPARE(filterSlot(model, kind), slot);
    QCOMPARE(fileFilter(slot), filter);
    if (kind == 0 || model == 26)
        QCOMPARE(Catalogue::firmwareExtension(model), expectedExtension);
    if (kind == 1 && model != 26)
        QCOMPARE(Catalogue::expectedExtension(model, kind), expectedExtension);
}

// kinds counts the update kinds. ports lists the entries in order, so CLUE means serial at 0,
// parallel at 1, USB at 2 and Ethernet at 3. command tells whether firmware sends the update-mode
// command, and waitMs is the firmware install wait.
void TestCatalogue::modelFacts_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("kinds");
    QTest::addColumn<QString>("ports"); // C serial, L parallel, U USB, E Ethernet
    QTest::addColumn<int>("ethernet");
    QTest::addColumn<bool>("command");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QString>("passwords"); // the box: - never, E with Ethernet, A always
    QTest::addColumn<QString>("selection"); // rebuild: R remembered, U unchanged, F fixed

    // EthernetMode values are compared as ints, since the column holds int.
    const int none = int(EthernetMode::None), tcp = int(EthernetMode::RawTcp),
              hidden = int(EthernetMode::RawTcpPortHidden), ftp = int(EthernetMode::Ftp);
    for (int m = 0; m <= 4; ++m)
        QTest::addRow("%d", m) << m << 1 << "CL" << none << false << 14000 << "-"
                               << "R";
    QTest::newRow("5") << 5 << 2 << "CLUE" << tcp << false << 30000 << "-"
                       << "R";
    for (int m : {6, 7, 8, 9, 11})
        QTest::addRow("%d", m) << m << 2 << "CLUE" << tcp << true << 30000 << "-"
                               << "R";
    QTest::newRow("10") << 10 << 2 << "CUE" << tcp << true << 30000 << "-"
                        << "U";
    for (int m = 12; m <= 21; ++m)
        QTest::addRow("%d", m) << m << 2 << "CLUE" << tcp << true << 35000 << "-"
                               << "R";
    QTest::newRow("22") << 22 << 2 << "CUE" << ftp << false << 50000 << "E"
                        << "R";
    for (int m = 23; m <= 25; ++m)
        QTest::addRow("%d", m) << m << 1 << "CUE" << ftp << false << 40000 << "E"
                               << "R";
    // Model 26 offers only an FTP Ethernet entry, shows the password box even without Ethernet
    // chosen, and keeps a fixed selection.
    QTest::newRow("26") << 26 << 1 << "E" << ftp << false << 50000 << "A"
                        << "F";
    // Models 27 to 29 use raw TCP with the port field hidden and send the command, yet show the
    // password box with Ethernet, as the FTP models do.
    for (int m = 27; m <= 29; ++m)
        QTest::addRow("%d", m) << m << 1 << "CUE" << hidden << true << 40000 << "E"
                               << "R";
}

// Each row checks one model against the catalogue's helpers. The second kind is checked for every
// model as a constant: no update-mode command and a 2000 ms wait.
void TestCatalogue::modelFacts()
{
    QFETCH(int, model);
    QFETCH(int, kinds);
    QFETCH(QString, ports);
    QFETCH(int, ethernet);
    QFETCH(bool, command);
    QFETCH(int, waitMs);
    QFETCH(QString, passwords);
    QFETCH(QString, selection);

    const ModelFacts &f = facts(model);
    QCOMPARE(updateKindCount(model), kinds);
    QString portLetters;
    // Any entry that is not serial, parallel or USB is written as E.
    for (PortEntry p : f.ports)
        portLetters += p == PortEntry::Serial     ? u'C'
                       : p == PortEntry::Parallel ? u'L'
                       : p == PortEntry::Usb      ? u'U'
                                                  : u'E';
    QCOMPARE(portLetters, ports);
    QCOMPARE(int(f.ethernet), ethernet);
    QCOMPARE(sendsUpdateCommand(model, KindFirmware), command);
    QVERIFY(!sendsUpdateCommand(model, KindSecond)); // never for bootloader or PPP
    QCOMPARE(updateWaitMs(model, KindFirmware), waitMs);
    QCOMPARE(updateWaitMs(model, KindSecond), 2000);
    if (kinds == 2)
        QCOMPARE(f.secondKind, model <= 11 ? SecondKind::Bootloader : SecondKind::Ppp);
    // The second argument is whether Ethernet is chosen: "A" shows the box in both cases, "E" only
    // with true, "-" in neither.
    QCOMPARE(showsPasswordBox(model, false), passwords == u"A");
    QCOMPARE(showsPasswordBox(model, true), passwords != u"-");
    const PortSelection expected = selection == u"U"   ? PortSelection::Unchanged
                                   : selection == u"F" ? PortSelection::Fixed
                                                       : PortSelection::Remembered;
    QCOMPARE(f.portSelection, expected);
}

// Models 0 and 1 share a picture, as do 2 and 3. Thirty models giving 28 distinct names therefore
// means every other model has a picture of its own.
void TestCatalogue::pictures()
{
    QCOMPARE(QString::fromLatin1(facts(0).picture), QString::fromLatin1(facts(1).picture));
    QCOMPARE(QString::fromLatin1(facts(2).picture), QString::fromLatin1(facts(3).picture));
    QSet<QString> names;
    for (int m = 0; m < ModelCount; ++m)
        names.insert(QString::fromLatin1(facts(m).picture));
    QCOMPARE(names.size(), 28);
}

// A missing file and an empty name both answer 0 rather than failing.
void TestCatalogue::fileSizeByName()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("fw.n2"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1234, 'x'));
    file.close();
    QCOMPARE(FileSizeByName(file.fileName()), qint64(1234));
    QCOMPARE(FileSizeByName(dir.filePath("absent.n2")), qint64(0));
    QCOMPARE(FileSizeByName(QString()), qint64(0));
}

void TestCatalogue::fileSizeBeyond4GiB()
{
    // A sparse file takes no disk space but reports its full size.
    QTemporaryDir dir;
    QFile file(dir.filePath("large.tfw"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 5 × 1024³ + 3 = 5,368,709,123 bytes, past the 32-bit range, so the size must come back whole
    // in a 64-bit value.
    const qint64 size = 5LL * 1024 * 1024 * 1024 + 3;
    QVERIFY(file.resize(size));
    file.close();
    QCOMPARE(FileSizeByName(file.fileName()), size);
}

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"

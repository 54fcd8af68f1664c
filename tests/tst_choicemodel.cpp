// The main window's choices without widgets: what a model offers and what the window shows for
// the choice made.

#include "fixtures/models.h"
#include "workflow/choicemodel.h"

#include <QTest>

using Fields = Workflow::ChoiceModel::Fields;

class TestChoiceModel : public QObject
{
    Q_OBJECT

private slots:
    void fieldsOfAChoice_data();
    void fieldsOfAChoice();
    void filesAndWaitOfAChoice_data();
    void filesAndWaitOfAChoice();
    void portKeptAcrossModels_data();
    void portKeptAcrossModels();
    void kindsOfAModel_data();
    void kindsOfAModel();
};

void TestChoiceModel::fieldsOfAChoice_data()
{
    // model, port index; then the Configure button's row, the address row and whether it may be
    // typed, the IP port shown and typed, the password box, fixed entries
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("port");
    // In a row field, -1 means there is no such row: no Configure button, or no Ethernet entry to
    // hold the address. The address row is the index of the model's Ethernet entry.
    QTest::addColumn<QList<int>>("expected"); // configure, address row, enabled, shown, typed,
                                              // password box, fixed
    QTest::newRow("serial device: Configure on its row")
        << TestModels::K4Plus << 0 << QList<int>{0, 3, 0, 1, 0, 0, 0};
    // Configure sits on the row of the chosen serial or parallel entry: 0 for serial, 1 for
    // parallel here, and -1 on the USB and Ethernet entries.
    QTest::newRow("parallel device") << TestModels::K4Plus << 1 << QList<int>{1, 3, 0, 1, 0, 0, 0};
    QTest::newRow("USB: no Configure")
        << TestModels::K4Plus << 2 << QList<int>{-1, 3, 0, 1, 0, 0, 0};
    QTest::newRow("raw TCP: address and IP port")
        << TestModels::K4Plus << 3 << QList<int>{-1, 3, 1, 1, 1, 0, 0};
    // Corvin 3 has no Ethernet entry, so there is no address row and no IP port field shown or
    // enabled.
    QTest::newRow("no Ethernet entry")
        << TestModels::Corvin3 << 0 << QList<int>{0, -1, 0, 0, 0, 0, 0};
    // (the hidden IP port is enabled with the address, as it always was)
    QTest::newRow("FTP: no IP port, the password box")
        << TestModels::Pelvo << 2 << QList<int>{-1, 2, 1, 0, 1, 1, 0};
    // The address row stays at 2, the Ethernet entry, while serial is chosen, but the address and
    // the password box stay off until Ethernet is.
    QTest::newRow("FTP model on its serial entry: no password box")
        << TestModels::Pelvo << 0 << QList<int>{0, 2, 0, 0, 0, 0, 0};
    // Raw TCP with the port hidden gives the same fields as Pelvo's FTP entry: no IP port shown,
    // and the password box on.
    QTest::newRow("raw TCP with the IP port hidden")
        << TestModels::OstrelQ << 2 << QList<int>{-1, 2, 1, 0, 1, 1, 0};
    // Merv's only entry is Ethernet at row 0 and fixed, and it shows the password box there.
    QTest::newRow("fixed single Ethernet entry")
        << TestModels::Merv << 0 << QList<int>{-1, 0, 1, 0, 0, 1, 1};
}

// The port is set after the model, since setModel reselects the port, as portKeptAcrossModels
// shows.
void TestChoiceModel::fieldsOfAChoice()
{
    QFETCH(int, model);
    QFETCH(int, port);
    QFETCH(QList<int>, expected);
    Workflow::ChoiceModel choice;
    choice.setModel(model);
    choice.setPort(port);
    const Fields f = choice.fields();
    // Booleans become 0 or 1, so the whole set of fields compares as one list.
    const QList<int> seen{f.configureRow,     f.addressRow,         int(f.addressEnabled),
                          int(f.ipPortShown), int(f.ipPortEnabled), int(f.passwordBox),
                          int(f.portsFixed)};
    QCOMPARE(seen, expected);
}

void TestChoiceModel::filesAndWaitOfAChoice_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QString>("section");
    // The wait is the model's firmware install time for firmware (35000 ms for K4+, 14000 for
    // Corvin 3) and 2000 ms for either second kind.
    QTest::newRow("K4+ firmware") << TestModels::K4Plus << 0
                                  << "Firmware K+, Ostrel+, Ostrel C, Vinta4, ZEB, FEN, GRAU4|*.n2"
                                  << "Browse for the file containing new Firmware:" << 35000
                                  << "Firmware";
    QTest::newRow("K4+ PPP") << TestModels::K4Plus << 1
                             << "PPP K+, Ostrel+, Ostrel C, Vinta4, ZEB, FEN, GRAU4|*.ppp"
                             << "Browse for the file containing new PPP:" << 2000 << "PPP";
    QTest::newRow("K4 bootloader")
        << TestModels::K4 << 1 << "Bootloader K3.400, K4, K6, K8/300, OstrelK|*.bnl"
        << "Browse for the file containing new Bootloader:" << 2000 << "Bootloader";
    QTest::newRow("Corvin3 firmware")
        << TestModels::Corvin3 << 0 << "Firmware Corvin 3/200|*.32h"
        << "Browse for the file containing new Firmware:" << 14000 << "Firmware";
}

void TestChoiceModel::filesAndWaitOfAChoice()
{
    QFETCH(int, model);
    QFETCH(int, kind);
    QFETCH(QString, filter);
    QFETCH(QString, label);
    QFETCH(int, waitMs);
    QFETCH(QString, section);
    Workflow::ChoiceModel choice;
    choice.setModel(model);
    choice.setKind(kind);
    QCOMPARE(choice.kind(), kind);
    QCOMPARE(choice.fileFilter(), filter);
    QCOMPARE(choice.fileLabel(), label);
    QCOMPARE(choice.waitMs(), waitMs);
    QCOMPARE(choice.waitMs(), Catalogue::updateWaitMs(model, kind)); // as the update's plan
    // The last-file section is the kind's caption and its key the model's display name, so K4+
    // firmware and K4+ PPP fall in different sections under the same key.
    QCOMPARE(choice.lastFileSection(), section);
    QCOMPARE(choice.lastFileKey(), Catalogue::displayName(model));
}

void TestChoiceModel::portKeptAcrossModels_data()
{
    // From a model with a port selected to another: the second model's rule decides.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("kept");
    // The kept value is an index into the new model's entries. Under Remembered, an index past the
    // end falls back to the last entry: 3 becomes 1 on Corvin 3's two entries. Under Unchanged it
    // becomes -1, none.
    QTest::newRow("remembered, and there") << TestModels::K4Plus << 2 << TestModels::K3 << 2;
    QTest::newRow("remembered, beyond the new entries: the last")
        << TestModels::K4Plus << 3 << TestModels::Corvin3 << 1;
    QTest::newRow("unchanged, and there") << TestModels::K4Plus << 2 << TestModels::R4 << 2;
    QTest::newRow("unchanged, beyond the new entries: none")
        << TestModels::K4Plus << 3 << TestModels::R4 << -1;
    // A fixed model selects its one entry, whatever was chosen before.
    QTest::newRow("fixed: its one entry") << TestModels::K4Plus << 2 << TestModels::Merv << 0;
}

void TestChoiceModel::portKeptAcrossModels()
{
    QFETCH(int, from);
    QFETCH(int, port);
    QFETCH(int, to);
    QFETCH(int, kept);
    Workflow::ChoiceModel choice;
    choice.setModel(from);
    choice.setPort(port);
    choice.setModel(to);
    QCOMPARE(choice.port(), kept);
    QCOMPARE(choice.kind(), int(Catalogue::KindFirmware)); // a model change starts on firmware
    if (to == TestModels::Merv) {
        choice.setPort(-1);
        QCOMPARE(choice.port(), 0); // a fixed entry stays selected
    }
}

// Captions run in kind order: firmware first, then the model's second kind if it has one.
void TestChoiceModel::kindsOfAModel_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("firmware only") << TestModels::Corvin3 << QStringList{"Firmware"};
    QTest::newRow("bootloader") << TestModels::K4 << QStringList{"Firmware", "Bootloader"};
    QTest::newRow("PPP") << TestModels::K4Plus << QStringList{"Firmware", "PPP"};
}

void TestChoiceModel::kindsOfAModel()
{
    QFETCH(int, model);
    QFETCH(QStringList, captions);
    Workflow::ChoiceModel choice;
    choice.setModel(model);
    QCOMPARE(choice.kindCaptions(), captions);
    // The caption count is one past the last kind: 1 for Corvin 3, 2 for K4 and K4+.
    choice.setKind(int(captions.size())); // no such kind: ignored
    QCOMPARE(choice.kind(), int(Catalogue::KindFirmware));
}

QTEST_GUILESS_MAIN(TestChoiceModel)
#include "tst_choicemodel.moc"

// USB printers through the print spooler: discovery, printer state, the RAW job and the update
// path's USB steps, against a private CUPS server (and, where a spooler must fail on purpose, a
// spooler of the test's own).

#include "fixtures/cupsserver.h"
#include "fixtures/printeremulator.h"
#include "sendrecorder.h"
#include "testfiles.h"
#include "transfer/sendthread.h"
#include "transfer/spoolerport.h"
#include "transfer/usbdiscovery.h"
#include "workflow/updateworkflow.h"

#include <QTemporaryDir>
#include <QTest>

#include <cups/cups.h>

#include <csignal>

namespace {

// What a job of the test's spooler went through, and where it is to fail.
struct JobLog
{
    // Each refuse flag makes one step fail: startJob in FakeSpooler reads refuseJob, and FakeJob
    // reads the other three for startPage, write and finish.
    bool refuseJob = false;
    bool refusePage = false;
    bool refuseWrite = false;
    bool refuseFinish = false;
    // Holds the bytes of every write that was accepted, in call order; a refused write adds
    // nothing.
    QByteArray written;
    // One entry per call in call order, such as "job Firmware update", "page", "write refused" or
    // "cancel"; rawPrinter compares the whole list, so both order and count matter.
    QStringList steps;
};

// A spooler job that logs each call into the JobLog it shares with the test and with FakeSpooler,
// and fails whichever step its flag names. It holds the log by reference, so the log must outlive
// the job and any port built on it.
class FakeJob : public SpoolerJob
{
public:
    explicit FakeJob(JobLog &log)
        : FLog(log)
    {}
    bool startPage() override { return step("page", !FLog.refusePage); }
    // A refused write appends nothing and logs "write refused"; an accepted write appends count
    // bytes first and then logs "write".
    bool write(const char *bytes, qint64 count) override
    {
        if (!FLog.refuseWrite)
            FLog.written.append(bytes, count);
        return step("write", !FLog.refuseWrite);
    }
    bool finish() override { return step("finish", !FLog.refuseFinish); }
    // Cancelling always succeeds and only leaves "cancel" in the log, so the test can see whether
    // and when the port cancelled the job.
    bool cancel() override
    {
        FLog.steps << QStringLiteral("cancel");
        return true;
    }
    QString name() const override { return QStringLiteral("Bench-1"); }
    // Every refusal reports this same text, which rawPrinter expects from the port's errorString
    // whenever a step was refused.
    QString errorString() const override { return QStringLiteral("refused by the spooler"); }

private:
    // Logs the step's name, with " refused" appended when ok is false, and hands ok back so each
    // override can return the result in one line.
    bool step(const char *name, bool ok)
    {
        FLog.steps << QLatin1String(name) + (ok ? QString() : QStringLiteral(" refused"));
        return ok;
    }
    JobLog &FLog;
};

// A spooler whose printers and failures the test sets.
class FakeSpooler : public Spooler
{
public:
    // A printer the spooler lists, together with the Lookup result that printer() gives for it; an
    // entry is Found unless the test says otherwise.
    struct Entry
    {
        SpoolerPrinter printer;
        Lookup lookup = Lookup::Found;
    };
    // calls is an optional counter that the test owns; when it is null, calls are not counted.
    explicit FakeSpooler(QList<Entry> entries, int *calls = nullptr)
        : FEntries(std::move(entries))
        , FCalls(calls)
    {}
    // Never fails; it lists every entry's name in entry order and counts as one spooler call.
    std::optional<QStringList> printerNames(QString *) override
    {
        count();
        QStringList names;
        for (const Entry &entry : std::as_const(FEntries))
            names << entry.printer.name;
        return names;
    }
    // Searches the entries for an exact name match. The first match fills info even when its
    // lookup fails, and a non-Found lookup also sets error, when one is given, to a text ending in
    // ".\n  ". debugReport expects that period and whitespace to be absent from the report. A name
    // with no entry gives CannotOpen.
    Lookup printer(const QString &name, SpoolerPrinter &info, QString *error) override
    {
        count();
        for (const Entry &entry : std::as_const(FEntries)) {
            if (entry.printer.name != name)
                continue;
            if (entry.lookup != Lookup::Found && error)
                *error = QStringLiteral("Access denied.\n  ");
            info = entry.printer;
            return entry.lookup;
        }
        return Lookup::CannotOpen;
    }
    bool isUsbPort(const QString &port) const override { return port.startsWith("usb:"); }
    // Fails with "no such printer" when no JobLog is attached or refuseJob is set, so
    // openSpoolerPort gets no job and nothing is logged. Otherwise it logs "job " followed by the
    // document title and returns a FakeJob that writes to the same log.
    std::unique_ptr<SpoolerJob> startJob(const QString &, const QString &document,
                                         QString *error) override
    {
        count();
        if (!jobs || jobs->refuseJob) {
            if (error)
                *error = QStringLiteral("no such printer");
            return nullptr;
        }
        jobs->steps << QStringLiteral("job ") + document;
        return std::make_unique<FakeJob>(*jobs);
    }
    // Set by the test before the spooler is moved into openSpoolerPort; while it is null, every
    // startJob is refused.
    JobLog *jobs = nullptr;

private:
    void count()
    {
        if (FCalls)
            ++*FCalls;
    }
    QList<Entry> FEntries;
    // Not owned: it points at a counter kept by the caller, or is null.
    int *FCalls;
};

// Answers the update's questions: yes to the prepare text, the given printer among several.
class Answers : public Workflow::UpdateQuestions
{
public:
    // Agrees to every prepare text, and returns true for the password question without touching
    // the password.
    bool confirmPrepare(const Workflow::UpdatePlan &) override { return true; }
    bool ftpPassword(const QString &, QString &) override { return true; }
    // Records the list it is offered, so that updatePathSteps can count it, and returns the row's
    // preset answer without looking at the list.
    int chooseUsbPrinter(const QList<TUSBPrinter> &printers) override
    {
        offered = printers;
        return chosen;
    }
    QList<TUSBPrinter> offered;
    int chosen = NoPrinterChosen;
};

// Joins the printers as "name:state" pairs separated by spaces, for example "ZEB6_A:ready
// ZEB6_Both:paused". An empty list gives an empty string, which is what the "no driver of the
// model" row expects.
QString describe(const QList<TUSBPrinter> &printers)
{
    QStringList rows;
    for (const TUSBPrinter &printer : printers)
        rows << printer.PrinterName + QLatin1Char(':') +
                    Workflow::printerStatusName(printer.PrinterStatus);
    return rows.join(QLatin1Char(' '));
}

// Fills size bytes with (i*7 + i/253) & 0xff. For example, i=1 gives 7, and i=253 gives (1771+1) &
// 0xff = 236. The i/253 term shifts the values every 253 bytes, so the data does not simply repeat
// every 256 bytes as i*7 alone would.
QByteArray patternBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 253) & 0xff);
    return bytes;
}

// The job state value that jobArrivesWhole waits for in the CupsServer's job list before it reads
// the job's title.
constexpr int JobCompleted = 9;

} // namespace

// All test functions share one CupsServer, created in initTestCase, and one temporary directory.
// Each function gets a fresh send thread and recorder from init and cleanup.
class TestUsb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void discovery_data();
    void discovery();
    void printerStatus();
    void debugReport();
    void spoolerNotReachable();
    void updatePathSteps_data();
    void updatePathSteps();
    void rawPrinter_data();
    void rawPrinter();
    void jobArrivesWhole();
    void refusedWriteCancelsTheJob();
    void cancelDropsTheJob();
    void jobIsHeldUntilWhole();
    void spoolerGoneMidJob();

private:
    // Builds a USB request for the named queue. The file is written to fw.n2 in the shared
    // directory, so each call replaces the bytes of the previous call.
    SendProperties usbRequest(const QString &printer, const QByteArray &command,
                              const QByteArray &file);

    // Owned by the test object; it is deleted in cleanupTestCase, after every test function has
    // run.
    CupsServer *FCups = nullptr;
    QTemporaryDir FDir;
    TSendThread *FThread = nullptr;
    SendRecorder *FRecorder = nullptr;
};

// Starts the shared server and adds its eight queues. If the server is not running, the whole case
// fails with the server's own error text.
void TestUsb::initTestCase()
{
    FCups = new CupsServer;
    QVERIFY2(FCups->isRunning(), qPrintable(FCups->errorString()));
    // USB queues hold their jobs, so that no backend ever looks for a real printer.
    const QString hold = QStringLiteral("job-hold-until-default=indefinite");
    // Applied after the queues exist, and only to ZEB6_Offline and ZEB6_Both, which discovery then
    // reports as offline unless they are also paused.
    const QString offline = QStringLiteral("printer-state-reasons=offline-report");
    struct Queue
    {
        const char *name;
        const char *driver;
        const char *uri;
        QStringList options;
    };
    const Queue queues[] = {
        {"Corvin3_USB", "Maker Corvin 3 200DPI", "usb://Maker/Corvin3?serial=1", {hold}},
        {"Corvin3_Net", "Maker Corvin 3 200DPI", "socket://127.0.0.1:9", {hold}},
        {"ZEB6_A", "Maker ZEB6 Label", "usb://Maker/ZEB6?serial=2", {hold}},
        {"ZEB6_Offline", "Maker ZEB6 Label", "usb://Maker/ZEB6?serial=3", {hold}},
        {"ZEB6_Paused", "Maker ZEB6 Label", "usb://Maker/ZEB6?serial=4", {hold}},
        {"ZEB6_Both", "Maker ZEB6 Label", "usb://Maker/ZEB6?serial=5", {hold}},
        {"ZEB6_Rejecting", "Maker ZEB6 Label", "usb://Maker/ZEB6?serial=6", {hold}},
        {"K4_M", "Maker K4+M", "usb://Maker/K4?serial=7", {hold}},
    };
    for (const Queue &queue : queues)
        QVERIFY2(FCups->addPrinter(queue.name, queue.driver, queue.uri, queue.options),
                 qPrintable(FCups->errorString()));
    for (const char *name : {"ZEB6_Offline", "ZEB6_Both"})
        QVERIFY(FCups->admin("/usr/sbin/lpadmin", {"-p", name, "-o", offline}));
    // ZEB6_Both ends up both offline-reported and disabled; that is the case where the discovery
    // row expects paused to win.
    QVERIFY(FCups->admin("cupsdisable", {"ZEB6_Paused"}));
    QVERIFY(FCups->admin("cupsdisable", {"ZEB6_Both"}));
    // A queue that rejects jobs counts as offline, just like the offline-report reason.
    QVERIFY(FCups->admin("cupsreject", {"ZEB6_Rejecting"}));
}

void TestUsb::cleanupTestCase()
{
    delete FCups;
}

// The recorder is attached to the thread before the thread starts, so nothing the first request
// reports can slip past it.
void TestUsb::init()
{
    FThread = new TSendThread;
    FRecorder = new SendRecorder(*FThread);
    FThread->start();
}

void TestUsb::cleanup()
{
    delete FThread;
    delete FRecorder;
}

SendProperties TestUsb::usbRequest(const QString &printer, const QByteArray &command,
                                   const QByteArray &file)
{
    SendProperties p;
    p.Kind = PortKind::Usb;
    p.PortType = PortTypes::Usb;
    p.USBPrinterName = printer;
    p.Command = command;
    p.FileName = writeTestFile(FDir.filePath(QStringLiteral("fw.n2")), file);
    return p;
}

void TestUsb::discovery_data()
{
    QTest::addColumn<QString>("modelText");
    QTest::addColumn<QString>("found"); // name:state in the spooler's order

    // The model text differs from the driver "Maker Corvin 3 200DPI" only in spaces and case.
    QTest::newRow("spaces and case ignored, only USB ports") << "Corvin3 200dpi"
                                                             << "Corvin3_USB:ready";
    // Offline is the reason offline-report or a queue that takes no jobs; paused wins.
    QTest::newRow("second entry, every state")
        << "ZEB4, ZEB6"
        << "ZEB6_A:ready ZEB6_Both:paused ZEB6_Offline:offline ZEB6_Paused:paused "
           "ZEB6_Rejecting:offline";
    // Several of the comma-separated entries can fit K4_M's driver, yet the queue is still listed
    // once.
    QTest::newRow("several entries fit: listed once") << "K4+, K4.3+, K4+M, K4+T"
                                                      << "K4_M:ready";
    // No queue has a driver of this model, so nothing is appended and describe gives an empty
    // string.
    QTest::newRow("no driver of the model") << "Vinta 4"
                                            << "";
}

void TestUsb::discovery()
{
    QFETCH(QString, modelText);
    QFETCH(QString, found);
    QList<TUSBPrinter> printers;
    // A printer placed in the list beforehand proves that GetUSBPrinters appends to the list
    // rather than replacing it.
    const TUSBPrinter before{QStringLiteral("kept"), QStringLiteral("usb://x"), tssPrinterReady};
    printers << before; // the caller's list is appended to
    // An empty optional is what a completed search returns; false turns off the debug report.
    QCOMPARE(FThread->GetUSBPrinters(modelText, printers, false), std::nullopt);
    // Removes the pre-existing entry, so describe sees only what the search found.
    QCOMPARE(printers.takeFirst().PrinterName, before.PrinterName);
    QCOMPARE(describe(printers), found);
    if (!printers.isEmpty())
        QVERIFY(printers.first().PrinterPort.startsWith("usb://Maker/"));
}

void TestUsb::printerStatus()
{
    // No name: no spooler call at all.
    int calls = 0;
    // The fake spooler counts every method call. A count of zero shows that, with no printer name
    // set, the status is decided without asking the spooler anything.
    FThread->setSpoolerFactory(
        [&calls] { return std::make_unique<FakeSpooler>(QList<FakeSpooler::Entry>{}, &calls); });
    QCOMPARE(FThread->GetUSBPrinterStatus(), tssNoPrinter);
    QCOMPARE(calls, 0);

    // The real spooler: a paused queue; one that does not exist counts as ready, with -3.
    FThread->setSpoolerFactory(systemSpooler);
    SendProperties p;
    p.USBPrinterName = QStringLiteral("ZEB6_Both");
    FThread->setProperties(p);
    // ZEB6_Both is both offline-reported and disabled, and the status is paused.
    QCOMPARE(FThread->GetUSBPrinterStatus(), tssPrinterPaused);
    p.USBPrinterName = QStringLiteral("ZEB6_Rejecting");
    FThread->setProperties(p);
    // A queue that rejects jobs gives the offline status.
    QCOMPARE(FThread->GetUSBPrinterStatus(), tssPrinterOffline);
    p.USBPrinterName = QStringLiteral("No_Such_Queue");
    FThread->setProperties(p);
    // A queue that does not exist reads as ready, but the thread also posts one PrinterOpenFailed
    // result. QTRY keeps the event loop turning until the recorder holds that one result.
    QCOMPARE(FThread->GetUSBPrinterStatus(), tssPrinterReady);
    QTRY_COMPARE(FRecorder->results, QList<qint64>{resultNumber(SendResult::PrinterOpenFailed)});
}

void TestUsb::debugReport()
{
    // Two printers, the first cannot be opened: the five header lines, its error line with the
    // spooler's words trimmed and its name, the other's name and port; one -3.
    const QList<FakeSpooler::Entry> entries{
        {SpoolerPrinter{"Locked", "Maker ZEB6", "usb://a", false, false},
         Spooler::Lookup::CannotOpen},
        {SpoolerPrinter{"Office", "Maker ZEB6", "usb://b", false, false}, Spooler::Lookup::Found},
    };
    // Collects the number of every result the discovery posts; only the printer that cannot be
    // opened should post one.
    QList<int> posted;
    UsbDiscovery discovery(std::make_unique<FakeSpooler>(entries),
                           [&posted](SendResult code) { posted << resultNumber(code); });
    // The default report name ends in WinDrivers.txt; the test redirects the report into the
    // temporary directory.
    QVERIFY(UsbDiscovery::dumpFileName().endsWith(QStringLiteral("/WinDrivers.txt")));
    const QString report = FDir.filePath(QStringLiteral("WinDrivers.txt"));
    // A longer old report is written first, so the compare below also proves that the new, shorter
    // report replaces the whole file and leaves no old tail behind.
    writeTestFile(report, "an older report that is much longer than the new one\n\n\n\n\n\n\n\n");
    discovery.setDumpFileName(report);
    QList<TUSBPrinter> printers;
    QCOMPARE(discovery.GetUSBPrinters(QStringLiteral("ZEB4, ZEB6"), printers, true), std::nullopt);
    QCOMPARE(describe(printers), QStringLiteral("Office:ready"));
    QCOMPARE(posted, QList<int>{resultNumber(SendResult::PrinterOpenFailed)});
    QFile file(report);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The total counts both printers, including the one that could not be opened. The error line
    // runs the spooler's text, with its trailing ".\n  " removed, straight into the printer name.
    // Only Office gets a name-tab-port line.
    QCOMPARE(
        QString::fromUtf8(file.readAll()),
        QStringLiteral("Total Windows printer found:2\n"
                       "\n"
                       "Selected printer name:ZEB4, ZEB6\n"
                       "\n"
                       "Driver name\tDriver port\n"
                       "Error -3: Error getting handle to current printer.Access deniedLocked\n"
                       "Office\tusb://b\n"));

    // Not in debug mode: no report.
    QVERIFY(file.remove());
    // With debug set to false, the search still runs but writes no report file.
    QCOMPARE(discovery.GetUSBPrinters(QStringLiteral("ZEB6"), printers, false), std::nullopt);
    QVERIFY(!QFile::exists(report));
}

void TestUsb::spoolerNotReachable()
{
    // No server behind the address: the spooler cannot be reached, which is not "no driver".
    const QByteArray server = qgetenv("CUPS_SERVER");
    // Points the client library at a socket path where nothing listens. cupsSetServer(nullptr)
    // makes the library read the server setting again, so the change takes effect now.
    qputenv("CUPS_SERVER", FDir.filePath(QStringLiteral("nobody.sock")).toLocal8Bit());
    cupsSetServer(nullptr);
    Workflow::UpdateChoice choice;
    choice.model = 19;
    choice.port = Catalogue::PortEntry::Usb;
    choice.fileName = writeTestFile(FDir.filePath(QStringLiteral("fw.n2")), "firmware");
    Answers answers;
    const auto usb = FThread->usbDiscovery();
    const Workflow::Preparation prepared =
        Workflow::prepare(choice, GlobalSettings(), answers, usb.get());
    // The environment is restored before any compare: a failing QCOMPARE returns at once and would
    // otherwise leave later tests pointed at the dead socket.
    qputenv("CUPS_SERVER", server);
    cupsSetServer(nullptr);
    QCOMPARE(prepared.status, Workflow::Preparation::Refused);
    QCOMPARE(prepared.refusal.reason, Workflow::Refusal::SpoolerUnreachable);
    QCOMPARE(prepared.refusal.text, QStringLiteral("The print spooler cannot be reached."));
    QVERIFY(prepared.refusal.cause.contains(QStringLiteral("nobody.sock")));

    // Gone in the middle of the search: the same, not "no driver".
    UsbDiscovery midway(std::make_unique<FakeSpooler>(QList<FakeSpooler::Entry>{
                            {SpoolerPrinter{"Bench", "Maker ZEB6", "usb://a", false, false},
                             Spooler::Lookup::Unreachable}}),
                        [](SendResult) {});
    QCOMPARE(Workflow::prepare(choice, GlobalSettings(), answers, &midway).refusal.reason,
             Workflow::Refusal::SpoolerUnreachable);
}

void TestUsb::updatePathSteps_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("named");   // --printer
    QTest::addColumn<int>("chosen");      // the answer among several
    QTest::addColumn<int>("status");      // Workflow::Preparation::Status
    QTest::addColumn<QString>("printer"); // the plan's printer, or the refusal's text

    const int ready = Workflow::Preparation::Ready;
    const int refused = Workflow::Preparation::Refused;
    // Model 12 has one queue of its own, added in updatePathSteps, and it is taken without asking
    // the chooser; the test fills in the expected printer name.
    QTest::newRow("one printer: taken") << 12 << "" << -5 << ready << "";
    QTest::newRow("none") << 18 << "" << -5 << refused
                          << "No USB Windows driver seems to be installed.\r\nPlease install "
                             "the Windows driver first.";
    // In the spooler's order from the discovery row (ZEB6_A, ZEB6_Both, ZEB6_Offline, ...), index
    // 2 is ZEB6_Offline, index 0 is ZEB6_A and index 1 is ZEB6_Both, which explains this row and
    // the next two.
    QTest::newRow("several: the one chosen") << 19 << "" << 2 << refused
                                             << "The printer you are trying to update is "
                                                "currently offline.\r\nPlease first start the "
                                                "printer and then try again.";
    QTest::newRow("several: the ready one") << 19 << "" << 0 << ready << "ZEB6_A";
    QTest::newRow("several: paused") << 19 << "" << 1 << refused
                                     << "The printer you are trying to update is currently "
                                        "paused.\r\nPlease first start the printer and then try "
                                        "again.";
    // An answer of -1 ends the preparation as Declined, and -2 ends it with the refusal in the row
    // below.
    QTest::newRow("several: cancelled")
        << 19 << "" << -1 << int(Workflow::Preparation::Declined) << "";
    QTest::newRow("several: no chooser")
        << 19 << "" << -2 << refused << "More than one USB printer has been detected.";
    // A named printer is taken as it stands, even with a socket port, and the chooser is not
    // asked.
    QTest::newRow("named: whatever its port")
        << 19 << "Corvin3_Net" << -5 << ready << "Corvin3_Net";
    QTest::newRow("named: unknown")
        << 19 << "Nowhere" << -5 << refused << "The print spooler has no printer Nowhere.";
}

void TestUsb::updatePathSteps()
{
    QFETCH(int, model);
    QFETCH(QString, named);
    QFETCH(int, chosen);
    QFETCH(int, status);
    QFETCH(QString, printer);
    // The queue exists only during this row's prepare, so other rows and the discovery test never
    // see it.
    if (model == 12) {
        // K2+ (model 12): one queue of its own for this row.
        QVERIFY(FCups->addPrinter("K2plus", "Maker K2+ 300", "usb://Maker/K2?serial=9",
                                  {"job-hold-until-default=indefinite"}));
        printer = QStringLiteral("K2plus");
    }
    Workflow::UpdateChoice choice;
    choice.model = model;
    choice.port = Catalogue::PortEntry::Usb;
    choice.usbPrinter = named;
    choice.fileName = writeTestFile(FDir.filePath(QStringLiteral("fw.n2")), "firmware");
    Answers answers;
    answers.chosen = chosen;
    const auto usb = FThread->usbDiscovery();
    const Workflow::Preparation prepared =
        Workflow::prepare(choice, GlobalSettings(), answers, usb.get());
    // The queue is removed before any compare, so a failing row cannot leave it behind for later
    // rows.
    if (model == 12)
        QVERIFY(FCups->admin("/usr/sbin/lpadmin", {"-x", "K2plus"}));
    QCOMPARE(int(prepared.status), status);
    if (status == Workflow::Preparation::Ready) {
        QCOMPARE(prepared.plan.properties.PortType, PortTypes::Usb);
        QCOMPARE(prepared.plan.properties.USBPrinterName, printer);
        QCOMPARE(prepared.plan.target, printer);
        // A ready USB plan always carries an 8-second delay before the install count, like the
        // "after a delay (USB)" row of the update session test.
        QCOMPARE(prepared.plan.waitDelayMs, 8000);
    } else if (status == Workflow::Preparation::Refused) {
        QCOMPARE(prepared.refusal.text, printer);
    }
    // The chooser is offered the five ZEB printers only when there are several and none is named.
    QCOMPARE(answers.offered.size(), model == 19 && named.isEmpty() ? 5 : 0);
}

void TestUsb::rawPrinter_data()
{
    QTest::addColumn<QString>("refuse"); // job, page, write, finish or nothing
    QTest::addColumn<QString>("error");  // the constructor's exception, or empty
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("delivered") << ""
                               << ""
                               << QStringList{"job Firmware update", "page", "write", "write",
                                              "finish"};
    // When startJob is refused, the port is never created, and the log stays empty because
    // startJob returns before logging anything.
    QTest::newRow("no job") << "job"
                            << "StartRawPrintJob failed" << QStringList{};
    // The page refused: nothing of the job stays behind.
    QTest::newRow("no page") << "page"
                             << "StartRawPrintPage failed"
                             << QStringList{"job Firmware update", "page refused", "cancel"};
    // A refused write cancels the job: the printer never gets part of a firmware.
    QTest::newRow("write refused")
        << "write"
        << "" << QStringList{"job Firmware update", "page", "write refused", "cancel"};
    QTest::newRow("job refused at its end")
        << "finish"
        << ""
        << QStringList{"job Firmware update", "page", "write", "write", "finish refused", "cancel"};
}

void TestUsb::rawPrinter()
{
    QFETCH(QString, refuse);
    QFETCH(QString, error);
    QFETCH(QStringList, steps);
    // Exactly one of the four flags is set, or none at all for the "delivered" row.
    JobLog log;
    log.refuseJob = refuse == u"job";
    log.refusePage = refuse == u"page";
    log.refuseWrite = refuse == u"write";
    log.refuseFinish = refuse == u"finish";
    SendProperties p;
    p.Kind = PortKind::Usb;
    p.PortType = PortTypes::Usb;
    p.USBPrinterName = QStringLiteral("Bench");
    PortOpenError openError;
    // The spooler has no printers, because openSpoolerPort only needs startJob here. It takes
    // ownership of the spooler, but the log stays on the stack and outlives the port.
    auto spooler = std::make_unique<FakeSpooler>(QList<FakeSpooler::Entry>{});
    spooler->jobs = &log;
    std::unique_ptr<PortWriter> port = openSpoolerPort(std::move(spooler), p, &openError);
    QCOMPARE(port == nullptr, !error.isEmpty());
    if (!error.isEmpty()) {
        QVERIFY2(openError.cause.startsWith(error), qPrintable(openError.cause));
        QCOMPARE(log.steps, steps);
        return;
    }
    // The command goes first and then 1000 bytes. && stops after a refused first write, which is
    // why the "write refused" row logs exactly one write.
    const bool written = port->write("q17;6914\r\n") && port->write(QByteArray(1000, 'F'));
    QCOMPARE(written, refuse != u"write");
    // After a refused write the port is no longer open.
    QCOMPARE(port->isOpen(), refuse != u"write");
    // finish is only tried when both writes were taken, matching the steps expected for each row.
    if (written)
        QCOMPARE(port->finish(), refuse != u"finish");
    QVERIFY(refuse.isEmpty() || port->errorString() == u"refused by the spooler");
    // The log is compared only after the port is destroyed, so it also holds anything the port
    // logs while being torn down.
    port.reset();
    QCOMPARE(log.steps, steps);
}

void TestUsb::jobArrivesWhole()
{
    // Command and file as one RAW job "Firmware update", byte for byte at the printer.
    PrinterEmulator printer;
    // A queue with no driver that points at the printer emulator, so the spooled bytes arrive
    // there unchanged.
    QVERIFY(FCups->addPrinter("Socket", "",
                              QStringLiteral("socket://127.0.0.1:%1").arg(printer.port())));
    const QByteArray command("q17;6914\r\n");
    // The size is 700 KiB plus 3 bytes, which is not a multiple of 1024.
    const QByteArray file = patternBytes(700 * 1024 + 3);
    FThread->setProperties(usbRequest("Socket", command, file));
    FThread->Send();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 20000);
    QCOMPARE(FRecorder->results, QList<qint64>{resultNumber(SendResult::Done)});
    QVERIFY(printer.waitForClosedConnections(1, 20000));
    QCOMPARE(printer.connections().size(), 1);
    // Command and file arrive together on one connection, exactly as concatenated.
    QCOMPARE(printer.connections().first().data, command + file);
    // Waits until the spooler lists the job as completed before its title is read.
    QTRY_VERIFY_WITH_TIMEOUT(!FCups->jobs("Socket").isEmpty() &&
                                 FCups->jobs("Socket").last().state == JobCompleted,
                             10000);
    const QList<CupsServer::Job> jobs = FCups->jobs("Socket");
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs.first().title, QStringLiteral("Firmware update"));
    // Removes the queue so that later test functions can add their own "Socket" queue.
    QVERIFY(FCups->admin("/usr/sbin/lpadmin", {"-x", "Socket"}));
}

void TestUsb::refusedWriteCancelsTheJob()
{
    // A spooler that takes no more than 1 MiB a request refuses the rest of a 3 MiB document:
    // 1, and the job is cancelled, never printed.
    CupsServer limited(1024 * 1024);
    QVERIFY2(limited.isRunning(), qPrintable(limited.errorString()));
    PrinterEmulator printer;
    QVERIFY(limited.addPrinter("Socket", "",
                               QStringLiteral("socket://127.0.0.1:%1").arg(printer.port())));
    FThread->setProperties(usbRequest("Socket", QByteArray(), patternBytes(3 * 1024 * 1024)));
    FThread->Send();
    QTRY_COMPARE_WITH_TIMEOUT(FRecorder->requestsDone, 1, 20000);
    QCOMPARE(FRecorder->results, QList<qint64>{resultNumber(SendResult::Failed)});
    QVERIFY(!FRecorder->reports.first().cause.isEmpty());
    const QList<CupsServer::Job> jobs = limited.jobs("Socket");
    QCOMPARE(jobs.size(), 1);
    // Either a cancelled or an aborted state is accepted, as long as the job is never completed.
    QVERIFY2(jobs.first().state == IPP_JSTATE_CANCELED || jobs.first().state == IPP_JSTATE_ABORTED,
             qPrintable(QString::number(jobs.first().state)));
    // Leaves a short time for any late backend connection before checking that the printer
    // received nothing.
    QTest::qWait(300);
    QVERIFY(printer.connections().isEmpty());
}

void TestUsb::cancelDropsTheJob()
{
    // A cancel once the job exists: 2, and the job is cancelled, not handed to the printer.
    PrinterEmulator printer;
    QVERIFY(FCups->addPrinter("Socket", "",
                              QStringLiteral("socket://127.0.0.1:%1").arg(printer.port())));
    // A thread of this function's own, so that the port factory can capture it and cancel it.
    TSendThread thread;
    SendRecorder recorder(thread);
    // Opens the real spooler port and then cancels at once, so the cancel arrives after the job
    // has been created but before anything is written.
    thread.setPortWriterFactory([&thread](const SendProperties &p, PortOpenError *error) {
        auto port = openSpoolerPort(systemSpooler(), p, error);
        thread.Cancel(); // the job has been created
        return port;
    });
    thread.start();
    thread.setProperties(usbRequest("Socket", QByteArray("q17;6914\r\n"), patternBytes(100000)));
    thread.Send();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.requestsDone, 1, 20000);
    QCOMPARE(recorder.results, QList<qint64>{resultNumber(SendResult::Cancelled)});
    const QList<CupsServer::Job> jobs = FCups->jobs("Socket");
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs.first().state, int(IPP_JSTATE_CANCELED));
    QTest::qWait(300);
    QVERIFY(printer.connections().isEmpty());
    QVERIFY(FCups->admin("/usr/sbin/lpadmin", {"-x", "Socket"}));
}

void TestUsb::jobIsHeldUntilWhole()
{
    // The spooler holds the job while its document comes in, and releases it to the printer only
    // once it is whole.
    PrinterEmulator printer;
    QVERIFY(FCups->addPrinter("Socket", "",
                              QStringLiteral("socket://127.0.0.1:%1").arg(printer.port())));
    PortOpenError error;
    // Uses the port directly, with no send thread; the request's own command and file are empty.
    std::unique_ptr<PortWriter> port =
        openSpoolerPort(systemSpooler(), usbRequest("Socket", {}, {}), &error);
    QVERIFY2(port, qPrintable(error.cause));
    const QByteArray file = patternBytes(2 * 1024 * 1024);
    QVERIFY(port->write(file));
    const QList<CupsServer::Job> whileWritten = FCups->jobs("Socket");
    QCOMPARE(whileWritten.size(), 1);
    // While its document is still open, the job stays held.
    QCOMPARE(whileWritten.first().state, int(IPP_JSTATE_HELD));
    // finish releases the job, and the emulator then receives exactly the file.
    QVERIFY(port->finish());
    QVERIFY(printer.waitForClosedConnections(1, 20000));
    QCOMPARE(printer.connections().first().data, file);
    QVERIFY(FCups->admin("/usr/sbin/lpadmin", {"-x", "Socket"}));
}

void TestUsb::spoolerGoneMidJob()
{
    // The print spooler dies while the file goes into its held job: 1 with what the spooler
    // took, and the half job, which could not be cancelled, is named with what to do about it.
    // Once the spooler runs again the job is still held, or gone: it never prints.
    CupsServer local;
    QVERIFY2(local.isRunning(), qPrintable(local.errorString()));
    PrinterEmulator printer;
    QVERIFY(local.addPrinter("Socket", "",
                             QStringLiteral("socket://127.0.0.1:%1").arg(printer.port())));
    // The spooler is killed as soon as it has taken the first part of the file.
    class KilledAfterFirstPart : public PortWriter
    {
    public:
        // Wraps a real port. spooler is the spooler's process id, and it is set to zero once the
        // process has been killed, so the kill happens only once.
        KilledAfterFirstPart(std::unique_ptr<PortWriter> port, qint64 spooler)
            : FPort(std::move(port))
            , FSpooler(spooler)
        {}
        bool isOpen() const override { return FPort->isOpen(); }
        // Forwards the bytes and relays each taken count to the caller. As soon as the count
        // reaches 1 MiB, it first kills the spooler process.
        bool write(const QByteArray &bytes, const Taken &taken) override
        {
            return FPort->write(bytes, [&](qint64 count) {
                if (count >= 1024 * 1024 && FSpooler > 0) {
                    ::kill(pid_t(FSpooler), SIGKILL);
                    FSpooler = 0;
                }
                taken(count);
            });
        }
        QString errorString() const override { return FPort->errorString(); }
        QString errorHint() const override { return FPort->errorHint(); }
        bool finish() override { return FPort->finish(); }
        void abandon() override { FPort->abandon(); }

    private:
        std::unique_ptr<PortWriter> FPort;
        qint64 FSpooler;
    };
    TSendThread thread;
    SendRecorder recorder(thread);
    // The spooler's pid is captured by value when the factory is made. A port that fails to open
    // returns null, and the error filled in by openSpoolerPort is kept.
    thread.setPortWriterFactory(
        [spooler = local.pid()](const SendProperties &p,
                                PortOpenError *e) -> std::unique_ptr<PortWriter> {
            auto port = openSpoolerPort(systemSpooler(), p, e);
            if (!port)
                return nullptr;
            return std::make_unique<KilledAfterFirstPart>(std::move(port), spooler);
        });
    thread.start();
    // At 64 MiB, the kill at 1 MiB comes long before the end of the file, so the job is left
    // unfinished.
    const qint64 size = 64 * 1024 * 1024;
    thread.setProperties(usbRequest("Socket", QByteArray("q17;6914\r\n"), patternBytes(size)));
    thread.Send();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.requestsDone, 1, 30000);
    local.kill(); // reaped
    QCOMPARE(recorder.results, QList<qint64>{resultNumber(SendResult::Failed)});
    const SendReport report = recorder.reports.first();
    // The spooler had already taken part of the file, so the report says it reached the printer,
    // and the byte count lies between 1 MiB and the file size.
    QVERIFY(report.reachedPrinter);
    QVERIFY2(report.bytesSent >= 1024 * 1024 && report.bytesSent < size,
             qPrintable(QString::number(report.bytesSent)));
    QVERIFY(recorder.progress.last().second < size);
    // The cause names the held job by an id that starts with the queue name, and the hint gives
    // the cancel command to run once the spooler is back.
    QVERIFY2(report.cause.contains(QStringLiteral("the unfinished job Socket-")) &&
                 report.cause.contains(QStringLiteral("stays held in the print spooler")),
             qPrintable(report.cause));
    QVERIFY2(report.hint.startsWith(QStringLiteral(
                 "once the print spooler runs again, remove the job with: cancel Socket-")),
             qPrintable(report.hint));
    // Restarts the same server; every job that remains must be held, cancelled or aborted, never
    // completed.
    QVERIFY(local.start());
    for (const CupsServer::Job &job : local.jobs("Socket"))
        QVERIFY2(job.state == IPP_JSTATE_HELD || job.state == IPP_JSTATE_CANCELED ||
                     job.state == IPP_JSTATE_ABORTED,
                 qPrintable(QString::number(job.state)));
    QVERIFY(printer.connections().isEmpty());
}

QTEST_MAIN(TestUsb)
#include "tst_usb.moc"

// The update session between the send thread and a display: the pace of its progress, the
// install time, and its outcome, with a scripted transport on a real send thread.

#include "transfer/sendthread.h"
#include "workflow/updatesession.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// A transport that runs what the test gives it, on the send thread.
class ScriptedTransport : public Transport
{
public:
    using Script = std::function<void(TransferContext &)>;
    explicit ScriptedTransport(Script script)
        : FScript(std::move(script))
    {}
    void run(const SendProperties &, TransferContext &context) override { FScript(context); }
    void abort() override {}

private:
    Script FScript;
};

// Waits on the send thread until the request is cancelled (or 5 seconds have passed).
void waitForCancel(TransferContext &context)
{
    QElapsedTimer timer;
    timer.start();
    while (!context.cancelled() && timer.elapsed() < 5000)
        QThread::msleep(1);
}

Workflow::UpdatePlan planFor(const QString &portType, int delayMs = 0)
{
    Workflow::UpdatePlan plan;
    plan.properties.PortType = portType;
    plan.properties.FileName = QStringLiteral("fw.n2");
    plan.waitDelayMs = delayMs;
    return plan;
}

} // namespace

class TestUpdateSession : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void progressAtTheDisplaysPace();
    void installTimeAfterTheLastByte_data();
    void installTimeAfterTheLastByte();
    void doneOnlyAfterTheOutcome();
    void failureAfterTheLastByteStopsTheCount();
    void cancelWhileSending_data();
    void cancelWhileSending();
    void cancelWhileInstalling();
    void lastReportAfterACancelStartsNothing();

private:
    UpdateSession &start(ScriptedTransport::Script script, const Workflow::UpdatePlan &plan,
                         int waitMs);

    std::unique_ptr<TSendThread> FThread;
    std::unique_ptr<UpdateSession> FSession;
};

void TestUpdateSession::cleanup()
{
    FSession.reset();
    FThread.reset();
}

UpdateSession &TestUpdateSession::start(ScriptedTransport::Script script,
                                        const Workflow::UpdatePlan &plan, int waitMs)
{
    FThread = std::make_unique<TSendThread>();
    FThread->setTransportFactory(
        [script](const QString &) { return std::make_unique<ScriptedTransport>(script); });
    FThread->start();
    FSession = std::make_unique<UpdateSession>(*FThread);
    FSession->start(plan, waitMs);
    return *FSession;
}

void TestUpdateSession::progressAtTheDisplaysPace()
{
    // A quarter of a million chunk reports in about a second reach the display a few dozen
    // times a second, the last one always, and the outcome after it.
    constexpr qint64 Chunks = 256 * 1024;
    constexpr qint64 Total = Chunks * 4096;
    auto &session = start(
        [](TransferContext &context) {
            QElapsedTimer timer;
            timer.start();
            for (qint64 i = 1; i <= Chunks; ++i) {
                context.progress(Total, i * 4096);
                if (i % 1024 == 0)
                    QThread::usleep(4000); // about a second in all
            }
            context.result(SendResult::Done);
        },
        planFor(QStringLiteral("IP")), 60000);
    QSignalSpy progress(&session, &UpdateSession::progressChanged);
    QSignalSpy ended(&session, &UpdateSession::transferEnded);
    QElapsedTimer timer;
    timer.start();
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 20000);
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(progress.size() <= elapsed / UpdateSession::ProgressIntervalMs + 3,
             qPrintable(QStringLiteral("%1 reports in %2 ms").arg(progress.size()).arg(elapsed)));
    QVERIFY(progress.size() >= 5);
    QCOMPARE(progress.last().at(1).toLongLong(), Total);
    QCOMPARE(session.sent(), Total);
    for (qsizetype i = 1; i < progress.size(); ++i)
        QVERIFY(progress.at(i).at(1).toLongLong() > progress.at(i - 1).at(1).toLongLong());
}

void TestUpdateSession::installTimeAfterTheLastByte_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QList<int>>("secondsLeft");
    QTest::newRow("two seconds") << qint64(5000) << 0 << 2000 << QList<int>{2, 1, 0};
    QTest::newRow("after a delay (USB)") << qint64(5000) << 500 << 1000 << QList<int>{1, 0};
    // No bytes at all: the end of the transfer starts the count; the first step ends it.
    QTest::newRow("empty file") << qint64(0) << 0 << 2000 << QList<int>{1, 0};
}

void TestUpdateSession::installTimeAfterTheLastByte()
{
    QFETCH(qint64, size);
    QFETCH(int, delayMs);
    QFETCH(int, waitMs);
    QFETCH(QList<int>, secondsLeft);
    auto &session = start(
        [size](TransferContext &context) {
            if (size > 0)
                context.progress(size, size);
            context.result(SendResult::Done);
        },
        planFor(QStringLiteral("IP"), delayMs), waitMs);
    QSignalSpy ended(&session, &UpdateSession::transferEnded);
    QSignalSpy wait(&session, &UpdateSession::waitProgress);
    QSignalSpy done(&session, &UpdateSession::updateDone);
    QSignalSpy finished(&session, &UpdateSession::finished);
    QElapsedTimer timer;
    timer.start();
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 10000);
    const qint64 elapsed = timer.elapsed();
    const int steps = size > 0 ? waitMs / 1000 : 1;
    QVERIFY2(elapsed >= delayMs + steps * 1000 - 50, qPrintable(QString::number(elapsed)));
    QVERIFY2(elapsed < delayMs + steps * 1000 + 1000, qPrintable(QString::number(elapsed)));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.first().first().value<Workflow::Outcome>().kind, Workflow::Outcome::Finished);
    QList<int> seen;
    for (const auto &arguments : std::as_const(wait))
        seen << arguments.at(1).toInt();
    QCOMPARE(seen, secondsLeft);
    QCOMPARE(wait.last().at(0).toDouble(), 2.0 * double(size));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(session.stage(), UpdateSession::Stage::Done);
}

void TestUpdateSession::doneOnlyAfterTheOutcome()
{
    // The last bytes were handed over, and the printer takes its time with them: the count may
    // run out first, but "Update done" waits for the transfer's end.
    auto &session = start(
        [](TransferContext &context) {
            context.progress(100, 100);
            QThread::msleep(1600);
            context.result(SendResult::Done);
        },
        planFor(QStringLiteral("IP")), 1000);
    QSignalSpy ended(&session, &UpdateSession::transferEnded);
    QSignalSpy done(&session, &UpdateSession::updateDone);
    QElapsedTimer timer;
    timer.start();
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 5000);
    QVERIFY2(timer.elapsed() >= 1500, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(session.stage(), UpdateSession::Stage::Done);
}

void TestUpdateSession::failureAfterTheLastByteStopsTheCount()
{
    // The last byte was handed over, then the connection broke, after the count had run out:
    // no "Update done" comes, only the failure.
    auto &session = start(
        [](TransferContext &context) {
            context.progress(100, 100);
            QThread::msleep(1500);
            context.result(SendResult::Failed, QStringLiteral("the printer closed the connection"));
        },
        planFor(QStringLiteral("IP")), 1000);
    QSignalSpy ended(&session, &UpdateSession::transferEnded);
    QSignalSpy done(&session, &UpdateSession::updateDone);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 5000);
    const auto outcome = ended.first().first().value<Workflow::Outcome>();
    QCOMPARE(outcome.kind, Workflow::Outcome::Failed);
    QCOMPARE(outcome.cause, QStringLiteral("the printer closed the connection"));
    QCOMPARE(done.size(), 0);
    QCOMPARE(session.stage(), UpdateSession::Stage::Failed);
}

void TestUpdateSession::cancelWhileSending_data()
{
    QTest::addColumn<QString>("portType");
    QTest::addColumn<int>("code");
    QTest::newRow("raw TCP") << "IP" << -2;
    QTest::newRow("a device") << "/dev/ttyS0" << 2;
}

void TestUpdateSession::cancelWhileSending()
{
    // The transport stops at the cancel without a word: the thread reports the port's cancel.
    QFETCH(QString, portType);
    QFETCH(int, code);
    auto &session = start(
        [](TransferContext &context) {
            context.progress(1000, 10);
            waitForCancel(context);
        },
        planFor(portType), 1000);
    QSignalSpy ended(&session, &UpdateSession::transferEnded);
    QSignalSpy finished(&session, &UpdateSession::finished);
    QTRY_VERIFY_WITH_TIMEOUT(session.sent() == 10, 5000);
    session.cancel();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    QCOMPARE(ended.size(), 1);
    const auto outcome = ended.first().first().value<Workflow::Outcome>();
    QCOMPARE(outcome.code, code);
    QCOMPARE(outcome.kind, Workflow::Outcome::Cancelled);
    QCOMPARE(session.stage(), UpdateSession::Stage::Cancelled);
}

void TestUpdateSession::cancelWhileInstalling()
{
    // Once the file is out, a cancel only stops the count: the outcome stays "finished".
    auto &session = start(
        [](TransferContext &context) {
            context.progress(10, 10);
            context.result(SendResult::Done);
        },
        planFor(QStringLiteral("IP")), 30000);
    QSignalSpy wait(&session, &UpdateSession::waitProgress);
    QSignalSpy done(&session, &UpdateSession::updateDone);
    QSignalSpy finished(&session, &UpdateSession::finished);
    QTRY_VERIFY_WITH_TIMEOUT(session.stage() == UpdateSession::Stage::Waiting &&
                                 session.report().code == SendResult::Done,
                             5000);
    QCOMPARE(session.secondsLeft(), 30);
    session.cancel();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(session.stage(), UpdateSession::Stage::Cancelled);
    QCOMPARE(session.outcome().kind, Workflow::Outcome::Finished);
    QTest::qWait(1200);
    QCOMPARE(done.size(), 0);
    QCOMPARE(wait.size(), 1);
}

void TestUpdateSession::lastReportAfterACancelStartsNothing()
{
    // The user cancels, and the transport still reports the whole file and its end (a one-piece
    // write is never interrupted): the count of the install time does not begin.
    auto &session = start(
        [](TransferContext &context) {
            context.progress(50, 10);
            waitForCancel(context);
            context.progress(50, 50);
            context.result(SendResult::Done);
        },
        planFor(QStringLiteral("/dev/ttyS0")), 1000);
    QSignalSpy wait(&session, &UpdateSession::waitProgress);
    QSignalSpy finished(&session, &UpdateSession::finished);
    QTRY_VERIFY_WITH_TIMEOUT(session.sent() == 10, 5000);
    session.cancel();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    QCOMPARE(session.sent(), qint64(50));
    QCOMPARE(session.stage(), UpdateSession::Stage::Cancelled);
    QTest::qWait(1200);
    QCOMPARE(wait.size(), 0);
}

QTEST_GUILESS_MAIN(TestUpdateSession)
#include "tst_updatesession.moc"

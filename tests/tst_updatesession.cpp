// The update session between the send thread and a display: the pace of its progress, the
// install time, and its outcome, with a scripted transport on a real send thread and a clock that
// the test moves on by hand (nothing waits for real seconds).

#include "fixtures/fakeclock.h"
#include "transfer/sendthread.h"
#include "workflow/updatesession.h"

#include <QElapsedTimer>
#include <QSemaphore>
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

// A point the script waits at until the test lets it go on.
struct Gate
{
    QSemaphore open;
    void pass()
    {
        if (!open.tryAcquire(1, 10000))
            qFatal("the test never opened the gate");
    }
};

Workflow::UpdatePlan planFor(const QString &portType, int delayMs = 0)
{
    Workflow::UpdatePlan plan;
    plan.properties.PortType = portType;
    plan.properties.Kind = portType == PortTypes::Ip ? PortKind::RawTcp : PortKind::Serial;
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

    FakeClock FClock;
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
        [script](PortKind) { return std::make_unique<ScriptedTransport>(script); });
    FThread->start();
    FSession = std::make_unique<UpdateSession>(*FThread, nullptr, FClock.factory());
    FSession->start(plan, waitMs);
    return *FSession;
}

void TestUpdateSession::progressAtTheDisplaysPace()
{
    // Thousands of chunk reports: the first reaches the display at once, the others wait for the
    // pace to be over, and then the latest of them goes; the outcome comes after the last.
    constexpr qint64 Chunks = 4096;
    constexpr qint64 Total = Chunks * 4096;
    Gate firstSeen;
    Gate allReported;
    Gate end;
    auto &session = start(
        [&](TransferContext &context) {
            context.progress(Total, 4096);
            firstSeen.pass();
            for (qint64 i = 2; i <= Chunks; ++i)
                context.progress(Total, i * 4096);
            allReported.open.release();
            end.pass();
            context.result(SendResult::Done);
        },
        planFor(QStringLiteral("IP")), 60000);
    QSignalSpy progress(&session, &UpdateSession::progressChanged);
    QSignalSpy ended(&session, &UpdateSession::transferEnded);
    QTRY_COMPARE_WITH_TIMEOUT(session.sent(), qint64(4096), 10000);
    firstSeen.open.release();
    QVERIFY(allReported.open.tryAcquire(1, 10000));
    QTest::qWait(20); // the thread's notification arrives: it must wait for the pace
    QCOMPARE(progress.size(), 1);
    FClock.advance(UpdateSession::ProgressIntervalMs - 1);
    QCOMPARE(progress.size(), 1);
    FClock.advance(1);
    QCOMPARE(progress.size(), 2);
    QCOMPARE(progress.last().at(1).toLongLong(), Total);
    end.open.release();
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
    QCOMPARE(progress.size(), 2); // nothing new came with the outcome
    QCOMPARE(session.sent(), Total);
}

void TestUpdateSession::installTimeAfterTheLastByte_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QList<int>>("secondsLeft");
    QTest::newRow("two seconds") << qint64(5000) << 0 << 2000 << QList<int>{2, 1, 0};
    QTest::newRow("after a delay (USB)") << qint64(5000) << 8000 << 1000 << QList<int>{1, 0};
    // No bytes at all: the end of the transfer starts the count; the first step ends it.
    QTest::newRow("empty file") << qint64(0) << 0 << 2000 << QList<int>{1, 0};
}

void TestUpdateSession::installTimeAfterTheLastByte()
{
    // The count begins after the delay, goes a step a second, and ends with "Update done" when
    // the last step is over: by the clock, not a moment sooner.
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
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
    QCOMPARE(ended.first().first().value<Workflow::Outcome>().kind, Workflow::Outcome::Finished);
    const qint64 began = FClock.now();
    if (delayMs > 0) {
        FClock.advance(delayMs - 1);
        QCOMPARE(wait.size(), 0);
    }
    FClock.advance(delayMs > 0 ? 1 : 0);
    QCOMPARE(wait.size(), 1);
    while (done.isEmpty() && FClock.now() - began < 60000)
        FClock.advance(UpdateSession::StepMs);
    const int steps = size > 0 ? waitMs / 1000 : 1;
    QCOMPARE(FClock.now() - began, qint64(delayMs + steps * UpdateSession::StepMs));
    QList<int> seen;
    for (const auto &arguments : std::as_const(wait))
        seen << arguments.at(1).toInt();
    QCOMPARE(seen, secondsLeft);
    QCOMPARE(wait.last().at(0).toDouble(), 2.0 * double(size));
    QCOMPARE(done.size(), 1);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(session.stage(), UpdateSession::Stage::Done);
    QVERIFY(!FClock.anyActive());
}

void TestUpdateSession::doneOnlyAfterTheOutcome()
{
    // The last bytes were handed over, and the printer takes its time with them: the count runs
    // out first, but "Update done" waits for the transfer's end.
    Gate end;
    auto &session = start(
        [&](TransferContext &context) {
            context.progress(100, 100);
            end.pass();
            context.result(SendResult::Done);
        },
        planFor(QStringLiteral("IP")), 1000);
    QSignalSpy ended(&session, &UpdateSession::transferEnded);
    QSignalSpy done(&session, &UpdateSession::updateDone);
    QTRY_VERIFY_WITH_TIMEOUT(session.stage() == UpdateSession::Stage::Delay, 10000);
    FClock.advance(0);
    FClock.advance(UpdateSession::StepMs);
    QCOMPARE(session.secondsLeft(), 0);
    QCOMPARE(done.size(), 0);
    end.open.release();
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 10000);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(session.stage(), UpdateSession::Stage::Done);
}

void TestUpdateSession::failureAfterTheLastByteStopsTheCount()
{
    // The last byte was handed over, then the connection broke, after the count had run out:
    // no "Update done" comes, only the failure.
    Gate end;
    auto &session = start(
        [&](TransferContext &context) {
            context.progress(100, 100);
            end.pass();
            context.result(SendResult::Failed, QStringLiteral("the printer closed the connection"));
        },
        planFor(QStringLiteral("IP")), 1000);
    QSignalSpy ended(&session, &UpdateSession::transferEnded);
    QSignalSpy done(&session, &UpdateSession::updateDone);
    QTRY_VERIFY_WITH_TIMEOUT(session.stage() == UpdateSession::Stage::Delay, 10000);
    FClock.advance(0);
    FClock.advance(UpdateSession::StepMs);
    end.open.release();
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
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
    QCOMPARE(outcome.code, resultOfNumber(code));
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
    QTRY_VERIFY_WITH_TIMEOUT(session.report().code == SendResult::Done, 5000);
    FClock.advance(0);
    QCOMPARE(session.stage(), UpdateSession::Stage::Waiting);
    QCOMPARE(session.secondsLeft(), 30);
    session.cancel();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(session.stage(), UpdateSession::Stage::Cancelled);
    QCOMPARE(session.outcome().kind, Workflow::Outcome::Finished);
    FClock.advance(60000);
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
    FClock.advance(60000);
    QCOMPARE(wait.size(), 0);
}

QTEST_GUILESS_MAIN(TestUpdateSession)
#include "tst_updatesession.moc"

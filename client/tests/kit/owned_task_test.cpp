// Tasks owned by an object: after the owner goes no step after a wait runs,
// the awaited work still finishes, no frame is left behind, and whoever
// waits on the task from elsewhere learns that it was abandoned.
#include "utils/owned_task.h"

#include "support/wait_for.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace owned_task_test {

// A wait the test ends by hand.
class TaskGate : public QObject {
    Q_OBJECT
public:
    void open(int value = 0) { emit opened(value); }
signals:
    void opened(int value);
};

// What the tasks did, kept outside their owners.
struct TaskLog {
    int steps = 0;      // steps after a wait
    int handlers = 0;   // catch blocks entered
    int frames = 0;     // task frames alive
    int finished = 0;   // awaited work run to its end
};

struct TaskFrame {
    int* count;
    explicit TaskFrame(int* c) : count(c) { ++*count; }
    ~TaskFrame() { --*count; }
};

// Work that belongs to nobody: it runs to its end whatever happens to the
// tasks that wait for it.
QCoro::Task<int> work(TaskLog* log, TaskGate* gate)
{
    const auto value = co_await qCoro(gate, &TaskGate::opened);
    ++log->finished;
    co_return value;
}

class TaskHolder : public QObject {
public:
    TaskHolder(TaskGate* gate, TaskLog* log) : m_gate(gate), m_log(log) {}

    OwnedTask<int> waitThenStep()
    {
        TaskFrame frame(&m_log->frames);
        try {
            const int value = co_await work(m_log, m_gate);
            ++m_log->steps;
            co_return value;
        } catch (...) {
            ++m_log->handlers;
            throw;
        }
    }
    OwnedTask<int> twoLevels()
    {
        TaskFrame frame(&m_log->frames);
        const int value = co_await waitThenStep();
        ++m_log->steps;
        co_return value * 2;
    }
    OwnedTask<void> fails()
    {
        co_await work(m_log, m_gate);
        throw std::runtime_error("Kayıt bulunamadı");
    }
    OwnedTask<int> timerThenGate()
    {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(1);
        co_await timer;
        ++m_log->steps;
        co_return co_await work(m_log, m_gate);
    }
    // The owner goes between two waits (a step that closes the screen).
    OwnedTask<void> deletesItself(TaskGate* other)
    {
        co_await qCoro(m_gate, &TaskGate::opened);
        TaskLog* log = m_log;
        delete this;
        ++log->steps;
        co_await qCoro(other, &TaskGate::opened);  // ends here: the owner is gone
        ++log->steps;
    }

private:
    TaskGate* m_gate;
    TaskLog* m_log;
};

// A plain coroutine that waits for an owned task, as a caller elsewhere would.
QCoro::Task<void> watch(OwnedTask<int> task, int* result, bool* abandoned)
{
    try {
        *result = co_await std::move(task);
    } catch (const TaskAbandoned&) {
        *abandoned = true;
    }
}

class HeldService : public virtual TaskOwner {
public:
    explicit HeldService(TaskLog* log) : m_log(log) {}
    OwnedTask<int> fetch(TaskGate* gate)
    {
        TaskFrame frame(&m_log->frames);
        const int value = co_await work(m_log, gate);
        ++m_log->steps;
        co_return value;
    }

private:
    TaskLog* m_log;
};

// A facade a screen holds: its tasks finish what they started.
class KeptFacade : public virtual TaskOwner {
public:
    KeptFacade(TaskLog* log, bool* gone) : m_log(log), m_gone(gone) {}
    ~KeptFacade() { *m_gone = true; }
    OwnedTask<int> save(TaskGate* gate)
    {
        const int value = co_await work(m_log, gate);
        ++m_log->steps;  // the cache step after the write
        co_return value;
    }

private:
    TaskLog* m_log;
    bool* m_gone;
};

OwnedTask<void> renameAfterWait(QWidget* view, TaskGate* gate, TaskLog* log)
{
    co_await qCoro(gate, &TaskGate::opened);
    if (view)
        view->setObjectName(QStringLiteral("seen"));
    ++log->steps;
}

// A task of another owner, alive, that waits for one of a gone owner.
class TaskWatcher : public QObject {
public:
    OwnedTask<void> waitFor(OwnedTask<int> task, TaskLog* log)
    {
        try {
            co_await std::move(task);
        } catch (const TaskAbandoned& e) {
            ++log->handlers;
            m_reason = QString::fromUtf8(e.what());
        }
    }
    QString m_reason;
};

} // namespace owned_task_test

using namespace owned_task_test;

TEST(OwnedTask, ALivingOwnerGetsItsResultsAndFailures)
{
    TaskGate gate;
    TaskLog log;
    TaskHolder owner(&gate, &log);
    int result = 0;
    bool abandoned = false;
    auto watcher = watch(owner.twoLevels(), &result, &abandoned);
    gate.open(21);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result != 0; }));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(log.steps, 2);
    EXPECT_FALSE(abandoned);
    EXPECT_EQ(log.frames, 0);

    auto failing = owner.fails();
    gate.open();
    try {
        test::waitFor(std::move(failing));
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Kayıt bulunamadı");
    }

    // Qt's own awaitables (a timer here) pass through the guard as well.
    auto both = owner.timerThenGate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.steps == 3; }));
    gate.open(7);
    EXPECT_EQ(test::waitFor(std::move(both)), 7);
}

TEST(OwnedTask, AGoneOwnerRunsNoStepAfterTheWaitButTheAwaitedWorkFinishes)
{
    TaskGate gate;
    TaskLog log;
    auto owner = std::make_unique<TaskHolder>(&gate, &log);
    int result = 0;
    bool abandoned = false;
    {
        auto watcher = watch(owner->twoLevels(), &result, &abandoned);
        EXPECT_EQ(log.frames, 2);
        owner.reset();
        gate.open(3);
        ASSERT_TRUE(QTest::qWaitFor([&] { return abandoned; }));
        EXPECT_EQ(log.finished, 1) << "the work the task waited for ran to its end";
        EXPECT_EQ(log.steps, 0) << "no step of either level after the wait";
        EXPECT_EQ(log.handlers, 0) << "the inner level was abandoned with its owner, not failed";
        EXPECT_EQ(result, 0);
    }
    EXPECT_EQ(log.frames, 0) << "both frames go with the last holder of the task";
    // Started and let go, as a slot starts a load: the frame goes at once.
    owner = std::make_unique<TaskHolder>(&gate, &log);
    owner->twoLevels();
    owner.reset();
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.finished == 2; }));
    EXPECT_EQ(log.frames, 0);
    EXPECT_EQ(log.steps, 0);

    // A task whose owner goes between two of its waits ends at the next one.
    TaskGate other;
    auto* self = new TaskHolder(&gate, &log);
    auto task = self->deletesItself(&other);
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.steps == 1; }));
    EXPECT_TRUE(task.isAbandoned());
    other.open();
    QCoreApplication::processEvents();
    EXPECT_EQ(log.steps, 1);
}

TEST(OwnedTask, OwnersOtherThanWidgetsAndTheFirstArgument)
{
    TaskGate gate;
    TaskLog log;
    int result = 0;
    bool abandoned = false;
    auto service = std::make_unique<HeldService>(&log);
    {
        auto watcher = watch(service->fetch(&gate), &result, &abandoned);
        service.reset();
        gate.open(5);
        ASSERT_TRUE(QTest::qWaitFor([&] { return abandoned; }));
    }
    EXPECT_EQ(log.finished, 1);
    EXPECT_EQ(log.steps, 0);
    EXPECT_EQ(log.frames, 0);

    // A free coroutine belongs to its first object argument.
    auto view = std::make_unique<QWidget>();
    auto viewTask = renameAfterWait(view.get(), &gate, &log);
    view.reset();
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewTask.isAbandoned(); }));
    EXPECT_EQ(log.steps, 0);

    // A null owner owns nothing: that task never ends early.
    auto unowned = renameAfterWait(nullptr, &gate, &log);
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return unowned.isReady(); }));
    EXPECT_FALSE(unowned.isAbandoned());
    EXPECT_EQ(log.steps, 1);

    // A reset owner drops the tasks it had started, and starts new ones.
    HeldService kept(&log);
    auto before = kept.fetch(&gate);
    kept.abandonTasks();
    auto after = kept.fetch(&gate);
    gate.open(9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return before.isReady() && after.isReady(); }));
    EXPECT_TRUE(before.isAbandoned());
    EXPECT_EQ(test::waitFor(std::move(after)), 9);
}

TEST(OwnedTask, AnOwnerKeptByItsTasksStaysUntilTheyEnd)
{
    TaskGate gate;
    TaskLog log;
    bool gone = false;
    auto facade = keptByItsTasks<KeptFacade>(&log, &gone);
    auto saving = facade->save(&gate);
    facade.reset();  // the screen that held it goes
    EXPECT_FALSE(gone) << "the running task keeps it";
    gate.open(6);
    EXPECT_EQ(test::waitFor(std::move(saving)), 6);
    EXPECT_EQ(log.steps, 1) << "its step after the write ran";
    EXPECT_TRUE(gone) << "and it went with its last task";

    // Held otherwise it is a plain owner: gone with its holder, task abandoned.
    gone = false;
    auto held = std::make_unique<KeptFacade>(&log, &gone);
    auto guarded = held->save(&gate);
    held.reset();
    EXPECT_TRUE(gone);
    QTimer::singleShot(0, &gate, [&] { gate.open(); });
    EXPECT_THROW(test::waitFor(std::move(guarded)), TaskAbandoned);
    EXPECT_EQ(log.steps, 1);
}

TEST(OwnedTask, ALivingWaiterOfAnAbandonedTaskHearsOfIt)
{
    TaskGate gate;
    TaskLog log;
    auto owner = std::make_unique<TaskHolder>(&gate, &log);
    TaskWatcher watcher;
    auto waiting = watcher.waitFor(owner->waitThenStep(), &log);
    owner.reset();
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting.isReady(); }));
    EXPECT_EQ(log.handlers, 1);
    EXPECT_FALSE(watcher.m_reason.isEmpty());

    // test::waitFor reports it as a failure, never as a hang.
    owner = std::make_unique<TaskHolder>(&gate, &log);
    auto task = owner->waitThenStep();
    owner.reset();
    QTimer::singleShot(0, &gate, [&] { gate.open(); });
    EXPECT_THROW(test::waitFor(std::move(task)), TaskAbandoned);
}

TEST(OwnedTask, ConvertsToQCoroTasksAndConnections)
{
    TaskGate gate;
    TaskLog log;
    TaskHolder owner(&gate, &log);
    // a QCoro::Task, as stored tasks and std::function types want it
    std::function<QCoro::Task<int>()> start = [&owner] { return owner.waitThenStep(); };
    QCoro::Task<int> converted = start();
    int connected = 0;
    QCoro::connect(owner.waitThenStep(), &owner, [&](int value) { connected = value; });
    gate.open(4);
    EXPECT_EQ(test::waitFor(std::move(converted)), 4);
    EXPECT_TRUE(QTest::qWaitFor([&] { return connected == 4; }));

    // A connection whose owner is gone calls nothing and leaves nothing.
    auto gone = std::make_unique<TaskHolder>(&gate, &log);
    connected = 0;
    QCoro::connect(gone->waitThenStep(), gone.get(), [&](int value) { connected = value; });
    gone.reset();
    gate.open(8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.frames == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(connected, 0);
}

#include "owned_task_test.moc"

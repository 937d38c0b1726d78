#pragma once

// Tasks that belong to an object and end with it.
//
// Every coroutine that is a member of an object (a screen, widget, dialog,
// state holder or service) returns OwnedTask<T>. The task takes the object's
// life when it starts, and each co_await in it goes on only while the object
// exists: once the object is gone the rest of the body is skipped (the task is
// abandoned), so no line after a wait ever touches freed memory, and no check
// is there to forget.
//
//   OwnedTask<void> BuildingListScreen::load()
//   {
//       const QList<Building> rows = co_await m_buildings.getBuildings();  // screen gone: ends here
//       m_model->setRows(rows);                                           // the screen exists
//   }
//
// The owner is the coroutine's object; for a free function or a lambda, its
// first argument that is a QObject or a TaskOwner (by reference or pointer;
// a null pointer owns nothing and the task is never abandoned). A class that
// is no QObject derives from TaskOwner to own tasks (virtually: a service and
// each of its interfaces may all bring it). A member coroutine of a QObject or
// a TaskOwner that returns QCoro::Task does not compile.
//
// What an abandoned task leaves:
//   - the body stops at the wait it was in; the frame's locals are destroyed
//     (so their destructors must not touch the owner);
//   - work awaited by the task goes on: a service call, an upload or a save
//     the task was waiting for finishes, only the task's own steps after it
//     are skipped. Work the user started that must finish after the screen is
//     gone therefore runs in a task of something that outlives the screen (a
//     service of the registry), which the screen's task awaits;
//   - a task of another, living owner that awaits it gets TaskAbandoned
//     (a std::exception); a task of the same owner is abandoned with it.
//
// OwnedTask converts to QCoro::Task (for std::function types, stored tasks,
// QCoro::connect) and is awaited like one, from either kind of coroutine.

#include <QCoroTask>
#include <QEventLoop>
#include <QObject>
#include <QPointer>

#include <concepts>
#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// Base of an owner that is not a QObject (a QObject may derive from it too):
// its tasks end when it is destroyed. A copy is a new owner with tasks of its own.
class TaskOwner {
public:
    TaskOwner() = default;
    TaskOwner(const TaskOwner&) {}
    TaskOwner& operator=(const TaskOwner&) { return *this; }
    ~TaskOwner() = default;

    // The owner's tasks already running end at their next wait, as if the
    // owner were gone (for an owner that goes on after a reset).
    void abandonTasks() { m_life = std::make_shared<const int>(0); }

private:
    template <typename>
    friend struct OwnedTaskLifeOf;
    template <typename T, typename... Args>
    friend std::shared_ptr<T> keptByItsTasks(Args&&... args);
    std::shared_ptr<const int> m_life = std::make_shared<const int>(0);
    std::weak_ptr<const void> m_keeper;  // made by keptByItsTasks
};

// A TaskOwner whose running tasks keep it alive: a facade a screen holds, so
// that a change it started (its write, then its cache) finishes after the
// screen has gone. Made any other way (the registry's, a local) its tasks end
// with it as with any owner.
template <typename T, typename... Args>
std::shared_ptr<T> keptByItsTasks(Args&&... args)
{
    static_assert(std::derived_from<T, TaskOwner>, "keptByItsTasks makes TaskOwners");
    std::shared_ptr<T> object = std::make_shared<T>(std::forward<Args>(args)...);
    static_cast<TaskOwner&>(*object).m_keeper = object;
    return object;
}

// What a task of another owner sees when it awaits an abandoned task.
class TaskAbandoned : public std::exception {
public:
    const char* what() const noexcept override { return "İşlem yarıda bırakıldı: sahibi kapandı"; }
};

template <typename T = void>
class OwnedTask;

namespace owned_task_detail {

// The life of the task's owner, tested after each wait.
class Life {
public:
    Life() = default;  // no owner: always alive
    explicit Life(const QObject* object) : m_object(const_cast<QObject*>(object)), m_kind(object ? Kind::object : Kind::none)
    {
        // A widget tells its end (destroyed) before its pointers clear: a wait
        // that ends on that signal must not resume the dying owner's task.
        if (object) {
            m_gone = std::make_shared<Gone>();
            m_gone->watch = QObject::connect(object, &QObject::destroyed, [gone = std::weak_ptr<Gone>(m_gone)] {
                if (const std::shared_ptr<Gone> g = gone.lock())
                    g->gone = true;
            });
        }
    }
    explicit Life(std::weak_ptr<const int> token) : m_token(std::move(token)), m_kind(Kind::token) {}
    // An owner the task keeps alive until it ends.
    static Life kept(std::shared_ptr<const void> owner)
    {
        Life life;
        life.m_kept = std::move(owner);
        return life;
    }

    bool alive() const
    {
        switch (m_kind) {
        case Kind::object:
            return !m_object.isNull() && !(m_gone && m_gone->gone);
        case Kind::token:
            return !m_token.expired();
        case Kind::none:
            break;
        }
        return true;
    }

private:
    enum class Kind { none, object, token };
    // the owner's end as it is told; the watch goes with the last copy
    struct Gone {
        bool gone = false;
        QMetaObject::Connection watch;
        ~Gone() { QObject::disconnect(watch); }
    };
    QPointer<QObject> m_object;
    std::shared_ptr<Gone> m_gone;
    std::weak_ptr<const int> m_token;
    std::shared_ptr<const void> m_kept;
    Kind m_kind = Kind::none;
};

// (A lambda's closure is still incomplete while its body compiles: never an owner.)
template <typename A>
concept Complete = requires { sizeof(A); };
template <typename A>
concept OwnerObject = Complete<std::remove_cvref_t<A>> && (std::derived_from<std::remove_cvref_t<A>, QObject> ||
                                                             std::derived_from<std::remove_cvref_t<A>, TaskOwner>);
template <typename A>
concept OwnerPointer = std::is_pointer_v<std::remove_cvref_t<A>> && OwnerObject<std::remove_pointer_t<std::remove_cvref_t<A>>>;
template <typename A>
concept Owner = OwnerObject<A> || OwnerPointer<A>;

} // namespace owned_task_detail

template <typename A>
struct OwnedTaskLifeOf {
    static owned_task_detail::Life of(const A& owner)
    {
        // A TaskOwner's own token ends with the object itself, earlier than a
        // QObject base of the same object (whose pointers clear last); one
        // kept by its tasks stays while they run.
        if constexpr (std::derived_from<A, TaskOwner>) {
            const TaskOwner& base = static_cast<const TaskOwner&>(owner);
            if (std::shared_ptr<const void> keep = base.m_keeper.lock())
                return owned_task_detail::Life::kept(std::move(keep));
            return owned_task_detail::Life(std::weak_ptr<const int>(base.m_life));
        } else {
            return owned_task_detail::Life(static_cast<const QObject*>(&owner));
        }
    }
};

namespace owned_task_detail {

template <typename A>
Life lifeOf(A& owner)
{
    using Plain = std::remove_cvref_t<A>;
    if constexpr (std::is_pointer_v<Plain>)
        return owner ? OwnedTaskLifeOf<std::remove_cv_t<std::remove_pointer_t<Plain>>>::of(*owner) : Life();
    else
        return OwnedTaskLifeOf<std::remove_cv_t<Plain>>::of(owner);
}

template <typename>
inline constexpr bool noOwnerFound = false;

template <typename First, typename... Rest>
Life findLife(First& first, Rest&... rest)
{
    if constexpr (Owner<First>)
        return lifeOf(first);
    else if constexpr (sizeof...(Rest) > 0)
        return findLife(rest...);
    else {
        static_assert(noOwnerFound<First>,
                      "An OwnedTask needs an owner: make it a member coroutine of a QObject or a TaskOwner, or give "
                      "it a QObject or TaskOwner as an argument (utils/owned_task.h)");
        return Life();
    }
}

// The awaiter the compiler would use for `co_await value` in a QCoro::Task.
template <typename A>
concept QtAwaitable = requires { typename QCoro::detail::awaiter_type<std::remove_cvref_t<A>>::type; };
template <typename A>
concept MemberCoAwait = requires(A&& a) { std::forward<A>(a).operator co_await(); };
template <typename A>
concept FreeCoAwait = requires(A&& a) { operator co_await(std::forward<A>(a)); };

template <typename Awaiter>
concept HandleSuspend = requires(Awaiter& a, std::coroutine_handle<> h) {
    { a.await_suspend(h) } -> std::convertible_to<std::coroutine_handle<>>;
};
template <typename Awaiter>
concept BoolSuspend = requires(Awaiter& a, std::coroutine_handle<> h) {
    { a.await_suspend(h) } -> std::same_as<bool>;
};

// A coroutine that, resumed by the awaited operation, hands the result on to
// the waiting task if its owner still exists, else abandons the task.
struct Relay {
    struct promise_type {
        Relay get_return_object() noexcept { return Relay{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        std::suspend_never final_suspend() const noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

class PromiseBase;

// Ends a task whose owner is gone: whoever awaits it goes on (and sees
// TaskAbandoned), and the frame goes once nothing holds it.
void abandon(PromiseBase& promise, std::coroutine_handle<> task) noexcept;

template <typename Hand>
Relay relay(Hand* hand)
{
    hand->handOn();
    co_return;
}

// One co_await in an owned task: the awaited thing's own awaiter, with the
// owner's life tested before the task goes on.
template <typename Stored>
class Guarded {
public:
    template <typename A>
    Guarded(A&& awaitable, const Life& life) : m_awaitable(std::forward<A>(awaitable)), m_awaiter(awaiterOf(m_awaitable)), m_life(life)
    {
    }
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    bool await_ready() { return m_life.alive() && m_awaiter.await_ready(); }

    template <typename Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> task)
    {
        if (!m_life.alive()) {
            abandon(task.promise(), task);  // may destroy this awaiter with the frame
            return std::noop_coroutine();
        }
        m_promise = &task.promise();
        m_task = task;
        const std::coroutine_handle<> hand = relay(this).handle;
        using Result = decltype(m_awaiter.await_suspend(hand));
        if constexpr (std::is_void_v<Result>) {
            m_awaiter.await_suspend(hand);
            return std::noop_coroutine();
        } else if constexpr (std::is_same_v<Result, bool>) {
            if (m_awaiter.await_suspend(hand))
                return std::noop_coroutine();
            hand.destroy();  // not taken: the task goes on at once
            return task;
        } else {
            return m_awaiter.await_suspend(hand);
        }
    }

    decltype(auto) await_resume() { return m_awaiter.await_resume(); }

    // In the relay, when the awaited thing is done.
    void handOn()
    {
        const std::coroutine_handle<> task = m_task;
        if (m_life.alive())
            task.resume();
        else
            abandon(*m_promise, task);
    }

private:
    template <typename A>
    static decltype(auto) awaiterOf(A& awaitable)
    {
        if constexpr (MemberCoAwait<A&>)
            return awaitable.operator co_await();
        else if constexpr (FreeCoAwait<A&>)
            return operator co_await(awaitable);
        else
            return static_cast<A&>(awaitable);
    }

    Stored m_awaitable;
    using Awaiter = decltype(awaiterOf(std::declval<std::remove_reference_t<Stored>&>()));
    Awaiter m_awaiter;
    Life m_life;
    PromiseBase* m_promise = nullptr;
    std::coroutine_handle<> m_task;
};

class PromiseBase {
public:
    template <typename... Args>
    explicit PromiseBase(Args&... args) : m_life(findOwner(args...))
    {
    }

    std::suspend_never initial_suspend() const noexcept { return {}; }

    struct FinalSuspend {
        bool await_ready() const noexcept { return false; }
        template <typename Promise>
        void await_suspend(std::coroutine_handle<Promise> finished) noexcept
        {
            PromiseBase& promise = finished.promise();
            const std::vector<std::coroutine_handle<>> waiting = std::exchange(promise.m_waiting, {});
            for (const std::coroutine_handle<> w : waiting)
                w.resume();
            if (promise.release())
                finished.destroy();
        }
        void await_resume() const noexcept {}
    };
    FinalSuspend final_suspend() const noexcept { return {}; }

    // QCoro's wrappers of Qt types (replies, timers, futures, signals).
    template <typename A>
        requires QtAwaitable<A>
    auto await_transform(A&& value);
    // Tasks and other awaitables; a temporary is kept until the wait ends.
    template <typename A>
        requires(!QtAwaitable<A>)
    auto await_transform(A&& awaitable);

    void addWaiting(std::coroutine_handle<> waiting) { m_waiting.push_back(waiting); }
    bool isAbandoned() const { return m_abandoned; }
    // The task object and the frame's end both release the frame; the second destroys it.
    bool release() noexcept { return std::exchange(m_released, true); }

protected:
    friend void abandon(PromiseBase& promise, std::coroutine_handle<> task) noexcept;

    template <typename... Args>
    static Life findOwner(Args&... args)
    {
        static_assert(sizeof...(Args) > 0,
                      "An OwnedTask needs an owner: make it a member coroutine of a QObject or a TaskOwner, or give "
                      "it a QObject or TaskOwner as an argument (utils/owned_task.h)");
        if constexpr (sizeof...(Args) > 0)
            return findLife(args...);
        else
            return Life();
    }

    Life m_life;
    std::vector<std::coroutine_handle<>> m_waiting;
    bool m_released = false;
    bool m_abandoned = false;
};

inline void abandon(PromiseBase& promise, std::coroutine_handle<> task) noexcept
{
    promise.m_abandoned = true;
    const std::vector<std::coroutine_handle<>> waiting = std::exchange(promise.m_waiting, {});
    for (const std::coroutine_handle<> w : waiting)
        w.resume();
    if (promise.release())
        task.destroy();
}

template <typename T>
class Promise final : public PromiseBase {
public:
    using PromiseBase::PromiseBase;

    OwnedTask<T> get_return_object() noexcept;
    void unhandled_exception() { m_value = std::current_exception(); }
    template <typename U>
        requires std::constructible_from<T, U&&>
    void return_value(U&& value)
    {
        m_value.template emplace<1>(std::forward<U>(value));
    }
    T takeResult()
    {
        if (m_abandoned)
            throw TaskAbandoned();
        if (m_value.index() == 2)
            std::rethrow_exception(std::get<2>(m_value));
        return std::move(std::get<1>(m_value));
    }

private:
    std::variant<std::monostate, T, std::exception_ptr> m_value;
};

template <>
class Promise<void> final : public PromiseBase {
public:
    using PromiseBase::PromiseBase;

    OwnedTask<void> get_return_object() noexcept;
    void unhandled_exception() { m_failure = std::current_exception(); }
    void return_void() noexcept {}
    void takeResult()
    {
        if (m_abandoned)
            throw TaskAbandoned();
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    std::exception_ptr m_failure;
};

template <typename T>
QCoro::Task<T> asQCoroTask(OwnedTask<T> task);

} // namespace owned_task_detail

template <typename T>
class OwnedTask {
public:
    using promise_type = owned_task_detail::Promise<T>;
    using value_type = T;

    OwnedTask() noexcept = default;
    explicit OwnedTask(std::coroutine_handle<promise_type> handle) noexcept : m_handle(handle) {}
    OwnedTask(const OwnedTask&) = delete;
    OwnedTask& operator=(const OwnedTask&) = delete;
    OwnedTask(OwnedTask&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    OwnedTask& operator=(OwnedTask&& other) noexcept
    {
        if (this != &other) {
            drop();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    // The task goes on without this object.
    ~OwnedTask() { drop(); }

    // Finished, or abandoned with its owner.
    bool isReady() const { return !m_handle || m_handle.done() || m_handle.promise().isAbandoned(); }
    bool isAbandoned() const { return m_handle && m_handle.promise().isAbandoned(); }

    auto operator co_await() const noexcept
    {
        struct Awaiter {
            std::coroutine_handle<promise_type> handle;
            bool await_ready() const noexcept { return !handle || handle.done() || handle.promise().isAbandoned(); }
            void await_suspend(std::coroutine_handle<> waiting) { handle.promise().addWaiting(waiting); }
            T await_resume()
            {
                if (!handle)
                    throw TaskAbandoned();
                return handle.promise().takeResult();
            }
        };
        return Awaiter{m_handle};
    }

    // The same work as a QCoro::Task (which then owns this one).
    operator QCoro::Task<T>() && { return owned_task_detail::asQCoroTask<T>(std::move(*this)); }

private:
    void drop() noexcept
    {
        if (m_handle && m_handle.promise().release())
            m_handle.destroy();
        m_handle = {};
    }

    std::coroutine_handle<promise_type> m_handle;
};

namespace owned_task_detail {

template <typename T>
OwnedTask<T> Promise<T>::get_return_object() noexcept
{
    return OwnedTask<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}

inline OwnedTask<void> Promise<void>::get_return_object() noexcept
{
    return OwnedTask<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}

template <typename A>
    requires QtAwaitable<A>
auto PromiseBase::await_transform(A&& value)
{
    using Awaiter = typename QCoro::detail::awaiter_type<std::remove_cvref_t<A>>::type;
    return Guarded<Awaiter>(Awaiter{value}, m_life);
}

template <typename A>
    requires(!QtAwaitable<A>)
auto PromiseBase::await_transform(A&& awaitable)
{
    // an lvalue is awaited where it is; a temporary moves into the wait
    using Stored = std::conditional_t<std::is_lvalue_reference_v<A>, A, std::remove_cvref_t<A>>;
    return Guarded<Stored>(std::forward<A>(awaitable), m_life);
}

template <typename T>
QCoro::Task<T> asQCoroTask(OwnedTask<T> task)
{
    if constexpr (std::is_void_v<T>)
        co_await std::move(task);
    else
        co_return co_await std::move(task);
}

} // namespace owned_task_detail

// A member coroutine of a QObject or a TaskOwner (or a coroutine whose first
// argument is a reference to one) must be an OwnedTask. QCoro's own event-loop
// helper is left alone. The tests' doubles define QORIN_QCORO_MEMBERS_UNSWEPT
// (client/tests/CMakeLists.txt), which turns the rule off for them alone.
#ifndef QORIN_QCORO_MEMBERS_UNSWEPT
template <typename T, typename First, typename... Args>
    requires(std::is_lvalue_reference_v<First> && owned_task_detail::OwnerObject<First> &&
             !std::derived_from<std::remove_cvref_t<First>, QEventLoop>)
struct std::coroutine_traits<QCoro::Task<T>, First, Args...> {
    static_assert(owned_task_detail::noOwnerFound<First>,
                  "This coroutine belongs to an object (its own, or its first argument's): return OwnedTask<T> "
                  "(utils/owned_task.h) so that it ends when the object goes");
    using promise_type = QCoro::detail::TaskPromise<T>;
};
#endif

#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class WebRequest;
class AsyncOperation;
namespace detail {
struct RoutineTask;
}

// Identifies a started routine (Component::startRoutine); 0 is "none".
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// A routine: a C++20 coroutine that waits across frames. Write it as a member returning Routine
// and start it on its owner with startRoutine(...):
//
//     Routine Screen::intro() {
//         co_await waitSeconds(0.5f);          // game (scaled) time
//         co_await nextFrame();
//         auto r = Http::send(...);
//         co_await r;                          // until the request is done
//         co_await fadeOut();                  // another Routine: runs it, resumes when it ends
//     }
//
// A Routine that is never started is destroyed with the object. A routine that throws logs an
// error and ends (its whole chain of nested routines ends with it). Only use co_await of the
// awaitables below inside a Routine.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct RequestAwaiter;
    struct AsyncAwaiter;
    struct ChildAwaiter;

    struct promise_type {
        detail::RoutineTask* task = nullptr;  // set when started
        Handle parent{};                      // the routine that co_awaits this one

        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        // co_await on a request: resumes once it is done (aborted if the routine dies first).
        RequestAwaiter await_transform(std::shared_ptr<WebRequest> request) noexcept;
        // co_await on an async operation (resource load, scene load/unload).
        AsyncAwaiter await_transform(std::shared_ptr<AsyncOperation> operation) noexcept;
        // co_await on another routine: starts it and resumes when it finishes.
        ChildAwaiter await_transform(Routine&& child) noexcept;
        template <typename A>
        A&& await_transform(A&& awaitable) noexcept {
            return std::forward<A>(awaitable);
        }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    Handle release() { return std::exchange(h_, {}); }

private:
    explicit Routine(Handle h) : h_(h) {}
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_{};
};

namespace detail {
enum class WaitKind { None, NextFrame, Seconds, SecondsRealtime, EndOfFrame, Until, Request, Async };
// Records what the task of `h` waits for (the frame loop checks it).
void waitOn(Routine::Handle h, WaitKind kind, double seconds = 0.0, std::function<bool()>* predicate = nullptr,
            std::shared_ptr<WebRequest> request = {}, std::shared_ptr<AsyncOperation> operation = {});
bool requestDone(const WebRequest& request);
bool operationDone(const AsyncOperation& operation);
// Hands the task of `parent` over to `child`; returns the handle to run.
std::coroutine_handle<> enterChild(Routine::Handle parent, Routine::Handle child);
}  // namespace detail

// Resumes on the next frame, in the routines phase.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::waitOn(h, detail::WaitKind::NextFrame); }
    void await_resume() const noexcept {}
};
// Resumes in the routines phase of the first later frame at which scaled time has advanced by
// `seconds` (so time scale 0 holds it).
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::waitOn(h, detail::WaitKind::Seconds, seconds); }
    void await_resume() const noexcept {}
};
// The same on unscaled (real, or simulated-real) time.
struct WaitSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::waitOn(h, detail::WaitKind::SecondsRealtime, seconds); }
    void await_resume() const noexcept {}
};
// Resumes after rendering of the current frame (or of the next one when already past it).
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::waitOn(h, detail::WaitKind::EndOfFrame); }
    void await_resume() const noexcept {}
};
// Checked at once, then in every routines phase; resumes the first time it is true.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate && predicate(); }
    void await_suspend(Routine::Handle h) { detail::waitOn(h, detail::WaitKind::Until, 0.0, &predicate); }
    void await_resume() const noexcept {}
};

inline NextFrame nextFrame() { return {}; }
inline WaitSeconds waitSeconds(float seconds) { return {seconds}; }
inline WaitSecondsRealtime waitSecondsRealtime(float seconds) { return {seconds}; }
inline EndOfFrame endOfFrame() { return {}; }
inline WaitUntil waitUntil(std::function<bool()> predicate) { return {std::move(predicate)}; }

struct Routine::RequestAwaiter {
    std::shared_ptr<WebRequest> request;
    bool await_ready() const { return !request || detail::requestDone(*request); }
    void await_suspend(Routine::Handle h) { detail::waitOn(h, detail::WaitKind::Request, 0.0, nullptr, request); }
    void await_resume() const noexcept {}
};
struct Routine::AsyncAwaiter {
    std::shared_ptr<AsyncOperation> operation;
    bool await_ready() const { return !operation || detail::operationDone(*operation); }
    void await_suspend(Routine::Handle h) { detail::waitOn(h, detail::WaitKind::Async, 0.0, nullptr, {}, operation); }
    void await_resume() const noexcept {}
};
struct Routine::ChildAwaiter {
    Routine child;  // owns the child frame while the parent waits
    bool await_ready() const noexcept { return !child.valid(); }
    std::coroutine_handle<> await_suspend(Routine::Handle parent) { return detail::enterChild(parent, child.h_); }
    void await_resume() const noexcept {}
};

inline Routine::RequestAwaiter Routine::promise_type::await_transform(std::shared_ptr<WebRequest> request) noexcept {
    return {std::move(request)};
}
inline Routine::AsyncAwaiter Routine::promise_type::await_transform(
    std::shared_ptr<AsyncOperation> operation) noexcept {
    return {std::move(operation)};
}
inline Routine::ChildAwaiter Routine::promise_type::await_transform(Routine&& child) noexcept {
    return {std::move(child)};
}

}  // namespace engine

/*
 * Runs coroutines across frames. Starting a routine wraps it in a task that keeps the outermost
 * coroutine as root and the one to resume next as leaf, and runs it up to its first wait. A wait
 * records its condition in the task; runRoutines polls the tasks and resumes the leaf once the
 * condition holds. Awaiting a nested routine moves the leaf down, and its normal end moves it back
 * up. Finished tasks lose their coroutine frames at once but stay in the list until compactTasks.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <exception>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "engine/platform/WebRequest.h"

namespace engine {

namespace detail {

void waitOn(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()>* predicate,
            std::shared_ptr<WebRequest> request, std::shared_ptr<AsyncOperation> operation) {
    RoutineTask* t = h.promise().task;
    if (!t) return;
    Runtime* rt = Runtime::current();
    const std::uint64_t frame = Time::frameCount();
    t->kind = kind;
    // Points into the awaiter inside the suspended coroutine frame, so it is valid only until the
    // routine resumes; resume() clears it first.
    t->predicate = predicate;
    t->request = std::move(request);
    t->operation = std::move(operation);
    // A wait of 0 seconds made in frame 10 therefore resumes in frame 11 at the earliest.
    t->resumeFrame = frame + 1;
    switch (kind) {
        case WaitKind::Seconds: t->until = Time::time() + seconds; break;
        case WaitKind::SecondsRealtime: t->until = Time::realtimeSinceStartup() + seconds; break;
        case WaitKind::EndOfFrame:
            // Still this frame when rendering has not finished yet.
            if (rt && rt->inFrame && rt->phase < FramePhase::EndOfFrame) t->resumeFrame = frame;
            break;
        default: break;
    }
}

// These two live here because the header only forward-declares both classes.
bool requestDone(const WebRequest& request) { return request.isDone(); }
bool operationDone(const AsyncOperation& operation) { return operation.isDone(); }

std::coroutine_handle<> enterChild(Routine::Handle parent, Routine::Handle child) {
    RoutineTask* t = parent.promise().task;
    // The child shares the parent's task, so its own waits are recorded there and the scheduler
    // needs no knowledge of nesting. The returned handle is resumed directly, within the same
    // frame.
    child.promise().task = t;
    child.promise().parent = parent;
    if (t) t->leaf = child;
    return child;
}

}  // namespace detail

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    detail::RoutineTask* t = p.task;
    // After a failure or cancellation the parent is not resumed. The task is marked done instead,
    // and control returns to Runtime::resume, which finishes the whole chain.
    if (p.parent && t && !t->failed && !t->cancelled) {
        t->leaf = p.parent;
        return p.parent;
    }
    if (t) t->done = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() noexcept {
    std::string what = "unknown exception";
    try {
        // Rethrows the exception being handled, to reach its type and message.
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {}
    std::string owner = "routine";
    if (task && task->owner) {
        owner = std::string(task->owner->typeName());
        if (owner.empty()) owner = "routine";
        owner += " on \"" + task->owner->node().path() + "\"";
    }
    Log::error("{}: a routine ended with an exception: {}", owner, what);
    // Makes the final suspend skip the parent, so a try block around co_await in the parent does
    // not see this exception.
    if (task) task->failed = true;
}

// --- scheduler (Runtime) ---

RoutineHandle Runtime::start(Component& owner, Routine routine) {
    // On these early returns the Routine parameter still owns its frame and destroys it.
    if (!routine.valid()) return {};
    if (owner.isDestroyed()) return {};
    if (!owner.node().activeInHierarchy()) {
        Log::error("{} on \"{}\": a routine cannot start while the node is inactive", owner.typeName(),
                   owner.node().path());
        return {};
    }
    auto task = std::make_unique<detail::RoutineTask>();
    detail::RoutineTask& t = *task;
    t.id = nextRoutineId++;
    t.owner = &owner;
    // Ownership of the frame passes to the task here; finish() destroys it.
    t.root = routine.release();
    t.leaf = t.root;
    t.root.promise().task = &t;
    tasks.push_back(std::move(task));
    owner.routines_.push_back(&t);
    const RoutineHandle handle{t.id};
    // Runs up to the first wait before returning. A routine that never waits is already finished
    // when the caller gets its handle.
    resume(t);
    return handle;
}

void Runtime::resume(detail::RoutineTask& t) {
    // Cleared first, so that after the run the kind tells whether a new wait was recorded.
    t.kind = detail::WaitKind::None;
    t.predicate = nullptr;
    // While this is set, cancel() only flags the task, because destroying a coroutine that is
    // executing is undefined behaviour. The check at the end then finishes it.
    t.running = true;
    t.leaf.resume();
    t.running = false;
    // A finished wait's request / operation is released now; the routine has its own copy.
    if (t.kind != detail::WaitKind::Request) t.request.reset();
    if (t.kind != detail::WaitKind::Async) t.operation.reset();
    if (t.done || t.cancelled) finish(t);
}

void Runtime::cancel(detail::RoutineTask& t) {
    if (t.dead) return;
    t.cancelled = true;
    if (!t.running) finish(t);
}

void Runtime::finish(detail::RoutineTask& t) {
    if (t.dead) return;
    // Set before anything is released, so a nested call made by the cleanup below returns at once.
    t.dead = true;
    tasksHaveDead = true;
    if (t.kind == detail::WaitKind::Request && t.request && !t.request->isDone()) t.request->abort();
    t.request.reset();
    t.operation.reset();
    t.predicate = nullptr;
    if (t.owner) {
        std::erase(t.owner->routines_, &t);
        t.owner = nullptr;
    }
    // The root owns the chain: destroying it destroys the nested routines it awaits.
    if (t.root) {
        // The handles are cleared before destroy(), so code run by destructors in the frame finds
        // no dangling handle in the task.
        auto root = t.root;
        t.root = {};
        t.leaf = {};
        root.destroy();
    }
}

void Runtime::stopAll(Component& owner) {
    // Copy: finish() edits owner.routines_.
    if (owner.routines_.empty()) return;
    std::vector<detail::RoutineTask*> list = owner.routines_;
    for (detail::RoutineTask* t : list) cancel(*t);
}

void Runtime::runRoutines(bool endOfFrame) {
    // Holds off compactTasks, which would shift the indices. It is a count so that passes may
    // nest.
    ++iteratingTasks;
    const std::uint64_t frame = Time::frameCount();
    // Index loop: routines start others while we iterate; new ones have already run once.
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        // The reference survives growth of the list, since the tasks are held by pointer.
        detail::RoutineTask& t = *tasks[i];
        if (t.dead || t.running || t.done) continue;
        bool ready = false;
        using K = detail::WaitKind;
        if (endOfFrame) {
            ready = t.kind == K::EndOfFrame && frame >= t.resumeFrame;
        } else {
            switch (t.kind) {
                case K::NextFrame: ready = frame >= t.resumeFrame; break;
                // The small tolerance absorbs rounding: a wait until 0.3 ends at 0.2999999 instead
                // of one frame later.
                case K::Seconds: ready = frame >= t.resumeFrame && Time::time() + 1e-6 >= t.until; break;
                case K::SecondsRealtime:
                    ready = frame >= t.resumeFrame && Time::realtimeSinceStartup() + 1e-6 >= t.until;
                    break;
                // This and the next two waits ignore resumeFrame, so they can end in the frame
                // they began.
                case K::Until: ready = t.predicate && (*t.predicate)(); break;
                case K::Request: ready = !t.request || t.request->isDone(); break;
                case K::Async: ready = !t.operation || t.operation->isDone(); break;
                case K::EndOfFrame:
                case K::None: break;
            }
        }
        // The predicate can run code that stops this task, so dead is checked again.
        if (ready && !t.dead) resume(*tasks[i]);
    }
    --iteratingTasks;
}

void Runtime::compactTasks() {
    if (!tasksHaveDead || iteratingTasks > 0) return;
    std::erase_if(tasks, [](const auto& t) { return t->dead && !t->running; });
    tasksHaveDead = false;
}

}  // namespace engine

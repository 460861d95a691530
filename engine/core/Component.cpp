/*
 * Keeps a component's own flags and hands hook calls, routine scheduling and deferred removal to
 * the current Runtime. Calls that need a Runtime look it up first, because a component can exist
 * without one. The shared Lifetime is marked dead on destruction, which silences guarded callbacks
 * still held elsewhere.
 */
#include "engine/core/Component.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Redraw.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"

namespace engine {

Component::Component() : lifetime_(std::make_shared<Lifetime>()) {}

Component::~Component() {
    lifetime_->alive = false;
    if (Runtime* rt = Runtime::current()) rt->forget(*this);
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Redraw::mark();
    Runtime* rt = Runtime::current();
    if (!rt || !node_) return;
    if (enabled) {
        // Under an inactive node only the flag changes. Otherwise awaken goes first, so that
        // awake() precedes onEnable().
        if (node_->activeInHierarchy()) {
            rt->awaken(*this);
            rt->enable(*this);
        }
    } else {
        rt->disable(*this);
    }
}

bool Component::isActiveAndEnabled() const { return enabled_ && !destroyed_ && node_ && node_->activeInHierarchy(); }

std::string_view Component::typeName() const {
    return typeInfo_ ? std::string_view(typeInfo_->name) : std::string_view();
}

void Component::destroy() {
    if (destroyed_) return;
    Runtime* rt = Runtime::current();
    // Without a Runtime nothing is queued, but guarded callbacks still go silent at once.
    if (!rt) {
        destroyed_ = true;
        lifetime_->alive = false;
        return;
    }
    rt->markDestroyed(*this);
    rt->componentDestroyQueue.push_back(this);
}

RoutineHandle Component::startRoutine(Routine routine) {
    Runtime* rt = Runtime::current();
    if (!rt) {
        Log::error("{}: startRoutine without a running App", typeName());
        return {};
    }
    return rt->start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle handle) {
    Runtime* rt = Runtime::current();
    if (!rt || !handle) return;
    // Searches this component's routines only; an id not found here is ignored.
    for (detail::RoutineTask* t : routines_) {
        if (t->id == handle.id) {
            rt->cancel(*t);
            return;
        }
    }
}

void Component::stopAllRoutines() {
    if (Runtime* rt = Runtime::current()) rt->stopAll(*this);
}

std::size_t Component::runningRoutines() const {
    std::size_t n = 0;
    // Ended tasks may still be listed: three entries with one cancelled count as 2.
    for (const detail::RoutineTask* t : routines_) n += !(t->done || t->cancelled || t->dead);
    return n;
}

}  // namespace engine

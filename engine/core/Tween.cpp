/*
 * Animates node properties, or a number passed to a callback, from one value to another over time.
 * The Tween functions take a slot in the Runtime's deque and return a handle with its id; the
 * handle's setters find the slot again and adjust it. runTweens advances the slots once per pass,
 * applies the eased value, and ends finished tweens. Killing only marks a slot, and runTweens
 * alone recycles it, so callbacks may freely kill or create tweens during the pass. An id combines
 * slot and serial number, so a handle to an ended tween finds nothing and its calls do nothing.
 */
#include "engine/core/Tween.h"

#include <utility>

#include "engine/core/Node.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {
// The low 32 bits of an id are the slot index; the high 32 bits are the serial number from
// nextTweenId.
constexpr std::uint64_t kSlotMask = 0xffffffffu;

Runtime* runtimeOrLog(const char* what) {
    Runtime* rt = Runtime::current();
    if (!rt) Log::error("Tween::{} without a running App", what);
    return rt;
}

// Resetting the slot sets its id to 0 and destroys the callbacks with all they captured. It must
// not run while one of this slot's callbacks is executing.
void recycle(Runtime& rt, TweenData& t, std::size_t slot) {
    t = TweenData{};
    rt.freeTweens.push_back(slot);
}

// Reads the start value from the node. Rotation and alpha use only x, with y left at 0, and Value
// tweens already carry their from.
Vec2 currentValue(const TweenData& t) {
    const Node& n = *t.target;
    switch (t.kind) {
        case TweenData::Kind::MoveLocalX:
        case TweenData::Kind::MoveLocalY:
        case TweenData::Kind::MoveLocal: return n.rect().localPosition();
        case TweenData::Kind::MoveAnchored: return n.rect().anchoredPosition();
        case TweenData::Kind::Scale: return n.rect().localScale();
        case TweenData::Kind::Rotate: return {n.rect().rotationZ(), 0};
        case TweenData::Kind::Alpha: return {n.alpha(), 0};
        case TweenData::Kind::Value: return t.from;
    }
    return t.from;
}

void apply(TweenData& t, Vec2 v) {
    Node& n = *t.target;
    switch (t.kind) {
        case TweenData::Kind::MoveLocalX: n.rect().setLocalPositionX(v.x); break;
        case TweenData::Kind::MoveLocalY: {
            // The position is read afresh and only y replaced, so a moveLocalX running on the same
            // node keeps its effect.
            Vec2 p = n.rect().localPosition();
            p.y = v.y;
            n.rect().setLocalPosition(p);
            break;
        }
        case TweenData::Kind::MoveLocal: n.rect().setLocalPosition(v); break;
        case TweenData::Kind::MoveAnchored: n.rect().setAnchoredPosition(v); break;
        case TweenData::Kind::Scale: n.rect().setLocalScale(v); break;
        case TweenData::Kind::Rotate: n.rect().setRotationZ(v.x); break;
        case TweenData::Kind::Alpha: n.setAlpha(v.x); break;
        case TweenData::Kind::Value:
            if (t.onStep) t.onStep(v.x);
            break;
    }
}
}  // namespace

TweenData* Runtime::findTween(std::uint64_t id) {
    if (id == 0) return nullptr;
    const std::size_t slot = static_cast<std::size_t>(id & kSlotMask);
    if (slot >= tweens.size()) return nullptr;
    TweenData& t = tweens[slot];
    // The full id is compared, not just the slot: once slot 3 has been reused, an old id (5 << 32)
    // | 3 no longer matches the new (9 << 32) | 3. Killed tweens count as gone even before their
    // slot is recycled.
    return t.id == id && !t.killed ? &t : nullptr;
}

// Reuses the most recently freed slot, or appends one; a deque that grows at the end leaves
// references to other tweens valid. The caller must still fill in to, and for Value tweens from
// and onStep.
TweenData& Runtime::newTween(TweenData::Kind kind, Node& target, float duration) {
    std::size_t slot;
    if (!freeTweens.empty()) {
        slot = freeTweens.back();
        freeTweens.pop_back();
    } else {
        slot = tweens.size();
        tweens.emplace_back();
    }
    TweenData& t = tweens[slot];
    t = TweenData{};
    // Serial numbers start at 1, so an id is not 0 even in slot 0, and 0 can mean a free slot.
    t.id = (nextTweenId++ << 32) | slot;
    t.kind = kind;
    t.target = &target;
    t.duration = duration < 0.f ? 0.f : duration;
    t.fresh = inTweenPass;
    ++liveTweens;
    return t;
}

// Does nothing on a tween already ended, so liveTweens drops once per tween. Clearing the target
// keeps later searches by node from matching. onComplete is not called here, so a killed tween
// ends silently.
void Runtime::endTween(TweenData& t) {
    if (t.killed || t.id == 0) return;
    t.killed = true;  // the slot is recycled by runTweens, never under a running callback
    t.target = nullptr;
    --liveTweens;
}

void Runtime::killTweensOn(const Node& n) {
    if (liveTweens == 0) return;
    for (TweenData& t : tweens)
        if (t.id != 0 && !t.killed && t.target == &n) endTween(t);
}

void Runtime::runTweens() {
    inTweenPass = true;
    // Goes by index and reads size() again each turn, because callbacks may append tweens, which
    // invalidates deque iterators.
    for (std::size_t i = 0; i < tweens.size(); ++i) {
        if (tweens[i].id == 0 || tweens[i].fresh) continue;
        if (tweens[i].killed) {
            recycle(*this, tweens[i], i);
            continue;
        }
        TweenData& t = tweens[i];
        float dt = t.unscaled ? Time::unscaledDeltaTime() : Time::deltaTime();
        if (t.delayLeft > 0.f) {
            // Time left over from the delay counts towards the tween: with 0.01 s of delay left
            // and a frame of 0.016 s, delayLeft becomes -0.006 and the tween advances by 0.006 s.
            t.delayLeft -= dt;
            if (t.delayLeft > 0.f) continue;
            dt = -t.delayLeft;  // what is left of this frame after the delay
            t.delayLeft = 0.f;
        }
        // The start value is taken after the delay, not at creation, so a delayed tween sets off
        // from wherever the node is by then.
        if (!t.started) {
            t.started = true;
            if (t.kind != TweenData::Kind::Value) t.from = currentValue(t);
        }
        t.elapsed += dt;
        bool done = false;
        bool forward = true;
        float p = 1.f;
        if (t.duration <= 0.f) {
            // Without a duration there are no legs to count: the tween ends on this pass unless it
            // was set to run forever, in which case it applies its value again every frame.
            done = t.pingPong >= 0 && t.repeat >= 0;
            forward = t.pingPong == 0;
        } else {
            // A loop, since one long frame may finish several legs. With a duration of 1, pingPong
            // 1 and elapsed 2.5, two rounds leave elapsed at 0.5 and legs at 2, which ends it. A
            // repeat of 2 ends when legs reaches 3, so the tween plays three times. Negative
            // counts never end it.
            while (t.elapsed >= t.duration) {
                t.elapsed -= t.duration;
                ++t.legs;
                if (t.pingPong > 0 && t.legs >= 2 * t.pingPong) {
                    done = true;
                    break;
                }
                if (t.pingPong == 0 && (t.repeat >= 0 && t.legs > t.repeat)) {
                    done = true;
                    break;
                }
            }
            if (done) {
                forward = t.pingPong == 0;
                p = 1.f;
            } else {
                // Even legs run forward, odd ones back. A quarter into leg 1, p is 0.25 and the
                // curve is evaluated at 0.75, so the way back retraces the way out.
                forward = t.pingPong == 0 || (t.legs % 2) == 0;
                p = t.elapsed / t.duration;
            }
        }
        const float e = ease(t.ease, forward ? p : 1.f - p);
        const Vec2 v = t.from + (t.to - t.from) * e;
        if (done && t.pingPong != 0) apply(t, t.from);  // ping-pong ends where it began
        else apply(t, v);
        // The callback may have killed it (or destroyed its node).
        TweenData& after = tweens[i];
        if (done && !after.killed) {
            // The callback is moved out and the slot recycled before the call, so the callback can
            // start a new tween, even in this very slot. Being fresh, that one is not advanced in
            // this pass.
            auto complete = std::move(after.onComplete);
            endTween(after);
            recycle(*this, after, i);
            if (complete) complete();
        }
    }
    inTweenPass = false;
    for (TweenData& t : tweens) t.fresh = false;
}

TweenHandle& TweenHandle::setDelay(float seconds) {
    if (Runtime* rt = Runtime::current())
        if (TweenData* t = rt->findTween(id_)) t->delay = t->delayLeft = seconds < 0.f ? 0.f : seconds;
    return *this;
}
TweenHandle& TweenHandle::setEase(Ease curve) {
    if (Runtime* rt = Runtime::current())
        if (TweenData* t = rt->findTween(id_)) t->ease = curve;
    return *this;
}
TweenHandle& TweenHandle::setOnComplete(std::function<void()> callback) {
    if (Runtime* rt = Runtime::current())
        if (TweenData* t = rt->findTween(id_)) t->onComplete = std::move(callback);
    return *this;
}
TweenHandle& TweenHandle::setPingPong(int cycles) {
    if (Runtime* rt = Runtime::current())
        if (TweenData* t = rt->findTween(id_)) t->pingPong = cycles == 0 ? -1 : cycles;
    return *this;
}
TweenHandle& TweenHandle::setRepeat(int times) {
    if (Runtime* rt = Runtime::current())
        if (TweenData* t = rt->findTween(id_)) t->repeat = times;
    return *this;
}
TweenHandle& TweenHandle::setUnscaled(bool unscaled) {
    if (Runtime* rt = Runtime::current())
        if (TweenData* t = rt->findTween(id_)) t->unscaled = unscaled;
    return *this;
}
bool TweenHandle::isAlive() const {
    Runtime* rt = Runtime::current();
    return rt && rt->findTween(id_) != nullptr;
}
void TweenHandle::kill() {
    if (Runtime* rt = Runtime::current())
        if (TweenData* t = rt->findTween(id_)) rt->endTween(*t);
}

namespace {
// Returns an empty handle when no App runs or the node is already destroyed, so callers can chain
// setters without checking. from is left for runTweens to capture.
TweenHandle make(const char* what, TweenData::Kind kind, Node& target, Vec2 to, float duration) {
    Runtime* rt = runtimeOrLog(what);
    if (!rt) return {};
    if (target.isDestroyed()) return {};
    TweenData& t = rt->newTween(kind, target, duration);
    t.to = to;
    return TweenHandle(t.id);
}
}  // namespace

TweenHandle Tween::moveLocalX(Node& target, float to, float duration) {
    // The y only completes the vector; apply uses just x for this kind.
    const float y = target.rect().localPosition().y;
    return make("moveLocalX", TweenData::Kind::MoveLocalX, target, {to, y}, duration);
}
TweenHandle Tween::moveLocalY(Node& target, float to, float duration) {
    const float x = target.rect().localPosition().x;
    return make("moveLocalY", TweenData::Kind::MoveLocalY, target, {x, to}, duration);
}
TweenHandle Tween::moveLocal(Node& target, Vec2 to, float duration) {
    return make("moveLocal", TweenData::Kind::MoveLocal, target, to, duration);
}
TweenHandle Tween::moveAnchored(Node& target, Vec2 to, float duration) {
    return make("moveAnchored", TweenData::Kind::MoveAnchored, target, to, duration);
}
TweenHandle Tween::scale(Node& target, Vec2 to, float duration) {
    return make("scale", TweenData::Kind::Scale, target, to, duration);
}
TweenHandle Tween::rotateZ(Node& target, float toDegrees, float duration) {
    return make("rotateZ", TweenData::Kind::Rotate, target, {toDegrees, 0}, duration);
}
TweenHandle Tween::alpha(Node& target, float to, float duration) {
    return make("alpha", TweenData::Kind::Alpha, target, {to, 0}, duration);
}
// The owner is not changed; it ties the tween to a node, so killAll on that node ends it too. from
// is given here because there is no property to read it from.
TweenHandle Tween::value(Node& owner, float from, float to, float duration, std::function<void(float)> onStep) {
    Runtime* rt = runtimeOrLog("value");
    if (!rt || owner.isDestroyed()) return {};
    TweenData& t = rt->newTween(TweenData::Kind::Value, owner, duration);
    t.from = {from, 0};
    t.to = {to, 0};
    t.onStep = std::move(onStep);
    return TweenHandle(t.id);
}

// Returns how many tweens it ended. Since endTween only marks slots, this may be called from a
// tween callback.
int Tween::killAll(Node& target) {
    Runtime* rt = Runtime::current();
    if (!rt) return 0;
    int n = 0;
    for (TweenData& t : rt->tweens)
        if (t.id != 0 && !t.killed && t.target == &target) {
            rt->endTween(t);
            ++n;
        }
    return n;
}

int Tween::countOn(const Node& target) {
    Runtime* rt = Runtime::current();
    if (!rt) return 0;
    int n = 0;
    for (const TweenData& t : rt->tweens) n += t.id != 0 && !t.killed && t.target == &target;
    return n;
}

// Reads the counter kept by newTween and endTween, so tweens still waiting out their delay are
// included.
int Tween::running() {
    Runtime* rt = Runtime::current();
    return rt ? rt->liveTweens : 0;
}

}  // namespace engine

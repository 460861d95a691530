#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Easing.h"
#include "engine/core/Vec2.h"

namespace engine {

class Node;

// A running tween, by id; setters chain and do nothing once the tween has ended or was killed.
//
//     Tween::moveLocalX(box, -(w / 4 + 5), duration).setDelay(0.5f).setEase(inType)
//         .setOnComplete([this] { onCompleteCallback.invoke(); });
//     Tween::scale(node(), {s, s}, duration).setPingPong();          // back and forth, no end
//     Tween::value(node(), 0.f, 1.f, duration, [this](float a) { group->setAlpha(a); });
//
// Every tween has a target node; it is killed (no completion) when that node is destroyed.
// The starting value of move and scale tweens is read when the delay is over. Tweens advance
// after update each frame, on scaled time unless setUnscaled().
// Ping-pong: each leg lasts `duration`; the way back plays the way there in reverse
// (value(t) = from + (to - from) * ease(1 - t) on the way back).
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::uint64_t id) : id_(id) {}

    TweenHandle& setDelay(float seconds);
    TweenHandle& setEase(Ease curve);
    TweenHandle& setOnComplete(std::function<void()> callback);
    // cycles <= 0: without end (no completion); else that many there-and-back cycles, then done.
    TweenHandle& setPingPong(int cycles = -1);
    // Restart from the start value this many more times (< 0: without end).
    TweenHandle& setRepeat(int times);
    TweenHandle& setUnscaled(bool unscaled = true);

    bool isAlive() const;
    void kill();  // no completion callback
    std::uint64_t id() const { return id_; }
    explicit operator bool() const { return isAlive(); }

private:
    std::uint64_t id_ = 0;
};

class Tween {
public:
    // Local position x (RectTransform::localPosition) to `to`.
    static TweenHandle moveLocalX(Node& target, float to, float duration);
    static TweenHandle moveLocalY(Node& target, float to, float duration);
    static TweenHandle moveLocal(Node& target, Vec2 to, float duration);
    // anchoredPosition to `to`.
    static TweenHandle moveAnchored(Node& target, Vec2 to, float duration);
    static TweenHandle scale(Node& target, Vec2 to, float duration);
    static TweenHandle rotateZ(Node& target, float toDegrees, float duration);
    static TweenHandle alpha(Node& target, float to, float duration);
    // A number from `from` to `to`; onStep gets each frame's value (including the first and
    // last). `owner` is the node whose destruction kills it.
    static TweenHandle value(Node& owner, float from, float to, float duration, std::function<void(float)> onStep);

    // Kills every tween on `target` (no completion callbacks). Returns how many.
    static int killAll(Node& target);
    static int countOn(const Node& target);
    static int running();
};

}  // namespace engine

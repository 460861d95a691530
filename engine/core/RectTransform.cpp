/*
 * Turns anchors, pivot, offset, size, scale and rotation into a local rectangle and a world
 * matrix. Setters only store inputs and report a change; the results are worked out lazily in
 * compute(), which first pulls the parent's up to date results and so recurses to the root. A root
 * is laid out against the current canvas size. Results are cached until epoch_ moves on, so
 * getters that need them call compute() first.
 */
#include "engine/core/RectTransform.h"

#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "engine/core/CanvasScaler.h"
#include "engine/core/Node.h"

namespace engine {

// Counter-clockwise with y up: 90 degrees takes (1, 0) to (0, 1).
Affine2 Affine2::rotation(float degrees) {
    const float r = degrees * std::numbers::pi_v<float> / 180.f;
    const float c = std::cos(r), s = std::sin(r);
    return {c, s, -s, c, 0, 0};
}

Affine2 Affine2::inverse() const {
    const float det = determinant();
    // A nearly flat matrix, for instance with a zero scale on one axis, has no usable inverse, so
    // a default-constructed one is returned instead of dividing by almost zero.
    if (std::fabs(det) < 1e-12f) return {};
    const float id = 1.f / det;
    Affine2 r{d * id, -b * id, -c * id, a * id, 0, 0};
    // The inverse translation is the old one sent through the inverted linear part and negated, so
    // that applying both matrices in turn gives back the starting point.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

// Like the setters below, returns early on an equal value, so writing the same number each frame
// does not discard cached results.
void RectTransform::setAnchorMin(Vec2 v) {
    if (v == anchorMin_) return;
    anchorMin_ = v;
    changed();
}
void RectTransform::setAnchorMax(Vec2 v) {
    if (v == anchorMax_) return;
    anchorMax_ = v;
    changed();
}
// Sets both anchors with a single change report, and no layout can be computed with only one of
// them updated.
void RectTransform::setAnchors(Vec2 min, Vec2 max) {
    if (min == anchorMin_ && max == anchorMax_) return;
    anchorMin_ = min;
    anchorMax_ = max;
    changed();
}
void RectTransform::setPivot(Vec2 v) {
    if (v == pivot_) return;
    pivot_ = v;
    changed();
}
void RectTransform::setAnchoredPosition(Vec2 v) {
    if (v == anchoredPosition_) return;
    anchoredPosition_ = v;
    changed();
}
void RectTransform::setSizeDelta(Vec2 v) {
    if (v == sizeDelta_) return;
    sizeDelta_ = v;
    changed();
}
void RectTransform::setLocalScale(Vec2 v) {
    if (v == localScale_) return;
    localScale_ = v;
    changed();
}
void RectTransform::setRotationZ(float degrees) {
    if (degrees == rotationZ_) return;
    rotationZ_ = degrees;
    changed();
}

namespace {
// Uses the same reference area as compute(), so that sizes converted by the setters below come out
// as asked.
Rect parentRectOf(const Node& n) {
    if (const Node* p = n.parent()) return p->rect().rect();
    const Vec2 c = CanvasScaler::currentCanvasSize();
    return {0, 0, c.x, c.y};
}
}  // namespace

void RectTransform::setWidth(float size) {
    const Rect pr = parentRectOf(*node_);
    // Solves the size formula of compute() for sizeDelta. With anchors 0 to 1 in a parent 800
    // wide, a width of 300 stores 300 - 800 = -500. The result is fixed at this moment: if the
    // parent later grows to 900, the width becomes 400.
    setSizeDelta({size - (anchorMax_.x - anchorMin_.x) * pr.width, sizeDelta_.y});
}
void RectTransform::setHeight(float size) {
    const Rect pr = parentRectOf(*node_);
    setSizeDelta({sizeDelta_.x, size - (anchorMax_.y - anchorMin_.y) * pr.height});
}
void RectTransform::setSize(Vec2 size) {
    const Rect pr = parentRectOf(*node_);
    setSizeDelta({size.x - (anchorMax_.x - anchorMin_.x) * pr.width, size.y - (anchorMax_.y - anchorMin_.y) * pr.height});
}

// Replaces anchors and pivot but leaves anchoredPosition and sizeDelta alone, so the same numbers
// may then mean another size. An unknown name changes nothing and returns false.
bool RectTransform::applyAnchorPreset(std::string_view preset) {
    struct P {
        std::string_view name;
        Vec2 min, max, pivot;
    };
    static constexpr P presets[] = {
        {"center", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {"middle", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {"top", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}},
        {"bottom", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}},
        {"left", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}},
        {"right", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}},
        {"top-left", {0, 1}, {0, 1}, {0, 1}},
        {"top-right", {1, 1}, {1, 1}, {1, 1}},
        {"bottom-left", {0, 0}, {0, 0}, {0, 0}},
        {"bottom-right", {1, 0}, {1, 0}, {1, 0}},
        {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}},
        {"stretch-h", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}},
        {"stretch-v", {0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f}},
        {"top-stretch", {0, 1}, {1, 1}, {0.5f, 1}},
        {"bottom-stretch", {0, 0}, {1, 0}, {0.5f, 0}},
        {"left-stretch", {0, 0}, {0, 1}, {0, 0.5f}},
        {"right-stretch", {1, 0}, {1, 1}, {1, 0.5f}},
    };
    for (const auto& p : presets) {
        if (p.name == preset) {
            anchorMin_ = p.min;
            anchorMax_ = p.max;
            pivot_ = p.pivot;
            changed();
            return true;
        }
    }
    return false;
}

void RectTransform::compute() const {
    if (cachedEpoch_ == epoch_) return;
    Rect pr;
    Affine2 pw;
    if (const Node* p = node_->parent()) {
        pr = p->rect().rect();
        pw = p->rect().worldMatrix();
    } else {
        const Vec2 c = CanvasScaler::currentCanvasSize();
        pr = {0, 0, c.x, c.y};
    }
    // Example: parent rect (-400, -300, 800, 600), anchors (0, 1) to (1, 1), pivot (0.5, 1),
    // position (0, -20), sizeDelta (-40, 100). The anchors land on (-400, 300) and (400, 300), the
    // size is (760, 100), the reference point (0, 300) and the local position (0, 280).
    const Vec2 aMin = pr.min() + Vec2::scale(anchorMin_, pr.size());
    const Vec2 aMax = pr.min() + Vec2::scale(anchorMax_, pr.size());
    const Vec2 size = (aMax - aMin) + sizeDelta_;
    const Vec2 anchorRef = aMin + Vec2::scale(aMax - aMin, pivot_);
    localPosition_ = anchorRef + anchoredPosition_;
    // Local space has its origin at the pivot, so the rectangle starts at minus pivot times size:
    // (-380, -100) in the example above.
    rect_ = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    // Scale is applied first, then rotation, both around the pivot; the translation is written in
    // afterwards so that neither affects it.
    Affine2 local = Affine2::rotation(rotationZ_) * Affine2::scaling(localScale_);
    local.tx = localPosition_.x;
    local.ty = localPosition_.y;
    world_ = pw * local;
    worldInverse_ = world_.inverse();
    cachedEpoch_ = epoch_;
}

Rect RectTransform::rect() const {
    compute();
    return rect_;
}

Vec2 RectTransform::localPosition() const {
    compute();
    return localPosition_;
}

void RectTransform::setLocalPosition(Vec2 p) {
    compute();
    // Taking the offset away leaves the anchor reference point. With local position (0, 280) and
    // offset (0, -20) it is (0, 300), so asking for (0, 250) stores an offset of (0, -50).
    const Vec2 anchorRef = localPosition_ - anchoredPosition_;
    setAnchoredPosition(p - anchorRef);
}

void RectTransform::setLocalPositionX(float x) {
    Vec2 p = localPosition();
    p.x = x;
    setLocalPosition(p);
}

Affine2 RectTransform::localMatrix() const {
    compute();
    Affine2 m = Affine2::rotation(rotationZ_) * Affine2::scaling(localScale_);
    m.tx = localPosition_.x;
    m.ty = localPosition_.y;
    return m;
}

const Affine2& RectTransform::worldMatrix() const {
    compute();
    return world_;
}

Vec2 RectTransform::localToWorld(Vec2 local) const {
    compute();
    return world_.apply(local);
}

Vec2 RectTransform::worldToLocal(Vec2 world) const {
    compute();
    return worldInverse_.apply(world);
}

// Corner order is bottom-left, top-left, top-right, bottom-right, as seen before rotation.
std::array<Vec2, 4> RectTransform::worldCorners() const {
    compute();
    const Rect r = rect_;
    return {world_.apply({r.x, r.y}), world_.apply({r.x, r.yMax()}), world_.apply({r.xMax(), r.yMax()}),
            world_.apply({r.xMax(), r.y})};
}

// The axis-aligned box around the four corners, which is larger than the node when it is rotated:
// a 100 x 100 square at 45 degrees gives about 141 x 141.
Rect RectTransform::worldRect() const {
    const auto c = worldCorners();
    Vec2 mn = c[0], mx = c[0];
    for (const Vec2& p : c) {
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    return Rect::fromMinMax(mn, mx);
}

Vec2 RectTransform::worldCenter() const {
    compute();
    return world_.apply(rect_.center());
}

// Tests in local space, so a rotated node is hit by its true shape and not by its bounding box. A
// node scaled to nothing contains no point, which must be checked first because its inverse is
// meaningless.
bool RectTransform::containsWorldPoint(Vec2 world) const {
    compute();
    if (std::fabs(world_.determinant()) < 1e-12f) return false;
    return rect_.contains(worldInverse_.apply(world));
}

// Copies the inputs only. The node link and cached results stay, so the same values can give
// another rectangle under a different parent.
void RectTransform::copyFrom(const RectTransform& o) {
    anchorMin_ = o.anchorMin_;
    anchorMax_ = o.anchorMax_;
    pivot_ = o.pivot_;
    anchoredPosition_ = o.anchoredPosition_;
    sizeDelta_ = o.sizeDelta_;
    localScale_ = o.localScale_;
    rotationZ_ = o.rotationZ_;
    changed();
}

}  // namespace engine

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/Affine2.h"
#include "engine/core/Rect.h"
#include "engine/core/Vec2.h"

namespace engine {

class Node;

// Placement of a node inside its parent's rectangle, with the semantics of the usual UI rect
// transform. All values are in canvas units, y up, origin at the bottom-left of the canvas:
//   - anchorMin / anchorMax (0..1 of the parent rectangle) give the anchor box;
//   - the node's size is (anchorMax - anchorMin) * parentSize + sizeDelta;
//   - its pivot (0..1 of its own rectangle) sits at the point of the anchor box interpolated by
//     the pivot, moved by anchoredPosition;
//   - localScale and rotationZ (degrees, counter-clockwise) act about the pivot.
// A top-level node (direct child of a scene) is placed in the canvas rectangle, (0, 0) to
// App canvas size. Every RectTransform belongs to exactly one Node (Node::rect()).
class RectTransform {
public:
    explicit RectTransform(Node& owner) : node_(&owner) {}
    RectTransform(const RectTransform&) = delete;
    RectTransform& operator=(const RectTransform&) = delete;

    Node& node() const { return *node_; }

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 anchoredPosition() const { return anchoredPosition_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    Vec2 localScale() const { return localScale_; }
    float rotationZ() const { return rotationZ_; }

    void setAnchorMin(Vec2 v);
    void setAnchorMax(Vec2 v);
    void setAnchors(Vec2 min, Vec2 max);
    void setPivot(Vec2 v);
    void setAnchoredPosition(Vec2 v);
    void setSizeDelta(Vec2 v);
    void setLocalScale(Vec2 v);
    void setRotationZ(float degrees);
    void rotateZ(float deltaDegrees) { setRotationZ(rotationZ_ + deltaDegrees); }

    // Sets sizeDelta so that the size along that axis becomes `size` with the current anchors.
    void setWidth(float size);
    void setHeight(float size);
    void setSize(Vec2 size);

    // Named anchor presets of layouts: "center", "top", "bottom", "left", "right", "top-left",
    // "top-right", "bottom-left", "bottom-right", "stretch", "stretch-h" (full width, vertical
    // centre), "stretch-v" (full height, horizontal centre), "top-stretch", "bottom-stretch",
    // "left-stretch", "right-stretch". Sets anchors and pivot (stretch presets keep the pivot at
    // the centre of the stretched axis). False for an unknown name.
    bool applyAnchorPreset(std::string_view preset);

    // --- computed (cached until anything in the tree or the canvas changes) ---

    // The node's rectangle in its own local space (relative to its pivot, before scale/rotation).
    Rect rect() const;
    Vec2 size() const { return rect().size(); }
    // The pivot's position in the parent's local space (the parent's pivot is the origin).
    Vec2 localPosition() const;
    // Moves the node so that its pivot lands at `p` in the parent's local space.
    void setLocalPosition(Vec2 p);
    void setLocalPositionX(float x);
    // Local space -> parent space, and local space -> canvas (world) space.
    Affine2 localMatrix() const;
    const Affine2& worldMatrix() const;
    Vec2 localToWorld(Vec2 local) const;
    Vec2 worldToLocal(Vec2 world) const;
    // The four corners in canvas units: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec2, 4> worldCorners() const;
    // The axis-aligned bounds of the corners in canvas units.
    Rect worldRect() const;
    Vec2 worldCenter() const;
    // The pivot in canvas units.
    Vec2 worldPosition() const { return localToWorld({0, 0}); }
    // True when the canvas point lies inside the node's rectangle (rotation and scale respected).
    bool containsWorldPoint(Vec2 world) const;

    // Copies every placement value (not the owner) from another transform.
    void copyFrom(const RectTransform& other);

    // Any change to any rect transform, to the tree's order or to the canvas size bumps this (a
    // setter given the value it holds does not); caches compare it.
    static std::uint64_t epoch() { return epoch_; }
    static void invalidateAll() { ++epoch_; }

private:
    void compute() const;
    void changed() { ++epoch_; }

    Node* node_;
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{0.f, 0.f};
    Vec2 sizeDelta_{100.f, 100.f};
    Vec2 localScale_{1.f, 1.f};
    float rotationZ_ = 0.f;

    mutable std::uint64_t cachedEpoch_ = 0;
    mutable Rect rect_;
    mutable Vec2 localPosition_;
    mutable Affine2 world_;
    mutable Affine2 worldInverse_;

    static inline std::uint64_t epoch_ = 1;
};

}  // namespace engine

/*
 * Computes sizes and positions for nodes driven by layout components. A rebuild handles the
 * horizontal axis completely before the vertical; for each axis, calculate() runs from the leaves
 * up and stores totals, then apply() runs from the top down and places children with them. Groups
 * hand their totals to the group above through layoutSizes() and resolveLayoutSizes(), which is
 * how nested groups add up. After the vertical pass groups remember their size and child set, and
 * needsRebuild() compares against that. LayoutRebuilder::layoutRoot() finds the node from which a
 * rebuild should start.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/layout/ContentSizeFitter.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "engine/ui/layout/LayoutElement.h"
#include "engine/ui/layout/LayoutGroup.h"
#include "engine/ui/layout/LayoutRebuilder.h"

namespace engine {

void LayoutController::onEnable() {
    if (UiSystem* ui = UiSystem::current()) {
        ui->addLayoutController(this);
        ui->markLayoutDirty(node());
    }
}

void LayoutController::onDisable() {
    if (UiSystem* ui = UiSystem::current()) {
        ui->removeLayoutController(this);
        if (node().parent()) ui->markLayoutDirty(*node().parent());
    }
}

// Looks at activeSelf, not at the hierarchy, so a group under an inactive ancestor still counts
// its children. ignoreLayout works only while its LayoutElement is enabled.
bool isLayoutChild(const Node& child) {
    if (!child.activeSelf() || child.isDestroyed()) return false;
    if (auto* e = child.getComponent<LayoutElement>(); e && e->enabled() && e->ignoreLayout) return false;
    return true;
}

// Settles each of the six values on its own. A negative value means no opinion, the higher
// priority wins, and equal priorities take the larger. A source offering preferred width 64 at
// priority 0 loses to one offering 100 at priority 1, yet its minimum stands if the other's is
// negative.
ResolvedSizes resolveLayoutSizes(Node& node) {
    ResolvedSizes out;
    float best[6];
    int prio[6];
    std::fill(best, best + 6, -1.f);
    std::fill(prio, prio + 6, -1000000);
    for (std::size_t i = 0; i < node.componentCount(); ++i) {
        Component& c = node.component(i);
        if (!c.enabled() || c.isDestroyed()) continue;
        auto* src = dynamic_cast<LayoutSource*>(&c);
        if (!src) continue;
        LayoutSizes s;
        src->layoutSizes(s);
        const float v[6] = {s.minWidth,  s.preferredWidth,  s.flexibleWidth,
                            s.minHeight, s.preferredHeight, s.flexibleHeight};
        const int p = src->layoutPriority();
        for (int k = 0; k < 6; ++k) {
            if (v[k] < 0.f) continue;
            if (p > prio[k] || (p == prio[k] && v[k] > best[k])) {
                best[k] = v[k];
                prio[k] = p;
            }
        }
    }
    for (int axis = 0; axis < 2; ++axis) {
        const float mn = std::max(0.f, best[axis * 3]);
        out.min[axis] = mn;
        out.preferred[axis] = std::max(mn, best[axis * 3 + 1]);
        out.flexible[axis] = std::max(0.f, best[axis * 3 + 2]);
    }
    return out;
}

namespace {
float axisSize(Vec2 v, int axis) { return axis == 0 ? v.x : v.y; }
// Only compares; the caller does the write. Skipping equal values keeps a settled layout from
// touching its rects.
template <typename T>
bool setIfChanged(T current, T wanted) {
    return !(current == wanted);
}
}  // namespace

// Position is measured from the parent's left or top edge, and y is negated because it grows
// upwards. With both anchors at the top left corner, sizeDelta is the size itself. Vertically,
// position 10, size 40 and pivot 0.5 give -10 - 20 = -30.
void setChildAlongAxis(Node& child, int axis, float position, float size) {
    RectTransform& r = child.rect();
    const Vec2 topLeft{0.f, 1.f};
    if (setIfChanged(r.anchorMin(), topLeft) || setIfChanged(r.anchorMax(), topLeft)) r.setAnchors(topLeft, topLeft);
    Vec2 sd = r.sizeDelta();
    Vec2 pos = r.anchoredPosition();
    if (axis == 0) {
        sd.x = size;
        pos.x = position + size * r.pivot().x;
    } else {
        sd.y = size;
        pos.y = -position - size * (1.f - r.pivot().y);
    }
    if (setIfChanged(r.sizeDelta(), sd)) r.setSizeDelta(sd);
    if (setIfChanged(r.anchoredPosition(), pos)) r.setAnchoredPosition(pos);
}

void setChildPositionAlongAxis(Node& child, int axis, float position) {
    RectTransform& r = child.rect();
    const Vec2 topLeft{0.f, 1.f};
    // Keep the child's own size: measure it before re-anchoring.
    const Vec2 size = r.size();
    if (setIfChanged(r.anchorMin(), topLeft) || setIfChanged(r.anchorMax(), topLeft)) {
        r.setAnchors(topLeft, topLeft);
        r.setSizeDelta(size);
    }
    Vec2 pos = r.anchoredPosition();
    if (axis == 0) pos.x = position + size.x * r.pivot().x;
    else pos.y = -position - size.y * (1.f - r.pivot().y);
    if (setIfChanged(r.anchoredPosition(), pos)) r.setAnchoredPosition(pos);
}

// --- LayoutGroup ---

std::uint64_t LayoutGroup::signature() const {
    std::uint64_t h = 1469598103934665603ull;
    const Node& n = node();
    for (std::size_t i = 0; i < n.childCount(); ++i) {
        const Node& c = n.child(i);
        if (!isLayoutChild(c)) continue;
        h = (h ^ reinterpret_cast<std::uintptr_t>(&c)) * 1099511628211ull;
    }
    return h;
}

bool LayoutGroup::needsRebuild() const { return rect().size() != builtSize_ || signature() != builtSignature_; }

// Called at the end of the vertical pass, when both dimensions of this group have been dealt with.
// Being const, it relies on the two fields being mutable.
void LayoutGroup::remember() const {
    builtSize_ = rect().size();
    builtSignature_ = signature();
}

// Reports what the last calculate() stored, so children have to be calculated before their parent.
void LayoutGroup::layoutSizes(LayoutSizes& s) {
    s.minWidth = totalMin_[0];
    s.preferredWidth = totalPreferred_[0];
    s.flexibleWidth = totalFlexible_[0];
    s.minHeight = totalMin_[1];
    s.preferredHeight = totalPreferred_[1];
    s.flexibleHeight = totalFlexible_[1];
}

float LayoutGroup::alignmentFraction(int axis) const {
    // The enum is taken to run row by row, three to a row: 5 has remainder 2 and quotient 1, which
    // gives 1.0 across and 0.5 down.
    const int a = static_cast<int>(childAlignment);
    // Vertical fractions are measured down from the top.
    return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

// requiredSize excludes padding. With inner 200, left padding 10 and centring, content of 100
// starts at 10 + 50 = 60; content of 240 has extra -40 and starts at -10, spilling over evenly on
// both sides.
float LayoutGroup::startOffset(int axis, float requiredSize) const {
    const float inner = axisSize(rect().size(), axis) - (axis == 0 ? padding.horizontal() : padding.vertical());
    const float extra = inner - requiredSize;
    return (axis == 0 ? padding.left : padding.top) + extra * alignmentFraction(axis);
}

void LayoutGroup::setTotals(int axis, float min, float preferred, float flexible) {
    totalMin_[axis] = min;
    totalPreferred_[axis] = std::max(min, preferred);
    totalFlexible_[axis] = flexible;
}

// --- HorizontalOrVerticalLayoutGroup ---

void HorizontalOrVerticalLayoutGroup::calculate(int axis) {
    const bool along = (axis == 1) == vertical_;
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    float totalMin = pad, totalPref = pad, totalFlex = 0.f;
    int count = 0;
    Node& n = node();
    for (std::size_t i = 0; i < n.childCount(); ++i) {
        Node& c = n.child(i);
        if (!isLayoutChild(c)) continue;
        float mn, pr, fl;
        if (control) {
            const ResolvedSizes s = resolveLayoutSizes(c);
            mn = s.min[axis];
            pr = s.preferred[axis];
            fl = s.flexible[axis];
        } else {
            mn = pr = axisSize(c.rect().size(), axis);
            fl = 0.f;
        }
        if (expand) fl = std::max(fl, 1.f);
        if (along) {
            totalMin += mn + (count > 0 ? spacing : 0.f);
            totalPref += pr + (count > 0 ? spacing : 0.f);
            totalFlex += fl;
        } else {
            totalMin = std::max(totalMin, mn + pad);
            totalPref = std::max(totalPref, pr + pad);
            totalFlex = std::max(totalFlex, fl);
        }
        ++count;
    }
    setTotals(axis, totalMin, totalPref, totalFlex);
}

void HorizontalOrVerticalLayoutGroup::apply(int axis) {
    const bool along = (axis == 1) == vertical_;
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float size = axisSize(rect().size(), axis);
    const float inner = size - (axis == 0 ? padding.horizontal() : padding.vertical());
    Node& n = node();
    const std::size_t count = n.childCount();
    // Reversal counts through all children, including those left out of the layout, which the
    // loops skip afterwards. calculate() needs no reversal, as its sums and maxima do not depend
    // on the order.
    auto childAt = [&](std::size_t i) -> Node& { return n.child(reverseArrangement ? count - 1 - i : i); };

    if (!along) {
        for (std::size_t i = 0; i < count; ++i) {
            Node& c = childAt(i);
            if (!isLayoutChild(c)) continue;
            const ResolvedSizes s = resolveLayoutSizes(c);
            const float flex = expand ? std::max(s.flexible[axis], 1.f) : s.flexible[axis];
            if (control) {
                const float required = std::clamp(inner, s.min[axis], flex > 0.f ? inner : s.preferred[axis]);
                setChildAlongAxis(c, axis, startOffset(axis, required), required);
            } else {
                // Both slot choices place the child alike. With inner 200, own 80, left padding 10
                // and centring, a flexible slot gives 10 + 60 and a slot of the child's own size
                // gives 70 + 0.
                const float own = axisSize(c.rect().size(), axis);
                const float slot = flex > 0.f ? inner : own;
                const float offset = (slot - own) * alignmentFraction(axis);
                setChildPositionAlongAxis(c, axis, startOffset(axis, slot) + offset);
            }
        }
        if (axis == 1) remember();
        return;
    }

    const float minTotal = totalMin_[axis];
    const float prefTotal = totalPreferred_[axis];
    const float pad = axis == 0 ? padding.horizontal() : padding.vertical();
    float pos = axis == 0 ? padding.left : padding.top;
    // Between min and preferred each child gets the same share of its own range: totals of 100 and
    // 300 with size 200 give 0.5. Above preferred the surplus goes out by flexible weight: size
    // 500 and a total weight of 4 give 50 per unit, so a weight of 3 adds 150.
    float itemFlexMultiplier = 0.f;
    float minMaxLerp = 0.f;
    if (size < prefTotal && prefTotal > minTotal)
        minMaxLerp = std::clamp((size - minTotal) / (prefTotal - minTotal), 0.f, 1.f);
    else if (size >= prefTotal) minMaxLerp = 1.f;
    if (size > prefTotal && totalFlexible_[axis] > 0.f) itemFlexMultiplier = (size - prefTotal) / totalFlexible_[axis];
    // Content narrower than the group: align it.
    if (totalFlexible_[axis] <= 0.f) pos = startOffset(axis, prefTotal - pad);
    (void)inner;
    for (std::size_t i = 0; i < count; ++i) {
        Node& c = childAt(i);
        if (!isLayoutChild(c)) continue;
        float mn, pr, fl;
        if (control) {
            const ResolvedSizes s = resolveLayoutSizes(c);
            mn = s.min[axis];
            pr = s.preferred[axis];
            fl = s.flexible[axis];
        } else {
            mn = pr = axisSize(c.rect().size(), axis);
            fl = 0.f;
        }
        if (expand) fl = std::max(fl, 1.f);
        float childSize = mn + (pr - mn) * minMaxLerp;
        childSize += fl * itemFlexMultiplier;
        if (control) {
            setChildAlongAxis(c, axis, pos, childSize);
        } else {
            // childSize is just a slot here: the child keeps its own size and is aligned within
            // the share it was given.
            const float own = axisSize(c.rect().size(), axis);
            setChildPositionAlongAxis(c, axis, pos + (childSize - own) * alignmentFraction(axis));
        }
        pos += childSize + spacing;
    }
    if (axis == 1) remember();
}

// --- GridLayoutGroup ---

void GridLayoutGroup::declare(Fields<GridLayoutGroup>& f) {
    declareBase(f);
    f.value("cellSize", &GridLayoutGroup::cellSize);
    f.value("spacing", &GridLayoutGroup::spacing);
    f.choice("startCorner", &GridLayoutGroup::startCorner,
             {{"upper-left", Corner::UpperLeft},
              {"upper-right", Corner::UpperRight},
              {"lower-left", Corner::LowerLeft},
              {"lower-right", Corner::LowerRight}});
    f.choice("startAxis", &GridLayoutGroup::startAxis,
             {{"horizontal", Axis::Horizontal}, {"vertical", Axis::Vertical}});
    f.choice("constraint", &GridLayoutGroup::constraint,
             {{"flexible", Constraint::Flexible},
              {"fixedColumnCount", Constraint::FixedColumnCount},
              {"fixedRowCount", Constraint::FixedRowCount}});
    f.value("constraintCount", &GridLayoutGroup::constraintCount);
}

int GridLayoutGroup::childCount() const {
    int n = 0;
    const Node& nd = node();
    for (std::size_t i = 0; i < nd.childCount(); ++i) n += isLayoutChild(nd.child(i)) ? 1 : 0;
    return n;
}

void GridLayoutGroup::gridShape(int& columns, int& rows) const {
    const int n = childCount();
    const int k = std::max(1, constraintCount);
    if (constraint == Constraint::FixedColumnCount) {
        columns = k;
        // Rounds up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
        rows = n == 0 ? 0 : (n + k - 1) / k;
    } else if (constraint == Constraint::FixedRowCount) {
        rows = k;
        columns = n == 0 ? 0 : (n + k - 1) / k;
    } else {
        const Vec2 size = rect().size();
        if (startAxis == Axis::Horizontal) {
            // A row of cells has one gap fewer than cells, so one spacing is added before
            // dividing. Width 320, padding 20, cells of 90 and spacing 10 give 310 / 100, that is
            // 3 columns. The small constant keeps an exact fit from rounding down to one column
            // fewer.
            const float w = size.x - padding.horizontal() + spacing.x + 0.001f;
            columns = std::max(1, static_cast<int>(std::floor(w / (cellSize.x + spacing.x))));
            rows = n == 0 ? 0 : (n + columns - 1) / columns;
        } else {
            const float h = size.y - padding.vertical() + spacing.y + 0.001f;
            rows = std::max(1, static_cast<int>(std::floor(h / (cellSize.y + spacing.y))));
            columns = n == 0 ? 0 : (n + rows - 1) / rows;
        }
    }
    if (n > 0) {
        // Never more cells along an axis than children.
        if (startAxis == Axis::Horizontal) columns = std::min(columns, n);
        else rows = std::min(rows, n);
    }
}

// The width has to be stated before it is known, so a flexible grid asks for one column at least
// and prefers a near-square: 7 children give ceil(sqrt(7)) = 3 columns. The height can then use
// gridShape(), because the width has already been applied.
void GridLayoutGroup::calculate(int axis) {
    const int n = childCount();
    int columns = 0, rows = 0;
    if (axis == 0) {
        int minCols, prefCols;
        if (constraint == Constraint::FixedColumnCount) {
            minCols = prefCols = std::max(1, constraintCount);
        } else if (constraint == Constraint::FixedRowCount) {
            minCols = prefCols = n == 0 ? 0 : (n + std::max(1, constraintCount) - 1) / std::max(1, constraintCount);
        } else {
            minCols = 1;
            prefCols = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
        }
        auto width = [&](int c) { return padding.horizontal() + c * cellSize.x + std::max(0, c - 1) * spacing.x; };
        setTotals(0, width(minCols), width(prefCols), 0.f);
    } else {
        gridShape(columns, rows);
        const float h = padding.vertical() + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
        setTotals(1, h, h, 0.f);
    }
}

void GridLayoutGroup::apply(int axis) {
    int columns = 0, rows = 0;
    gridShape(columns, rows);
    if (columns <= 0 || rows <= 0) {
        if (axis == 1) remember();
        return;
    }
    const bool right = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    const bool bottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    const float usedW = columns * cellSize.x + (columns - 1) * spacing.x;
    const float usedH = rows * cellSize.y + (rows - 1) * spacing.y;
    const float startX = startOffset(0, usedW);
    const float startY = startOffset(1, usedH);
    Node& n = node();
    int index = 0;
    for (std::size_t i = 0; i < n.childCount(); ++i) {
        Node& c = n.child(i);
        if (!isLayoutChild(c)) continue;
        int col, row;
        if (startAxis == Axis::Horizontal) {
            col = index % columns;
            row = index / columns;
        } else {
            row = index % rows;
            col = index / rows;
        }
        // Children are numbered from the upper left first and then mirrored: with 3 columns and a
        // right-hand corner, column 0 becomes 2.
        if (right) col = columns - 1 - col;
        if (bottom) row = rows - 1 - row;
        if (axis == 0) setChildAlongAxis(c, 0, startX + col * (cellSize.x + spacing.x), cellSize.x);
        else setChildAlongAxis(c, 1, startY + row * (cellSize.y + spacing.y), cellSize.y);
        ++index;
    }
    if (axis == 1) remember();
}

// --- ContentSizeFitter ---

void ContentSizeFitter::apply(int axis) {
    const Fit fit = axis == 0 ? horizontalFit : verticalFit;
    if (fit == Fit::Unconstrained) return;
    const ResolvedSizes s = resolveLayoutSizes(node());
    const float want = fit == Fit::MinSize ? s.min[axis] : s.preferred[axis];
    RectTransform& r = rect();
    if (std::abs(axisSize(r.size(), axis) - want) > 0.001f) {
        if (axis == 0) r.setWidth(want);
        else r.setHeight(want);
    }
    lastSize_[axis] = want;
}

bool ContentSizeFitter::needsRebuild() const {
    const Vec2 size = rect().size();
    return (horizontalFit != Fit::Unconstrained && std::abs(size.x - lastSize_[0]) > 0.001f) ||
           (verticalFit != Fit::Unconstrained && std::abs(size.y - lastSize_[1]) > 0.001f);
}

// --- LayoutRebuilder ---

namespace {

// Children come first, because a group's totals are built from theirs. An inactive node is skipped
// only if it is live.
void calculatePass(Node& node, int axis) {
    if (!node.activeInHierarchy() && node.isLive()) return;
    for (std::size_t i = 0; i < node.childCount(); ++i) calculatePass(node.child(i), axis);
    for (std::size_t i = 0; i < node.componentCount(); ++i)
        if (auto* c = dynamic_cast<LayoutController*>(&node.component(i)); c && c->enabled() && !c->isDestroyed())
            c->calculate(axis);
}

// Parents come first, since a child group can place its own children only once its size is known.
void applyPass(Node& node, int axis) {
    if (!node.activeInHierarchy() && node.isLive()) return;
    // Fitters size their own node before its group places the children.
    for (std::size_t i = 0; i < node.componentCount(); ++i)
        if (auto* c = dynamic_cast<ContentSizeFitter*>(&node.component(i)); c && c->enabled()) c->apply(axis);
    for (std::size_t i = 0; i < node.componentCount(); ++i) {
        auto* c = dynamic_cast<LayoutController*>(&node.component(i));
        if (c && c->enabled() && !c->isDestroyed() && !dynamic_cast<ContentSizeFitter*>(c)) c->apply(axis);
    }
    for (std::size_t i = 0; i < node.childCount(); ++i) applyPass(node.child(i), axis);
}

bool drivenByParent(const Node& node) {
    const Node* p = node.parent();
    if (!p || !isLayoutChild(node)) return false;
    for (std::size_t i = 0; i < p->componentCount(); ++i)
        if (auto* c = dynamic_cast<const LayoutController*>(&p->component(i)); c && c->enabled() && c->drivesChildren())
            return true;
    return false;
}

}  // namespace

// Climbs while the parent places this node, because a change in a child's size can shift its
// siblings and alter the parent's own totals. A node that no parent drives is its own root.
Node& LayoutRebuilder::layoutRoot(Node& node) {
    Node* n = &node;
    while (drivenByParent(*n)) n = n->parent();
    return *n;
}

void LayoutRebuilder::forceRebuildLayoutImmediate(Node& root) {
    // The horizontal axis is finished first, as heights may depend on widths: a flexible grid
    // filled by rows has to know its width to count them.
    for (int axis = 0; axis < 2; ++axis) {
        calculatePass(root, axis);
        applyPass(root, axis);
    }
    if (UiSystem* ui = UiSystem::current()) ++ui->stats().layoutRebuilds;
}

}  // namespace engine

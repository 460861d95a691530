#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/core/SpriteRef.h"
#include "engine/core/Vec2.h"

namespace engine {
class Image;
class Node;
class ScrollRect;
struct PointerEvent;
}  // namespace engine

namespace orvanel {

// A paged carousel on a horizontal scroll view: one page per canvas width, a snap after each
// drag, and a row of dots marking the current page. It sits on the scroll view's node and takes
// the view's drag events. Page i shows when the content's horizontal anchored position is
// cellSize.x * i, so the content is laid out from its right edge (anchor and pivot x = 1):
// page 1, the page shown first, is the content's first cell.
class ScrollSnapRect : public engine::Component {
public:
    int startingIndex = 0;
    int startingPage = 1;
    bool wrapAround = false;
    float lerpTimeMilliSeconds = 200.f;
    float slideWaitTime = 8.f;  // read by the screens that turn the carousel by themselves
    float triggerPercent = 5.f;
    float triggerAcceleration = 1.f;  // pixels per millisecond
    engine::Event<> onLerpComplete;
    engine::Event<int> onRelease;

    int actualIndex = 0;
    int cellIndex = 0;
    int count = 2;
    engine::Vec2 cellSize;
    bool indexChangeTriggered = false;
    bool isLerping = false;
    double lerpStartedAt = 0.0;
    engine::Vec2 releasedPosition;
    engine::Vec2 targetPosition;

    engine::Node* canvas = nullptr;  // kept for layouts; the scale is the running canvas's
    engine::SpriteRef unselectedPage, selectedPage;
    engine::Node* pageSelectionIcons = nullptr;
    bool showPageSelection = false;
    int previousPageSelectionIndex = -1;
    std::vector<engine::Image*> pageSelectionImages;

    static void declare(engine::Fields<ScrollSnapRect>& f);

    void SnapToNext() { SnapToIndex(cellIndex - 1); }
    void SnapToPrev() { SnapToIndex(cellIndex + 1); }
    virtual void SnapToIndex(int index);
    // Shows page `index` at once (an index outside the pages keeps the current one).
    void MoveToIndex(int index);
    virtual int LayoutElementCount() const { return 2; }
    // Pages a drag asks to move, from how far the content stands from the current page.
    int CalculateScrollingAmount() const;

    void OnDrag(const engine::PointerEvent& e);
    void OnEndDrag(const engine::PointerEvent& e);

    void start() override;
    void update(float dt) override;
    void lateUpdate(float dt) override;
    void onDestroy() override;

protected:
    // The content position that shows page i.
    virtual float pagePosition(int index) const { return cellSize.x * static_cast<float>(index); }
    virtual int endDragTarget(int direction) const { return cellIndex - direction * CalculateScrollingAmount(); }
    virtual bool snapsBeforeLayout() const { return false; }
    virtual float snapEndDistance() const { return 0.001f; }
    // Makes `index` the current page and starts the glide to it.
    void startSnap(int index);
    void stepSnap();
    float contentX() const;
    void setContentX(float x);
    // |(content x + cellSize.x * cellIndex) / cellSize.x|: how far, in pages, a drag moved.
    float dragRatio() const;
    void InitPageSelection();
    void SetPageSelection(int index);

    engine::ScrollRect* scroll_ = nullptr;
    engine::Node* content_ = nullptr;

private:
    unsigned dragId_ = 0, endDragId_ = 0;
};

}  // namespace orvanel

/*
 * Runs a paged carousel over a scroll view's content. start sizes the pages, places the first one
 * and hooks the drag events; a release picks a target page, startSnap records both ends of the
 * glide, and stepSnap moves the content until it is close enough to the target. The content's
 * position is derived from cellIndex, and isLerping tells whether a glide is running. Each frame
 * the glide steps in either update or lateUpdate, as snapsBeforeLayout chooses.
 */
#include "client/ui/ScrollSnapRect.h"

#include <algorithm>
#include <cmath>

#include "client/ui/PageDots.h"
#include "engine/core/App.h"
#include "engine/core/CanvasScaler.h"
#include "engine/core/Node.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "engine/ui/input/PointerHandler.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "engine/ui/widgets/ScrollRect.h"

namespace orvanel {

void ScrollSnapRect::declare(engine::Fields<ScrollSnapRect>& f) {
    f.value("startingIndex", &ScrollSnapRect::startingIndex);
    f.value("wrapAround", &ScrollSnapRect::wrapAround);
    f.value("lerpTimeMilliSeconds", &ScrollSnapRect::lerpTimeMilliSeconds);
    f.value("slideWaitTime", &ScrollSnapRect::slideWaitTime);
    f.value("triggerPercent", &ScrollSnapRect::triggerPercent);
    f.value("triggerAcceleration", &ScrollSnapRect::triggerAcceleration);
    f.event("onLerpComplete", &ScrollSnapRect::onLerpComplete);
    f.event("onRelease", &ScrollSnapRect::onRelease);
    f.node("canvas", &ScrollSnapRect::canvas);
    f.sprite("unselectedPage", &ScrollSnapRect::unselectedPage);
    f.sprite("selectedPage", &ScrollSnapRect::selectedPage);
    f.node("pageSelectionIcons", &ScrollSnapRect::pageSelectionIcons);
}

void ScrollSnapRect::start() {
    // Both indices start equal and later move by the same differences. Only cellIndex is stepped
    // back after a wrap, so actualIndex keeps the unwrapped count.
    actualIndex = cellIndex = startingIndex;
    scroll_ = node().getComponent<engine::ScrollRect>();
    content_ = scroll_ ? scroll_->content : nullptr;
    if (!content_) {
        engine::Log::warning("{}: a snap carousel needs a scroll view with a content", node().name());
        return;
    }
    // One page is one canvas width (the screen's width in layout units).
    const float pageWidth = engine::CanvasScaler::currentCanvasSize().x;
    if (auto* grid = content_->getComponent<engine::GridLayoutGroup>()) {
        // Only the width is forced; the cell height stays as the grid has it.
        grid->cellSize.x = pageWidth;
        cellSize = grid->cellSize;
    } else {
        cellSize = {pageWidth, content_->rect().size().y};
    }
    count = LayoutElementCount();
    content_->rect().setWidth(cellSize.x * static_cast<float>(count));
    dragId_ = scroll_->onDragEvent.add([this](const engine::PointerEvent& e) { OnDrag(e); });
    endDragId_ = scroll_->onEndDragEvent.add([this](const engine::PointerEvent& e) { OnEndDrag(e); });
    // Opens on the highest page, whatever startingPage held before. With two pages of 1080 the
    // content is 2160 wide and page 1 stands at x = 1080.
    startingPage = count - 1;
    MoveToIndex(startingPage);
    InitPageSelection();
    if (showPageSelection) SetPageSelection(cellIndex);
}

// The handlers capture this, so they must leave the scroll view before the component goes.
void ScrollSnapRect::onDestroy() {
    if (scroll_) {
        scroll_->onDragEvent.remove(dragId_);
        scroll_->onEndDragEvent.remove(endDragId_);
    }
}

float ScrollSnapRect::contentX() const { return content_ ? content_->rect().anchoredPosition().x : 0.f; }

void ScrollSnapRect::setContentX(float x) {
    if (!content_) return;
    engine::Vec2 p = content_->rect().anchoredPosition();
    p.x = x;
    content_->rect().setAnchoredPosition(p);
}

// Jumps without a glide. An index outside the pages still fires onRelease and puts the content
// back on the current page.
void ScrollSnapRect::MoveToIndex(int index) {
    if (index >= 0 && index < LayoutElementCount()) {
        actualIndex += index - cellIndex;
        cellIndex = index;
    }
    onRelease.invoke(cellIndex);
    setContentX(pagePosition(cellIndex));
}

// Without wrapAround, a request past an end glides to the end page: SnapToNext on page 0 asks for
// -1 and gets 0.
void ScrollSnapRect::SnapToIndex(int index) { startSnap(wrapAround ? index : std::clamp(index, 0, 1)); }

// Listeners of onRelease run before the glide is set up and already see the new cellIndex. The
// glide starts from where the content stands now, so a snap can take over from a drag or an
// unfinished snap without a jump.
void ScrollSnapRect::startSnap(int index) {
    actualIndex += index - cellIndex;
    cellIndex = index;
    onRelease.invoke(cellIndex);
    if (!content_) return;
    releasedPosition = content_->rect().anchoredPosition();
    targetPosition = {pagePosition(cellIndex), releasedPosition.y};
    lerpStartedAt = engine::Time::time();
    isLerping = true;
}

float ScrollSnapRect::dragRatio() const {
    if (cellSize.x == 0.f) return 0.f;
    // A plus, not a minus: on page 1 the content stands a page width right, so the ratio is about
    // 2 and any release there asks for a change (clamped back when it points outside).
    return std::abs((contentX() + cellSize.x * static_cast<float>(cellIndex)) / cellSize.x);
}

// Less than one whole page counts as one. Beyond that, the remainder adds a page only when it
// passes triggerPercent: at the default 5, a ratio of 2.03 gives 2 and 2.1 gives 3.
int ScrollSnapRect::CalculateScrollingAmount() const {
    const float r = dragRatio();
    const int a = static_cast<int>(std::floor(r));
    if (a == 0) return 1;
    return a + ((r - static_cast<float>(a)) * 100.f > triggerPercent ? 1 : 0);
}

void ScrollSnapRect::OnDrag(const engine::PointerEvent& e) {
    const float frameMs = engine::Time::deltaTime() * 1000.f;
    float scale = 1.f;
    if (auto* app = engine::App::current()) scale = app->canvas().scaleFactor();
    // A frame of zero length makes this infinite or NaN, which the isfinite test below rejects. A
    // scaled movement of 24 in a 16 ms frame is 1.5, above the default limit of 1. The flag then
    // stays set until the release, so one fast moment anywhere in the drag is enough.
    const float speed = std::abs(e.delta.x * scale / frameMs);
    if (std::isfinite(speed) && speed > triggerAcceleration) indexChangeTriggered = true;
}

void ScrollSnapRect::OnEndDrag(const engine::PointerEvent& e) {
    if (!content_) return;
    // The view would otherwise keep gliding with the fling while the snap runs.
    scroll_->stopMovement();
    // A drag to the left lowers the index. On page 1 with a width of 1080, dragging 108 left
    // leaves x at 972 and a ratio of 1.9, so the amount is 2 and the target -1, which SnapToIndex
    // clamps to 0 without wrapAround.
    const int direction = e.position.x < e.pressPosition.x ? 1 : -1;
    bool change = false;
    if (indexChangeTriggered) {
        indexChangeTriggered = false;
        change = true;
    } else {
        change = dragRatio() * 100.f > triggerPercent;
    }
    // With no change asked for, snapping to the current page glides the content back into place.
    SnapToIndex(change ? endDragTarget(direction) : cellIndex);
}

void ScrollSnapRect::update(float) {
    if (snapsBeforeLayout()) stepSnap();
}

void ScrollSnapRect::lateUpdate(float) {
    if (!snapsBeforeLayout()) stepSnap();
}

void ScrollSnapRect::stepSnap() {
    if (!isLerping || !content_) return;
    const double elapsedMs = (engine::Time::time() - lerpStartedAt) * 1000.0;
    // The glide is linear in time: 50 ms into 200 gives 0.25. A duration of zero or less goes
    // straight to the target and avoids the division.
    const float t =
        lerpTimeMilliSeconds > 0.f ? std::clamp(static_cast<float>(elapsedMs / lerpTimeMilliSeconds), 0.f, 1.f) : 1.f;
    setContentX(releasedPosition.x + (targetPosition.x - releasedPosition.x) * t);
    if (showPageSelection) SetPageSelection(cellIndex);
    if (std::abs(contentX() - targetPosition.x) >= snapEndDistance()) return;
    // Cleared before onLerpComplete fires, so a snap started by a listener is not cancelled here.
    isLerping = false;
    if (wrapAround && (cellIndex < 0 || cellIndex > 1)) {
        // Past an end: step back into the page range and move the content with the index, so
        // the next snap starts from a real page.
        const int back = cellIndex <= 0 ? 1 : -1;
        cellIndex += back;
        setContentX(pagePosition(cellIndex));
    }
    onLerpComplete.invoke();
}

// Needs count, so start calls it only after the pages are counted.
void ScrollSnapRect::InitPageSelection() {
    showPageSelection = collectPageDots(pageSelectionIcons, count, unselectedPage, selectedPage, pageSelectionImages);
    if (showPageSelection) previousPageSelectionIndex = -1;
}

void ScrollSnapRect::SetPageSelection(int index) {
    markPageDot(pageSelectionImages, previousPageSelectionIndex, index, unselectedPage, selectedPage);
}

}  // namespace orvanel

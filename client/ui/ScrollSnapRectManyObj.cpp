/*
 * Lays out the content's children as pages along one axis and moves the container so that the
 * wanted page is centred in the view. start fills _pagePositions with one container position per
 * page, and both the jumps and the glides read their targets from it. Buttons and drag releases go
 * through LerpToPage, which sets a target that update approaches frame by frame. A new drag
 * cancels the glide, and its release chooses the next target.
 */
#include "client/ui/ScrollSnapRectManyObj.h"

#include <algorithm>
#include <cmath>

#include "client/ui/PageDots.h"
#include "engine/core/Node.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "engine/ui/input/PointerHandler.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/ScrollRect.h"

namespace orvanel {

namespace {
// Left squared because callers only compare it, which spares a square root; limits must therefore
// be squared too.
float squaredDistance(engine::Vec2 a, engine::Vec2 b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}
// Halves rounded down, as whole layout units.
int half(int v) { return static_cast<int>(std::floor(static_cast<double>(v) / 2.0)); }
}  // namespace

void ScrollSnapRectManyObj::declare(engine::Fields<ScrollSnapRectManyObj>& f) {
    f.value("startingPage", &ScrollSnapRectManyObj::startingPage);
    f.value("fastSwipeThresholdTime", &ScrollSnapRectManyObj::fastSwipeThresholdTime);
    f.value("fastSwipeThresholdDistance", &ScrollSnapRectManyObj::fastSwipeThresholdDistance);
    f.value("decelerationRate", &ScrollSnapRectManyObj::decelerationRate);
    f.node("prevButton", &ScrollSnapRectManyObj::prevButton);
    f.node("nextButton", &ScrollSnapRectManyObj::nextButton);
    f.sprite("unselectedPage", &ScrollSnapRectManyObj::unselectedPage);
    f.sprite("selectedPage", &ScrollSnapRectManyObj::selectedPage);
    f.node("pageSelectionIcons", &ScrollSnapRectManyObj::pageSelectionIcons);
}

void ScrollSnapRectManyObj::start() {
    scroll_ = node().getComponent<engine::ScrollRect>();
    container_ = scroll_ ? scroll_->content : nullptr;
    if (!container_) {
        engine::Log::warning("{}: a pager needs a scroll view with a content", node().name());
        return;
    }
    // Counted once, here. Children added later get no position until the pages are laid out again.
    _pageCount = static_cast<int>(container_->childCount());
    if (scroll_->horizontal && scroll_->vertical) {
        engine::Log::warning("Confusing setting of horizontal/vertical direction. Default set to horizontal.");
        _horizontal = true;
    } else if (scroll_->vertical) {
        _horizontal = false;
    } else {
        // A view that is only horizontal also lands in this branch, so the warning is kept for one
        // with neither direction set.
        if (!scroll_->horizontal)
            engine::Log::warning("Confusing setting of horizontal/vertical direction. Default set to horizontal.");
        _horizontal = true;
    }
    _lerp = false;
    // Must come before SetPage, which reads the table built here.
    SetPagePositions();
    SetPage(startingPage);
    InitPageSelection();
    SetPageSelection(startingPage);
    if (nextButton)
        if (auto* b = nextButton->getComponent<engine::Button>()) b->onClick.add([this] { NextScreen(); });
    if (prevButton)
        if (auto* b = prevButton->getComponent<engine::Button>()) b->onClick.add([this] { PreviousScreen(); });
    beginId_ = scroll_->onBeginDragEvent.add([this](const engine::PointerEvent& e) { OnBeginDrag(e); });
    dragId_ = scroll_->onDragEvent.add([this](const engine::PointerEvent& e) { OnDrag(e); });
    endId_ = scroll_->onEndDragEvent.add([this](const engine::PointerEvent& e) { OnEndDrag(e); });
}

void ScrollSnapRectManyObj::onDestroy() {
    if (!scroll_) return;
    scroll_->onBeginDragEvent.remove(beginId_);
    scroll_->onDragEvent.remove(dragId_);
    scroll_->onEndDragEvent.remove(endId_);
}

// Rebuilds the whole table from the view's current size. A page's entry is the negative of its own
// position in the container, since moving the container by that amount brings the page to the
// centre.
void ScrollSnapRectManyObj::SetPagePositions() {
    _pagePositions.clear();
    const engine::Vec2 view = node().rect().size();
    // The pages sit side by side around the container's centre; the container moves the wanted
    // page under the view's centre.
    container_->rect().setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    container_->rect().setPivot({0.5f, 0.5f});
    if (_horizontal) {
        const int W = static_cast<int>(view.x);
        // A flick must be shorter than one view length; OnEndDrag settles longer drags on the
        // nearest page.
        _fastSwipeThresholdMaxLimit = W;
        container_->rect().setSizeDelta({static_cast<float>(_pageCount * W), 0.f});
        container_->rect().setAnchoredPosition({static_cast<float>(half(_pageCount * W)), 0.f});
        for (int i = 0; i < _pageCount; ++i) {
            // Three pages of width 300 stand at -300, 0 and 300, so the container positions stored
            // for them are 300, 0 and -300.
            const int x = half(W) - half(_pageCount * W) + i * W;
            engine::RectTransform& page = container_->child(static_cast<std::size_t>(i)).rect();
            page.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            page.setAnchoredPosition({static_cast<float>(x), 0.f});
            _pagePositions.push_back({static_cast<float>(-x), 0.f});
        }
    } else {
        const int H = static_cast<int>(view.y);
        _fastSwipeThresholdMaxLimit = H;
        container_->rect().setSizeDelta({0.f, static_cast<float>(_pageCount * H)});
        container_->rect().setAnchoredPosition({0.f, static_cast<float>(half(_pageCount * H))});
        for (int i = 0; i < _pageCount; ++i) {
            // Here y falls as the index grows, putting page 0 on top: three pages of height 200
            // stand at 200, 0 and -200, stored as -200, 0 and 200.
            const int y = half(_pageCount * H) - half(H) - i * H;
            engine::RectTransform& page = container_->child(static_cast<std::size_t>(i)).rect();
            page.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            page.setAnchoredPosition({0.f, static_cast<float>(y)});
            _pagePositions.push_back({0.f, static_cast<float>(-y)});
        }
    }
}

engine::Vec2 ScrollSnapRectManyObj::containerPosition() const {
    return container_ ? container_->rect().anchoredPosition() : engine::Vec2{};
}

void ScrollSnapRectManyObj::SetPage(int page) {
    // Without pages the upper bound below would be -1, and std::clamp is undefined when its upper
    // bound is under its lower one.
    if (_pageCount == 0 || !container_) return;
    page = std::clamp(page, 0, _pageCount - 1);
    container_->rect().setAnchoredPosition(_pagePositions[static_cast<std::size_t>(page)]);
    _currentPage = page;
}

// Only sets the target; update does the moving. Out-of-range pages are clamped, so going on from
// the last page glides to the last page again.
void ScrollSnapRectManyObj::LerpToPage(int page) {
    if (_pageCount == 0) return;
    page = std::clamp(page, 0, _pageCount - 1);
    _lerpTo = _pagePositions[static_cast<std::size_t>(page)];
    _lerp = true;
    _currentPage = page;
}

int ScrollSnapRectManyObj::GetNearestPage() const {
    const engine::Vec2 now = containerPosition();
    int nearest = 0;
    // A negative value means no page has been measured yet. On a tie the lower index wins, and an
    // empty table gives 0.
    float best = -1.f;
    for (std::size_t i = 0; i < _pagePositions.size(); ++i) {
        const float d = squaredDistance(_pagePositions[i], now);
        if (best < 0.f || d < best) {
            best = d;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

void ScrollSnapRectManyObj::update(float dt) {
    if (!_lerp || !container_) return;
    // Each frame covers a share of the distance left, so the glide slows as it nears the page: at
    // rate 10 a 0.016 s frame covers 16% of it. The cap at 1 keeps a long frame from overshooting.
    const float t = std::min(decelerationRate * dt, 1.f);
    const engine::Vec2 now = containerPosition();
    container_->rect().setAnchoredPosition(now + (_lerpTo - now) * t);
    // Shrinking steps would take very long to arrive, so within half a unit (0.5 squared is 0.25)
    // the container is put exactly on the page.
    if (squaredDistance(containerPosition(), _lerpTo) < 0.25f) {
        container_->rect().setAnchoredPosition(_lerpTo);
        _lerp = false;
        scroll_->stopMovement();
    }
    // The dots follow the page nearest to the container, not _currentPage, so they change midway
    // through the glide.
    if (_showPageSelection) SetPageSelection(GetNearestPage());
}

// Stops the glide so that it does not pull against the finger. Clearing _dragging makes the first
// OnDrag record a fresh start.
void ScrollSnapRectManyObj::OnBeginDrag(const engine::PointerEvent&) {
    _lerp = false;
    _dragging = false;
}

void ScrollSnapRectManyObj::OnDrag(const engine::PointerEvent&) {
    if (!_dragging) {
        _dragging = true;
        // Unscaled time keeps the flick test independent of the game's time scale.
        _timeStamp = engine::Time::unscaledTime();
        _startPosition = containerPosition();
    } else if (_showPageSelection) {
        SetPageSelection(GetNearestPage());
    }
}

void ScrollSnapRectManyObj::OnEndDrag(const engine::PointerEvent&) {
    if (!container_) return;
    const engine::Vec2 now = containerPosition();
    // Positive means towards the next page on either axis: later pages have a smaller stored x but
    // a larger stored y, hence the swapped operands.
    const float d = _horizontal ? _startPosition.x - now.x : now.y - _startPosition.y;
    const double elapsed = engine::Time::unscaledTime() - _timeStamp;
    const float distance = std::abs(d);
    // With the default limits and a view 300 wide, moving the container from 300 to 150 in 0.2 s
    // gives d = 150 and turns to the next page. The same move in 0.5 s settles on the nearest page
    // instead.
    if (elapsed < fastSwipeThresholdTime && distance > static_cast<float>(fastSwipeThresholdDistance) &&
        distance < static_cast<float>(_fastSwipeThresholdMaxLimit)) {
        LerpToPage(d > 0.f ? _currentPage + 1 : _currentPage - 1);
    } else {
        LerpToPage(GetNearestPage());
    }
    _dragging = false;
}

void ScrollSnapRectManyObj::InitPageSelection() {
    _showPageSelection =
        collectPageDots(pageSelectionIcons, _pageCount, unselectedPage, selectedPage, _pageSelectionImages);
    if (_showPageSelection) _previousPageSelectionIndex = -1;
}

void ScrollSnapRectManyObj::SetPageSelection(int page) {
    // Lets start call this without checking whether the dots were set up.
    if (_showPageSelection)
        markPageDot(_pageSelectionImages, _previousPageSelectionIndex, page, unselectedPage, selectedPage);
}

}  // namespace orvanel

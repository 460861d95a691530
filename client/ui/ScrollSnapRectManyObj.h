/*
 * Keeps the pager's layout options together with the state of its drag and glide. The page count
 * and positions are filled in start, and the moves between pages do nothing while the count is 0.
 * Drag handlers and buttons only choose a target, which update then carries out.
 */
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/SpriteRef.h"
#include "engine/core/Vec2.h"

namespace engine {
class Image;
class Node;
class ScrollRect;
struct PointerEvent;
}  // namespace engine

namespace orvanel {

// A pager for any number of pages (the content's children), horizontal or vertical after the
// scroll view's direction: a quick flick moves one page, anything else settles on the nearest.
class ScrollSnapRectManyObj : public engine::Component {
public:
    int startingPage = 0;
    // In seconds; a flick must take less than this.
    float fastSwipeThresholdTime = 0.3f;
    // In the container's layout units; a flick must move further than this.
    int fastSwipeThresholdDistance = 100;
    // Share of the remaining distance covered per second, applied frame by frame.
    float decelerationRate = 10.f;
    engine::Node* prevButton = nullptr;
    engine::Node* nextButton = nullptr;
    engine::SpriteRef unselectedPage, selectedPage;
    engine::Node* pageSelectionIcons = nullptr;

    int _fastSwipeThresholdMaxLimit = 0;
    bool _horizontal = true;
    int _pageCount = 0;
    // Becomes the target as soon as a glide starts, so two quick taps on next move two pages.
    int _currentPage = 0;
    bool _lerp = false;
    // Has a meaning only while _lerp is set.
    engine::Vec2 _lerpTo;
    std::vector<engine::Vec2> _pagePositions;
    // Stays false until the first OnDrag of a drag has stored its time and position.
    bool _dragging = false;
    double _timeStamp = 0.0;
    engine::Vec2 _startPosition;
    bool _showPageSelection = false;
    int _previousPageSelectionIndex = -1;
    std::vector<engine::Image*> _pageSelectionImages;

    static void declare(engine::Fields<ScrollSnapRectManyObj>& f);

    void NextScreen() { LerpToPage(_currentPage + 1); }
    void PreviousScreen() { LerpToPage(_currentPage - 1); }
    void SetPage(int page);
    void LerpToPage(int page);
    int GetNearestPage() const;

    void OnBeginDrag(const engine::PointerEvent& e);
    void OnDrag(const engine::PointerEvent& e);
    void OnEndDrag(const engine::PointerEvent& e);

    void start() override;
    void update(float dt) override;
    void onDestroy() override;

private:
    void SetPagePositions();
    void InitPageSelection();
    void SetPageSelection(int page);
    engine::Vec2 containerPosition() const;

    engine::ScrollRect* scroll_ = nullptr;
    engine::Node* container_ = nullptr;
    unsigned beginId_ = 0, dragId_ = 0, endId_ = 0;
};

}  // namespace orvanel

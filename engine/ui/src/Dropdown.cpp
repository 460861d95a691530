/*
 * Keeps a chosen index into a list of strings and shows it as a caption; a click builds a pop-up
 * list from fresh nodes, and closing it destroys them. Choices made through setValue(),
 * setValueWithoutNotify() or an item click pass through set(), which clamps, redraws the caption
 * and only then may raise onValueChanged. list_ is the shared open or closed state: show() fills
 * it and hide() clears it.
 */
#include "engine/ui/widgets/Dropdown.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Text.h"

namespace engine {

void Dropdown::declare(Fields<Dropdown>& f) {
    declareSelectable(f);
    f.value("options", &Dropdown::options);
    // Loaded data goes straight into value_, with no clamp and no event; awake() brings it into
    // range once the options are there.
    f.custom("value", [](Dropdown& d, const FieldValue& v, FieldContext& ctx) { return readValue(v, ctx, d.value_); });
    f.template component<Text>("captionText", &Dropdown::captionText);
    f.value("itemHeight", &Dropdown::itemHeight);
    f.value("fontSize", &Dropdown::fontSize);
    f.value("listColor", &Dropdown::listColor);
    f.value("itemColor", &Dropdown::itemColor);
    f.value("selectedItemColor", &Dropdown::selectedItemColor);
    f.value("itemTextColor", &Dropdown::itemTextColor);
    f.event("onValueChanged", &Dropdown::onValueChanged);
}

void Dropdown::awake() {
    Selectable::awake();
    if (!captionText) captionText = node().getComponentInChildren<Text>(true);
    value_ = options.empty() ? 0 : std::clamp(value_, 0, static_cast<int>(options.size()) - 1);
    refreshShownValue();
}

void Dropdown::onDisable() {
    // The pop-up is parented to the top-level node, which need not be this one, so disabling the
    // control would otherwise leave it on screen.
    hide();
    Selectable::onDisable();
}

void Dropdown::refreshShownValue() {
    if (!captionText) return;
    captionText->setText(value_ >= 0 && value_ < static_cast<int>(options.size()) ? options[value_] : std::string());
}

void Dropdown::set(int index, bool notify) {
    // With 3 options, 7 becomes 2 and -1 becomes 0. No options gives 0, since std::clamp needs an
    // upper bound not below the lower one.
    index = options.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options.size()) - 1);
    const bool changed = index != value_;
    value_ = index;
    refreshShownValue();
    if (changed && notify) onValueChanged.invoke(value_);
}

void Dropdown::setValue(int index) { set(index, true); }
void Dropdown::setValueWithoutNotify(int index) { set(index, false); }

void Dropdown::clearOptions() {
    options.clear();
    value_ = 0;
    refreshShownValue();
}

void Dropdown::addOptions(const std::vector<std::string>& more) {
    options.insert(options.end(), more.begin(), more.end());
    refreshShownValue();
}

bool Dropdown::onPointerClick(PointerEvent&) {
    if (!isActiveAndEnabled() || !interactable()) return true;
    if (isOpen()) hide();
    else show();
    return true;
}

void Dropdown::show() {
    if (list_ || options.empty()) return;
    // Above everything of this screen: the last child of the top-level node.
    Node* top = &node();
    while (top->parent() && !top->parent()->isSceneNode()) top = top->parent();
    Node& blocker = top->createChild("DropdownBlocker");
    blocker.rect().setAnchors({0, 0}, {1, 1});
    blocker.rect().setSizeDelta({0, 0});
    auto& shade = blocker.addComponent<Image>();
    shade.setColor(Color::clear());
    blocker.addComponent<Button>().onClick.add(guarded(this, [this] { hide(); }));

    const Rect world = node().rect().worldRect();
    const float height = itemHeight * static_cast<float>(options.size());
    Node& list = blocker.createChild("DropdownList");
    list.rect().setAnchors({0, 0}, {0, 0});
    list.rect().setPivot({0, 1});
    list.rect().setSizeDelta({world.width, height});
    // Below the control when there is room, else above it.
    const Vec2 below = blocker.rect().worldToLocal({world.x, world.y});
    const Vec2 above = blocker.rect().worldToLocal({world.x, world.yMax()});
    const Rect area = blocker.rect().rect();
    const bool fitsBelow = below.y - height >= area.y;
    const Vec2 topLeft = fitsBelow ? below : Vec2{above.x, above.y + height};
    // The list is anchored at the blocker's lower left corner, so the local point is made relative
    // to that corner. With area.y -300, below.y -100 and height 240, the bottom would be at -340,
    // so the list goes above: above.y -60 gives a top of 180, set as 480.
    list.rect().setAnchoredPosition({topLeft.x - area.x, topLeft.y - area.y});
    list.addComponent<Image>().setColor(listColor);
    for (std::size_t i = 0; i < options.size(); ++i) {
        Node& item = list.createChild("Item" + std::to_string(i));
        item.rect().setAnchors({0, 1}, {1, 1});
        item.rect().setPivot({0.5f, 1.f});
        item.rect().setSizeDelta({0, itemHeight - 4.f});
        // Items hang from the list's top edge, with y growing upwards: for itemHeight 40, item 2
        // spans -80 to -116, and the 4 units left over are the gap.
        item.rect().setAnchoredPosition({0, -itemHeight * static_cast<float>(i)});
        item.addComponent<Image>().setColor(static_cast<int>(i) == value_ ? selectedItemColor : itemColor);
        const int index = static_cast<int>(i);
        item.addComponent<Button>().onClick.add(guarded(this, [this, index] {
            // Closing first means that listeners of onValueChanged run with list_ already null and
            // may open the list again.
            hide();
            setValue(index);
        }));
        Node& label = item.createChild("ItemLabel");
        label.rect().setAnchors({0, 0}, {1, 1});
        label.rect().setSizeDelta({-64.f, 0});
        auto& t = label.addComponent<Text>();
        t.setText(options[i]);
        t.setFontSize(fontSize);
        t.setColor(itemTextColor);
        t.setAlignment(TextAnchor::Left);
        t.setWrap(false);
        t.setOverflow(TextOverflow::Ellipsis);
    }
    // Holds the blocker, the parent of the list, so hide() removes both at once.
    list_ = &blocker;
}

void Dropdown::hide() {
    if (!list_) return;
    list_->destroy();
    list_ = nullptr;
}

}  // namespace engine

#pragma once

#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/ui/widgets/Selectable.h"

namespace engine {

class Text;

// A choice among options: the caption shows the chosen one; a tap opens a list of the options
// above everything of the screen (a tap outside closes it).
//
//   { "type": "Dropdown", "options": ["English", "Français"], "value": 0,
//     "captionText": "#Label", "onValueChanged": "Settings.ChangeLang" }
//
// The list is built from code (rows itemHeight high, in the control's width), coloured by
// listColor / itemColor / itemTextColor, rows named "Item0", "Item1"... (scripts tap them by name)
class Dropdown : public Selectable {
public:
    std::vector<std::string> options;
    Text* captionText = nullptr;
    float itemHeight = 120.f;
    float fontSize = 40.f;
    Color listColor = Color::rgba8(0x23, 0x5A, 0x9C);
    Color itemColor = Color::rgba8(0x1D, 0x4E, 0x89);
    Color selectedItemColor = Color::rgba8(0x2E, 0xC4, 0xB6);
    Color itemTextColor = Color::white();
    Event<int> onValueChanged;

    static void declare(Fields<Dropdown>& f);

    int value() const { return value_; }
    void setValue(int index);
    void setValueWithoutNotify(int index);
    void clearOptions();
    void addOptions(const std::vector<std::string>& more);
    void refreshShownValue();

    bool isOpen() const { return list_ != nullptr; }
    void show();
    void hide();

    void awake() override;
    void onDisable() override;
    bool onPointerClick(PointerEvent&) override;

private:
    void set(int index, bool notify);
    int value_ = 0;
    Node* list_ = nullptr;
    friend struct DropdownAccess;
};

}  // namespace engine

#pragma once

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/core/TextLike.h"
#include "engine/ui/input/PointerHandler.h"
#include "engine/ui/widgets/Selectable.h"

namespace engine {

class Text;

// A UTF-8 text field: a tap gives it the keyboard focus (SDL text input starts), typed text goes
// in at the caret, the placeholder shows while it is empty, and the character limit counts
// characters (code points), not bytes.
//
//   { "type": "InputField", "textComponent": "#Text", "placeholder": "#Placeholder",
//     "characterLimit": 20, "onEndEdit": "EditProfil.OnNameEdited" }
//
// Keys: Backspace, Delete, Left, Right, Home, End; Enter ends the edit of a single-line field
// (multi-line: a new line); SelectAll then typing replaces the whole text.
class InputField : public Selectable, public Focusable, public TextLike {
public:
    enum class LineType { SingleLine, MultiLine };
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Password };

    Text* textComponent = nullptr;
    Node* placeholder = nullptr;
    int characterLimit = 0;  // 0: no limit
    LineType lineType = LineType::SingleLine;
    ContentType contentType = ContentType::Standard;
    Color caretColor = Color::white();
    float caretBlinkRate = 0.85f;  // blinks per second

    Event<std::string> onValueChanged;
    Event<std::string> onEndEdit;
    Event<std::string> onSelect;    // focus gained
    Event<std::string> onDeselect;  // focus lost

    static void declare(Fields<InputField>& f);

    const std::string& text() const { return text_; }
    void setText(std::string value);  // fires onValueChanged when it changes
    void setTextWithoutNotify(std::string value);
    std::string shownText() const override { return text_; }
    bool isFocused() const { return focused_; }
    // Focus from code ("select and activate"), and its loss.
    void activateInputField();
    void deactivateInputField();
    std::size_t caret() const { return caret_; }  // byte offset in text()

    void awake() override;
    void onDisable() override;
    void update(float dt) override;
    bool onPointerClick(PointerEvent& e) override;

    void onFocusGained() override;
    void onFocusLost() override;
    void onTextInput(const std::string& utf8) override;
    void onKey(int key) override;

private:
    void insert(std::string_view utf8);
    bool accepts(std::string_view character) const;
    void changed();
    void refreshShown();

    std::string text_;
    std::string shown_;
    std::size_t caret_ = 0;
    bool focused_ = false;
    bool selectAll_ = false;
    float blink_ = 0.f;
    friend struct InputFieldAccess;
};

}  // namespace engine

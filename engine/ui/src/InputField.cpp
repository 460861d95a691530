/*
 * Edits one string from typed text and keys while the field has focus, and shows it through a Text
 * child. text_ is UTF-8 and caret_ is a byte offset into it that has to sit on a character
 * boundary, so moves go through the utf8 helpers. Focus is asked of the EventSystem by the
 * activate and deactivate methods, and focused_ changes when onFocusGained() and onFocusLost()
 * run. Edits by key or typing end in changed(), which redraws, restarts the blink and notifies;
 * refreshShown() is the common step that copies the state to the child.
 */
#include "engine/ui/widgets/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/core/InputEvent.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Utf8.h"
#include "engine/ui/input/EventSystem.h"
#include "engine/ui/widgets/Text.h"

namespace engine {
namespace {
constexpr std::string_view kBullet = "\xE2\x80\xA2";
}

void InputField::declare(Fields<InputField>& f) {
    declareSelectable(f);
    f.template component<Text>("textComponent", &InputField::textComponent);
    f.node("placeholder", &InputField::placeholder);
    f.custom("text", [](InputField& self, const FieldValue& v, FieldContext& ctx) {
        std::string s;
        if (!readValue(v, ctx, s)) return false;
        self.text_ = utf8::sanitize(s, true);
        return true;
    });
    f.value("characterLimit", &InputField::characterLimit);
    f.choice("lineType", &InputField::lineType,
             {{"singleLine", LineType::SingleLine}, {"multiLine", LineType::MultiLine}});
    f.choice("contentType", &InputField::contentType,
             {{"standard", ContentType::Standard},
              {"integerNumber", ContentType::IntegerNumber},
              {"decimalNumber", ContentType::DecimalNumber},
              {"password", ContentType::Password}});
    f.value("caretColor", &InputField::caretColor);
    f.event("onValueChanged", &InputField::onValueChanged);
    f.event("onEndEdit", &InputField::onEndEdit);
    f.event("onSelect", &InputField::onSelect);
    f.event("onDeselect", &InputField::onDeselect);
}

void InputField::awake() {
    Selectable::awake();
    if (!textComponent) {
        // The first label under the field that is not the placeholder's.
        for (std::size_t i = 0; i < node().childCount() && !textComponent; ++i) {
            Node& c = node().child(i);
            // The placeholder is left out, or its label would be overwritten by the typed text.
            if (&c == placeholder) continue;
            textComponent = c.getComponent<Text>();
        }
    }
    if (characterLimit > 0 && utf8::length(text_) > static_cast<std::size_t>(characterLimit))
        text_ = std::string(utf8::prefix(text_, static_cast<std::size_t>(characterLimit)));
    caret_ = text_.size();
    refreshShown();
}

void InputField::onDisable() {
    // Focus is given up while the field is being disabled, so that typed text does not keep going
    // to it.
    if (focused_)
        if (UiSystem* ui = UiSystem::current()) ui->events().clearFocus();
    Selectable::onDisable();
}

void InputField::refreshShown() {
    if (textComponent) {
        if (contentType == ContentType::Password) {
            shown_.clear();
            for (std::size_t i = 0, n = utf8::length(text_); i < n; ++i) shown_.append(kBullet);
            textComponent->setText(shown_);
            // The shown string is made of bullets, so the byte offset is worked out anew:
            // characters before the caret times the bullet's 3 bytes. In "aéb" with caret_ 3, two
            // characters precede it and the offset is 6.
            textComponent->setCaret(focused_, utf8::length(std::string_view(text_).substr(0, caret_)) * kBullet.size(),
                                    caretColor);
        } else {
            textComponent->setText(text_);
            textComponent->setCaret(focused_, caret_, caretColor);
        }
    }
    if (placeholder) placeholder->setActive(text_.empty());
}

// Cleans and cuts the value before it is stored. The limit counts characters, not bytes: with
// limit 2, "éàu" keeps four bytes. No event is raised.
void InputField::setTextWithoutNotify(std::string value) {
    value = utf8::sanitize(value, lineType == LineType::MultiLine);
    if (characterLimit > 0 && utf8::length(value) > static_cast<std::size_t>(characterLimit))
        value = std::string(utf8::prefix(value, static_cast<std::size_t>(characterLimit)));
    text_ = std::move(value);
    caret_ = std::min(caret_, text_.size());
    // A focused field puts the caret after the new text; otherwise the clamp above just keeps it
    // in range until gaining focus moves it to the end.
    if (focused_) caret_ = text_.size();
    refreshShown();
}

// Compares after cleaning and cutting, so a call that ends in the same text stays silent: with
// limit 3 and "abc" stored, "abcd" raises nothing.
void InputField::setText(std::string value) {
    const std::string before = text_;
    setTextWithoutNotify(std::move(value));
    if (text_ != before) onValueChanged.invoke(text_);
}

void InputField::changed() {
    refreshShown();
    blink_ = 0.f;
    onValueChanged.invoke(text_);
}

void InputField::activateInputField() {
    if (UiSystem* ui = UiSystem::current(); ui && isActiveAndEnabled() && interactable()) ui->events().setFocus(this);
}

void InputField::deactivateInputField() {
    if (!focused_) return;
    if (UiSystem* ui = UiSystem::current()) ui->events().clearFocus();
}

bool InputField::onPointerClick(PointerEvent&) {
    activateInputField();
    return true;
}

void InputField::onFocusGained() {
    focused_ = true;
    caret_ = text_.size();
    blink_ = 0.f;
    if (UiSystem* ui = UiSystem::current()) ui->setTextInput(true);
    refreshShown();
    onSelect.invoke(text_);
}

void InputField::onFocusLost() {
    focused_ = false;
    // The selection has to go too, or the first character typed after refocusing would replace the
    // whole text.
    selectAll_ = false;
    refreshShown();
    onEndEdit.invoke(text_);
    onDeselect.invoke(text_);
}

// Judges one character against caret_, so in a number field a minus passes only at the very start.
// ch must not be empty, as ch[0] is read.
bool InputField::accepts(std::string_view ch) const {
    if (ch == "\n") return lineType == LineType::MultiLine;
    switch (contentType) {
        case ContentType::IntegerNumber: return (ch[0] >= '0' && ch[0] <= '9') || (ch == "-" && caret_ == 0);
        case ContentType::DecimalNumber:
            return (ch[0] >= '0' && ch[0] <= '9') || ch == "." || ch == "," || (ch == "-" && caret_ == 0);
        default: return true;
    }
}

// A parameter named utf8 does not get in the way of utf8::sanitize, because name lookup before ::
// ignores variables.
void InputField::insert(std::string_view utf8) {
    if (selectAll_) {
        text_.clear();
        caret_ = 0;
        selectAll_ = false;
    }
    const std::string clean = utf8::sanitize(utf8, lineType == LineType::MultiLine);
    std::size_t count = utf8::length(text_);
    bool any = false;
    // caret_ advances within the loop, and accepts() sees it: pasting "1-2" into an empty integer
    // field gives "12", while "-12" goes in whole. At the limit the rest is dropped; refused
    // characters are skipped and do not count.
    for (std::size_t i = 0; i < clean.size();) {
        const std::size_t next = utf8::next(clean, i);
        const std::string_view ch = std::string_view(clean).substr(i, next - i);
        i = next;
        if (characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit)) break;
        if (!accepts(ch)) continue;
        text_.insert(caret_, ch);
        caret_ += ch.size();
        ++count;
        any = true;
    }
    if (any) changed();
}

void InputField::onTextInput(const std::string& utf8) {
    if (!focused_ || !interactable()) return;
    insert(utf8);
}

void InputField::onKey(int k) {
    if (!focused_) return;
    switch (static_cast<Key>(k)) {
        case Key::Backspace:
            if (selectAll_) {
                selectAll_ = false;
                if (!text_.empty()) {
                    text_.clear();
                    caret_ = 0;
                    changed();
                }
            } else if (caret_ > 0) {
                const std::size_t from = utf8::previous(text_, caret_);
                text_.erase(from, caret_ - from);
                caret_ = from;
                changed();
            }
            break;
        case Key::Delete:
            if (caret_ < text_.size()) {
                text_.erase(caret_, utf8::next(text_, caret_) - caret_);
                changed();
            }
            break;
        case Key::Left:
            selectAll_ = false;
            caret_ = utf8::previous(text_, caret_);
            refreshShown();
            break;
        case Key::Right:
            selectAll_ = false;
            caret_ = utf8::next(text_, caret_);
            refreshShown();
            break;
        case Key::Home:
            selectAll_ = false;
            caret_ = 0;
            refreshShown();
            break;
        case Key::End:
            selectAll_ = false;
            caret_ = text_.size();
            refreshShown();
            break;
        case Key::Enter:
            if (lineType == LineType::MultiLine) insert("\n");
            else deactivateInputField();
            break;
        case Key::SelectAll: selectAll_ = true; break;
        case Key::Copy:
            if (UiSystem* ui = UiSystem::current()) ui->setClipboardText(text_);
            break;
        case Key::Paste:
            if (UiSystem* ui = UiSystem::current()) insert(ui->clipboardText());
            break;
        default: break;
    }
}

// Blinks by switching visibility alone and handing the offset and colour back as they were, which
// keeps the password offset set by refreshShown(). Unscaled time lets it blink while the game is
// paused. A rate of 2 gives a period of 0.5, with the caret on for the first 0.25; a rate of 0 or
// less keeps it on.
void InputField::update(float) {
    if (!focused_ || !textComponent) return;
    blink_ += Time::unscaledDeltaTime();
    const float period = caretBlinkRate > 0.f ? 1.f / caretBlinkRate : 0.f;
    textComponent->setCaret(period <= 0.f || std::fmod(blink_, period) < period * 0.5f, textComponent->caretOffset(),
                            textComponent->caretColor());
}

}  // namespace engine

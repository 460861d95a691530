/*
 * Runs a timed loading overlay and the start menu around it. ShowLoading(true) hides the menu's
 * buttons and calls Show(), which starts a routine that fills the bar by the clock, not by real
 * progress. A full bar fires EventFinishLoading, and the listener added in awake() answers with
 * ShowLoading(false), which brings the buttons back. awake() also fills the language dropdown that
 * start() and ChangeLang() read. Separately, update() keeps the background picture drifting.
 */
#include "client/ui/LoadingUIControl.h"

#include <algorithm>
#include <string>

#include "client/localization/Localization.h"
#include "engine/core/Fields.h"
#include "engine/core/Node.h"
#include "engine/ui/media/AudioSource.h"
#include "engine/ui/widgets/CanvasGroup.h"
#include "engine/ui/widgets/Dropdown.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Text.h"

namespace orvanel {

using CGLocalization::Localization;

// --- LoadingUIControl ---

void LoadingUIControl::declare(engine::Fields<LoadingUIControl>& f) {
    f.component("m_imageFillbar", &LoadingUIControl::m_imageFillbar);
    f.component("m_textMessage", &LoadingUIControl::m_textMessage);
    f.component("m_audio", &LoadingUIControl::m_audio);
    f.value("m_mission1AudioKey", &LoadingUIControl::m_mission1AudioKey);
    f.value("m_messagesKeys", &LoadingUIControl::m_messagesKeys);
    f.event("EventFinishLoading", &LoadingUIControl::EventFinishLoading);
}

// Taken from the component's own node rather than declared as a field; without a group, Show() and
// Hide() leave the alpha alone.
void LoadingUIControl::awake() { m_canvasgroup = getComponent<engine::CanvasGroup>(); }

void LoadingUIControl::Show() {
    if (m_canvasgroup) m_canvasgroup->setAlpha(1.f);
    Localization* loc = Localization::Instance();
    if (m_textMessage && loc && !m_messagesKeys.empty()) {
        // Both bounds are included, hence size() - 1; the empty check above keeps that from
        // wrapping round to a huge index.
        std::uniform_int_distribution<std::size_t> pick(0, m_messagesKeys.size() - 1);
        m_textMessage->setText(loc->GetString(m_messagesKeys[pick(rng_)]));
    }
    // fill() continues from the current amount, so a bar left full by an earlier run would end it
    // at once.
    if (m_imageFillbar) m_imageFillbar->setFillAmount(0.f);
    if (m_audio && loc) {
        if (const auto* clip = loc->GetAudio(m_mission1AudioKey); clip && !clip->empty()) {
            // Clips are named after their file under sounds/.
            std::string name = clip->path;
            // Only a leading "sounds/" (7 characters) is cut: "sounds/intro.ogg" becomes
            // "intro.ogg".
            if (name.rfind("sounds/", 0) == 0) name.erase(0, 7);
            m_audio->playOneShot(name, kAudioVolumeScale);
        }
    }
    // A second Show starts the bar over instead of filling it twice as fast.
    if (fillRoutine_) stopRoutine(fillRoutine_);
    fillRoutine_ = startRoutine(fill());
}

// Changes only the alpha; a fill still running goes on and fires its event when full.
void LoadingUIControl::Hide() {
    if (m_canvasgroup) m_canvasgroup->setAlpha(0.f);
}

// Sixteen steps of 0.06 reach 0.96 and the seventeenth is cut to 1. A one-second wait follows each
// step, the last included, so the full bar stays visible for a second before the event. Without a
// bar the loop is skipped and the event fires directly.
engine::Routine LoadingUIControl::fill() {
    while (m_imageFillbar && m_imageFillbar->fillAmount() < 1.f) {
        m_imageFillbar->setFillAmount(std::min(1.f, m_imageFillbar->fillAmount() + kFillStep));
        co_await engine::waitSeconds(1.f);
    }
    // Cleared before the event, so a listener that calls Show() neither stops the routine it is
    // running in nor has its new handle wiped afterwards.
    fillRoutine_ = {};
    EventFinishLoading.invoke();
}

// --- MenuUIControl ---

void MenuUIControl::declare(engine::Fields<MenuUIControl>& f) {
    f.component("m_backgroundImageFx", &MenuUIControl::m_backgroundImageFx);
    f.component("m_optionLangDropDown", &MenuUIControl::m_optionLangDropDown);
    f.component("m_loadingUIControl", &MenuUIControl::m_loadingUIControl);
    f.component("m_buttonsCanvas", &MenuUIControl::m_buttonsCanvas);
    f.component("m_noteVersionCanvas", &MenuUIControl::m_noteVersionCanvas);
    f.component("m_optionsCanvas", &MenuUIControl::m_optionsCanvas);
    f.handler("ShowLoading", &MenuUIControl::ShowLoading);
    f.handler("ChangeLang", &MenuUIControl::ChangeLang);
}

void MenuUIControl::awake() {
    if (m_backgroundImageFx) m_backgroundImageFxRectTransform = &m_backgroundImageFx->rect();
    if (m_optionLangDropDown) {
        m_optionLangDropDown->clearOptions();
        if (Localization* loc = Localization::Instance()) {
            std::vector<std::string> names;
            for (const auto& language : loc->asset().languages) names.push_back(language.name());
            m_optionLangDropDown->addOptions(names);
        }
        // Added after the list is filled, so filling it cannot reach ChangeLang().
        langListener_ = m_optionLangDropDown->onValueChanged.add(guarded(this, [this](int i) { ChangeLang(i); }));
    }
    if (m_loadingUIControl)
        finishListener_ = m_loadingUIControl->EventFinishLoading.add(guarded(this, [this] { ShowLoading(false); }));
}

void MenuUIControl::start() {
    Localization* loc = Localization::Instance();
    if (!m_optionLangDropDown || !loc) return;
    const auto& options = m_optionLangDropDown->options;
    auto it = std::find(options.begin(), options.end(), loc->currentLanguageName());
    // Showing the current language is not a change of language.
    if (it != options.end()) m_optionLangDropDown->setValueWithoutNotify(static_cast<int>(it - options.begin()));
}

void MenuUIControl::onDestroy() {
    // The listeners are guarded already; removing them keeps the lists short.
    if (m_optionLangDropDown && langListener_) m_optionLangDropDown->onValueChanged.remove(langListener_);
    if (m_loadingUIControl && finishListener_) m_loadingUIControl->EventFinishLoading.remove(finishListener_);
}

void MenuUIControl::ChangeLang(int index) {
    Localization* loc = Localization::Instance();
    if (!loc || !m_optionLangDropDown) return;
    const auto& options = m_optionLangDropDown->options;
    // The index is a position in the dropdown's options, which hold the language names; one
    // outside the list changes nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= options.size()) return;
    loc->currentLanguageName(options[static_cast<std::size_t>(index)]);
}

void MenuUIControl::ShowLoading(bool v) {
    if (m_buttonsCanvas) m_buttonsCanvas->setAlpha(v ? 0.f : 1.f);
    if (m_noteVersionCanvas) m_noteVersionCanvas->setAlpha(v ? 0.f : 1.f);
    // Hidden in both cases: the options panel does not come back with the buttons.
    if (m_optionsCanvas) m_optionsCanvas->setAlpha(0.f);
    if (m_loadingUIControl) {
        if (v) m_loadingUIControl->Show();
        else m_loadingUIControl->Hide();
    }
}

engine::Vec2 MenuUIControl::offsetMin(const engine::RectTransform& r) {
    return r.anchoredPosition() - engine::Vec2::scale(r.sizeDelta(), r.pivot());
}

// The size shrinks by d while the pivot moves by d * (1 - pivot), which holds the upper-right
// corner still. With position x 10, width 100 and pivot 0.5 the left edge is at -40 and the right
// at 60; setting -30 gives d = 10, width 90, position 15, and the right edge stays at 60.
void MenuUIControl::setOffsetMin(engine::RectTransform& r, engine::Vec2 value) {
    const engine::Vec2 d = value - offsetMin(r);
    r.setSizeDelta(r.sizeDelta() - d);
    r.setAnchoredPosition(r.anchoredPosition() + engine::Vec2::scale(d, engine::Vec2{1.f, 1.f} - r.pivot()));
}

void MenuUIControl::pickTarget() {
    std::uniform_int_distribution<int> coord(-150, 149);
    m_offsetBackgroundFxPosition = {static_cast<float>(coord(rng_)), static_cast<float>(coord(rng_))};
}

void MenuUIControl::update(float dt) {
    if (!m_backgroundImageFxRectTransform) return;
    engine::RectTransform& r = *m_backgroundImageFxRectTransform;
    const engine::Vec2 from = offsetMin(r);
    const engine::Vec2 d = m_offsetBackgroundFxPosition - from;
    const float distance = d.length();
    const float step = kDriftSpeed * dt;
    // The last step lands on the target instead of overshooting, and a distance of 0 never reaches
    // the division. With dt 0.1 the step is 1 unit, so a target 4 units away is approached by a
    // quarter of d.
    setOffsetMin(r, distance <= step ? m_offsetBackgroundFxPosition : from + d * (step / distance));
    // A tolerance, since the corner is recomputed from position and size and may miss the target
    // by a rounding error.
    if (engine::Vec2::distance(offsetMin(r), m_offsetBackgroundFxPosition) <= kTargetReached) pickTarget();
}

}  // namespace orvanel

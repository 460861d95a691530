/*
 * Runs the parts a question screen shares with its siblings: a clock with a coloured bar, the view
 * of the question, and two bonuses paid in coins. The derived screen sets timeRemaining, calls
 * InitChrono, then feeds frame times to TickCountdown, which moves the bar and reports the second
 * ticks. ShowQuestion builds a view and hands it this screen. OnBonusUsed charges the player and
 * then calls the derived screen's hook; two lists remember what was used until ClearBonusLists.
 * Unit prices and multipliers are statics of GameManager, so they outlast the screen.
 */
#include "client/screens/game/GameBase.h"

#include <algorithm>
#include <cctype>

#include "client/analytics/FirebaseManager.h"
#include "client/foundation/Format.h"
#include "client/game/GameManager.h"
#include "client/player/PlayerManager.h"
#include "client/screens/game/SingleChoiceQuestionUI.h"
#include "engine/core/Node.h"
#include "engine/platform/Log.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Slider.h"
#include "engine/ui/widgets/Text.h"

namespace orvanel {

namespace {

// In seconds. With frames of 0.02 s the bar moves on every third one, when the sum reaches 0.06.
constexpr float kBarRedrawPeriod = 0.05f;

// The unsigned char parameter matters: std::tolower is undefined for negative values, which a
// plain char above 127 can be.
std::string lowerCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

void GameBase::declare(engine::Fields<GameBase>& f) {
    f.inherit<BaseScreen>();
    f.component("chronoSlider", &GameBase::chronoSlider);
    f.component("content", &GameBase::content);
    f.value("timeRemaining", &GameBase::timeRemaining);
    f.value("speedLerpToYellow", &GameBase::speedLerpToYellow);
    f.value("speedLerpToRed", &GameBase::speedLerpToRed);
    f.value("startOfLerp", &GameBase::startOfLerp);
    f.value("middleOfLerp", &GameBase::middleOfLerp);
    f.value("fullColor", &GameBase::fullColor);
    f.value("middleColor", &GameBase::middleColor);
    f.value("lowColor", &GameBase::lowColor);
    f.layout("SingleChoiceQuestion", &GameBase::SingleChoiceQuestion);
    f.layout("QuestionWithImageUIObject", &GameBase::QuestionWithImageUIObject);
    f.node("QuestionParent", &GameBase::QuestionParent);
    f.sprite("bonus_active", &GameBase::bonus_active);
    f.sprite("bonus_inactive", &GameBase::bonus_inactive);
    f.component("CoinsText", &GameBase::CoinsText);
    f.component("RightAnswersText", &GameBase::RightAnswersText);
    f.component("FiftyAnswersText", &GameBase::FiftyAnswersText);
    f.node("RightAnswerButton", &GameBase::RightAnswerButton);
    f.node("FiftyAnswerButton", &GameBase::FiftyAnswerButton);
    f.handler("OnBonusUsed", &GameBase::OnBonusUsed);
}

// ---- countdown ----

void GameBase::InitChrono() {
    if (!chronoSlider) return;
    // The range is set before the value, so the value already lies inside it; with 100 seconds
    // left the bar spans 100 and starts full.
    chronoSlider->setMaxValue(timeRemaining);
    chronoSlider->setValue(timeRemaining);
}

void GameBase::UpdateChrono() {
    if (chronoSlider) chronoSlider->setValue(timeRemaining);
    LerpColor();
}

// Two bands, each blending by remaining time over its own speed, clamped to 0..1. With
// speedLerpToYellow at 50, 40 seconds left give 0.8, four fifths of the way from middleColor to
// fullColor. Above startOfLerp and below zero the fill keeps the colour it has.
void GameBase::LerpColor() {
    if (!content) return;
    auto blend = [](engine::Color from, engine::Color to, float t) {
        return engine::Color::lerp(from, to, std::clamp(t, 0.f, 1.f));
    };
    if (timeRemaining <= startOfLerp && timeRemaining > middleOfLerp)
        content->setColor(blend(middleColor, fullColor, timeRemaining / speedLerpToYellow));
    if (timeRemaining >= 0.f && timeRemaining < middleOfLerp)
        content->setColor(blend(lowColor, middleColor, timeRemaining / speedLerpToRed));
}

// accTime restarts from zero, so the ticks are only a prompt to look; timeRemaining, lowered by
// the full dt, is the real clock. It may fall below zero before the next tick, and one long frame
// of 2.5 s still gives a single tick.
bool GameBase::TickCountdown(float dt) {
    if (!countdownRunning) return false;
    accTime += dt;
    timeRemaining -= dt;
    time += dt;
    if (time >= kBarRedrawPeriod) {
        time = 0.f;
        UpdateChrono();
    }
    if (accTime >= 1.f) {
        accTime = 0.f;
        return true;
    }
    return false;
}

// ---- question views ----

SingleChoiceQuestionUI* GameBase::ShowQuestion(const Question& question) {
    const bool withImage = !question.picture.empty();
    currentQuestionType = withImage ? QuestionType::WithImage : QuestionType::NoImage;
    const engine::LayoutRef& layout = withImage ? QuestionWithImageUIObject : SingleChoiceQuestion;
    engine::Node& parent = QuestionParent ? *QuestionParent : node();
    // The old view is hidden, not destroyed: singleChoiceQuestionUI or questionWithImgUI may still
    // point to it.
    if (questionUI) questionUI->node().setActive(false);
    engine::Node* view = layout.instantiate(parent);
    auto* ui = view ? view->getComponent<SingleChoiceQuestionUI>() : nullptr;
    // On failure the previous view is already hidden, so questionUI becomes null and callers that
    // test it do nothing. A node without the component is destroyed rather than left under the
    // parent.
    if (!ui) {
        engine::Log::error("{}: the question template {} has no question view", node().path(), layout.path);
        if (view) view->destroy();
        questionUI = nullptr;
        return nullptr;
    }
    // Both pointers are set before OnQuestionLoaded, which receives this screen and can reach the
    // view through it.
    questionUI = ui;
    (withImage ? questionWithImgUI : singleChoiceQuestionUI) = ui;
    ui->OnQuestionLoaded(*this, question);
    return ui;
}

// ---- bonuses ----

int GameBase::FiftyPrice() { return GameManager::fiftyAnswerCount * GameManager::fiftyAnswerPrice; }
// Linear in the number of uses: with a unit of 50 and the count starting at 1, successive uses
// cost 50, 100, 150.
int GameBase::RightAnswerPrice() { return GameManager::rightAnswerCount * GameManager::rightAnswerPrice; }

// The remembered prices start at -1, which differs from any price of zero or more, so the first
// call fills both labels.
void GameBase::UpdatePriceLabels() {
    const int right = RightAnswerPrice();
    const int fifty = FiftyPrice();
    if (RightAnswersText && right != shownRightPrice_) RightAnswersText->setText(std::to_string(right));
    if (FiftyAnswersText && fifty != shownFiftyPrice_) FiftyAnswersText->setText(std::to_string(fifty));
    shownRightPrice_ = right;
    shownFiftyPrice_ = fifty;
}

int GameBase::coinsOfPlayer() const {
    // The signed-in player's coins already carry what was spent on this question; each game reply
    // brings the server's count back.
    if (const Player* me = PlayerManager::signedIn()) return me->coins;
    return Game && Game->player ? Game->player->coins : 0;
}

void GameBase::UpdateBonus() {
    const int coins = coinsOfPlayer();
    // This changes only the picture; the button still takes presses, and OnBonusUsed repeats both
    // tests. Having exactly the price is enough.
    auto art = [&](engine::Node* button, int price, const char* identifier) {
        if (!button) return;
        auto* image = button->getComponent<engine::Image>();
        if (!image) return;
        const bool used =
            std::find(currentBonusList.begin(), currentBonusList.end(), identifier) != currentBonusList.end();
        image->setSprite(coins >= price && !used ? bonus_active : bonus_inactive);
    };
    art(FiftyAnswerButton, FiftyPrice(), "fifty");
    art(RightAnswerButton, RightAnswerPrice(), "right_answer");
}

void GameBase::OnBonusUsed(const std::string& identifier) {
    const int required = identifier == "fifty" ? FiftyPrice() : RightAnswerPrice();
    const int coins = coinsOfPlayer();
    if (coins < required) return;
    if (std::find(currentBonusList.begin(), currentBonusList.end(), identifier) != currentBonusList.end()) return;
    Bonus* bonus = nullptr;
    for (Bonus& b : b_list)
        if (lowerCase(b.identifier.str()) == identifier) {
            bonus = &b;
            break;
        }
    // Leaving here costs the player nothing, as no coins or lists have been touched yet.
    if (!bonus) {
        engine::Log::warning("{}: no bonus \"{}\" in this screen's list", node().path(), identifier);
        return;
    }
    // The use and its price are recorded before the hooks run, because the right-answer hook may
    // post the result at once, and that result carries currentBonusPriceList.
    currentBonusList.push_back(identifier);
    // Points into b_list, so it is valid only until that vector is reassigned or grows.
    currentBonus = bonus;
    // What is charged is this screen's own price for the bonus; the label shows count x unit.
    currentBonusPriceList.push_back(bonus->price);
    const int left = coins - bonus->price;
    if (Player* me = PlayerManager::signedIn()) me->coins = left;
    ShowCoins(left);

    const std::string kind = lowerCase(bonus->identifier.str());
    if (kind == "right_answer") {
        OnRightAnswerBonusUsed();
        // Raised after the charge, so the higher price applies to the next use: a count going from
        // 1 to 2 with a unit of 50 makes this entry cost 100.
        GameManager::rightAnswerCount += 1;
        bonus->price = RightAnswerPrice();
    } else if (kind == "fifty") {
        if (questionUI) questionUI->ExecuteFifty(*this);
        OnFiftyBonusUsed();
        GameManager::fiftyAnswerCount += 1;
        bonus->price = FiftyPrice();
    }
    // Comes last, so the buttons reflect the lowered coins, the raised prices and the recorded use
    // together.
    UpdateBonus();
}

// Both lists grow in step, one name and one price per use, so they are emptied together.
void GameBase::ClearBonusLists() {
    currentBonusList.clear();
    currentBonusPriceList.clear();
}

void GameBase::ShowCoins(int coins) {
    if (CoinsText) CoinsText->setText(FormatThousands(coins));
}

std::string GameBase::FormatThousands(long long value) { return Format::Integer(value); }

// ---- analytics ----

void GameBase::LogCorrectUsedSoloGame() { FirebaseManager::LogCorrectUsedSoloGame(); }
void GameBase::LogBombUsedSoloGame() { FirebaseManager::LogBombUsedSoloGame(); }
void GameBase::LogCorrectUsedMultiplayerGame() { FirebaseManager::LogCorrectUsedMultiplayerGame(); }
void GameBase::LogBombUsedMultiplayerGame() { FirebaseManager::LogBombUsedMultiplayerGame(); }

}  // namespace orvanel

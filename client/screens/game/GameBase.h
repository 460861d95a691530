#pragma once

#include <optional>
#include <string>
#include <vector>

#include "client/foundation/Records.h"
#include "client/ui/BaseScreen.h"
#include "engine/core/Color.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/LayoutRef.h"
#include "engine/core/Routine.h"
#include "engine/core/SpriteRef.h"

namespace engine {
class Image;
class Slider;
class Text;
}  // namespace engine

namespace orvanel {

class QuestionUi;
class SingleChoiceQuestionUI;

enum class QuestionType { WithImage = 0, NoImage = 1 };

// Base of the two game screens (the solo game and the duel turn): the countdown and its bar, the
// question views, and the two paid bonuses. A screen derives from it, declares its own fields after
// f.inherit<GameBase>(), and drives it:
//
//     void update(float dt) override {
//         if (!countdownRunning) return;
//         const bool second = TickCountdown(dt);
//         UpdatePriceLabels();
//         if (second) onWholeSecond();          // the screen notices timeRemaining <= 0 here
//     }
//     void gotQuestion(const Question& q) { ShowQuestion(q); }   // loading starts the countdown
//     engine::Routine OnPlayerAnswered(int i, std::string answer) override {
//         StopCountdown();
//         correct = questionUI->OnQuestionAnswered(i);
//         ...
//     }
//
// Layout fields: the countdown ("chronoSlider", "content", the blend values and colours, the
// starting "timeRemaining"), the question views ("SingleChoiceQuestion",
// "QuestionWithImageUIObject", "QuestionParent"), the bonus area ("CoinsText",
// "RightAnswersText", "FiftyAnswersText", "RightAnswerButton", "FiftyAnswerButton") and the
// handler "OnBonusUsed" (bind each bonus button with its identifier as "arg").
class GameBase : public BaseScreen {
public:
    // ---- the question on screen ----
    Question currentQuestion;
    int currentIndex = 0;  // zero-based, within this screen's run
    bool correct = false;  // whether the question on screen was answered right
    QuestionType currentQuestionType = QuestionType::NoImage;
    // The player's own game, refreshed by the screen after every posted answer.
    std::optional<orvanel::Game> Game;

    // ---- countdown ----
    bool countdownRunning = false;
    engine::Slider* chronoSlider = nullptr;  // the bar
    engine::Image* content = nullptr;        // its fill, coloured by urgency
    float accTime = 0.f;                     // since the last whole-second tick (not reset between questions)
    float time = 0.f;                        // since the last redraw of the bar
    float timeRemaining = 0.f;               // seconds left
    float speedLerpToYellow = 1.f;
    float speedLerpToRed = 1.f;
    float startOfLerp = 0.f;
    float middleOfLerp = 0.f;
    engine::Color fullColor = engine::Color::white();
    engine::Color middleColor = engine::Color::white();
    engine::Color lowColor = engine::Color::white();

    // ---- question views ----
    engine::LayoutRef SingleChoiceQuestion;       // template without picture
    engine::LayoutRef QuestionWithImageUIObject;  // template with picture
    engine::Node* QuestionParent = nullptr;
    QuestionUi* questionUI = nullptr;                          // the view on screen
    SingleChoiceQuestionUI* singleChoiceQuestionUI = nullptr;  // last view made without picture
    SingleChoiceQuestionUI* questionWithImgUI = nullptr;       // last view made with picture

    // ---- bonuses ----
    std::vector<Bonus> b_list;                  // this screen's own prices (GameManager::GetBonus)
    std::vector<std::string> currentBonusList;  // used on the question on screen
    std::vector<int> currentBonusPriceList;     // prices paid on it, in order of use
    Bonus* currentBonus = nullptr;              // the b_list entry last used
    engine::SpriteRef bonus_active{"shared/bonus_div"};
    engine::SpriteRef bonus_inactive{"shared/bonus_inactive_bg"};
    engine::Text* CoinsText = nullptr;
    engine::Text* RightAnswersText = nullptr;
    engine::Text* FiftyAnswersText = nullptr;
    engine::Node* RightAnswerButton = nullptr;
    engine::Node* FiftyAnswerButton = nullptr;

    static void declare(engine::Fields<GameBase>& f);

    // Supplied by each screen: what answer i (its text `answer`) leads to. Started as a routine
    // on the question view by a press on an answer button.
    virtual engine::Routine OnPlayerAnswered(int iCopy, std::string answer) = 0;

    // ---- countdown ----
    void StartCountdown() { countdownRunning = true; }
    void StopCountdown() { countdownRunning = false; }
    // The bar spans timeRemaining and shows it; once, when the screen starts.
    void InitChrono();
    void UpdateChrono();
    void LerpColor();
    // One frame of the countdown (nothing while it is stopped): counts dt down, redraws the bar
    // at most every 0.05 s, and returns true when a whole second has passed, which is when the
    // screen runs its whole-second tick.
    bool TickCountdown(float dt);

    // ---- question views ----
    // A new view for `question` (from the template its picture asks for) under QuestionParent,
    // loaded with this screen; the previous view is hidden. Returns the view, or null when the
    // template cannot be built.
    SingleChoiceQuestionUI* ShowQuestion(const Question& question);

    // ---- bonuses ----
    static int FiftyPrice();        // fiftyAnswerCount x fiftyAnswerPrice
    static int RightAnswerPrice();  // rightAnswerCount x rightAnswerPrice
    // Rewrites the two price labels (only what changed; screens call it every frame while the
    // countdown runs).
    void UpdatePriceLabels();
    // Button art: active when the player can pay for the bonus and has not used it on this
    // question, inactive otherwise.
    void UpdateBonus();
    // A press on a bonus button ("fifty" or "right_answer"). Without enough coins, or for a bonus
    // already used on this question, nothing happens.
    void OnBonusUsed(const std::string& identifier);
    // Forgets the bonuses of the question on screen (before the next one).
    void ClearBonusLists();
    // The coins shown, as the player's culture writes them ("1,234" / "1 234").
    void ShowCoins(int coins);

    // Analytics events of the bonuses.
    void LogCorrectUsedSoloGame();
    void LogBombUsedSoloGame();
    void LogCorrectUsedMultiplayerGame();
    void LogBombUsedMultiplayerGame();

    // Whole number with the thousands separators of the current language, no decimals.
    static std::string FormatThousands(long long value);

protected:
    // The screen selects the right answer for the player and logs its bonus event.
    virtual void OnRightAnswerBonusUsed() = 0;
    // The two wrong answers are already gone; the screen logs its bonus event.
    virtual void OnFiftyBonusUsed() = 0;

private:
    int coinsOfPlayer() const;
    int shownRightPrice_ = -1;
    int shownFiftyPrice_ = -1;
};

}  // namespace orvanel

#pragma once

#include <string>
#include <vector>

#include "client/screens/game/QuestionUi.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/LayoutRef.h"
#include "engine/core/SpriteRef.h"

namespace engine {
class GridLayoutGroup;
class Image;
class Text;
}  // namespace engine

namespace orvanel {

class FlatButton;

// The view of one multiple-choice question: its wording, its category, its answers shuffled in
// a two-column grid of buttons, and (in duels) the seconds left. Made for one question, judged
// once, then hidden.
class SingleChoiceQuestionUI : public QuestionUi {
public:
    engine::Text* QuestionText = nullptr;
    engine::SpriteRef CorrectAnswerSprite;
    engine::SpriteRef WrongAnswerSprite;
    engine::Node* Chrono = nullptr;  // the seconds display
    engine::Text* ChronoText = nullptr;
    engine::Image* QuestionImage = nullptr;  // picture template only
    engine::LayoutRef AnswerButtonPrefab;
    engine::Node* AnswerButtonsList = nullptr;  // carries the grid
    engine::Node* Caterory = nullptr;           // holds the CheckCategory view
    int correctAnswerIndex = 0;
    bool firstTime = true;
    std::vector<FlatButton*> buttons;  // on-screen order
    std::vector<std::string> answers;  // shuffled, index for index with buttons

    static constexpr float kAnswerCellHeight = 412.f;
    static constexpr float kAnswerSpacing = 10.f;

    static void declare(engine::Fields<SingleChoiceQuestionUI>& f);

    void start() override;

    void OnQuestionLoaded(GameBase& gameScreen, const Question& question) override;
    bool OnQuestionAnswered(int answerIdx) override;
    void HighlightCorrectAnswer() override;
    void HighlightWrongAnswer(int answerIdx) override;
    // Not used by this view: answering is one press.
    void LockUi() override {}
    void UnlockUi() override {}
    void OnSelectButtonPressed() override {}
    void ExecuteFifty(GameBase& gameScript) override;
    void SetChrono(int v) override;
    void DeactivateChrono() override;

    // Answers of `question` in a new shuffled list (the wrong ones, then the right one).
    static std::vector<std::string> ShuffledAnswers(const Question& question);

private:
    void createButtons(std::size_t count);
    void mark(int index, const engine::SpriteRef& sprite);
    engine::GridLayoutGroup* grid() const;
    engine::Routine loadPicture(GameBase* gameScreen, std::string url);
};

}  // namespace orvanel

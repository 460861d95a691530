/*
 * Shows a multiple-choice question and judges the answer by its position. Loading a question
 * shuffles the answer texts, remembers where the right one landed, and gives button i the text and
 * handler of answer i; highlighting and judging rely on that shared index. A press goes to the
 * game screen's OnPlayerAnswered, while OnQuestionAnswered marks the buttons and removes their
 * handlers. The countdown belongs to the game screen: this view starts it at once, or after the
 * picture has arrived.
 */
#include "client/screens/game/SingleChoiceQuestionUI.h"

#include <utility>

#include "client/foundation/ListShuffle.h"
#include "client/foundation/NetworkManager.h"
#include "client/screens/game/CheckCategory.h"
#include "client/screens/game/GameBase.h"
#include "client/ui/FlatButton.h"
#include "client/ui/anim/GameAnimations.h"
#include "engine/core/Node.h"
#include "engine/platform/Log.h"
#include "engine/platform/WebRequest.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "engine/ui/widgets/CanvasGroup.h"  // GameAnimations.h needs it complete
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Text.h"

namespace orvanel {

namespace {

// The entrance of answer button `index`: from the left for 0 and 2, from the right for 1 and 3;
// later buttons get none.
void playEntrance(engine::Node& button, std::size_t index, engine::GridLayoutGroup* grid) {
    auto* anim = button.getComponentInChildren<AnswersAnimation>(true);
    if (!anim || index > 3) return;
    // The grid is handed over before the animation is triggered, so the animation has it from its
    // first step.
    anim->Grid = grid;
    if (index % 2 == 0) {
        // The flag is raised for this one call and lowered right after it, so it does not stay set
        // on the button.
        anim->startAnimLeft = true;
        anim->OnEnableAnimationLeft();
        anim->startAnimLeft = false;
    } else {
        anim->startAnimRight = true;
        anim->OnEnableAnimationRight();
        anim->startAnimRight = false;
    }
}

}  // namespace

void SingleChoiceQuestionUI::declare(engine::Fields<SingleChoiceQuestionUI>& f) {
    f.component("QuestionText", &SingleChoiceQuestionUI::QuestionText);
    f.sprite("CorrectAnswerSprite", &SingleChoiceQuestionUI::CorrectAnswerSprite);
    f.sprite("WrongAnswerSprite", &SingleChoiceQuestionUI::WrongAnswerSprite);
    f.node("Chrono", &SingleChoiceQuestionUI::Chrono);
    f.component("ChronoText", &SingleChoiceQuestionUI::ChronoText);
    f.component("QuestionImage", &SingleChoiceQuestionUI::QuestionImage);
    f.layout("AnswerButtonPrefab", &SingleChoiceQuestionUI::AnswerButtonPrefab);
    f.node("AnswerButtonsList", &SingleChoiceQuestionUI::AnswerButtonsList);
    f.node("Caterory", &SingleChoiceQuestionUI::Caterory);
}

// Null when the list is unbound or has no grid; start() and ExecuteFifty() then leave the layout
// as it is.
engine::GridLayoutGroup* SingleChoiceQuestionUI::grid() const {
    return AnswerButtonsList ? AnswerButtonsList->getComponent<engine::GridLayoutGroup>() : nullptr;
}

// A list 1000 wide gets cells of 500 by 412. A non-null grid also proves that AnswerButtonsList is
// set, so it is not tested again.
void SingleChoiceQuestionUI::start() {
    // Two columns of cells 412 high, whatever the width the screen gives the list.
    if (engine::GridLayoutGroup* g = grid())
        g->cellSize = {AnswerButtonsList->rect().size().x / 2.f, kAnswerCellHeight};
}

// With three wrong answers the list has four entries and the right one enters at index 3. The
// shuffle moves it, so the caller has to search for its new place.
std::vector<std::string> SingleChoiceQuestionUI::ShuffledAnswers(const Question& question) {
    std::vector<std::string> list;
    list.reserve(question.incorrect_answers.size() + 1);
    for (const Text& a : question.incorrect_answers) list.push_back(a.str());
    list.push_back(question.correct_answer.str());
    // The shared seeded generator: a seeded run fixes the answer order.
    ListShuffle::Shuffle(list);
    return list;
}

// Can be called again with another question: texts, right index and handlers are replaced, while
// the buttons made the first time are kept.
void SingleChoiceQuestionUI::OnQuestionLoaded(GameBase& gameScreen, const Question& question) {
    if (QuestionText) QuestionText->setText(question.question.str());
    if (Caterory)
        if (auto* category = Caterory->getComponentInChildren<CheckCategory>(true))
            category->UpdateCategory(question.category.str());

    if (question.picture.empty()) {
        gameScreen.StartCountdown();
    } else {
        // The countdown waits for the picture: the player sees the whole question first.
        gameScreen.StopCountdown();
        // The picture loads in its own routine, so the answers below are set up without waiting
        // for it.
        startRoutine(loadPicture(&gameScreen, question.picture.str()));
    }

    answers = ShuffledAnswers(question);
    // The right answer is found again by its text. If the shuffle gives Thiès, Dakar, Saint-Louis,
    // Ziguinchor, the index becomes 1. Should two answers have the same text, the first one counts
    // as right.
    correctAnswerIndex = 0;
    for (std::size_t i = 0; i < answers.size(); ++i)
        if (answers[i] == question.correct_answer.str()) {
            correctAnswerIndex = static_cast<int>(i);
            break;
        }

    // The number of buttons is fixed by the first question.
    if (firstTime) {
        firstTime = false;
        createButtons(answers.size());
    }

    GameBase* screen = &gameScreen;
    // Bounded by both lists, because createButtons can stop early and leave fewer buttons than
    // answers.
    for (std::size_t i = 0; i < answers.size() && i < buttons.size(); ++i) {
        FlatButton* button = buttons[i];
        if (button->Text) button->Text->setText(answers[i]);
        // Handlers add up, so without this a press would also run the one bound for an earlier
        // question.
        button->OnPressedEvent.clear();
        // The answer text is copied into the handler because `answers` is replaced by the next
        // question. The view and the screen are held as plain pointers, so both must still exist
        // when the button is pressed.
        button->OnPressedEvent.add([this, screen, i, answer = answers[i]] {
            startRoutine(screen->OnPlayerAnswered(static_cast<int>(i), answer));
        });
    }
}

// Appends to `buttons` in the order the cells enter the list, which keeps button i matched with
// answer i. A failure ends the loop, and the buttons made so far stay usable.
void SingleChoiceQuestionUI::createButtons(std::size_t count) {
    if (!AnswerButtonsList) {
        engine::Log::error("{}: no AnswerButtonsList for the answers", node().path());
        return;
    }
    engine::GridLayoutGroup* g = grid();
    for (std::size_t i = 0; i < count; ++i) {
        engine::Node* made = AnswerButtonPrefab.instantiate(*AnswerButtonsList);
        // The button is the cell's content (it slides in inside the cell).
        FlatButton* button = made ? made->getComponentInChildren<FlatButton>(true) : nullptr;
        if (!button) {
            engine::Log::error("{}: the answer button {} has no FlatButton", node().path(), AnswerButtonPrefab.path);
            // Removes the cell just made, which would otherwise take up a place in the grid
            // without answering presses.
            if (made) made->destroy();
            return;
        }
        made->setName("Answer" + std::to_string(i));
        playEntrance(*made, i, g);
        buttons.push_back(button);
    }
}

// Takes the address by value, so the routine owns its text while it waits and does not depend on
// the question still being there.
engine::Routine SingleChoiceQuestionUI::loadPicture(GameBase* gameScreen, std::string url) {
    co_await NetworkManager::ImageRequest(
        std::move(url), [this, gameScreen](const engine::WebRequest& r, const engine::SpritePtr& picture) {
            if (r.failed() || !picture) {
                // Tells a failed request, logged with its error, from a reply that arrived but
                // gave no sprite.
                engine::Log::info("{}: {}", r.failed() ? r.error() : std::string("not a picture"), r.body());
                return;
            }
            if (QuestionImage) QuestionImage->setSprite(picture);
            // Runs for any picture that arrives, even when the template has no QuestionImage to
            // show it.
            gameScreen->StartCountdown();
        });
}

// With the right answer at 2 and answerIdx 0, button 2 gets the right sprite, button 0 the wrong
// one, and the result is false. An index that matches no button, such as -1, marks only the right
// answer and also returns false.
bool SingleChoiceQuestionUI::OnQuestionAnswered(int answerIdx) {
    HighlightCorrectAnswer();
    if (answerIdx != correctAnswerIndex) HighlightWrongAnswer(answerIdx);
    // One answer per question: later presses count for nothing.
    for (FlatButton* b : buttons) b->OnPressedEvent.clear();
    return answerIdx == correctAnswerIndex;
}

// An index outside `buttons` is ignored, which lets callers pass an answer index without checking
// it. The sprite goes to the Image on the button's own node, not to one on a child.
void SingleChoiceQuestionUI::mark(int index, const engine::SpriteRef& sprite) {
    if (index < 0 || static_cast<std::size_t>(index) >= buttons.size()) return;
    FlatButton* button = buttons[static_cast<std::size_t>(index)];
    if (auto* image = button->getComponent<engine::Image>()) image->setSprite(sprite);
    if (button->Text) button->Text->setColor(engine::Color::white());
}

void SingleChoiceQuestionUI::HighlightCorrectAnswer() { mark(correctAnswerIndex, CorrectAnswerSprite); }

void SingleChoiceQuestionUI::HighlightWrongAnswer(int answerIdx) { mark(answerIdx, WrongAnswerSprite); }

// Goes through the buttons in screen order and hides the first two whose text is not the right
// answer. For Thiès, Dakar, Saint-Louis, Ziguinchor, cells 0 and 2 go and Dakar and Ziguinchor
// stay. With a single wrong answer only that one is hidden.
void SingleChoiceQuestionUI::ExecuteFifty(GameBase& gameScript) {
    const std::string& right = gameScript.currentQuestion.correct_answer.str();
    int hidden = 0;
    for (std::size_t i = 0; i < buttons.size() && hidden < 2; ++i) {
        FlatButton* button = buttons[i];
        const std::string& label = button->Text ? button->Text->getText() : answers[i];
        if (label == right) continue;
        if (engine::GridLayoutGroup* g = grid()) g->spacing = {kAnswerSpacing, kAnswerSpacing};
        // The whole cell goes, so that the grid closes the gap.
        engine::Node* cell = &button->node();
        while (cell->parent() && cell->parent() != AnswerButtonsList) cell = cell->parent();
        // The climb above ends at the direct child of AnswerButtonsList. The cell is only
        // deactivated and `buttons` keeps its entry, so the remaining indexes still match
        // `answers`. A second call would pick the same two cells again.
        cell->setActive(false);
        ++hidden;
    }
}

void SingleChoiceQuestionUI::SetChrono(int v) {
    if (ChronoText) ChronoText->setText(std::to_string(v));
}

void SingleChoiceQuestionUI::DeactivateChrono() {
    if (Chrono) Chrono->setActive(false);
}

}  // namespace orvanel

#pragma once

#include "client/foundation/Records.h"
#include "engine/core/Component.h"

namespace orvanel {

class GameBase;

// A question view: shows one question, creates its answer buttons and judges the answer.
class QuestionUi : public engine::Component {
public:
    // Shows the question; the countdown of gameScreen starts once the question (and its
    // picture, if any) is visible.
    virtual void OnQuestionLoaded(GameBase& gameScreen, const Question& question) = 0;
    // Marks the right answer (and answer answerIdx when it is wrong), stops every answer button
    // from counting, and tells whether answerIdx was right.
    virtual bool OnQuestionAnswered(int answerIdx) = 0;
    virtual void HighlightCorrectAnswer() = 0;
    virtual void HighlightWrongAnswer(int answerIdx) = 0;
    virtual void LockUi() = 0;
    virtual void UnlockUi() = 0;
    virtual void OnSelectButtonPressed() = 0;
    // Hides two wrong answers.
    virtual void ExecuteFifty(GameBase& gameScript) = 0;
    virtual void SetChrono(int v) = 0;
    virtual void DeactivateChrono() = 0;
};

}  // namespace orvanel

#pragma once

#include "client/screens/game/SingleChoiceQuestionUI.h"

namespace orvanel {

// The same view, built from the template that has a picture area (QuestionImage).
class QuestionWithImageUI : public SingleChoiceQuestionUI {
public:
    static void declare(engine::Fields<QuestionWithImageUI>& f) { f.inherit<SingleChoiceQuestionUI>(); }
};

}  // namespace orvanel

#pragma once

#include "client/foundation/Records.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/LayoutRef.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace orvanel {

// One card of the details screen: a question of the finished game, the answer given, the share of
// players who found it and whether this player did.
class ResultItem : public engine::Component {
public:
    orvanel::QuestionReview QuestionReview;  // set by the details screen before the card starts
    engine::Text* CurrentQuestionStatement = nullptr;
    engine::Text* CurrentAnswer = nullptr;
    engine::Text* Percentage = nullptr;
    engine::Image* AnswerStatus = nullptr;

    static void declare(engine::Fields<ResultItem>& f);
    void start() override;
};

// "GameResultScene", opened on top of an end screen: one ResultItem per answer of the player's own
// game, in the server's order. Closing unloads it and the end screen below shows again.
class GameResultController : public engine::Component {
public:
    engine::LayoutRef ResultItemPrefab;
    engine::Node* Content = nullptr;  // the list the cards go in

    static void declare(engine::Fields<GameResultController>& f);
    void start() override;
    void Close();
};

}  // namespace orvanel

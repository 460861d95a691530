/*
 * Builds the list of answers shown after a game. The controller reads the player's game from
 * GameManager, makes one card per stored response and copies that response into the card. The card
 * then fills its own widgets from the copy when it starts, so the copy has to be in place by then.
 */
#include "client/screens/game/ResultItem.h"

#include "client/game/GameManager.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Log.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Text.h"

namespace orvanel {

void ResultItem::declare(engine::Fields<ResultItem>& f) {
    f.component("CurrentQuestionStatement", &ResultItem::CurrentQuestionStatement);
    f.component("CurrentAnswer", &ResultItem::CurrentAnswer);
    f.component("Percentage", &ResultItem::Percentage);
    f.component("AnswerStatus", &ResultItem::AnswerStatus);
}

// Reads QuestionReview once; changing it after this point does not alter what the card shows. A
// widget the layout leaves unbound is skipped.
void ResultItem::start() {
    if (CurrentQuestionStatement) CurrentQuestionStatement->setText(QuestionReview.question.str());
    if (CurrentAnswer) CurrentAnswer->setText(QuestionReview.response.str());
    if (Percentage) Percentage->setText(std::to_string(QuestionReview.percent) + " %");
    if (AnswerStatus)
        AnswerStatus->setSprite(engine::SpriteRef{QuestionReview.correct ? "icons/right_answer" : "icons/wrong"});
}

void GameResultController::declare(engine::Fields<GameResultController>& f) {
    f.layout("ResultItemPrefab", &GameResultController::ResultItemPrefab);
    f.node("Content", &GameResultController::Content);
    f.handler("Close", &GameResultController::Close);
}

void GameResultController::start() {
    const Game* game = GameManager::Instance ? GameManager::Instance->GetPlayerGame() : nullptr;
    // Without a game or a list node the scene stays open and empty, and Close still works.
    if (!game || !Content) {
        engine::Log::info("GameResultScene: no game to show");
        return;
    }
    engine::Log::info("GameResultScene: {} answers of game {}", game->question_result_responses.size(),
                      game->identifier);
    for (const orvanel::QuestionReview& review : game->question_result_responses) {
        engine::Node* card = ResultItemPrefab.instantiate(*Content);
        auto* item = card ? card->getComponent<ResultItem>() : nullptr;
        // Every card comes from the same layout, so one without a ResultItem means the rest would
        // fail too: the loop ends instead of logging the same error for each answer. The card just
        // made is destroyed so that no blank one stays in the list.
        if (!item) {
            engine::Log::error("GameResultScene: the card {} has no ResultItem", ResultItemPrefab.path);
            if (card) card->destroy();
            return;
        }
        item->QuestionReview = review;
    }
}

void GameResultController::Close() {
    const engine::Scene* scene = node().scene();
    // Unloads by the name of the scene this node is in; the literal name serves only when the node
    // belongs to no scene.
    engine::SceneManager::unload(scene ? scene->name() : std::string("GameResultScene"));
}

}  // namespace orvanel

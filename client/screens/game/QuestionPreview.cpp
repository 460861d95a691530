/*
 * Draws one question view outside a real game. The layout is first built as a probe to learn
 * whether it is a question view, then a stretched host node gets a game screen whose reactions to
 * answers and bonuses are empty. That screen joins the scene before it is asked to show a fixed
 * sample question, so the view goes through the usual ShowQuestion path.
 */
#include "client/screens/game/QuestionPreview.h"

#include <memory>
#include <string>

#include "client/screens/game/GameBase.h"
#include "client/screens/game/SingleChoiceQuestionUI.h"
#include "engine/core/Layout.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace orvanel::QuestionPreview {

namespace {

// A game screen that only shows: an answer or a bonus does nothing.
class PreviewScreen : public GameBase {
public:
    void AfterClose() override {}
    engine::Routine OnPlayerAnswered(int, std::string) override { co_return; }
    void OnRightAnswerBonusUsed() override {}
    void OnFiftyBonusUsed() override {}
};

// Only the question's wording follows the language; the answers are the same place names in both.
Question sample(bool french) {
    Question q;
    q.category = Text("geography");
    q.question = Text(french ? "Quelle est la capitale du Sénégal\u00A0?" : "What is the capital of Senegal?");
    q.correct_answer = Text("Dakar");
    q.incorrect_answers = {Text("Thiès"), Text("Saint-Louis"), Text("Ziguinchor")};
    return q;
}

}  // namespace

bool show(std::string_view layoutPath, engine::Scene& scene, bool french) {
    const std::string path(layoutPath);
    {
        // The probe lives only in this block and never enters the scene; a layout that fails here
        // leaves the scene untouched.
        auto probe = engine::Layout::build(path);
        if (!probe || !probe->getComponent<SingleChoiceQuestionUI>()) return false;
    }
    auto host = engine::Layout::fromText("render/QuestionPreview",
                                         R"({"name": "QuestionPreview", "rect": {"anchor": "stretch"}})");
    if (!host) return false;
    auto node = host->build();
    auto& screen = node->addComponent<PreviewScreen>();
    // Whichever template the sample question asks for, it is the one asked to be drawn.
    screen.SingleChoiceQuestion = engine::LayoutRef{path};
    // Both template slots get the same path, so the choice made by ShowQuestion cannot lead to
    // another layout.
    screen.QuestionWithImageUIObject = engine::LayoutRef{path};
    scene.addRoot(std::move(node));
    return screen.ShowQuestion(sample(french)) != nullptr;
}

}  // namespace orvanel::QuestionPreview

/*
 * Checks the view that shows one question: shuffling the answers into buttons, sliding them in,
 * judging a press, hiding wrong answers, loading a picture and naming the category. The fixture
 * opens a game screen and has it build views from the shipped layouts, so the tests read real
 * buttons, grids and sprites. Control goes from the screen's ShowQuestion into the view and comes
 * back twice: when the countdown may start, and when an answer is judged, which the test screen
 * records in answered. The screen lives for a whole test while each question gets a new view, so
 * tests with several rounds clear what the screen has recorded.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "client/foundation/ListShuffle.h"
#include "client/foundation/Rng.h"
#include "client/screens/game/CheckCategory.h"
#include "client/screens/game/GameBase.h"
#include "client/screens/game/QuestionWithImageUI.h"
#include "client/screens/game/SingleChoiceQuestionUI.h"
#include "client/ui/FlatButton.h"
#include "engine/core/CanvasScaler.h"
#include "engine/core/Layout.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Slider.h"
#include "engine/ui/widgets/Text.h"
#include "tests/client/game/GameTestSupport.h"

namespace {

using orvanel::FlatButton;
using orvanel::GameManager;
using orvanel::ListShuffle;
using orvanel::Question;
using orvanel::Rng;
using orvanel::SingleChoiceQuestionUI;
using orvanel::testing::GameEnv;
using orvanel::testing::question;
using orvanel::testing::TestGameScreen;

struct QuestionView : ::testing::Test {
    GameEnv g;
    TestGameScreen* screen = nullptr;

    void SetUp() override {
        screen = &g.env.app.openScreen<TestGameScreen>("GameScene");
        // Which of the two templates is used depends on whether the question has a picture.
        screen->SingleChoiceQuestion = {"game/SingleChoiceQuestion"};
        screen->QuestionWithImageUIObject = {"game/QuestionWithImageUIObject"};
        g.env.app.step(1);
    }
    // Sets the screen's current question as well as passing it on, so later calls that go through
    // the screen see the same question as the view.
    SingleChoiceQuestionUI& show(const Question& q) {
        screen->currentQuestion = q;
        SingleChoiceQuestionUI* ui = screen->ShowQuestion(q);
        EXPECT_NE(ui, nullptr);
        return *ui;
    }
    // Texts in button order, so a position here can be compared with correctAnswerIndex.
    static std::vector<std::string> labels(const SingleChoiceQuestionUI& ui) {
        std::vector<std::string> out;
        for (FlatButton* b : ui.buttons) out.push_back(b->Text->getText());
        return out;
    }
    static std::string spriteOf(const FlatButton* b) { return b->getComponent<engine::Image>()->sprite().path; }
};

TEST_F(QuestionView, AnswersAreShuffledIntoOneButtonEachWithEntrancesLeftRightLeftRight) {
    const Question q = question("Dakar", {"Thiès", "Saint-Louis", "Ziguinchor"});
    auto& ui = show(q);
    ASSERT_EQ(ui.buttons.size(), 4u);
    auto shown = labels(ui);
    // The shuffled order is unknown, so the texts are compared as a multiset: none may be lost and
    // none may appear twice.
    EXPECT_EQ(std::multiset<std::string>(shown.begin(), shown.end()),
              (std::multiset<std::string>{"Dakar", "Thiès", "Saint-Louis", "Ziguinchor"}));
    EXPECT_EQ(shown[static_cast<std::size_t>(ui.correctAnswerIndex)], "Dakar");
    EXPECT_EQ(ui.QuestionText->getText(), q.question.str());
    EXPECT_TRUE(screen->countdownRunning);  // no picture: the countdown starts at once
    EXPECT_EQ(screen->currentQuestionType, orvanel::QuestionType::NoImage);
    // Entrances start a whole screen width out, on the side of their column.
    const float out[] = {-1080.f, 1080.f, -1080.f, 1080.f};
    // Read before any frame has run, while the buttons still stand at their starting offsets. Even
    // positions are the left column and come from -1080, odd ones come from the right.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(ui.buttons[i]->rect().anchoredPosition().x, out[i]) << i;

    // A fifth answer gets a button without entrance.
    auto& five = show(question("Dakar", {"Thiès", "Saint-Louis", "Ziguinchor", "Kaolack"}));
    ASSERT_EQ(five.buttons.size(), 5u);
    // The fifth button already stands at its place, offset 0, before any frame has run.
    EXPECT_FLOAT_EQ(five.buttons[4]->rect().anchoredPosition().x, 0.f);
    // Each question gets its own view; the previous one is hidden.
    EXPECT_FALSE(ui.node().activeSelf());
    EXPECT_TRUE(five.node().activeSelf());
}

// Follows the place of the right answer and stops once all four places have been seen. With a fair
// shuffle, 200 tries would miss a given place with a chance of 0.75 to the power 200, about 1 in
// 10^25, so the test doesn't fail by bad luck.
TEST_F(QuestionView, EveryOrderOfAnswersComesUp) {
    std::set<int> positions;
    for (int i = 0; i < 200 && positions.size() < 4; ++i) {
        const auto answers = SingleChoiceQuestionUI::ShuffledAnswers(question("A", {"B", "C", "D"}));
        for (std::size_t k = 0; k < answers.size(); ++k)
            if (answers[k] == "A") positions.insert(static_cast<int>(k));
    }
    EXPECT_EQ(positions, (std::set<int>{0, 1, 2, 3}));
}

// Reseeding before each shuffle is needed because the generator moves on with use; the same seed
// must then give the same order.
TEST_F(QuestionView, TheSharedSeedFixesTheAnswerOrder) {
    const Question q = question("A", {"B", "C", "D", "E", "F"});
    Rng::seed(1234);
    const auto first = SingleChoiceQuestionUI::ShuffledAnswers(q);
    Rng::seed(1234);
    // The order before shuffling matters as much as the seed: the wrong answers come first and the
    // right one is added last.
    std::vector<std::string> expected = {"B", "C", "D", "E", "F", "A"};
    ListShuffle::Shuffle(expected);
    EXPECT_EQ(first, expected) << "the view shuffles with the shared generator";
    Rng::seed(1234);
    EXPECT_EQ(SingleChoiceQuestionUI::ShuffledAnswers(q), first);
}

// The right text also appears among the wrong answers here. The index is found by text, so it
// names the first button that shows it, whichever answer that button came from. The rounds repeat
// because the shuffle changes from one to the next.
TEST_F(QuestionView, RightAnswerIndexIsTheFirstOfEqualTexts) {
    for (int i = 0; i < 20; ++i) {
        auto& ui = show(question("Oui", {"Non", "Oui", "Peut-être"}));
        const auto shown = labels(ui);
        std::size_t first = 0;
        while (shown[first] != "Oui") ++first;
        EXPECT_EQ(ui.correctAnswerIndex, static_cast<int>(first));
    }
}

TEST_F(QuestionView, PressesAreJudgedOnceAndMarkTheRightButtons) {
    for (const bool pressRight : {true, false}) {
        auto& ui = show(question("Dakar", {"Thiès", "Saint-Louis", "Ziguinchor"}));
        // The screen is shared by both rounds, and the first has already left an answer in it.
        screen->answered.clear();
        const int right = ui.correctAnswerIndex;
        // Takes the button after the right one and wraps round, so a right answer at 3 gives 0.
        // With four different texts it is surely wrong.
        const int pressed = pressRight ? right : (right + 1) % 4;
        const std::string pressedText = labels(ui)[static_cast<std::size_t>(pressed)];
        // Once the buttons have slid in, a real tap.
        g.env.app.advance(1.5);
        // A tap goes to where the button is on screen, so it would miss one that is still sliding
        // in.
        g.env.app.tap(ui.buttons[static_cast<std::size_t>(pressed)]->node());
        ASSERT_EQ(screen->answered.size(), 1u);
        EXPECT_EQ(screen->answered[0].index, pressed);
        EXPECT_EQ(screen->answered[0].answer, pressedText);
        EXPECT_EQ(screen->answered[0].right, pressRight);
        for (int i = 0; i < 4; ++i) {
            const FlatButton* b = ui.buttons[static_cast<std::size_t>(i)];
            // The right button is tested first: when it is also the pressed one, it gets the
            // correct art and no button is marked wrong. After a wrong press both are marked, so
            // the player sees the right answer too.
            const std::string expected = i == right     ? "game/answer_correct"
                                         : i == pressed ? "game/answer_wrong"
                                                        : "game/answer_button";
            EXPECT_EQ(spriteOf(b), expected) << i;
            // White text goes with the two marked arts; the buttons left plain keep another
            // colour.
            EXPECT_EQ(b->Text->color() == engine::Color::white(), i == right || i == pressed) << i;
        }
        // No press counts any more on this question.
        for (FlatButton* b : ui.buttons) b->OnPressedEvent.invoke();
        // Tries both ways in, the event itself and a real tap on the right button. The recorded
        // count must stay at one.
        g.env.app.tap(ui.buttons[static_cast<std::size_t>(right)]->node());
        EXPECT_EQ(screen->answered.size(), 1u);
    }
}

// Two are hidden when there are that many, otherwise as many as there are. In the last case a
// wrong answer has the same text as the right one and is spared, which leaves a single answer to
// hide.
TEST_F(QuestionView, FiftyHidesTwoWrongAnswersAtMost) {
    const struct {
        std::vector<std::string> wrong;
        int hidden;
    } cases[] = {{{"Thiès", "Saint-Louis", "Ziguinchor"}, 2}, {{"Thiès"}, 1}, {{"Dakar", "Thiès"}, 1}};
    for (const auto& c : cases) {
        auto& ui = show(question("Dakar", c.wrong));
        screen->currentQuestion = question("Dakar", c.wrong);
        // The view gets the screen as an argument and can compare its buttons with the screen's
        // current question.
        ui.ExecuteFifty(*screen);
        int hidden = 0;
        for (FlatButton* b : ui.buttons) {
            if (b->node().activeInHierarchy()) continue;
            ++hidden;
            // Judged by text, so a duplicate of the right answer may not disappear either.
            EXPECT_NE(b->Text->getText(), "Dakar");
        }
        EXPECT_EQ(hidden, c.hidden);
        // The gaps are read after the hiding, when the grid must have 10 units both ways.
        const auto* grid = ui.AnswerButtonsList->getComponent<engine::GridLayoutGroup>();
        EXPECT_EQ(grid->spacing.x, 10.f);
        EXPECT_EQ(grid->spacing.y, 10.f);
    }
}

TEST_F(QuestionView, GridHasTwoColumnsOfTallCells) {
    auto& ui = show(question("Dakar", {"Thiès", "Saint-Louis", "Ziguinchor"}));
    // The cell width is derived from the width of the list, which is known only after layout has
    // run.
    g.env.app.step(2);
    const auto* grid = ui.AnswerButtonsList->getComponent<engine::GridLayoutGroup>();
    EXPECT_FLOAT_EQ(grid->cellSize.x, ui.AnswerButtonsList->rect().size().x / 2.f);
    EXPECT_FLOAT_EQ(grid->cellSize.y, 412.f);
}

// The shipped answer template, in both question views: each answer comes in from off screen on
// its column's side and stops where the grid put its cell, never past it, and stays there.
TEST_F(QuestionView, AnswersSlideFromOffScreenToTheirCellAndStop) {
    // An empty address gives the plain view and any other the picture view. No reply is scripted
    // for this picture, so the slide must not depend on its arrival.
    for (const char* picture : {"", "https://img.test/static/none.svg"}) {
        SCOPED_TRACE(*picture ? "with picture" : "without picture");
        auto& ui = show(question("Dakar", {"Thiès", "Saint-Louis", "Ziguinchor"}, picture));
        ASSERT_EQ(ui.buttons.size(), 4u);
        const float screenWidth = engine::CanvasScaler::currentCanvasSize().x;
        // The grid places the button's parent, and the button slides inside it. The cell is
        // therefore the target, and it is measured anew each time in case the layout moves.
        auto cellOf = [&](FlatButton* b) { return b->node().parent()->rect().worldRect(); };
        auto boxOf = [](FlatButton* b) { return b->node().rect().worldRect(); };
        g.env.app.step(1);
        for (std::size_t i = 0; i < 4; ++i) {
            // The left column has to end at or before the left edge, the right column to begin at
            // or after the right edge, with half a unit allowed for rounding.
            const auto box = boxOf(ui.buttons[i]);
            if (i % 2 == 0) EXPECT_LE(box.xMax(), 0.5f) << i << " starts on screen";
            else EXPECT_GE(box.x, screenWidth - 0.5f) << i << " starts on screen";
        }
        // Checked on each of 90 frames, because a button that overshoots and returns would look
        // right at the end.
        for (int frame = 0; frame < 90; ++frame) {
            g.env.app.step(1);
            for (std::size_t i = 0; i < 4; ++i) {
                const auto box = boxOf(ui.buttons[i]);
                const auto cell = cellOf(ui.buttons[i]);
                // The left column travels rightwards, so its x may not exceed that of the cell;
                // for the right column the comparison is turned round.
                if (i % 2 == 0) EXPECT_LE(box.x, cell.x + 0.5f) << i << " passes its place at frame " << frame;
                else EXPECT_GE(box.x, cell.x - 0.5f) << i << " passes its place at frame " << frame;
            }
        }
        // By now the slide must be over, with place and width equal to those of the cell.
        for (std::size_t i = 0; i < 4; ++i) {
            const auto box = boxOf(ui.buttons[i]);
            const auto cell = cellOf(ui.buttons[i]);
            EXPECT_NEAR(box.x, cell.x, 0.5f) << i;
            EXPECT_NEAR(box.y, cell.y, 0.5f) << i;
            EXPECT_NEAR(box.width, cell.width, 0.5f) << i;
        }
        // Two columns on screen: left cells in the left half, right cells in the right half.
        const auto list = ui.AnswerButtonsList->rect().worldRect();
        // The buttons could match their cells while the grid itself was wrong, so the cells are
        // checked on their own: each in its half of the list and inside the screen.
        for (std::size_t i = 0; i < 4; ++i) {
            const auto cell = cellOf(ui.buttons[i]);
            const float middle = list.x + list.width / 2.f;
            if (i % 2 == 0) EXPECT_LE(cell.xMax(), middle + 0.5f) << i;
            else EXPECT_GE(cell.x, middle - 0.5f) << i;
            EXPECT_GE(cell.x, -0.5f);
            EXPECT_LE(cell.xMax(), screenWidth + 0.5f);
        }
    }
}

// An address that the scripted transport answers; the request never leaves the test.
constexpr const char* pictureUrl = "https://img.test/static/q5.svg";
constexpr const char* pictureBytes =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="9"><rect width="16" height="9" fill="#2EC4B6"/></svg>)";

// A player shouldn't lose time while the picture loads. The reply is held back for 5 polls, so
// after 3 frames there is neither sprite nor countdown, and both must be there once the app is
// idle.
TEST_F(QuestionView, CountdownStartsOnlyOnceThePictureIsShown) {
    g.transport().add("GET", pictureUrl, {.status = 200, .body = pictureBytes, .delayPolls = 5});
    auto& ui = show(question("Dakar", {"Thiès", "Saint-Louis", "Ziguinchor"}, pictureUrl));
    EXPECT_NE(dynamic_cast<orvanel::QuestionWithImageUI*>(&ui), nullptr);
    EXPECT_EQ(screen->currentQuestionType, orvanel::QuestionType::WithImage);
    EXPECT_FALSE(screen->countdownRunning);
    ASSERT_NE(g.transport().last(), nullptr);
    // The request is marked as an image and carries no headers at all, unlike what a call to the
    // game's service may need.
    EXPECT_TRUE(g.transport().last()->image);
    EXPECT_TRUE(g.transport().last()->headers.empty());
    g.env.app.step(3);
    EXPECT_FALSE(screen->countdownRunning);
    EXPECT_EQ(ui.QuestionImage->resolvedSprite(), nullptr);
    g.env.app.stepUntilIdle();
    EXPECT_TRUE(screen->countdownRunning);
    ASSERT_NE(ui.QuestionImage->resolvedSprite(), nullptr);
    // 16 is the width written in the SVG, which shows that the sprite came from the reply and not
    // from a placeholder.
    EXPECT_FLOAT_EQ(ui.QuestionImage->resolvedSprite()->width(), 16.f);
}

// Covers the three ways to fail: an error status, no connection, and a good status with a body
// that can't be decoded. In each the countdown stays stopped, but the question can still be
// answered.
TEST_F(QuestionView, PictureThatNeverArrivesKeepsTheCountdownStopped) {
    const struct {
        const char* what;
        engine::ScriptedTransport::Reply reply;
    } failures[] = {
        {"not found", {.status = 404, .body = "missing"}},
        {"network", {.networkError = "Connection refused"}},
        {"not a picture", {.status = 200, .body = "garbage bytes"}},
    };
    for (const auto& f : failures) {
        g.transport().add("GET", pictureUrl, f.reply);
        screen->answered.clear();
        auto& ui = show(question("Dakar", {"Thiès", "Saint-Louis", "Ziguinchor"}, pictureUrl));
        g.env.app.stepUntilIdle();
        // An extra second, so that a countdown started late by some delay would be noticed as
        // well.
        g.env.app.advance(1.0);
        EXPECT_FALSE(screen->countdownRunning) << f.what;
        EXPECT_EQ(ui.QuestionImage->resolvedSprite(), nullptr) << f.what;
        // The answers still work.
        ui.buttons[0]->OnPressedEvent.invoke();
        EXPECT_EQ(screen->answered.size(), 1u) << f.what;
    }
}

TEST_F(QuestionView, ChronoShowsWholeSecondsAndCanBeHidden) {
    auto& ui = show(question("Dakar", {"Thiès"}));
    ui.SetChrono(15);
    EXPECT_EQ(ui.ChronoText->getText(), "15");
    // Zero is written out as a digit; the label isn't emptied at the end of the time.
    ui.SetChrono(0);
    EXPECT_EQ(ui.ChronoText->getText(), "0");
    EXPECT_TRUE(ui.Chrono->activeSelf());
    // Hides the chrono's node as a whole, where SetChrono changes just its text.
    ui.DeactivateChrono();
    EXPECT_FALSE(ui.Chrono->activeSelf());
}

TEST_F(QuestionView, CategoryViewByIdAndTheChristmasSeason) {
    auto& ui = show(question("Dakar", {"Thiès"}));
    auto* view = ui.Caterory->getComponent<orvanel::CheckCategory>();
    ASSERT_NE(view, nullptr);
    g.categories->Categories.clear();
    view->categoryText->setText("before");
    // Even christmas, which needs no entry of its own, is ignored while the category list is
    // empty.
    view->UpdateCategory("christmas");  // an empty list changes nothing
    EXPECT_EQ(view->categoryText->getText(), "before");

    g.categories->Categories = {{"music", "Musique", {}}, {"history", "Histoire", {}}};
    // The order of the cases matters, as an unknown id leaves the view as it was: the last two
    // rows expect what the music row left behind. Christmas has a fixed picture and text though it
    // isn't in the list.
    const struct {
        const char* id;
        const char* sprite;
        const char* text;
    } cases[] = {
        {"history", "categories_Images/history", "Histoire"},
        {"christmas", "categories_Images/christmas", "Christmas"},
        {"music", "categories_Images/music", "Musique"},
        {"sports", "categories_Images/music", "Musique"},  // unknown: unchanged
        {"../secret", "categories_Images/music", "Musique"},
    };
    for (const auto& c : cases) {
        view->UpdateCategory(c.id);
        EXPECT_EQ(view->CategoryImage->sprite().path, c.sprite) << c.id;
        EXPECT_EQ(view->categoryText->getText(), c.text) << c.id;
    }
    // The view holds the two listed categories; showing christmas added none.
    EXPECT_EQ(view->categories.size(), 2u);
    // Loading a question shows its category.
    g.categories->Categories = {{"geography", "Géographie", {}}};
    // No call to UpdateCategory here: building the view for a question whose category is geography
    // is enough to fill it.
    auto& next = show(question("Dakar", {"Thiès"}));
    auto* shown = next.Caterory->getComponent<orvanel::CheckCategory>();
    EXPECT_EQ(shown->categoryText->getText(), "Géographie");
    EXPECT_EQ(shown->CategoryImage->sprite().path, "categories_Images/geography");
}

// The layout check returns a list of problems, so an empty list is the pass. This part runs each
// time, while the pictures below need the environment variable.
TEST_F(QuestionView, TemplatesBindEveryFieldAndRender) {
    for (const char* path : {"game/SingleChoiceQuestion", "game/QuestionWithImageUIObject", "game/AnswerButton"})
        EXPECT_EQ(engine::Layout::check(path), std::vector<std::string>{}) << path;

    // With QUIZ_RENDER_DIR set, pictures of both views in both languages for a look by eye.
    const char* dir = std::getenv("QUIZ_RENDER_DIR");
    // The usual end of the test, with the templates already checked.
    if (!dir) return;
    g.categories->Categories = {{"geography", "Géographie", {}}, {"history", "History", {}}};
    // Borrows a shipped category picture as the body of the reply, so the rendering shows a real
    // image without any network.
    auto picture = engine::Resources::loadBytes("categories_Images/history", engine::ResourceKind::Sprite);
    ASSERT_TRUE(picture);
    g.transport().add("GET", pictureUrl, {.status = 200, .body = *picture, .sticky = true});
    Question fr = question("Dakar", {"Thiès", "Saint-Louis", "Ziguinchor"});
    Question en = question("Ferdinand Magellan's fleet, completed by Juan Sebastián Elcano",
                           {"Vasco da Gama", "Christopher Columbus", "James Cook"}, pictureUrl);
    // Long texts on purpose, to show how the question and its answers wrap beside a picture.
    en.question = "Which expedition was the first to sail all the way around the world, between 1519 and 1522?";
    en.category = "history";
    const struct {
        const char* file;
        Question q;
        bool judge;
    } shots[] = {
        {"question-fr.png", fr, false}, {"question-en-picture.png", en, false}, {"question-fr-judged.png", fr, true}};
    for (const auto& shot : shots) {
        auto& ui = show(shot.q);
        g.env.app.stepUntilIdle();
        // Idle means that the picture has arrived; the buttons then get time to finish sliding
        // before the capture.
        g.env.app.advance(1.5);
        if (shot.judge) {
            screen->currentQuestion = shot.q;
            ui.ExecuteFifty(*screen);
            // Looks for a button that is wrong and still visible. Two of the three wrong answers
            // are hidden, so one remains and the search always ends within the four buttons.
            int wrong = 0;
            while (wrong == ui.correctAnswerIndex ||
                   !ui.buttons[static_cast<std::size_t>(wrong)]->node().activeInHierarchy())
                ++wrong;
            // Judges the answer directly, without a tap, so one picture shows the hidden, wrong
            // and correct states together.
            ui.OnQuestionAnswered(wrong);
        }
        // Lets the new art and layout reach the screen before it is captured.
        g.env.app.step(2);
        EXPECT_TRUE(engine::UiSystem::get().captureNow((std::filesystem::path(dir) / shot.file).string()));
    }
}

}  // namespace

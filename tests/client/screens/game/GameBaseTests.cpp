/*
 * Drives one bare game screen by hand, with no question flow around it, to pin down its countdown,
 * the colour of its time bar and the pricing of the two bonuses. The fixture builds the widgets
 * that the screen writes to and hangs them on its public fields; a test then sets fields, calls a
 * method and reads widgets and state back. Bonus state lives in three places: the use counts are
 * static in GameManager, the prices and per-question lists sit on the screen, and the coins belong
 * to the player. A use has to move all three together, which is why the bonus tests check them
 * side by side.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/screens/game/GameBase.h"
#include "client/screens/game/SingleChoiceQuestionUI.h"
#include "client/ui/FlatButton.h"
#include "engine/services/RecordingAnalytics.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Slider.h"
#include "engine/ui/widgets/Text.h"
#include "tests/client/game/GameTestSupport.h"

namespace {

using engine::Color;
using orvanel::GameBase;
using orvanel::GameManager;
using orvanel::testing::GameEnv;
using orvanel::testing::question;
using orvanel::testing::TestGameScreen;

struct GameScreenTest : ::testing::Test {
    GameEnv g;
    TestGameScreen* screen = nullptr;
    engine::Slider* bar = nullptr;
    engine::Image* fill = nullptr;

    // All fields are wired before the first step, so whatever the screen does on its first frame
    // already finds its widgets and layout paths.
    void SetUp() override {
        screen = &g.env.app.openScreen<TestGameScreen>("GameScene");
        engine::Node& root = screen->node();
        bar = &root.createChild("chronoSlider").addComponent<engine::Slider>();
        fill = &root.createChild("content").addComponent<engine::Image>();
        screen->chronoSlider = bar;
        screen->content = fill;
        // Templates are given by layout path. The bonus tests need them, because ShowQuestion
        // builds a real answer view from them.
        screen->SingleChoiceQuestion = {"game/SingleChoiceQuestion"};
        screen->QuestionWithImageUIObject = {"game/QuestionWithImageUIObject"};
        screen->CoinsText = &root.createChild("CoinsText").addComponent<engine::Text>();
        screen->RightAnswersText = &root.createChild("RightAnswersText").addComponent<engine::Text>();
        screen->FiftyAnswersText = &root.createChild("FiftyAnswersText").addComponent<engine::Text>();
        screen->RightAnswerButton = &root.createChild("RightAnswerButton");
        // art() reads the button's Image without checking for null, so both bonus buttons must
        // carry one.
        screen->RightAnswerButton->addComponent<engine::Image>();
        screen->FiftyAnswerButton = &root.createChild("FiftyAnswerButton");
        screen->FiftyAnswerButton->addComponent<engine::Image>();
        g.env.app.step(1);
    }
    // Writes the player's balance and nothing else: labels and button art keep their old state
    // until the screen redraws them.
    void setCoins(int coins) { g.players->Player->coins = coins; }
    std::string art(engine::Node* button) const { return button->getComponent<engine::Image>()->sprite().path; }
};

// ---- countdown ----

TEST_F(GameScreenTest, TickCountsDownRedrawsTheBarAndReportsWholeSeconds) {
    // Must be set before InitChrono, which takes both the bar's maximum and its starting value
    // from the time remaining.
    screen->timeRemaining = 15.f;
    screen->InitChrono();
    EXPECT_FLOAT_EQ(bar->maxValue, 15.f);
    EXPECT_FLOAT_EQ(bar->value(), 15.f);

    // Stopped: nothing moves.
    EXPECT_FALSE(screen->TickCountdown(2.f));
    EXPECT_FLOAT_EQ(screen->timeRemaining, 15.f);

    // Steps that add up exactly in binary.
    screen->StartCountdown();
    // The first 1/32 s stays under the 0.05 s redraw limit. The second brings the sum to 0.0625 s,
    // so the bar jumps straight to 15 - 0.0625 = 14.9375 and the redraw timer, time, returns to 0.
    EXPECT_FALSE(screen->TickCountdown(0.03125f));
    EXPECT_FLOAT_EQ(bar->value(), 15.f);  // redrawn at most every 0.05 s
    EXPECT_FALSE(screen->TickCountdown(0.03125f));
    EXPECT_FLOAT_EQ(bar->value(), 14.9375f);
    EXPECT_FLOAT_EQ(screen->time, 0.f);
    int seconds = 0;
    // Adds up the bool results. With 0.0625 s already gone, 15 more steps of 0.0625 s make exactly
    // 1 s, so a single call returns true and accTime ends at 0.
    for (int frame = 0; frame < 15; ++frame) seconds += screen->TickCountdown(0.0625f);  // to 1 s
    EXPECT_EQ(seconds, 1);
    EXPECT_FLOAT_EQ(screen->accTime, 0.f);
    EXPECT_FLOAT_EQ(screen->timeRemaining, 14.f);
    EXPECT_FLOAT_EQ(bar->value(), 14.f);

    // Stopping keeps what was accumulated: accTime carries over to the next question.
    for (int frame = 0; frame < 8; ++frame) screen->TickCountdown(0.0625f);
    screen->StopCountdown();
    EXPECT_FLOAT_EQ(screen->accTime, 0.5f);
    // Even a step of 5 s is ignored while stopped: no second is reported and the half second
    // already gathered stays.
    EXPECT_FALSE(screen->TickCountdown(5.f));
    EXPECT_FLOAT_EQ(screen->accTime, 0.5f);
    screen->StartCountdown();
    // The kept 0.5 s counts on: 0.75 s reports nothing, and the next quarter completes the second.
    EXPECT_FALSE(screen->TickCountdown(0.25f));
    EXPECT_TRUE(screen->TickCountdown(0.25f));
}

TEST_F(GameScreenTest, BarColourBlendsOnlyInsideItsRanges) {
    // Blue takes no part in any of the blends, so a bar that was left alone can't be mistaken for
    // a blended one.
    const Color full{0, 1, 0, 1}, middle{1, 1, 0, 1}, low{1, 0, 0, 1}, before{0, 0, 1, 1};
    screen->fullColor = full;
    screen->middleColor = middle;
    screen->lowColor = low;
    screen->startOfLerp = 10.f;
    screen->middleOfLerp = 5.f;
    screen->speedLerpToYellow = 10.f;
    screen->speedLerpToRed = 5.f;
    const struct {
        float remaining;
        Color expected;
    } cases[] = {
        {11.f, before},                          // above startOfLerp: untouched
        {10.f, Color::lerp(middle, full, 1.f)},  // at startOfLerp
        {7.5f, Color::lerp(middle, full, 0.75f)},
        {5.01f, Color::lerp(middle, full, 0.501f)},
        {5.f, before},  // exactly middleOfLerp: untouched
        {4.99f, Color::lerp(low, middle, 0.998f)},
        {2.5f, Color::lerp(low, middle, 0.5f)},
        {0.f, low},
        {-0.5f, before},  // below 0: untouched
    };
    for (const auto& c : cases) {
        // Reset for each case, otherwise an untouched bar would show the colour of the case before
        // it.
        fill->setColor(before);
        screen->timeRemaining = c.remaining;
        screen->LerpColor();
        EXPECT_NEAR(fill->color().r, c.expected.r, 1e-4) << c.remaining;
        EXPECT_NEAR(fill->color().g, c.expected.g, 1e-4) << c.remaining;
        EXPECT_NEAR(fill->color().b, c.expected.b, 1e-4) << c.remaining;
    }
    // A divisor smaller than the range clamps the blend at the full colour.
    screen->speedLerpToYellow = 2.f;
    // 8 / 2 gives a factor of 4, which is limited to 1 and so yields the full colour itself.
    screen->timeRemaining = 8.f;
    screen->LerpColor();
    EXPECT_EQ(fill->color(), full);
}

// ---- bonuses ----

TEST_F(GameScreenTest, PriceLabelsAndArtFollowCountsCoinsAndUse) {
    screen->b_list = GameManager::GetBonus();
    screen->UpdatePriceLabels();
    EXPECT_EQ(screen->FiftyAnswersText->getText(), "100");
    EXPECT_EQ(screen->RightAnswersText->getText(), "400");
    GameManager::fiftyAnswerCount = 3;
    GameManager::rightAnswerCount = 2;
    screen->UpdatePriceLabels();
    EXPECT_EQ(screen->FiftyAnswersText->getText(), "300");
    EXPECT_EQ(screen->RightAnswersText->getText(), "800");

    // The limits follow the raised prices of 300 and 800, and having exactly the price is enough.
    const struct {
        int coins;
        bool fiftyActive, rightActive;
    } cases[] = {{0, false, false}, {299, false, false}, {300, true, false}, {799, true, false}, {800, true, true}};
    for (const auto& c : cases) {
        setCoins(c.coins);
        screen->UpdateBonus();
        EXPECT_EQ(art(screen->FiftyAnswerButton), c.fiftyActive ? "shared/bonus_div" : "shared/bonus_inactive_bg")
            << c.coins;
        EXPECT_EQ(art(screen->RightAnswerButton), c.rightActive ? "shared/bonus_div" : "shared/bonus_inactive_bg")
            << c.coins;
    }
    // The balance is still 800 from the last case, enough for both bonuses, so the used entry
    // alone turns the fifty button off.
    screen->currentBonusList = {"fifty"};
    screen->UpdateBonus();
    EXPECT_EQ(art(screen->FiftyAnswerButton), "shared/bonus_inactive_bg");
    EXPECT_EQ(art(screen->RightAnswerButton), "shared/bonus_div");
}

TEST_F(GameScreenTest, UsingBonusesChargesTheScreensPriceOncePerQuestion) {
    engine::RecordingAnalytics::Installed analytics;
    // The balance runs 1000, 900, 500, 300 as 100, 400 and then 200 are charged.
    setCoins(1000);
    screen->b_list = GameManager::GetBonus();
    screen->currentQuestion = question("Dakar", {"Thiès", "Saint-Louis", "Ziguinchor"});
    // The bonuses act on the buttons of the view being shown, so a question has to be on screen
    // before one is used.
    auto* ui = screen->ShowQuestion(screen->currentQuestion);
    ASSERT_NE(ui, nullptr);

    screen->OnBonusUsed("fifty");
    EXPECT_EQ(screen->fiftyBonuses, 1);
    EXPECT_EQ(screen->currentBonusList, std::vector<std::string>{"fifty"});
    EXPECT_EQ(screen->currentBonusPriceList, std::vector<int>{100});
    EXPECT_EQ(g.players->Player->coins, 900);
    EXPECT_EQ(screen->CoinsText->getText(), "900");
    // A use raises the shared count from 1 to 2 and sets the screen's price to 2 x 100 for the
    // next time.
    EXPECT_EQ(GameManager::fiftyAnswerCount, 2);
    EXPECT_EQ(screen->b_list[0].price, 200);
    int hidden = 0;
    for (auto* b : ui->buttons) hidden += !b->node().activeInHierarchy();
    EXPECT_EQ(hidden, 2);

    // 900 coins would cover the new price of 200, so the refusal comes from the entry in
    // currentBonusList.
    screen->OnBonusUsed("fifty");  // once per question
    EXPECT_EQ(screen->fiftyBonuses, 1);
    EXPECT_EQ(g.players->Player->coins, 900);

    screen->OnBonusUsed("right_answer");
    EXPECT_EQ(screen->rightAnswerBonuses, 1);
    EXPECT_EQ(screen->currentBonusPriceList, (std::vector<int>{100, 400}));
    EXPECT_EQ(g.players->Player->coins, 500);
    EXPECT_EQ(GameManager::rightAnswerCount, 2);
    EXPECT_EQ(screen->b_list[1].price, 800);
    EXPECT_EQ(art(screen->FiftyAnswerButton), "shared/bonus_inactive_bg");
    EXPECT_EQ(art(screen->RightAnswerButton), "shared/bonus_inactive_bg");

    // The next question: the raised prices are charged.
    screen->ClearBonusLists();
    // Clearing empties the two per-question lists but leaves counts and prices alone, hence 200
    // instead of 100.
    screen->OnBonusUsed("fifty");
    EXPECT_EQ(screen->currentBonusPriceList, std::vector<int>{200});
    EXPECT_EQ(g.players->Player->coins, 300);
    screen->OnBonusUsed("right_answer");  // 800 needed, 300 left
    // This counter spans the questions of the screen: it still holds the use from the previous
    // question.
    EXPECT_EQ(screen->rightAnswerBonuses, 1);
    EXPECT_EQ(screen->currentBonusPriceList, std::vector<int>{200});
    // Bonus events are the screen's to log, not the shared rules'.
    EXPECT_TRUE(analytics->names().empty());
}

TEST_F(GameScreenTest, ChargedPriceIsTheScreensOwnWhenCountsStartRaised) {
    // Counts left raised by an earlier screen: the label and the required price say 300, the
    // first use on this screen charges its own 100.
    GameManager::fiftyAnswerCount = 3;
    setCoins(300);
    screen->b_list = GameManager::GetBonus();
    screen->currentQuestion = question("Dakar", {"Thiès", "Saint-Louis", "Ziguinchor"});
    screen->ShowQuestion(screen->currentQuestion);
    screen->UpdatePriceLabels();
    EXPECT_EQ(screen->FiftyAnswersText->getText(), "300");
    screen->OnBonusUsed("fifty");
    EXPECT_EQ(screen->currentBonusPriceList, std::vector<int>{100});
    EXPECT_EQ(g.players->Player->coins, 200);
    // The count goes on from 3 to 4 and the screen's price is recomputed from it, 4 x 100, so
    // price and label agree again after one use.
    EXPECT_EQ(GameManager::fiftyAnswerCount, 4);
    EXPECT_EQ(screen->b_list[0].price, 400);

    // Below the shown price nothing happens, whatever the screen's own price.
    screen->ClearBonusLists();
    // One coin short of 3 x 100. The screen's own price is put back to 100 to show that the
    // affordable figure doesn't decide.
    setCoins(299);
    GameManager::fiftyAnswerCount = 3;
    screen->b_list[0].price = 100;
    screen->OnBonusUsed("fifty");
    EXPECT_TRUE(screen->currentBonusPriceList.empty());
    EXPECT_EQ(g.players->Player->coins, 299);
}

// A use needs an entry for that bonus in b_list. With an empty list or an unlisted name, nothing
// is charged or recorded, however many coins there are.
TEST_F(GameScreenTest, UnknownBonusAndMissingListDoNothing) {
    setCoins(5000);
    screen->OnBonusUsed("fifty");  // no list taken yet
    EXPECT_TRUE(screen->currentBonusList.empty());
    screen->b_list = GameManager::GetBonus();
    screen->OnBonusUsed("double");
    EXPECT_TRUE(screen->currentBonusList.empty());
    EXPECT_EQ(g.players->Player->coins, 5000);
}

TEST_F(GameScreenTest, CoinsAreWrittenWithThousandsSeparators) {
    screen->ShowCoins(1234567);
    EXPECT_EQ(screen->CoinsText->getText(), "1,234,567");
    screen->ShowCoins(999);
    EXPECT_EQ(screen->CoinsText->getText(), "999");
    // The separator follows the language setting. French groups with U+202F, a narrow no-break
    // space; the escape takes exactly four hex digits, so the zeros after it are ordinary text.
    engine::Settings::setString("language_code", "fr");
    EXPECT_EQ(GameBase::FormatThousands(12000), "12\u202f000");
}

}  // namespace

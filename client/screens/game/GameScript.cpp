/*
 * Plays one solo game from the first question to the end screen. GetQuestion fetches, gotQuestion
 * shows, and a press, the right-answer bonus or the time-out stops the clock and posts a result.
 * The reply refreshes the local copy of the game; after a press or a bonus AdvanceToNextQuestion
 * then fetches again or ends, while a time-out ends at once. A first wrong answer can detour
 * through the second-chance popup, whose outcome comes back as settings flags read in AfterClose.
 * Replies are wrapped by whileOnScreen, and ended_ lets the end happen once.
 */
#include "client/screens/game/GameScript.h"

#include <algorithm>
#include <utility>

#include "client/analytics/FirebaseManager.h"
#include "client/economy/AdsServiceController.h"
#include "client/foundation/BackgroundMusic.h"
#include "client/foundation/Format.h"
#include "client/foundation/PrefKeys.h"
#include "client/game/GameManager.h"
#include "client/player/CategoryManager.h"
#include "client/player/PlayerManager.h"
#include "client/screens/game/SingleChoiceQuestionUI.h"
#include "client/screens/game/SoloGamePopupContoller.h"
#include "client/screens/profile/AvatarScript.h"
#include "client/ui/OpenScene.h"
#include "client/ui/UiSound.h"
#include "client/ui/anim/GameAnimations.h"
#include "engine/core/Node.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/ui/media/AudioSource.h"
#include "engine/ui/widgets/CanvasGroup.h"  // GameAnimations.h needs it complete
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Text.h"

namespace orvanel {

namespace {

constexpr const char* kChristmas = "christmas";

// A reply for this screen, run only while it lives; one that comes after the player left is
// noted and dropped (the session in GameManager has already taken it).
template <typename F>
auto whileOnScreen(const GameScript* screen, const char* what, F&& f) {
    // The wrapped function usually holds a bare pointer to the screen, so the token is checked
    // before it runs. The text in what is kept by pointer and must outlive the request; the
    // callers pass literals.
    return [token = screen->lifetime(), what, fn = std::forward<F>(f)](auto&&... args) mutable -> void {
        // Two tests are needed: the token may have expired, or its object may still exist with
        // alive already false.
        const auto life = token.lock();
        if (!life || !life->alive) {
            engine::Log::info("GameScene: {} came after the game screen closed; dropped", what);
            return;
        }
        fn(std::forward<decltype(args)>(args)...);
    };
}

// Answers true whenever there is no list to compare with. The result only decides whether a log
// line is written; a question of an unknown category is still shown.
bool knownCategory(const std::string& id) {
    if (id == kChristmas) return true;
    if (!CategoryManager::Instance) return true;  // nothing to tell it by
    const auto& list = CategoryManager::Instance->Categories;
    if (list.empty()) return true;
    return std::any_of(list.begin(), list.end(), [&](const Category& c) { return c.id == id; });
}

}  // namespace

void GameScript::declare(engine::Fields<GameScript>& f) {
    f.inherit<GameBase>();
    f.component("ScoreText", &GameScript::ScoreText);
    f.component("PlayerNameText", &GameScript::PlayerNameText);
    f.node("playerInfo", &GameScript::playerInfo);
    f.node("InfoPlayerBackground", &GameScript::InfoPlayerBackground);
    f.node("dot_content", &GameScript::dot_content);
    f.node("avatar", &GameScript::avatar);
    f.sprite("rightAnswer_dot", &GameScript::rightAnswer_dot);
    f.sprite("wrongAnswer_dot", &GameScript::wrongAnswer_dot);
    f.component("audioSource", &GameScript::audioSource);
    f.value("QUESTION_COUNT", &GameScript::QUESTION_COUNT);
    f.value("soloGameMaxCount", &GameScript::soloGameMaxCount);
    // Declared again so that the layout's bonus buttons come through the check below.
    f.handler("OnBonusUsed", &GameScript::OnBonusUsed);
}

void GameScript::start() {
    // The screen's music is the game's music source unless the layout gives one of its own.
    if (!audioSource) audioSource = node().getComponent<engine::AudioSource>();
    if (!audioSource && BackgroundMusic::Instance) audioSource = BackgroundMusic::Instance->audioSource;
    // These values live in the settings and survive a game. An old incorrect_count would withhold
    // the second chance, and an old close flag would make AfterClose or a pause post an answer
    // nobody gave.
    engine::Settings::setInt(PrefKeys::incorrect_count, 0);
    engine::Settings::setInt(PrefKeys::close_solo_game_popup, 0);
    // Replaces any value from the layout, and must come before InitChrono, which takes it as the
    // length of the bar.
    timeRemaining = kGameSeconds;

    refreshGame();
    if (!Game) engine::Log::info("GameScene: no game of the signed-in player in the open session");
    if (avatar && Game && Game->player)
        if (auto* picture = avatar->getComponentInChildren<AvatarScript>(true)) picture->LoadImage(*Game->player);

    GetQuestion();
    if (playerInfo)
        if (auto* anim = playerInfo->getComponent<PlayerInfoAnimation>()) anim->OnEnableAnimation();
    if (InfoPlayerBackground)
        if (auto* anim = InfoPlayerBackground->getComponent<TextDisplayAnimations>()) anim->DisplayTextAnimation();
    // A copy of this screen's own: OnBonusUsed raises prices in it as bonuses are used.
    b_list = GameManager::GetBonus();
    startMusic();
    UpdateBonus();
    InitChrono();
}

// Takes a copy, so a new reply shows up here only after another call. When the session has no game
// of the player, the previous copy stays in use.
void GameScript::refreshGame() {
    const orvanel::Game* own = GameManager::Instance ? GameManager::Instance->GetPlayerGame() : nullptr;
    if (own) Game = *own;
    if (Game && Game->player) ShowCoins(Game->player->coins);
}

void GameScript::startMusic() {
    if (audioSource && engine::Settings::getInt(PrefKeys::music_enabled) == 1) {
        audioSource->loop = true;
        // The source may be the shared background music, already playing; the test keeps it from
        // being started over.
        if (!audioSource->isPlaying()) audioSource->play();
    }
}

void GameScript::stopMusic() {
    // If the source is the one of BackgroundMusic, this silences that too, until startMusic runs
    // again.
    if (audioSource) audioSource->stop();
}

// ---- questions ----

void GameScript::GetQuestion() {
    if (!GameManager::Instance) return;
    GameManager::Instance->GetQuestion(
        whileOnScreen(this, "a question", [this](const Question& q) { gotQuestion(q); }));
}

void GameScript::gotQuestion(const Question& question) {
    // A question can still arrive after the game has ended; showing it would start the clock
    // again.
    if (ended_) return;
    // A question nobody can answer is not shown: the clock stays stopped, as after a failed fetch.
    if (question.correct_answer.empty() || question.incorrect_answers.empty()) {
        engine::Log::info("GameScene: question {} came without answers; not shown", question.question_id);
        return;
    }
    if (!knownCategory(question.category.str()))
        engine::Log::info("GameScene: question {} has the unknown category \"{}\"", question.question_id,
                          question.category.str());
    currentQuestion = question;
    // Reset before ShowQuestion, because loading the view starts the countdown and with it this
    // count.
    remainingQuestionTime = 0.f;
    SingleChoiceQuestionUI* shown = ShowQuestion(question);
    if (!shown) return;
    // Where the right answer landed, for the developer console (scripted runs seed the order).
    engine::Log::info("GameScene: question {} of {} shown, the right answer in place {}", question.question_id,
                      currentIndex + 1, shown->correctAnswerIndex);
    shown->DeactivateChrono();
    if (PlayerNameText && Game && Game->player)
        PlayerNameText->setText(Format::UpperCase(PlayerManager::createConcatPlayerName(*Game->player)));
    showScore();
}

void GameScript::showScore() {
    // While a question is on screen, currentIndex equals the number of questions before it: a
    // score of 3 on the fifth question reads "3 / 4".
    if (ScoreText) ScoreText->setText(std::to_string(Game ? Game->score : 0) + " / " + std::to_string(currentIndex));
}

// Null both when there is no view and when the view is of another type, so callers test the
// result.
SingleChoiceQuestionUI* GameScript::view() const { return dynamic_cast<SingleChoiceQuestionUI*>(questionUI); }

void GameScript::retireAnswers() {
    // A judged question's buttons no longer answer: under another name, a script waiting for
    // "Answer0" waits for the next question, not for the one still shown with its verdict.
    SingleChoiceQuestionUI* ui = view();
    if (!ui || !ui->AnswerButtonsList) return;
    for (std::size_t i = 0; i < ui->AnswerButtonsList->childCount(); ++i) {
        engine::Node& cell = ui->AnswerButtonsList->child(i);
        // "Answer0" becomes "Answered0". The second test makes a repeated call harmless, since
        // "Answered0" also starts with "Answer" and would otherwise turn into "Answereded0".
        if (cell.name().starts_with("Answer") && !cell.name().starts_with("Answered"))
            cell.setName("Answered" + cell.name().substr(6));
    }
}

// ---- the clock ----

void GameScript::update(float dt) {
    if (!countdownRunning) return;
    // Counted only while the clock runs, so waiting for a reply or a popup does not lengthen the
    // player's time.
    remainingQuestionTime += dt;
    const bool second = TickCountdown(dt);
    UpdatePriceLabels();
    if (second) onWholeSecond();
}

void GameScript::onWholeSecond() {
    if (timeRemaining > 0.f) return;
    // Stopped first, so update does not come back here while the time-out is being posted.
    StopCountdown();
    correct = false;
    if (questionUI) questionUI->HighlightCorrectAnswer();
    TimeOver();
    PlayUiSound("Incorrect");
}

void GameScript::TimeOver() {
    if (auto* ui = view()) ui->OnQuestionAnswered(ui->correctAnswerIndex);  // no press counts any more
    retireAnswers();
    if (!GameManager::Instance) return;
    // Posted as wrong, with no duration and an empty response. Whatever the question number, the
    // reply leads straight to Surrender.
    GameManager::Instance->AnswerQuestion(result(false, 0, {}),
                                          whileOnScreen(this, "the time-out's reply", [this](const GameSession&) {
                                              ClearBonusLists();
                                              refreshGame();
                                              Surrender();
                                          }));
}

// The bonus prices are copied into the request, so ClearBonusLists must run after this call, not
// before, or the charges would be missing from the post. Without a game the id is 0.
orvanel::GameResultRequest GameScript::result(bool right, int duration, std::string response) const {
    orvanel::GameResultRequest r;
    r.price_bonus = currentBonusPriceList;
    r.correct = right;
    r.duration = duration;
    r.game_id = Game ? Game->identifier : 0;
    r.question_id = currentQuestion.question_id;
    r.response = std::move(response);
    return r;
}

// ---- answers ----

engine::Routine GameScript::OnPlayerAnswered(int iCopy, std::string chosen) {
    // Stopping the clock first rules out a time-out during judging and also closes the bonuses,
    // since OnBonusUsed refuses while it is stopped.
    StopCountdown();
    correct = questionUI && questionUI->OnQuestionAnswered(iCopy);
    retireAnswers();
    engine::Log::info("GameScene: question {} answered {} with answer {}", currentQuestion.question_id,
                      correct ? "right" : "wrong", iCopy);
    if (correct) {
        PlayUiSound("Correct");
        FirebaseManager::LogPlayerFoundAnswer();
        ContinueWithNewQuestion(chosen);
    } else {
        PlayUiSound("Incorrect");
        // Counts wrong answers for the second chance alone; soloGameCount is the one that ends the
        // game. The offer depends on this being 1, so if no reward video is loaded at the first
        // mistake, later mistakes do not bring the offer back.
        const int wrong = engine::Settings::getInt(PrefKeys::incorrect_count) + 1;
        engine::Settings::setInt(PrefKeys::incorrect_count, wrong);
        AdsServiceController* ads = AdsServiceController::Instance;
        if (wrong == 1 && ads && ads->rewardIsLoaded()) {
            // Nothing is posted or counted yet: declineSecondChance needs this text to do both
            // later.
            answer = chosen;
            stopMusic();
            // On the screen, not on the question view: the view may be hidden before the popup.
            startRoutine(secondChanceWait());
        } else {
            FirebaseManager::LogWrongAnswer();
            soloGameCount += 1;
            ContinueWithNewQuestion(chosen);
        }
    }
    // A co_await is what makes this function a coroutine and lets it return a Routine without a
    // return statement.
    co_await engine::nextFrame();
}

// Picks the sprite from correct, which must be set beforehand. DOT_COUNT advances even when no dot
// exists at that place.
void GameScript::colourNextDot() {
    if (dot_content && DOT_COUNT < static_cast<int>(dot_content->childCount()))
        if (auto* dot = dot_content->child(static_cast<std::size_t>(DOT_COUNT)).getComponent<engine::Image>()) {
            dot->setSprite(correct ? rightAnswer_dot : wrongAnswer_dot);
            dot->setColor(engine::Color::white());  // the empty dot is a tinted circle
        }
    DOT_COUNT += 1;
}

void GameScript::ContinueWithNewQuestion(const std::string& chosen) {
    colourNextDot();
    // Saved before the reset, because the request below needs it; the cast drops the fraction, so
    // 7.9 seconds are posted as 7.
    spent = remainingQuestionTime;
    remainingQuestionTime = 0.f;
    if (!GameManager::Instance) return;
    GameManager::Instance->AnswerQuestion(result(correct, static_cast<int>(spent), chosen),
                                          whileOnScreen(this, "an answer's reply", [this](const GameSession&) {
                                              refreshGame();
                                              startRoutine(AdvanceToNextQuestion());
                                          }));
}

engine::Routine GameScript::AdvanceToNextQuestion() {
    co_await engine::waitSeconds(kNextQuestionDelay);
    // Done after the result was posted with these prices and before UpdateBonus below, which would
    // otherwise still draw the bonuses as used.
    ClearBonusLists();
    currentIndex += 1;
    // currentIndex is zero-based and already raised: after the tenth question it goes from 9 to 10
    // and the game ends. The other way out is the third counted mistake.
    if (currentIndex >= QUESTION_COUNT || soloGameCount == soloGameMaxCount) {
        Surrender();
        co_return;
    }
    if (questionUI) questionUI->node().setActive(false);
    UpdateBonus();
    GetQuestion();
}

// ---- bonuses ----

void GameScript::OnBonusUsed(const std::string& identifier) {
    // After a press the clock is stopped, so a bonus cannot post a second result for the same
    // question.
    if (!countdownRunning || ended_) return;
    GameBase::OnBonusUsed(identifier);
}

void GameScript::OnRightAnswerBonusUsed() {
    // Set before colourNextDot, which reads it to choose the green dot. This path does not go
    // through ContinueWithNewQuestion, so the dot is coloured here.
    correct = true;
    SelectCorrectAnswer();
    colourNextDot();
    LogCorrectUsedSoloGame();
}

void GameScript::OnFiftyBonusUsed() { LogBombUsedSoloGame(); }

void GameScript::SelectCorrectAnswer() {
    // The clock stops while the answer the bonus gave is posted: it cannot time out as well.
    StopCountdown();
    PlayUiSound("Correct");
    if (auto* ui = view()) ui->OnQuestionAnswered(ui->correctAnswerIndex);
    else if (questionUI) questionUI->HighlightCorrectAnswer();
    retireAnswers();
    spent = remainingQuestionTime;
    remainingQuestionTime = 0.f;
    if (!GameManager::Instance) return;
    // The price of this bonus is already in the list, because GameBase::OnBonusUsed records it
    // before calling the hook.
    GameManager::Instance->AnswerQuestion(result(true, static_cast<int>(spent), currentQuestion.correct_answer.str()),
                                          whileOnScreen(this, "the bonus answer's reply", [this](const GameSession&) {
                                              refreshGame();
                                              showScore();
                                              startRoutine(AdvanceToNextQuestion());
                                          }));
}

// ---- second chance ----

engine::Routine GameScript::secondChanceWait() {
    co_await engine::waitSeconds(kSecondChanceDelay);
    const bool christmas = currentQuestion.category == kChristmas;
    engine::Log::info("GameScene: a second chance is offered for question {}", currentQuestion.question_id);
    OpenPopup<SoloGamePopupContoller>(christmas ? "popup/ChristmasGamePopup" : "popup/SoloGamePopup");
}

void GameScript::declineSecondChance() {
    // Cleared first, so that of AfterClose and onApplicationPause only the first to see the flag
    // posts the answer.
    engine::Settings::setInt(PrefKeys::close_solo_game_popup, 0);
    FirebaseManager::LogWrongAnswer();
    soloGameCount += 1;
    // correct is still false from the press and the clock has been stopped since, so the post
    // carries the wrong verdict and the time really spent.
    ContinueWithNewQuestion(answer);
}

void GameScript::AfterClose() {
    // Music was stopped before the popup was offered, so it resumes whatever the player chose.
    startMusic();
    if (engine::Settings::getInt(PrefKeys::close_solo_game_popup) == 1) {
        declineSecondChance();
    } else if (engine::Settings::getInt(PrefKeys::show_pub_for_solo_game) == 1) {
        // Handled: a later game's popup must not find it set.
        engine::Settings::setInt(PrefKeys::show_pub_for_solo_game, 0);
        // The failed question is replaced under the same number: nothing posted, no dot.
        startRoutine(AdvanceToNextQuestion());
        // The routine waits before it raises currentIndex, so this comes first: index 4 drops to 3
        // and returns to 4. soloGameCount is not raised, so the mistake does not count towards the
        // limit.
        currentIndex -= 1;
    }
}

void GameScript::onApplicationPause(bool paused) {
    // If the app is paused with the refusal already flagged, the answer is posted now instead of
    // waiting for AfterClose.
    if (paused && engine::Settings::getInt(PrefKeys::close_solo_game_popup) == 1) declineSecondChance();
}

// ---- the end ----

void GameScript::Surrender() {
    // Reached from the time-out's reply and from AdvanceToNextQuestion; whichever comes first
    // opens the end screen.
    if (ended_) return;
    ended_ = true;
    StopCountdown();
    // These statics outlive the screen; back at 1, the next game's bonuses cost one unit again.
    GameManager::rightAnswerCount = 1;
    GameManager::fiftyAnswerCount = 1;
    soloGameCount = 0;
    // The green dots are counted for the log line alone; the score shown comes from the game
    // record.
    int green = 0;
    if (dot_content)
        for (std::size_t i = 0; i < dot_content->childCount(); ++i)
            if (auto* dot = dot_content->child(i).getComponent<engine::Image>())
                green += dot->sprite() == rightAnswer_dot ? 1 : 0;
    engine::Log::info("GameScene: the game ends with {} green dots of {}", green, DOT_COUNT);
    openScene(currentQuestion.category == kChristmas ? "EndgameChristmasScene" : "EndgameSoloScene");
}

}  // namespace orvanel

#pragma once

#include <string>

#include "client/screens/game/GameBase.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Routine.h"
#include "engine/core/SpriteRef.h"

namespace engine {
class AudioSource;
class Text;
}  // namespace engine

namespace orvanel {

class AvatarScript;
class SingleChoiceQuestionUI;

// The solo game on "GameScene": up to ten questions of one category against one clock of 100
// seconds for the whole game. Each answer is posted; the server keeps the score. The game ends
// after the tenth question, the third wrong answer or when the clock runs out. The first wrong
// answer of a game may be taken back by watching a reward video (the second-chance popup).
class GameScript : public GameBase {
public:
    engine::Text* ScoreText = nullptr;
    engine::Text* PlayerNameText = nullptr;
    engine::Node* playerInfo = nullptr;
    engine::Node* InfoPlayerBackground = nullptr;
    engine::Node* dot_content = nullptr;  // one child per question, in order
    engine::Node* avatar = nullptr;       // carries the AvatarScript
    engine::SpriteRef rightAnswer_dot{"shared/_green_dot"};
    engine::SpriteRef wrongAnswer_dot{"shared/_red_dot"};
    engine::AudioSource* audioSource = nullptr;

    int QUESTION_COUNT = 10;
    int DOT_COUNT = 0;      // the next dot to colour
    int soloGameCount = 0;  // wrong answers counted in this game
    int soloGameMaxCount = 3;
    float remainingQuestionTime = 0.f;  // time the question on screen has been answerable (counts up)
    float spent = 0.f;                  // that time for the question just answered
    std::string answer;                 // the wrong answer kept while a second chance is offered

    static constexpr float kGameSeconds = 100.f;
    static constexpr float kNextQuestionDelay = 0.2f;
    static constexpr float kSecondChanceDelay = 0.5f;

    static void declare(engine::Fields<GameScript>& f);

    void start() override;
    void update(float dt) override;
    void onApplicationPause(bool paused) override;

    // The second-chance popup closed: declined (the kept answer is posted and counted) or won
    // back by a video (a new question replaces the failed one under the same number).
    void AfterClose() override;

    engine::Routine OnPlayerAnswered(int iCopy, std::string answer) override;
    // Refuses a bonus while no question can be answered (loading, answered, posting).
    void OnBonusUsed(const std::string& identifier);

    void GetQuestion();
    void ContinueWithNewQuestion(const std::string& answer);
    engine::Routine AdvanceToNextQuestion();
    void SelectCorrectAnswer();
    void TimeOver();
    // The end of the game: the bonus multipliers start again and the end screen opens.
    void Surrender();

    bool ended() const { return ended_; }

protected:
    void OnRightAnswerBonusUsed() override;
    void OnFiftyBonusUsed() override;

private:
    void gotQuestion(const Question& question);
    void onWholeSecond();
    void colourNextDot();
    void showScore();
    void refreshGame();
    void startMusic();
    void stopMusic();
    void declineSecondChance();
    engine::Routine secondChanceWait();
    orvanel::GameResultRequest result(bool right, int duration, std::string response) const;
    SingleChoiceQuestionUI* view() const;
    void retireAnswers();

    bool ended_ = false;
};

}  // namespace orvanel

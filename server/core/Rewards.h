#pragma once
// Spending gems and the free credits: the wheel, the daily reward and the reward videos.
// Every credit is bounded, so no flow lets a player credit themselves without limit.
#include "server/core/Views.h"

#include <string>
#include <vector>

namespace quizserver {

class Store;
class Clock;
class Players;

namespace rewards {
constexpr int kVideoCoins = 20;  // a watched video
constexpr int kVideoCoinsPerHour = 5;
constexpr int kDailyCoins = 200;  // the daily reward, and once more for its doubling
constexpr int kDailyCreditsPerClaim = 2;
constexpr Time kLateDailyCredit = 3600;  // a claim made just before midnight may still be credited
constexpr Time kLifeVideoEvery = 30 * 60;
constexpr int kSpinsPerDay = 10;
// The wheel's prizes by what the client sends; every segment sends price 1, number 10.
struct SpinPrize {
    int priceId;
    int number;
    int coins;
};
inline constexpr SpinPrize kSpinPrizes[] = {{1, 10, 10}};
// Reward kinds that stand for a watched video.
inline constexpr const char* kVideoCredits[] = {"video_coins", "video_life", "daily_double"};
}  // namespace rewards

class Rewards {
public:
    Rewards(Store& store, const Clock& clock, Players& players);

    // identifier "gems", quantity positive and covered by the balance (402 otherwise).
    PlayerView spendItem(Id me, const std::string& identifier, int quantity, const std::string& lang);
    // One spin: takes a life (403 without one), at most kSpinsPerDay per UTC day (429), and
    // credits the prize (400 for a prize the wheel does not have).
    PlayerView spin(Id me, int priceId, int number, const std::string& lang);
    // Once per UTC day (409 after that).
    PlayerView claimDaily(Id me, const std::string& lang);
    // "coins" 20 (a video, kVideoCoinsPerHour an hour), "coins" 200 (twice within a daily
    // claim), "lives" 1 (once per 30 minutes, not beyond full lives); anything else is 400.
    PlayerView credit(Id me, const std::string& identifier, int quantity, const std::string& lang);

    // availble_reward: true until today's reward is claimed. `claimDays`: the days the player
    // claimed it, as the store holds them.
    void settleDailyFlag(PlayerRow& row, const std::vector<long long>& claimDays);

private:
    Store& store_;
    const Clock& clock_;
    Players& players_;
};

}  // namespace quizserver

/*
 * Owns the service objects of one server and hands them to each other. Members are built in
 * declaration order and destroyed in reverse, so each must stay below those its constructor uses.
 */
#pragma once
// Everything the routes call, built once per server from its settings, store and clock.
#include "server/core/Badges.h"
#include "server/core/Bots.h"
#include "server/core/Catalog.h"
#include "server/core/Chat.h"
#include "server/core/Config.h"
#include "server/core/Countries.h"
#include "server/core/Games.h"
#include "server/core/Leagues.h"
#include "server/core/Players.h"
#include "server/core/Proposals.h"
#include "server/core/PushHub.h"
#include "server/core/QuestionBank.h"
#include "server/core/Rankings.h"
#include "server/core/Rewards.h"
#include "server/core/SelfProgress.h"
#include "server/core/Social.h"
#include "server/core/WelcomeDuels.h"

#include <functional>

namespace quizserver {

class Store;
class Clock;

class Services {
public:
    // With an empty botRoll the bots draw from randomUnit().
    Services(Config config, Store& store, const Clock& clock, size_t maxPushStreams = 32,
             std::function<double()> botRoll = {});

    Config config;
    // Only referenced, like clock: both must outlive this object.
    Store& store;
    const Clock& clock;
    Countries countries;
    Catalog catalog;
    QuestionBank bank;
    // Must follow bank, whose load() fills it; restored proposals are then added to its loaded
    // count.
    BankReport bankReport;
    Players players;
    PushHub push;
    Games games;
    Chat chat;
    Bots bots;
    Social social;
    Leagues leagues;
    Rankings rankings;
    Badges badges;
    Rewards rewards;
    Proposals proposals;
    SelfProgress selfProgress;
    WelcomeDuels welcome;
};

}  // namespace quizserver

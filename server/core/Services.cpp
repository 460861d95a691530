#include "server/core/Services.h"

#include "server/core/Tokens.h"

#include <cstdio>

namespace quizserver {

Services::Services(Config cfg, Store& st, const Clock& clk, size_t maxPushStreams, std::function<double()> botRoll)
    : config(std::move(cfg)),
      store(st),
      clock(clk),
      catalog(config.avatarsDir),
      bankReport(bank.load(config.questionsDir, store)),
      players(store, clock, config, catalog, countries),
      push(store, clock, maxPushStreams),
      games(store, clock, config, players, bank, push),
      chat(store, clock, games, players),
      bots(
          store, clock, games, players, config.botDelaySeconds,
          botRoll ? std::move(botRoll) : [] { return randomUnit(); }),
      social(store, clock, players),
      leagues(store, clock),
      rankings(store, clock, players, bank, leagues),
      badges(store, bank),
      rewards(store, clock, players),
      proposals(store, clock, players, countries, config, bank),
      selfProgress(store, clock, leagues, rewards, badges),
      welcome(store, clock, games) {
    // The caller's own record always shows current league points, the daily reward flag and
    // badge progress.
    players.setSelfViewHook([this](PlayerRow& row) { return selfProgress.settle(row); });
    bankReport.loaded += proposals.restoreApproved();
    // The welcome duels are a nicety of the local world: a failure there never refuses a sign-in.
    if (config.welcomeDuels)
        players.setNewGuestHook([this](Id guest) {
            try {
                welcome.open(guest);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "welcome duels: player %lld: %s\n", static_cast<long long>(guest), e.what());
            }
        });
}

}  // namespace quizserver

#include "server/core/Services.h"

#include "server/core/Tokens.h"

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
      bots(store, clock, games, players, config.botDelaySeconds, botRoll ? std::move(botRoll) : [] { return randomUnit(); }),
      social(store, clock, players),
      leagues(store, clock),
      rankings(store, clock, players, bank, leagues),
      badges(store, bank),
      rewards(store, clock, players),
      proposals(store, clock, players, countries, config, bank),
      selfProgress(store, clock, leagues, rewards, badges) {
    // The caller's own record always shows current league points, the daily reward flag and
    // badge progress.
    players.setSelfViewHook([this](PlayerRow& row) { selfProgress.settle(row); });
    bankReport.loaded += proposals.restoreApproved();
}

} // namespace quizserver

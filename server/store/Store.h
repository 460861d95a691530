#pragma once
// What the rules need from storage, one interface per aggregate. SQLite implements it
// (embedded, the default); PostgreSQL implements it for several server processes sharing one
// database.
#include "server/store/GameStore.h"
#include "server/store/PlayerStore.h"
#include "server/store/ProgressionStore.h"
#include "server/store/ProposalStore.h"
#include "server/store/SocialStore.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quizserver {

class Store : public PlayerStore, public GameStore, public SocialStore, public ProgressionStore, public ProposalStore {
public:
    virtual ~Store() = default;

    // Runs fn atomically; an exception rolls everything back and propagates. A store shared by
    // several processes may run fn again from the start after losing a race to another
    // transaction: fn sets what it leaves outside (clears a list it fills), never adds to it.
    virtual void transaction(const std::function<void()>& fn) = 0;
    // Runs fn unless another process sharing the store runs the same job at this moment (then
    // returns false at once): the timed jobs (bots, duel expiry, the weekly close) run in one
    // process at a time, whichever gets there first.
    virtual bool exclusively(const std::string& job, const std::function<void()>& fn) = 0;
    // Notes between the processes sharing the store: `broadcast` reaches the handler of every
    // other process (not this one's). A store of one process has nobody to tell: it drops
    // them. The handler runs on a thread of the store's and must not block; null stops it.
    virtual bool shared() const { return false; }
    virtual void broadcast(const std::string&) {}
    virtual void onBroadcast(std::function<void(const std::string&)>) {}
    // The number of the last migration applied.
    virtual int schemaVersion() = 0;
    // Human-readable durability setting, printed by the benchmark.
    virtual std::string durability() = 0;

    // Grows with every row written through this store; lets a caller skip recomputing what
    // no write could have changed. A store shared by several processes returns a new value
    // on every call.
    virtual std::int64_t writeCount() = 0;
    // A number that changes whenever a write commits, from this process or from any other
    // sharing the store, read without waiting for a running transaction; read inside a
    // transaction, it holds until that one commits. nullopt when it cannot be had at once
    // (a store shared over the network has none): then nothing may be taken as unchanged.
    virtual std::optional<std::int64_t> commitCount() { return std::nullopt; }
};

}  // namespace quizserver

// The SQLite store commits the transactions that queue behind a running one together. One of
// them failing must undo its own writes only, and a caller must not return before the commit
// that carries its writes.
#include "server/store/Sqlite.h"
#include "server/store/SqliteStore.h"
#include "tests/server/Support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quizserver::test {
namespace {

PlayerRow namedPlayer(const std::string& name) {
    PlayerRow p;
    p.type = "guest";
    p.name = p.firstName = name;
    return p;
}

// Another connection on the file: it sees only what was committed.
bool committedOnDisk(const std::filesystem::path& path, Id id, const std::string& name) {
    SqliteDatabase db(path.string());
    auto s = db.prepare("SELECT name FROM players WHERE id=?");
    s.bind(1, id);
    return s.step() && s.text(0) == name;
}

TEST(SqliteGroupCommit, AFailingTransactionUndoesOnlyItsOwnWritesAndCallersReturnAfterTheCommit) {
    TempDir dir;
    const auto path = dir.path() / "quiz.sqlite";
    SqliteStore store(path.string());
    constexpr int kQueued = 6;

    struct Outcome {
        Id id = 0;
        bool threw = false;
        bool visibleOnReturn = false;
    };
    std::vector<Outcome> outcomes(kQueued);
    // Holds the store until every other transaction has queued behind it: they then make one
    // group of their own.
    std::atomic<bool> running{false};
    std::thread first([&] {
        store.transaction([&] {
            store.insertPlayer(namedPlayer("first"));
            running = true;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (store.waitingTransactions() < kQueued && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    });
    while (!running) std::this_thread::yield();
    std::vector<std::thread> others;
    for (int i = 0; i < kQueued; ++i) {
        others.emplace_back([&, i] {
            const std::string name = "p" + std::to_string(i);
            try {
                store.transaction([&] {
                    // A nested transaction is part of the grouped one, and goes with it.
                    store.transaction([&] { outcomes[static_cast<size_t>(i)].id = store.insertPlayer(namedPlayer(name)); });
                    if (i % 2 == 1) throw std::runtime_error("refused");
                });
            } catch (const std::runtime_error&) {
                outcomes[static_cast<size_t>(i)].threw = true;
                return;
            }
            outcomes[static_cast<size_t>(i)].visibleOnReturn =
                committedOnDisk(path, outcomes[static_cast<size_t>(i)].id, name);
        });
    }
    first.join();
    for (auto& t : others) t.join();

    const auto groups = store.groups();
    EXPECT_GT(groups.transactions, groups.commits) << "no transactions were committed together";
    for (int i = 0; i < kQueued; ++i) {
        const auto& o = outcomes[static_cast<size_t>(i)];
        const std::string name = "p" + std::to_string(i);
        const auto row = store.findPlayer(o.id);  // an id given back by a rollback may be reused
        if (i % 2 == 1) {
            EXPECT_TRUE(o.threw) << name;
            EXPECT_FALSE(row && row->name == name) << name << " failed, yet its write stayed";
        } else {
            EXPECT_FALSE(o.threw) << name;
            EXPECT_TRUE(row && row->name == name) << name << " succeeded, yet its write is gone";
            EXPECT_TRUE(o.visibleOnReturn) << name << " returned before its write was committed";
        }
    }
}

}  // namespace
}  // namespace quizserver::test

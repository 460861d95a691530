/*
 * Checks a process-wide task queue that accepts work from any thread and runs it only inside
 * drain(), on the thread that calls it. Posting just stores the task; drain() runs what was
 * waiting and returns how many tasks it ran. The fixture clears the queue on both sides of each
 * test, since a leftover task could hold references to locals of a test that has ended.
 */
#include "engine/platform/MainThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using engine::MainThread;

class MainThreadTest : public ::testing::Test {
protected:
    void SetUp() override { MainThread::clear(); }
    void TearDown() override { MainThread::clear(); }
};

TEST_F(MainThreadTest, RunsPostedTasksInOrderOnTheDrainingThread) {
    std::vector<int> seen;
    const auto self = std::this_thread::get_id();
    bool onMain = true;
    for (int i = 0; i < 5; ++i)
        MainThread::post([&, i] {
            seen.push_back(i);
            onMain = onMain && std::this_thread::get_id() == self;
        });
    EXPECT_EQ(MainThread::pending(), 5u);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(MainThread::drain(), 5u);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(MainThread::drain(), 0u);
}

TEST_F(MainThreadTest, TasksPostedWhileDrainingWaitForTheNextDrain) {
    int runs = 0;
    MainThread::post([&] {
        ++runs;
        MainThread::post([&] { ++runs; });
        EXPECT_EQ(MainThread::drain(), 0u);  // no nested draining
    });
    // The first drain runs only the outer task, so runs is 1. The inner one waits for the second
    // drain, which brings runs to 2.
    EXPECT_EQ(MainThread::drain(), 1u);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(MainThread::drain(), 1u);
    EXPECT_EQ(runs, 2);
}

// Background threads post while the main thread keeps draining, as the frame loop does; every
// task runs exactly once, on the main thread, and each producer's tasks keep their order.
TEST_F(MainThreadTest, BackgroundThreadsPostWhileTheMainThreadDrains) {
    constexpr int producers = 4, perProducer = 5000;
    std::vector<std::vector<int>> seen(producers);  // touched by the main thread only
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&, p] {
            for (int i = 0; i < perProducer; ++i) MainThread::post([&seen, p, i] { seen[p].push_back(i); });
            ++finished;
        });
    // A producer raises finished only after its last post, so once all four are counted, an empty
    // queue means that no task is still to come.
    std::size_t ran = 0;
    while (finished < producers || MainThread::pending() > 0) ran += MainThread::drain();
    for (auto& t : threads) t.join();
    ran += MainThread::drain();

    EXPECT_EQ(ran, static_cast<std::size_t>(producers * perProducer));
    for (int p = 0; p < producers; ++p) {
        ASSERT_EQ(seen[p].size(), static_cast<std::size_t>(perProducer));
        for (int i = 0; i < perProducer; ++i) ASSERT_EQ(seen[p][i], i);
    }
}

}  // namespace

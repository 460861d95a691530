#include "engine/platform/MainThread.h"

#include <mutex>
#include <vector>

namespace engine {

namespace {

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> posted;
    std::vector<std::function<void()>> running;  // kept between drains so its capacity is reused
    bool draining = false;                       // main thread only
};

Queue& queue() {
    static Queue q;
    return q;
}

}  // namespace

void MainThread::post(std::function<void()> task) {
    if (!task) return;
    auto& q = queue();
    std::lock_guard lock(q.mutex);
    q.posted.push_back(std::move(task));
}

std::size_t MainThread::drain() {
    auto& q = queue();
    if (q.draining) return 0;  // a task that drains again would run tasks out of order
    {
        std::lock_guard lock(q.mutex);
        if (q.posted.empty()) return 0;
        q.running.swap(q.posted);
    }
    struct Done {
        Queue& q;
        ~Done() {
            q.running.clear();
            q.draining = false;
        }
    } done{q};
    q.draining = true;
    // Run outside the lock: a task may post more (they wait for the next drain).
    const std::size_t n = q.running.size();
    for (auto& task : q.running) task();
    return n;
}

std::size_t MainThread::pending() {
    auto& q = queue();
    std::lock_guard lock(q.mutex);
    return q.posted.size();
}

void MainThread::clear() {
    auto& q = queue();
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(q.mutex);
        dropped.swap(q.posted);
    }
}

}  // namespace engine

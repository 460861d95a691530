#pragma once
// The server's one clock. The system clock in production; tests and the bot runner's tests
// drive a manual one.
#include "server/store/Rows.h"

#include <atomic>
#include <chrono>

namespace quizserver {

class Clock {
public:
    virtual ~Clock() = default;
    virtual Time now() const = 0;
};

class SystemClock final : public Clock {
public:
    Time now() const override {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(Time start) : now_(start) {}
    Time now() const override { return now_.load(); }
    void set(Time t) { now_.store(t); }
    void advance(Time seconds) { now_.fetch_add(seconds); }

private:
    std::atomic<Time> now_;
};

}  // namespace quizserver

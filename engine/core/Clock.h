#pragma once

namespace engine {

// Where the frame loop reads time from. Seconds, monotonic.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() = 0;
    // Seconds to add per frame when the clock is simulated (0: read now() and measure).
    virtual double frameStep() const { return 0.0; }
    // Waits until now() reaches `t` (the real clock sleeps; simulated clocks jump).
    virtual void sleepUntil(double t) = 0;
};

// The real monotonic clock (std::chrono::steady_clock).
class SteadyClock final : public Clock {
public:
    double now() override;
    void sleepUntil(double t) override;
};

// Simulated time: each frame advances it by exactly `step` seconds, without waiting. Tests use
// it, and so does the app's fast-clock mode.
class SimulatedClock final : public Clock {
public:
    explicit SimulatedClock(double step = 1.0 / 60.0) : step_(step) {}
    double now() override { return t_; }
    double frameStep() const override { return step_; }
    void setFrameStep(double step) { step_ = step; }
    void advance(double seconds) { t_ += seconds; }
    void sleepUntil(double t) override {
        if (t > t_) t_ = t;
    }

private:
    double t_ = 0.0;
    double step_;
};

}  // namespace engine

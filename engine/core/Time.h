#pragma once

#include <cstdint>

namespace engine {

// Frame time of the running App, read anywhere on the main thread. Scaled values follow
// timeScale (0 pauses game time); unscaled ones do not. realtimeSinceStartup is the clock's
// time since the App started: real seconds in the app, simulated seconds in tests.
class Time {
public:
    static float deltaTime() { return deltaTime_; }
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    static double time() { return time_; }
    static double unscaledTime() { return unscaledTime_; }
    static double realtimeSinceStartup() { return realtime_; }
    static std::uint64_t frameCount() { return frameCount_; }
    static float timeScale() { return timeScale_; }
    static void setTimeScale(float scale) { timeScale_ = scale < 0.f ? 0.f : scale; }
    static float fixedDeltaTime() { return fixedDeltaTime_; }
    // Inside fixedUpdate: the time of the fixed step being run.
    static double fixedTime() { return fixedTime_; }
    // Fixed steps per second (50 by default).
    static void setFixedRate(float stepsPerSecond);
    // The largest deltaTime a frame reports (long stalls are clamped), 1/3 s by default.
    static float maximumDeltaTime() { return maximumDeltaTime_; }
    static void setMaximumDeltaTime(float seconds) { maximumDeltaTime_ = seconds; }

private:
    friend class App;
    friend struct Runtime;
    static void reset();

    static inline float deltaTime_ = 0.f;
    static inline float unscaledDeltaTime_ = 0.f;
    static inline double time_ = 0.0;
    static inline double unscaledTime_ = 0.0;
    static inline double realtime_ = 0.0;
    static inline double fixedTime_ = 0.0;
    static inline std::uint64_t frameCount_ = 0;
    static inline float timeScale_ = 1.f;
    static inline float fixedDeltaTime_ = 0.02f;
    static inline float maximumDeltaTime_ = 1.f / 3.f;
};

}  // namespace engine

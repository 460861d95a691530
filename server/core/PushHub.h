#pragma once
// The push channel of the push stand-in: registrations, open event streams, and messages for
// a player's devices. Streams are bounded, overall and per registration (a new stream of a
// registration that has its share closes its oldest); messages for a device without an open
// stream wait in a short queue (kept in memory only) for a day at most.
#include "server/store/Rows.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quizserver {

class Store;
class Clock;

struct PushNote {
    Id to = 0;         // player
    std::string kind;  // "played", "wrote", "poked", "finished"
    Id sessionId = 0;
    std::string fromName;  // who caused it
};

class PushStream {
public:
    // Waits up to `timeout` for the next message; none on time-out or when closed.
    std::optional<std::string> next(std::chrono::milliseconds timeout);
    bool closed() const;
    // From now on every message goes to `deliver` (those waiting first) instead of waiting
    // for next(); `closed` runs once if the hub closes the stream. Neither may block: they
    // are called with the hub's lock held.
    void attach(std::function<void(const std::string&)> deliver, std::function<void()> closed);

private:
    friend class PushHub;
    void push(std::string message);
    void markClosed();
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::string> queue_;
    bool closed_ = false;
    std::function<void(const std::string&)> deliver_;
    std::function<void()> onClosed_;
};

class PushHub {
public:
    PushHub(Store& store, const Clock& clock, size_t maxStreams);
    ~PushHub();

    std::string registerInstance(const std::string& appInstanceId);
    bool knownToken(const std::string& token);

    // None when the token is unknown (check first) or too many streams are open.
    std::shared_ptr<PushStream> open(const std::string& token);
    void close(const std::shared_ptr<PushStream>& stream);
    size_t openStreams() const;

    // Sends one data message per device of the player.
    void send(const PushNote& note);
    // Closes every stream (server stopping).
    void shutdown();

    static std::string messageJson(const PushNote& note, const std::string& lang);
    size_t waitingDevices() const;

    static constexpr size_t kStreamsPerToken = 2;  // a reconnect may overlap the stream it replaces
    static constexpr size_t kWaitingPerDevice = 20;
    static constexpr size_t kWaitingDevices = 10000;
    static constexpr Time kWaitingFor = 24 * 3600;  // seconds a message waits for its device

private:
    void deliver(const std::string& tokenHash, const std::string& message);
    // To the device's streams open here; false when none is.
    bool deliverToOpen(const std::string& tokenHash, const std::string& message);
    void fromOtherProcess(const std::string& note);

    const std::string origin_;  // this hub among the processes sharing the store

    Store& store_;
    const Clock& clock_;
    const size_t maxStreams_;
    mutable std::mutex mutex_;
    struct Waiting {
        std::deque<std::string> messages;
        Time last = 0;  // when the newest message came
    };
    void dropExpired(Time now);  // mutex_ held

    std::multimap<std::string, std::shared_ptr<PushStream>> streams_;  // by token hash, oldest first
    std::map<std::string, Waiting> waiting_;                           // by token hash
    Time sweptAt_ = 0;
    bool stopped_ = false;
};

}  // namespace quizserver

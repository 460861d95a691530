/*
 * Carries notes about duels to the devices of a player. send builds a message per device and hands
 * it to the open streams, or keeps it in waiting_ until open moves it into a new stream; when the
 * store is shared, it is also broadcast to other processes. A stream is read either by polling
 * next or through callbacks set with attach. The hub's lock guards the maps and each stream has
 * its own; where both are needed the hub's is taken first.
 */
#include "server/core/PushHub.h"

#include "server/core/Clock.h"
#include "server/core/Tokens.h"
#include "server/store/Store.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace quizserver {

// The queue is looked at before the closed flag, so messages queued before a close can still be
// read. An empty result means time-out or closing; closed() tells which.
std::optional<std::string> PushStream::next(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait_for(lock, timeout, [&] { return closed_ || !queue_.empty(); });
    if (queue_.empty()) return std::nullopt;
    std::string m = std::move(queue_.front());
    queue_.pop_front();
    return m;
}

bool PushStream::closed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
}

// The lock is held while the backlog is handed over and deliver_ is set, so a concurrent push
// cannot overtake older messages. As deliver runs under this lock, it must not call back into the
// stream: the mutex is not recursive.
void PushStream::attach(std::function<void(const std::string&)> deliver, std::function<void()> closed) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (auto& m : queue_) deliver(m);
    queue_.clear();
    deliver_ = std::move(deliver);
    // The stream may have been closed before anyone attached. The callback then runs at once,
    // after unlocking, since markClosed will not run it again.
    if (closed_) {
        lock.unlock();
        if (closed) closed();
        return;
    }
    onClosed_ = std::move(closed);
}

void PushStream::push(std::string message) {
    {
        std::lock_guard<std::mutex> l(mutex_);
        if (deliver_) {
            deliver_(message);
            return;
        }
        queue_.push_back(std::move(message));
        while (queue_.size() > PushHub::kWaitingPerDevice) queue_.pop_front();
    }
    cv_.notify_one();
}

// A second call returns early, and the callback is moved out under the lock, so it runs at most
// once. It runs without the stream's lock, but open and shutdown still hold the hub's, so it must
// not call PushHub::close.
void PushStream::markClosed() {
    std::function<void()> closed;
    {
        std::lock_guard<std::mutex> l(mutex_);
        if (closed_) return;
        closed_ = true;
        closed = std::move(onClosed_);
    }
    cv_.notify_all();
    if (closed) closed();
}

PushHub::PushHub(Store& store, const Clock& clock, size_t maxStreams)
    : origin_(randomToken()), store_(store), clock_(clock), maxStreams_(maxStreams) {
    if (store_.shared()) store_.onBroadcast([this](const std::string& note) { fromOtherProcess(note); });
}

PushHub::~PushHub() {
    // The broadcast callback holds `this`, so it is taken off before the streams are closed and
    // the members go.
    if (store_.shared()) store_.onBroadcast(nullptr);
    shutdown();
}

// A note is "push", origin, token hash and message, one per line (the message is JSON on one
// line). A device's stream may be open on another process: every message for a device with no
// stream here goes to the others, and waits here as well in case the device comes back here.
void PushHub::fromOtherProcess(const std::string& note) {
    // For "push\nabc\nh1\n{}" the line ends are at 4, 8 and 11, giving origin "abc", hash "h1" and
    // message "{}". Once a line end is missing, npos carries through to c and the note is dropped.
    const size_t a = note.find('\n');
    const size_t b = a == std::string::npos ? a : note.find('\n', a + 1);
    const size_t c = b == std::string::npos ? b : note.find('\n', b + 1);
    if (c == std::string::npos || note.compare(0, a, "push") != 0) return;
    // The sender has already served its own streams and queue, so its own note would arrive twice.
    if (note.compare(a + 1, b - a - 1, origin_) == 0) return;
    // Nothing is queued here when the device has no stream: the sending process keeps the waiting
    // copy.
    deliverToOpen(note.substr(b + 1, c - b - 1), note.substr(c + 1));
}

bool PushHub::deliverToOpen(const std::string& tokenHash, const std::string& message) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto [b, e] = streams_.equal_range(tokenHash);
    for (auto it = b; it != e; ++it) it->second->push(message);
    return b != e;
}

// The plain token exists only in the return value; the store gets hashes of both the instance id
// and the token.
std::string PushHub::registerInstance(const std::string& appInstanceId) {
    std::string token = randomToken();
    store_.putPushRegistration(hashToken(appInstanceId), hashToken(token), clock_.now());
    return token;
}

bool PushHub::knownToken(const std::string& token) { return !token.empty() && store_.pushTokenKnown(hashToken(token)); }

std::shared_ptr<PushStream> PushHub::open(const std::string& token) {
    const std::string hash = hashToken(token);
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) return nullptr;
    // One registration holds a share of the streams, never all of them: its oldest makes way.
    if (streams_.count(hash) >= kStreamsPerToken) {
        const auto oldest = streams_.find(hash);
        const auto stream = oldest->second;
        streams_.erase(oldest);
        stream->markClosed();
    }
    // Tested after the registration's surplus stream was closed, so a reconnect that frees a place
    // succeeds even in a full hub.
    if (streams_.size() >= maxStreams_) return nullptr;
    auto stream = std::make_shared<PushStream>();
    // Expired messages go first, so they are not handed to the new stream. The backlog is moved
    // and the stream registered under one hold of the lock, so no message can fall between the
    // two.
    dropExpired(clock_.now());
    if (auto w = waiting_.find(hash); w != waiting_.end()) {
        stream->queue_ = std::move(w->second.messages);
        waiting_.erase(w);
    }
    streams_.emplace(hash, stream);
    return stream;
}

// Age counts from the newest message of a device: its whole queue goes once that one is 86400
// seconds old, and a fresh message keeps older ones alive.
void PushHub::dropExpired(Time now) {
    for (auto it = waiting_.begin(); it != waiting_.end();)
        it = now - it->second.last >= kWaitingFor ? waiting_.erase(it) : std::next(it);
    sweptAt_ = now;
}

size_t PushHub::waitingDevices() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_.size();
}

// A stream does not know its token hash, hence the search by pointer. One that open has already
// evicted is not found, and nothing happens.
void PushHub::close(const std::shared_ptr<PushStream>& stream) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = streams_.begin(); it != streams_.end(); ++it)
        if (it->second == stream) {
            streams_.erase(it);
            break;
        }
}

size_t PushHub::openStreams() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return streams_.size();
}

// Languages other than "fr" get English, and a kind other than the three named gets the text for a
// finished duel.
std::string PushHub::messageJson(const PushNote& note, const std::string& lang) {
    const bool fr = lang == "fr";
    std::string body;
    if (note.kind == "played")
        body = fr ? note.fromName + " a joué, c'est ton tour !" : note.fromName + " played, it's your turn!";
    else if (note.kind == "wrote")
        body = fr ? note.fromName + " t'a écrit un message" : note.fromName + " sent you a message";
    else if (note.kind == "poked")
        body = fr ? note.fromName + " attend que tu joues" : note.fromName + " is waiting for you to play";
    else
        body =
            fr ? "Le duel contre " + note.fromName + " est terminé" : "Your duel against " + note.fromName + " is over";
    nlohmann::json m;
    m["notification"] = {{"title", fr ? "Duel" : "Duel"}, {"body", body}};
    m["data"] = {{"type", note.kind}, {"session_id", std::to_string(note.sessionId)}};
    return m.dump();
}

void PushHub::send(const PushNote& note) {
    for (const auto& device : store_.devices(note.to)) {
        const std::string message = messageJson(note, device.language);
        if (store_.shared()) {
            if (deliverToOpen(device.pushTokenHash, message)) continue;
            store_.broadcast("push\n" + origin_ + "\n" + device.pushTokenHash + "\n" + message);
        }
        // deliver looks for open streams again, as one may have opened since the check above.
        deliver(device.pushTokenHash, message);
    }
}

void PushHub::deliver(const std::string& tokenHash, const std::string& message) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto [b, e] = streams_.equal_range(tokenHash);
    if (b == e) {
        const Time now = clock_.now();
        // Sweeps at most once a minute here, so a burst of messages does not walk the whole map
        // each time.
        if (now - sweptAt_ >= 60) dropExpired(now);
        // A device that already has a queue takes no new place, so it pushes nobody out.
        if (waiting_.size() >= kWaitingDevices && !waiting_.count(tokenHash)) {
            // Full: the device that has waited longest without news makes room.
            auto stalest = std::min_element(waiting_.begin(), waiting_.end(),
                                            [](const auto& x, const auto& y) { return x.second.last < y.second.last; });
            waiting_.erase(stalest);
        }
        auto& w = waiting_[tokenHash];
        w.messages.push_back(message);
        w.last = now;
        while (w.messages.size() > kWaitingPerDevice) w.messages.pop_front();
        return;
    }
    for (auto it = b; it != e; ++it) it->second->push(message);
}

// Setting stopped_ under the same lock makes later calls of open return null. Calling this twice
// is harmless, which the destructor relies on after an explicit shutdown.
void PushHub::shutdown() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    for (auto& [hash, s] : streams_) s->markClosed();
}

}  // namespace quizserver

/*
 * Keeps a push connection to the game server open on a background thread and passes what arrives
 * to listeners on the main thread. start() builds a fresh Shared and launches run(), which
 * registers for a token, then opens the event stream again and again with a pause between
 * attempts. Stream bytes go through feed(), onLine() and parseMessage() before being posted to the
 * main-thread queue. While both threads run, the mutex guards the stop flag and the open socket,
 * and stop() joins the channel thread.
 */
#include "engine/services/PushChannel.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"
#include "engine/platform/MainThread.h"
#include "engine/platform/src/CurlLibrary.h"
#include "engine/services/ServiceConfig.h"

namespace engine {

namespace {

struct Reply {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    bool received = false;  // any byte of a body arrived
};

}  // namespace

// State of one run, owned by both the PushChannel and the thread's lambda. Queued hand-overs hold
// it only weakly, so they do not keep a finished run alive.
struct PushChannel::Shared {
    // Main thread only.
    PushChannel* owner = nullptr;
    std::thread thread;

    // Channel thread and stop().
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    curl_socket_t socket = CURL_SOCKET_BAD;  // the open stream's socket, to cut it on stop
    std::atomic<int> connections{0};

    // Channel thread only.
    const curl::Api* api = nullptr;  // libcurl, loaded on this thread before the first call
    std::string instanceId;
    Options options;
    std::string token;
    std::string pending;    // stream bytes not yet split into lines
    std::string dataLines;  // "data:" lines of the event being read
    // Tells an event with an empty "data:" line from one without any; dataLines is empty in both
    // cases.
    bool sawDataLine = false;

    bool stopRequested() const {
        std::lock_guard lock(mutex);
        return stopping;
    }

    // Sleeps unless stopped first; returns false when stopped.
    bool sleepFor(std::chrono::milliseconds d) {
        // The predicate is tested before waiting and after each wake-up, so an earlier stop
        // returns at once and a spurious wake-up does not shorten the pause.
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, d, [this] { return stopping; });
    }

    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Shared*>(self)->stopRequested() ? 1 : 0;
    }
    // Testing the flag and recording the socket under one lock leaves no gap: either stop() finds
    // the socket and shuts it down, or this sees the flag and opens none.
    static curl_socket_t onOpenSocket(void* self, curlsocktype, curl_sockaddr* address) {
        auto* s = static_cast<Shared*>(self);
        std::lock_guard lock(s->mutex);
        if (s->stopping) return CURL_SOCKET_BAD;
        const curl_socket_t fd = ::socket(address->family, address->socktype, address->protocol);
        s->socket = fd;
        return fd;
    }
    static int onCloseSocket(void* self, curl_socket_t fd) {
        auto* s = static_cast<Shared*>(self);
        std::lock_guard lock(s->mutex);
        // Closing an older socket must not wipe the record of a newer one. Clearing and closing
        // under the lock keeps stop() from shutting down a descriptor number that was already
        // closed and reused.
        if (s->socket == fd) s->socket = CURL_SOCKET_BAD;
        return ::close(fd);
    }
    static size_t onBody(char* data, size_t size, size_t count, void* reply) {
        auto* r = static_cast<Reply*>(reply);
        r->received = true;
        r->body.append(data, size * count);
        return size * count;
    }
    // Lives on stream()'s stack, which is enough because easy_perform() blocks until the transfer
    // ends. It carries the handle so that onStream() can ask for the status in mid-transfer.
    struct StreamContext {
        Shared* self;
        Reply* reply;
        CURL* easy;
    };
    static size_t onStream(char* data, size_t size, size_t count, void* context) {
        auto* c = static_cast<StreamContext*>(context);
        const size_t n = size * count;
        long status = 0;
        c->self->api->easy_getinfo(c->easy, CURLINFO_RESPONSE_CODE, &status);
        if (status != 200) {  // an error reply: keep it for the log, it is no event stream
            // The limit is tested before appending, so 4000 bytes held plus a chunk of 1000 makes
            // 5000, and later chunks are dropped. received stays false, so an error reply does not
            // reset the back-off.
            if (c->reply->body.size() < 4096) c->reply->body.append(data, n);
            return n;
        }
        c->reply->received = true;
        c->self->feed(std::string_view(data, n));
        return n;
    }

    // Sets up what both requests share; the caller must clean the handle up. Only connecting is
    // limited in time (15 s), since a stream is meant to stay open.
    CURL* newHandle(const std::string& url) {
        CURL* easy = api->easy_init();
        if (!easy) return nullptr;
        api->easy_setopt(easy, CURLOPT_URL, url.c_str());
        api->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        api->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 15000L);
        api->easy_setopt(easy, CURLOPT_USERAGENT, "quiz-push");
        api->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        api->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!options.caFile.empty()) api->easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
        // libcurl calls the progress function only with NOPROGRESS off; onProgress() then aborts
        // the transfer by returning 1 after a stop.
        api->easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        api->easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Shared::onProgress);
        api->easy_setopt(easy, CURLOPT_XFERINFODATA, this);
        api->easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Shared::onOpenSocket);
        api->easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
        api->easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &Shared::onCloseSocket);
        api->easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
        api->easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
        return easy;
    }

    Reply registerInstance() {
        Reply r;
        CURL* easy = newHandle(options.serverUrl + "push/register");
        if (!easy) return {CURLE_FAILED_INIT};
        const std::string body = nlohmann::json{{"app_instance_id", instanceId}}.dump();
        curl_slist* headers = api->slist_append(nullptr, "Content-Type: application/json");
        api->easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        // libcurl keeps this pointer without copying the bytes, so body has to live until
        // easy_perform() returns.
        api->easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
        api->easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        api->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Shared::onBody);
        api->easy_setopt(easy, CURLOPT_WRITEDATA, &r);
        r.code = api->easy_perform(easy);
        api->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
        api->slist_free_all(headers);
        api->easy_cleanup(easy);
        return r;
    }

    Reply stream() {
        Reply r;
        CURL* easy = newHandle(options.serverUrl + "push/stream");
        if (!easy) return {CURLE_FAILED_INIT};
        const std::string header = "push_token: " + token;
        curl_slist* headers = api->slist_append(nullptr, header.c_str());
        headers = api->slist_append(headers, "Accept: text/event-stream");
        api->easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        StreamContext context{this, &r, easy};
        api->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Shared::onStream);
        api->easy_setopt(easy, CURLOPT_WRITEDATA, &context);
        // A line or event cut off when the last stream broke must not run into the first bytes of
        // this one.
        pending.clear();
        dataLines.clear();
        sawDataLine = false;
        ++connections;
        r.code = api->easy_perform(easy);
        api->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
        api->slist_free_all(headers);
        api->easy_cleanup(easy);
        return r;
    }

    // Server-sent events: lines ending in LF (CR LF accepted); "data:" lines gather until a
    // blank line ends the event; lines starting with ':' are comments (the server's pings).
    void feed(std::string_view bytes) {
        // A chunk may end anywhere: after "data: 12" the text waits in pending, and when "34" and
        // a line feed follow, onLine() gets "data: 1234" in one piece.
        pending.append(bytes);
        std::size_t start = 0;
        for (std::size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
            std::string_view line(pending.data() + start, nl - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            onLine(line);
        }
        // Erased only after the loop, because each line is a view into pending and start is an
        // offset into it. What remains is the unfinished last line.
        pending.erase(0, start);
        if (pending.size() > (1u << 20)) {  // a "line" that never ends is no event stream
            Log::error("push channel: line over 1 MiB dropped");
            pending.clear();
        }
    }

    void onLine(std::string_view line) {
        if (line.empty()) {
            if (sawDataLine) deliverMessage(dataLines);
            dataLines.clear();
            sawDataLine = false;
            return;
        }
        if (line.front() == ':') return;
        // Splits "data: x" into "data" and "x", dropping just one space after the colon. A line
        // without a colon is all field name, with an empty value.
        const auto colon = line.find(':');
        std::string_view field = line.substr(0, colon);
        std::string_view value = colon == std::string_view::npos ? std::string_view{} : line.substr(colon + 1);
        if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        if (field != "data") return;  // event, id, retry: not used by this channel
        if (sawDataLine) dataLines += '\n';
        dataLines.append(value);
        sawDataLine = true;
    }

    void deliverMessage(const std::string& json) {
        auto message = PushChannel::parseMessage(json);
        if (!message) return;
        // The owner is read only inside the posted function, on the main thread, where start() and
        // the destructor clear it. A message from a run that has been replaced is therefore
        // dropped.
        std::weak_ptr<Shared> weak = selfRef;
        MainThread::post([weak, m = std::move(*message)] {
            auto s = weak.lock();
            if (!s || !s->owner) return;
            s->owner->messageReceived.invoke(m);
        });
    }

    void deliverToken(const std::string& t) {
        std::weak_ptr<Shared> weak = selfRef;
        MainThread::post([weak, t] {
            auto s = weak.lock();
            if (!s || !s->owner) return;
            // Stored before the event fires, so a listener that calls token() sees the new value.
            s->owner->token_ = t;
            s->owner->tokenReceived.invoke(t);
        });
    }

    void run() {
        // libcurl loads in the background (after the first frame when the game is starting).
        const auto library = curl::Library::get();
        while (!library->waitFor(std::chrono::milliseconds(50)))
            if (stopRequested()) return;
        api = library->ready();
        if (!api) {
            Log::error("push channel: {}; no pushes this run", library->error());
            return;
        }
        auto backoff = options.backoffInitial;
        // Pauses for the current delay, then doubles it up to the limit: 500 ms with a limit of
        // 30000 ms gives 500, 1000, 2000, 4000, 8000, 16000, then 30000 each time. False means
        // stopped.
        auto failed = [&]() {
            const bool awake = sleepFor(backoff);
            backoff = std::min(backoff * 2, options.backoffMax);
            return awake;
        };
        while (!stopRequested()) {
            if (token.empty()) {
                Reply r = registerInstance();
                // stop() cuts a request short on purpose; leaving here keeps that from being
                // logged as a failure.
                if (stopRequested()) break;
                std::string got;
                if (r.code == CURLE_OK && r.status == 200) {
                    // Without exceptions, bad JSON gives a discarded value that is_object()
                    // refuses; got then stays empty and registration is retried after a pause.
                    const auto j = nlohmann::json::parse(r.body, nullptr, false);
                    if (j.is_object() && j.contains("token") && j["token"].is_string())
                        got = j["token"].get<std::string>();
                }
                if (got.empty()) {
                    if (r.code != CURLE_OK) Log::info("push/register: {}", api->easy_strerror(r.code));
                    else Log::info("push/register: status {} {}", r.status, r.body);
                    if (!failed()) break;
                    continue;
                }
                Log::addSecret(got);
                token = got;
                deliverToken(token);
            }
            Reply r = stream();
            if (stopRequested()) break;
            // An empty token sends the next round through registerInstance(), after the same pause
            // as other failures.
            if (r.status == 401) {
                Log::info("push/stream: token no longer known; registering again");
                token.clear();
            } else if (r.code != CURLE_OK) {
                Log::info("push/stream: {}", api->easy_strerror(r.code));
            } else if (r.status != 200) {
                Log::info("push/stream: status {} {}", r.status, r.body);
            }
            if (r.received) backoff = options.backoffInitial;  // it was up: start over gently
            if (!failed()) break;
        }
    }

    std::weak_ptr<Shared> selfRef;
};

PushChannel::PushChannel() : shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
    shared_->selfRef = shared_;
}

PushChannel::~PushChannel() {
    stop();
    shared_->owner = nullptr;
}

PushChannel::Options PushChannel::configuredOptions() {
    Options o;
    o.serverUrl = ServiceConfig::serverUrl();
    o.caFile = ServiceConfig::caFile();
    o.backoffInitial = std::chrono::milliseconds(ServiceConfig::getInt("push_backoff_initial_ms", 500));
    o.backoffMax = std::chrono::milliseconds(ServiceConfig::getInt("push_backoff_max_ms", 30000));
    return o;
}

bool PushChannel::start(std::string appInstanceId, Options options) {
    stop();
    if (!ServiceConfig::getBool("push_enabled", true)) {
        Log::info("push channel: off (push_enabled)");
        return false;
    }
    if (options.serverUrl.empty() || appInstanceId.empty()) {
        Log::error("push channel: needs a server URL and an app-instance id");
        return false;
    }
    // Request paths are appended directly, so a base ending in "/api" would otherwise give
    // "/apipush/register".
    if (options.serverUrl.back() != '/') options.serverUrl += '/';
    // A delay of 0 would stay 0 when doubled, and failures would repeat without a pause. A limit
    // below the first delay is raised to it: 500 with a limit of 100 gives 500.
    if (options.backoffInitial.count() < 1) options.backoffInitial = std::chrono::milliseconds(1);
    if (options.backoffMax < options.backoffInitial) options.backoffMax = options.backoffInitial;
    // A fresh state per run, so a stopped thread's late hand-overs cannot mix with the new one's.
    auto fresh = std::make_shared<Shared>();
    fresh->owner = this;
    fresh->selfRef = fresh;
    fresh->instanceId = std::move(appInstanceId);
    fresh->options = std::move(options);
    shared_->owner = nullptr;
    shared_ = fresh;
    // Launched last, as the thread reads instanceId and options without a lock.
    fresh->thread = std::thread([s = fresh] { s->run(); });
    return true;
}

void PushChannel::stop() {
    if (!shared_->thread.joinable()) return;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        // Shutting down instead of closing wakes a blocked transfer while leaving the descriptor
        // for onCloseSocket() to close.
        if (shared_->socket != CURL_SOCKET_BAD) ::shutdown(shared_->socket, SHUT_RDWR);
    }
    shared_->wake.notify_all();
    // Joined with the mutex released, because the thread needs it to see the flag and close its
    // socket.
    shared_->thread.join();
}

bool PushChannel::running() const { return shared_->thread.joinable() && !shared_->stopRequested(); }

// The count lives in Shared, so it begins at 0 again with each successful start().
int PushChannel::connections() const { return shared_->connections.load(); }

std::shared_ptr<ServiceTask> PushChannel::subscribe(std::string_view topic) {
    if (topic.empty()) {
        auto task = ServiceTask::make();
        // Posted and not faulted here, so the caller holds the task before it ends.
        MainThread::post([task] { task->fault({ServiceError{"topic name is empty", true, 1}}); });
        return task;
    }
    return ServiceTask::fromKnob(ServiceConfig::getString("push_subscribe_result", "completed"), {},
                                 ServiceConfig::getInt("push_fault_code", 2), "topic subscription refused");
}

std::shared_ptr<ServiceTask> PushChannel::requestPermission() {
    return ServiceTask::fromKnob(ServiceConfig::getString("push_permission_result", "completed"), {},
                                 ServiceConfig::getInt("push_fault_code", 2), "notification permission denied");
}

std::optional<PushMessage> PushChannel::parseMessage(std::string_view text) {
    // Ordered: data entries keep the order the server sent them in.
    const auto j = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!j.is_object()) {
        Log::error("push channel: message is not a JSON object");
        return std::nullopt;
    }
    PushMessage m;
    // A missing or null entry means no notification, while another type rejects the whole message.
    // A title or body that is not a string is left empty.
    if (auto n = j.find("notification"); n != j.end() && !n->is_null()) {
        if (!n->is_object()) {
            Log::error("push channel: \"notification\" is not an object");
            return std::nullopt;
        }
        PushNotification note;
        if (auto t = n->find("title"); t != n->end() && t->is_string()) note.title = t->get<std::string>();
        if (auto b = n->find("body"); b != n->end() && b->is_string()) note.body = b->get<std::string>();
        m.notification = std::move(note);
    }
    if (auto d = j.find("data"); d != j.end() && !d->is_null()) {
        if (!d->is_object()) {
            Log::error("push channel: \"data\" is not an object");
            return std::nullopt;
        }
        // Strings are taken as they are and other values as JSON text, so 5 becomes "5" and null
        // becomes "null".
        for (const auto& [key, value] : d->items())
            m.data.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
    }
    return m;
}

}  // namespace engine

/*
 * Serves HTTP/1.x, plain or over TLS, from one event loop per network thread. The acceptor lives
 * on the first loop and deals sockets out to the loops in turn; an admitted socket becomes a
 * session that reads a request, gets a reply from the router, writes it, then reads the next
 * request, closes, or turns into a push stream. Nothing lists the sessions: their pending handlers
 * keep them alive, so closing the socket, which fails those handlers, is what ends them. bind()
 * must succeed before run(), which returns at once without an open acceptor.
 */
#include "server/api/HttpServer.h"

#include "server/api/Router.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <openssl/ssl.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace quizserver {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using beast::error_code;
using Steady = std::chrono::steady_clock;

namespace {

// The text goes in unescaped, so it must hold no quote, backslash or control character; the
// callers here pass fixed strings.
std::string errorJson(const char* what) { return std::string("{\"error\":\"") + what + "\"}"; }

// Counts the CPUs this process may run on: pinned to 2 of 16 cores, it gets 2. The fallback can
// report 0 for "unknown", hence the floor of 1, since the acceptor needs a first loop to live on.
size_t coresAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<size_t>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

// The status line and header of a reply, with the blank line that ends them. The game's
// replies are small JSON records: they go out as they are, never compressed (compressing
// them cost more time than it saved on any link the game is played over).
void appendHead(std::string& out, int status, const std::string& contentType, std::optional<size_t> length,
                bool keepAlive, bool http10) {
    out += "HTTP/1.1 ";
    out += std::to_string(status);
    out += ' ';
    const auto reason = http::obsolete_reason(http::int_to_status(static_cast<unsigned>(status)));
    out.append(reason.data(), reason.size());
    out += "\r\n";
    if (!contentType.empty()) {
        out += "Content-Type: ";
        out += contentType;
        out += "\r\n";
    }
    // Without a length the reply is a stream. HTTP/1.1 marks its end with chunked framing;
    // HTTP/1.0 has no such framing, so there the closing connection marks it.
    if (length) {
        out += "Content-Length: ";
        out += std::to_string(*length);
        out += "\r\n";
    } else {
        out += "Cache-Control: no-cache\r\n";
        if (!http10) out += "Transfer-Encoding: chunked\r\n";
    }
    // HTTP/1.1 keeps a connection open by default and needs no field for it; an HTTP/1.0 client
    // has to be told.
    if (!keepAlive) out += "Connection: close\r\n";
    else if (http10) out += "Connection: keep-alive\r\n";
    out += "\r\n";
}

// The path as sent, without the query: still percent-encoded, since decoding here would turn
// "%2F" into a separator; an absolute-form target loses its scheme and host.
std::string pathOf(std::string_view target) {
    std::string path(target.substr(0, target.find('?')));
    if (const auto scheme = path.find("://"); scheme != std::string::npos && path.find('/') > scheme) {
        const auto start = path.find('/', scheme + 3);
        path = start == std::string::npos ? std::string() : path.substr(start);
    }
    return path;
}

// Errors that leave nobody to answer: callers close quietly on these and send a 400 on the others.
// operation_aborted is what a pending read gets when closeNow() closes its socket, for instance at
// the deadline.
bool isTimeoutOrGone(const error_code& ec) {
    return ec == beast::error::timeout || ec == http::error::end_of_stream || ec == net::error::eof ||
           ec == net::error::operation_aborted || ec == net::error::bad_descriptor ||
           ec == net::error::connection_reset ||
           ec == net::ssl::error::stream_truncated;
}

}  // namespace

// What every connection shares.
struct HttpCore {
    // Held by reference, so the router must outlive the server.
    const Router& router;
    HttpOptions options;
    size_t largestBody;
    bool tls = false;
    bool validTls = true;

    // These three are declared before the loops, and so destroyed after them: a dying loop drops
    // its pending handlers, which may destroy sessions, and ~Session still calls release().
    std::mutex addressMutex;
    std::unordered_map<std::string, size_t> perAddress;
    std::atomic<size_t> connections{0};

    net::ssl::context ssl{net::ssl::context::tls_server};
    // An event loop per network thread: a connection lives on one of them, so nothing it does
    // waits for a lock shared with the other threads.
    std::vector<std::unique_ptr<net::io_context>> loops;
    // Without a guard, run() would return as soon as its loop had no connection to wait for. With
    // it, a loop ends only when stop() is called.
    std::vector<net::executor_work_guard<net::io_context::executor_type>> keepRunning;
    size_t nextLoop = 0;
    tcp::acceptor acceptor;
    net::steady_timer acceptPause;
    std::atomic<bool> stopped{false};
    std::unique_ptr<net::thread_pool> workers;  // last: its pending work goes first

    HttpCore(const Router& r, const HttpOptions& o)
        : router(r),
          options(o),
          largestBody(r.largestBodyLimit(o.maxBody)),
          loops(makeLoops(o.ioThreads ? o.ioThreads : coresAvailable())),
          acceptor(*loops.front()),
          acceptPause(*loops.front()) {
        if (options.ioThreads == 0) options.ioThreads = coresAvailable();
        for (auto& loop : loops) keepRunning.push_back(net::make_work_guard(*loop));
        // Either file name alone turns TLS on, so a half-filled configuration shows up as valid()
        // being false instead of as plain HTTP.
        if (!o.tlsCert.empty() || !o.tlsKey.empty()) {
            tls = true;
            ssl.set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                            net::ssl::context::no_sslv3 | net::ssl::context::single_dh_use);
            SSL_CTX_set_min_proto_version(ssl.native_handle(), TLS1_2_VERSION);
            // Idle connections give their TLS buffers back: thousands of them wait at once.
            SSL_CTX_set_mode(ssl.native_handle(), SSL_MODE_RELEASE_BUFFERS);
            error_code ec;
            ssl.use_certificate_chain_file(o.tlsCert, ec);
            if (!ec) ssl.use_private_key_file(o.tlsKey, net::ssl::context::pem, ec);
            validTls = !ec;
        }
        // With no request threads the pointer stays null, and handle() calls the router on the
        // event loop itself.
        if (o.requestThreads > 0) workers = std::make_unique<net::thread_pool>(o.requestThreads);
    }

    ~HttpCore() {
        // Dispatches already queued finish here, while the loops they post their replies to still
        // exist.
        if (workers) workers->join();
    }

    static std::vector<std::unique_ptr<net::io_context>> makeLoops(size_t n) {
        std::vector<std::unique_ptr<net::io_context>> out;
        // The hint of 1 says that one thread runs this loop. Other threads, such as the workers,
        // may still post to it.
        for (size_t i = 0; i < n; ++i) out.push_back(std::make_unique<net::io_context>(1));
        return out;
    }

    // Each true must be matched by one release(), which ~Session makes. With a limit of 2, the
    // third connection from an address finds n at 2 and is refused, with the counts left as they
    // were.
    bool admit(const std::string& address) {
        std::lock_guard<std::mutex> lock(addressMutex);
        auto& n = perAddress[address];
        if (options.maxConnectionsPerAddress && n >= options.maxConnectionsPerAddress) {
            if (n == 0) perAddress.erase(address);
            return false;
        }
        ++n;
        ++connections;
        return true;
    }

    // Erasing an address at zero keeps the map no larger than the set of addresses now connected.
    void release(const std::string& address) {
        std::lock_guard<std::mutex> lock(addressMutex);
        auto it = perAddress.find(address);
        if (it != perAddress.end() && --it->second == 0) perAddress.erase(it);
        --connections;
    }

    void accept();
    void startSession(tcp::socket socket);

    // An exception thrown by a handler comes out of run(). Logging it and running again keeps the
    // loop's other connections served; run() returns normally once the loop is stopped.
    void runLoop(net::io_context& ioc) {
        for (;;) {
            try {
                ioc.run();
                return;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "http: %s\n", e.what());
            }
        }
    }
};

namespace {

// One connection: reads requests one after the other, hands each to the router on the
// worker pool, writes the reply; or, for a stream, writes what the stream's sink is given.
// Everything it does runs on its own strand.
template <class Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
    static constexpr bool kTls = !std::is_same_v<Stream, tcp::socket>;

public:
    // The address must already be admitted, since the destructor releases it. The remaining
    // arguments build the stream: a socket, and for TLS the context too.
    template <class... Args>
    Session(HttpCore& core, std::string address, Args&&... args)
        : core_(core),
          address_(std::move(address)),
          stream_(std::forward<Args>(args)...),
          timer_(stream_.get_executor()),
          deadlineTimer_(stream_.get_executor()) {}

    ~Session() {
        // Still set when finishStream() never ran, as after a HEAD request to a stream route,
        // which takes the callback without starting the stream.
        if (onClose_) onClose_();
        core_.release(address_);
    }

    // Runs on the accepting loop's thread, while the operation it ends with completes on the
    // session's own loop: nothing here may touch the session after that call. The session must
    // already be held by a shared_ptr.
    void start() {
        if constexpr (kTls) {
            expiresAfter(core_.options.headerTimeout);
            stream_.async_handshake(net::ssl::stream_base::server, [self = this->shared_from_this()](error_code ec) {
                if (ec) return self->closeNow();
                self->readRequest();
            });
        } else {
            readRequest();
        }
    }

private:
    // The route's end of a stream, usable from any thread: it changes only its own atomics and
    // posts the rest to the session's loop. The weak pointer breaks the cycle with sink_, so a
    // route that keeps its sink does not keep the connection.
    class Sink final : public StreamSink {
    public:
        Sink(std::weak_ptr<Session> session, size_t limit) : session_(std::move(session)), limit_(limit) {}

        bool write(std::string chunk) override {
            if (ended_) return false;
            auto s = session_.lock();
            if (!s) return false;
            const size_t size = chunk.size();
            // fetch_add returns the old total, so size is added again to get the new one. With a
            // limit of 262144 and 262000 waiting, a chunk of 144 still fits and one of 200 ends
            // the stream.
            if (backlog_.fetch_add(size) + size > limit_) {
                // The client reads too slowly: drop its stream rather than keep its messages.
                ended_ = true;
                net::post(s->stream_.get_executor(), [s] { s->finishStream(); });
                return false;
            }
            net::post(s->stream_.get_executor(),
                      [s, c = std::move(chunk)]() mutable { s->queueChunk(std::move(c), true); });
            return true;
        }

        void close() override {
            if (ended_.exchange(true)) return;
            if (auto s = session_.lock()) net::post(s->stream_.get_executor(), [s] { s->endStream(); });
        }

        // Gives back what write() counted, once the chunk has left or been discarded.
        void written(size_t size) { backlog_ -= size; }
        void ended() { ended_ = true; }

    private:
        std::weak_ptr<Session> session_;
        const size_t limit_;
        std::atomic<size_t> backlog_{0};
        std::atomic<bool> ended_{false};
    };

    tcp::socket& socket() {
        if constexpr (kTls) return stream_.next_layer();
        else return stream_;
    }

    // One deadline for whatever the connection waits for (a handshake, a request, a body, a
    // write to leave). Moving it later costs a clock read: the timer wakes at the deadline it
    // was set for, and then closes the connection or waits again for the later one. Only a
    // deadline earlier than the one the timer waits for sets it again.
    void expiresAfter(Steady::duration timeout) {
        deadline_ = Steady::now() + timeout;
        // Say the idle wait armed the timer for second 30 and a header starts at second 5: its
        // deadline, 15, is earlier, so the timer is set again. A write started at second 6 moves
        // the deadline to 16 and leaves the timer alone; it wakes at 15 and waits again.
        if (!deadlineArmed_ || deadline_ < armedFor_) armDeadline();
    }
    void armDeadline() {
        deadlineArmed_ = true;
        armedFor_ = deadline_;
        // Setting the timer again cancels the earlier wait, whose handler still runs. Its old
        // round number makes it return before it clears deadlineArmed_ for the new wait.
        const unsigned round = ++deadlineRound_;
        deadlineTimer_.expires_at(deadline_);
        deadlineTimer_.async_wait([weak = this->weak_from_this(), round](error_code ec) {
            auto self = weak.lock();
            if (!self || round != self->deadlineRound_) return;  // gone, or set again since
            self->deadlineArmed_ = false;
            if (ec || self->deadline_ == Steady::time_point::max()) return;
            if (Steady::now() >= self->deadline_) return self->closeNow();
            self->armDeadline();
        });
    }
    // The armed timer is left to wake; its handler finds this value and lapses, and the next
    // expiresAfter() arms it afresh.
    void expiresNever() { deadline_ = Steady::time_point::max(); }

    void readRequest() {
        // A parser handles a single message, so each request gets a new one.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(core_.options.maxHeaderBytes));
        // The largest any route takes: each route's own limit is applied once its header is in.
        parser_->body_limit(core_.largestBody);
        // Bytes of the next request may have arrived along with the last one. They are parsed now,
        // because the client may send nothing more until it is answered.
        if (buffer_.size() > 0) return readHeader();
        expiresAfter(core_.options.idleTimeout);
        auto self = this->shared_from_this();
        if constexpr (kTls) {
            // TLS has to read rather than wait on the socket: data already taken in by OpenSSL
            // would not make the socket readable again.
            stream_.async_read_some(buffer_.prepare(2048), [self](error_code ec, size_t n) {
                if (ec) return self->closeNow();
                self->buffer_.commit(n);
                self->readHeader();
            });
        } else {
            // An idle connection holds no read buffer while it waits.
            buffer_.shrink_to_fit();
            socket().async_wait(tcp::socket::wait_read, [self](error_code ec) {
                if (ec) return self->closeNow();
                self->readHeader();
            });
        }
    }

    void readHeader() {
        expiresAfter(core_.options.headerTimeout);
        // This may read past the header; the extra bytes stay in buffer_, where the body read or
        // the next request finds them.
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = this->shared_from_this()](error_code ec, size_t) { self->onHeader(ec); });
    }

    void onHeader(error_code ec) {
        // Raised while the header is parsed, when the declared length is over largestBody.
        if (ec == http::error::body_limit) return replyCore(413, "body too large", false);
        if (ec == http::error::end_of_stream && buffer_.size() == 0) return closeNow();
        if (ec && isTimeoutOrGone(ec)) return closeNow();
        // After a parse error there is no telling where the next request starts, so the connection
        // closes.
        if (ec) return replyCore(400, "bad request", false);
        auto& msg = parser_->get();
        if (static_cast<size_t>(std::distance(msg.begin(), msg.end())) > core_.options.maxHeaderFields)
            return replyCore(400, "bad request", false);
        if (msg.target().size() > core_.options.maxTargetBytes) return replyCore(414, "bad request", false);
        keepAlive_ = msg.keep_alive();
        http10_ = msg.version() < 11;
        request_ = Request();
        request_.method = std::string(msg.method_string());
        headOnly_ = request_.method == "HEAD";
        if (headOnly_) request_.method = "GET";  // answered as GET, without the body
        request_.path = pathOf(std::string_view(msg.target().data(), msg.target().size()));
        request_.remoteAddr = address_;

        // Say this limit is 65536 and largestBody 1048576. A declared body of 200000 is read,
        // answered with 413, and the connection can go on; one of 2000000 was already refused
        // while its header was parsed.
        const size_t limit = core_.router.bodyLimit(request_.method, request_.path).value_or(core_.options.maxBody);
        const auto length = parser_->content_length();
        tooLarge_ = length && *length > limit;
        const bool expectContinue = beast::iequals(msg[http::field::expect], "100-continue");
        // The client is holding its body back, so it can be refused before any of it is sent.
        if (tooLarge_ && expectContinue) return replyCore(413, "body too large", false);
        // A declared length over the route's limit (but within the largest) is read and
        // dropped, so the client hears the 413; a chunked body stops at the route's limit.
        if (!length) parser_->body_limit(limit);
        if (parser_->is_done()) return handle();
        if (expectContinue) {
            // The bytes must live until the write completes, so they go in the member; no reply is
            // using it yet.
            out_ = "HTTP/1.1 100 Continue\r\n\r\n";
            expiresAfter(core_.options.writeTimeout);
            net::async_write(stream_, net::buffer(out_), [self = this->shared_from_this()](error_code e, size_t) {
                if (e) return self->closeNow();
                self->readBody();
            });
            return;
        }
        readBody();
    }

    void readBody() {
        expiresAfter(core_.options.bodyTimeout);
        http::async_read(stream_, buffer_, *parser_, [self = this->shared_from_this()](error_code ec, size_t) {
            if (ec == http::error::body_limit) return self->replyCore(413, "body too large", false);
            if (ec && isTimeoutOrGone(ec)) return self->closeNow();
            if (ec) return self->replyCore(400, "bad request", false);
            if (self->tooLarge_) return self->replyCore(413, "body too large", self->keepAlive_);
            self->handle();
        });
    }

    void handle() {
        auto& msg = parser_->get();
        for (const auto& field : msg) {
            std::string name(field.name_string());
            // HTTP field names ignore case; lower case gives routes one spelling to look up.
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            request_.headers.emplace(std::move(name), std::string(field.value()));
        }
        request_.body = std::move(msg.body());
        // msg refers into the parser and is dangling from here on; what the route needs is in
        // request_ by now.
        parser_.reset();
        // The route's own time is not limited. Otherwise the deadline left from reading the
        // request could close the connection under it.
        expiresNever();
        if (!core_.workers) return send(dispatch());
        // What memory can answer goes out from here: the hop to a worker and back costs more
        // than such a call.
        std::optional<Reply> quick;
        try {
            quick = core_.router.dispatchQuick(request_);
        } catch (const std::exception&) {
            // The worker's dispatch answers it (and logs what went wrong).
        }
        if (quick) return send(std::move(*quick));
        // The worker has request_ to itself: no read or write is pending on the session, and the
        // loop next touches it in send(), which is posted after dispatch() returns.
        net::post(*core_.workers, [self = this->shared_from_this()] {
            Reply reply = self->dispatch();
            net::post(self->stream_.get_executor(),
                      [self, r = std::move(reply)]() mutable { self->send(std::move(r)); });
        });
    }

    Reply dispatch() {
        // An exception becomes a 500 here, so the client still gets an answer.
        try {
            return core_.router.dispatch(request_);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "error: %s %s: %s\n", request_.method.c_str(), request_.path.c_str(), e.what());
            return Reply::json(errorJson("internal error"), 500);
        }
    }

    // A reply the core makes itself: bad or oversized requests.
    void replyCore(int status, const char* what, bool keepAlive) {
        // May be true only if the request was read to its end; otherwise the next header would be
        // parsed out of the rest of this body.
        keepAlive_ = keepAlive;
        headOnly_ = false;
        parser_.reset();
        send(Reply::json(errorJson(what), status));
    }

    void send(Reply reply) {
        request_ = Request();
        if (reply.stream) {
            onClose_ = std::move(reply.onClose);
            if (!headOnly_) return startStream(std::move(reply));
            reply.body.clear();
            keepAlive_ = false;
        }
        out_.clear();
        out_.reserve(160 + reply.body.size());
        appendHead(out_, reply.status, reply.contentType, reply.body.size(), keepAlive_, http10_);
        if (!headOnly_) out_ += reply.body;
        expiresAfter(core_.options.writeTimeout);
        net::async_write(stream_, net::buffer(out_), [self = this->shared_from_this()](error_code ec, size_t) {
            // clear() would keep the capacity; the swap frees it, so a waiting connection holds no
            // reply buffer.
            std::string().swap(self->out_);
            if (ec) return self->closeNow();
            if (!self->keepAlive_) return self->closeGracefully();
            // The next request is read only once this reply is out, which keeps pipelined replies
            // in order.
            self->readRequest();
        });
    }

    // --- streams ---

    void startStream(Reply reply) {
        streaming_ = true;
        idle_ = std::move(reply.idle);
        idleEvery_ = reply.idleEvery;
        std::string head;
        appendHead(head, reply.status, reply.contentType, std::nullopt, !http10_, http10_);
        // From here tick() watches for stuck writes instead of the deadline timer.
        expiresNever();
        sink_ = std::make_shared<Sink>(this->weak_from_this(), core_.options.maxStreamBacklog);
        // The head is not a chunk and did not come through the sink, so it is neither framed nor
        // counted.
        queueChunk(std::move(head), false, false);
        watchPeer();
        tick();
        // Runs on the event loop, even when a worker built the reply, so it must not block.
        reply.stream(sink_);
    }

    // The client sends nothing on a stream: a read ends only when it goes away.
    void watchPeer() {
        buffer_.consume(buffer_.size());
        stream_.async_read_some(buffer_.prepare(512), [self = this->shared_from_this()](error_code ec, size_t) {
            if (ec) return self->finishStream();
            self->watchPeer();
        });
    }

    void tick() {
        // The shorter period lets one timer serve both checks. With 15 s and 10 s it ticks every
        // 10 s: after a write at 0, the tick at 10 is too early for the idle text and the one at
        // 20 sends it.
        const auto every = std::min<Steady::duration>(idleEvery_, core_.options.writeTimeout);
        timer_.expires_after(every);
        timer_.async_wait([self = this->shared_from_this()](error_code ec) {
            if (ec || self->finished_) return;
            const auto now = Steady::now();
            if (self->writing_ && now - self->writeStarted_ > self->core_.options.writeTimeout)
                return self->finishStream();
            // The 50 ms of slack stops a write just after one tick from putting the idle text off
            // by a whole tick. At a 5 s interval, a write 30 ms after a tick counts as 4.97 s of
            // quiet at the next, and 4.95 s is enough.
            if (!self->idle_.empty() && now - self->lastWrite_ >= self->idleEvery_ - std::chrono::milliseconds(50))
                self->queueChunk(self->idle_, false);
            self->tick();
        });
    }

    void queueChunk(std::string chunk, bool counted, bool framed = true) {
        if (finished_ || ending_) {
            if (counted) sink_->written(chunk.size());
            return;
        }
        // Taken before framing is added, so the sink gets back exactly what it counted.
        const size_t size = counted ? chunk.size() : 0;
        if (framed && !http10_) {
            char hex[20];
            // A chunk of 300 bytes is preceded by "12c" and a line break. Sixteen hex digits, the
            // line break and the terminating null take 19 bytes at most.
            const int n = std::snprintf(hex, sizeof hex, "%zx\r\n", chunk.size());
            chunk.insert(0, hex, static_cast<size_t>(n));
            chunk += "\r\n";
        }
        pending_.push_back({std::move(chunk), size});
        lastWrite_ = Steady::now();
        // One write at a time: overlapping writes could mix their bytes. While one is out, its
        // handler picks up what was queued meanwhile.
        if (!writing_) writeNext();
    }

    // Needs a non-empty queue and no write in progress. The buffer points into the front element,
    // which a deque leaves in place when others are added behind it.
    void writeNext() {
        writing_ = true;
        writeStarted_ = Steady::now();
        net::async_write(stream_, net::buffer(pending_.front().bytes),
                         [self = this->shared_from_this()](error_code ec, size_t) {
                             self->writing_ = false;
                             if (ec) return self->finishStream();
                             if (self->pending_.front().counted) self->sink_->written(self->pending_.front().counted);
                             self->pending_.pop_front();
                             if (!self->pending_.empty()) return self->writeNext();
                             if (self->ending_) self->finishStream();
                         });
    }

    // The stream ends once what was written is out.
    void endStream() {
        if (finished_ || ending_) return;
        // Must come before ending_ is set, since queueChunk() discards everything after that.
        if (!http10_) queueChunk("0\r\n\r\n", false, false);
        ending_ = true;
        if (!writing_) finishStream();
    }

    // Every way a stream ends comes here, and only the first call acts. The sink is told first, so
    // later writes return false.
    void finishStream() {
        if (finished_) return;
        finished_ = true;
        if (sink_) sink_->ended();
        timer_.cancel();
        closeNow();
        // Cleared as it is called, so the destructor does not call it a second time.
        if (onClose_) std::exchange(onClose_, nullptr)();
    }

    // --- closing ---

    void closeNow() {
        error_code ec;
        socket().shutdown(tcp::socket::shutdown_both, ec);
        socket().close(ec);
        deadlineTimer_.cancel();
    }

    // After a last reply: TLS says goodbye; plain TCP stops sending and reads what the client
    // still sends for a moment, so its unread request does not reset the reply away.
    void closeGracefully() {
        // Bounds the whole goodbye, however slowly the client sends.
        expiresAfter(std::chrono::seconds(2));
        auto self = this->shared_from_this();
        if constexpr (kTls) {
            stream_.async_shutdown([self](error_code) { self->closeNow(); });
        } else {
            error_code ec;
            socket().shutdown(tcp::socket::shutdown_send, ec);
            drain(0);
        }
    }

    void drain(size_t read) {
        // Counts all that was drained, so a client that keeps sending is cut off before the two
        // seconds are up.
        if (read > core_.largestBody) return closeNow();
        buffer_.consume(buffer_.size());
        socket().async_read_some(buffer_.prepare(8192), [self = this->shared_from_this(), read](error_code ec, size_t n) {
            if (ec) return self->closeNow();
            self->drain(read + n);
        });
    }

    struct Chunk {
        std::string bytes;
        size_t counted;  // bytes the sink counted for it
    };

    HttpCore& core_;
    const std::string address_;
    // Declared before the timers, which are built from its executor.
    Stream stream_;
    net::steady_timer timer_;  // a stream's ticks
    net::steady_timer deadlineTimer_;
    Steady::time_point deadline_ = Steady::time_point::max();
    // Has a meaning only while deadlineArmed_ is true.
    Steady::time_point armedFor_;
    unsigned deadlineRound_ = 0;
    bool deadlineArmed_ = false;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    Request request_;
    std::string out_;
    bool keepAlive_ = true;
    bool http10_ = false;
    bool headOnly_ = false;
    bool tooLarge_ = false;
    std::function<void()> onClose_;

    bool streaming_ = false;
    bool writing_ = false;
    // The end is queued and new chunks are discarded, but those already queued still go out;
    // finished_ means the socket is closed.
    bool ending_ = false;
    bool finished_ = false;
    std::shared_ptr<Sink> sink_;
    std::deque<Chunk> pending_;
    std::string idle_;
    std::chrono::milliseconds idleEvery_{15000};
    Steady::time_point lastWrite_, writeStarted_;
};

}  // namespace

void HttpCore::accept() {
    // With 4 loops, successive calls pick 0, 1, 2, 3, 0. The plain counter is enough, since
    // accept() runs in run() before the loops start and then on the first loop only.
    net::io_context& loop = *loops[nextLoop++ % loops.size()];
    acceptor.async_accept(loop, [this](error_code ec, tcp::socket socket) {
        if (stopped || ec == net::error::operation_aborted) return;
        if (ec) {
            // Out of file descriptors (or the like): pause instead of spinning on the error.
            static std::atomic<bool> told{false};
            if (!told.exchange(true)) std::fprintf(stderr, "http: accept: %s\n", ec.message().c_str());
            acceptPause.expires_after(std::chrono::milliseconds(50));
            acceptPause.async_wait([this](error_code e) {
                if (!e && !stopped) accept();
            });
            return;
        }
        startSession(std::move(socket));
        accept();
    });
}

void HttpCore::startSession(tcp::socket socket) {
    error_code ec;
    // Fails if the client has already gone; the socket then closes as it leaves scope.
    const auto peer = socket.remote_endpoint(ec);
    if (ec) return;
    std::string address = peer.address().to_string();
    if (!admit(address)) return;                 // the socket closes as it goes
    socket.set_option(tcp::no_delay(true), ec);  // small replies: no waiting on delayed acknowledgements
    if (tls) {
        std::make_shared<Session<net::ssl::stream<tcp::socket>>>(*this, std::move(address), std::move(socket), ssl)
            ->start();
    } else {
        std::make_shared<Session<tcp::socket>>(*this, std::move(address), std::move(socket))->start();
    }
}

struct HttpServer::Impl : HttpCore {
    using HttpCore::HttpCore;
};

HttpServer::HttpServer(const Router& router, const HttpOptions& options)
    : impl_(std::make_unique<Impl>(router, options)) {}

HttpServer::~HttpServer() = default;

bool HttpServer::valid() const { return impl_->validTls; }

int HttpServer::bind(const std::string& host, int port) {
    error_code ec;
    // Only the first address found is used, so a name with several listens on one of them.
    tcp::resolver resolver(*impl_->loops.front());
    const auto found =
        resolver.resolve(host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || found.empty()) return -1;
    const tcp::endpoint endpoint = *found.begin();
    auto& a = impl_->acceptor;
    a.open(endpoint.protocol(), ec);
    if (ec) return -1;
    // SO_REUSEADDR only: SO_REUSEPORT would let a second server share the port.
    a.set_option(tcp::acceptor::reuse_address(true), ec);
    a.bind(endpoint, ec);
    if (!ec) a.listen(4096, ec);  // many clients connect at once when a game starts
    if (ec) {
        // Leaves the acceptor closed, so run() returns at once and bind() can be tried again.
        a.close(ec);
        return -1;
    }
    // Asks the socket, because port 0 let the system choose.
    return a.local_endpoint(ec).port();
}

// Blocks the caller, whose thread serves the first loop: 4 loops start 3 more threads.
void HttpServer::run() {
    if (!impl_->acceptor.is_open()) return;
    impl_->accept();
    std::vector<std::thread> threads;
    for (size_t i = 1; i < impl_->loops.size(); ++i)
        threads.emplace_back([this, i] { impl_->runLoop(*impl_->loops[i]); });
    impl_->runLoop(*impl_->loops.front());
    for (auto& t : threads) t.join();
}

// May be called from another thread. It does not wait for replies in progress; the sessions left
// over go when the loops are destroyed.
void HttpServer::stop() {
    impl_->stopped = true;
    for (auto& loop : impl_->loops) loop->stop();
}

size_t HttpServer::openConnections() const { return impl_->connections; }

size_t HttpServer::raiseOpenFileLimit(size_t wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (wanted > limit.rlim_max) {
        rlim_t ceiling = wanted;
        std::ifstream nrOpen("/proc/sys/fs/nr_open");
        // The kernel refuses a hard limit above this value. Wanting 2000000 where it is 1048576
        // asks for 1048576; if the file cannot be read, the wanted number is tried as it is.
        if (unsigned long long most = 0; nrOpen >> most) ceiling = std::min<rlim_t>(ceiling, most);
        rlimit more{ceiling, ceiling};
        if (ceiling > limit.rlim_max && setrlimit(RLIMIT_NOFILE, &more) == 0) return ceiling;
    }
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    // Read back because the call above may have failed, so the result is what is really in force.
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur;
}

}  // namespace quizserver

/*
 * Connects cpp-httplib to the router. The constructor configures the library server and sends the
 * common methods on any path to Impl::handle(), which converts the request, applies the route's
 * body limit, dispatches it and writes back either a plain body or a chunked stream. The expected
 * order is construct, check valid(), bind(), then run(), which blocks until stop() is called from
 * elsewhere. The listening socket, recorded while binding, is shared state between the socket
 * callback and bind().
 */
#include "server/api/HttpServer.h"

#include "server/api/Router.h"

#include <httplib.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>

namespace quizserver {

struct HttpServer::Impl {
    const Router& router;
    HttpOptions options;
    std::unique_ptr<httplib::Server> server;
    std::atomic<int> listenSocket{-1};

    Impl(const Router& r, const HttpOptions& o) : router(r), options(o) {
        // One of the two paths is enough to select TLS. A half-filled pair therefore fails to load
        // and shows up in valid(), instead of silently serving plain HTTP.
        if (!o.tlsCert.empty() || !o.tlsKey.empty())
            server = std::make_unique<httplib::SSLServer>(o.tlsCert.c_str(), o.tlsKey.c_str());
        else
            server = std::make_unique<httplib::Server>();
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        Request in;
        in.method = req.method;
        // The path as sent: the library's decoded path would turn "%2F" into a separator.
        in.path = req.target.substr(0, req.target.find('?'));
        if (const auto scheme = in.path.find("://"); scheme != std::string::npos && in.path.find('/') > scheme) {
            const auto start = in.path.find('/', scheme + 3);  // absolute form: drop scheme and host
            in.path = start == std::string::npos ? std::string() : in.path.substr(start);
        }
        in.body = req.body;
        in.remoteAddr = req.remote_addr;
        for (const auto& [name, value] : req.headers) {
            // Header names are case-insensitive in HTTP; storing them in lower case lets handlers
            // look them up by one spelling.
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            in.headers.emplace(std::move(lower), value);
        }
        // The library reads bodies up to the largest limit of any route; each route's own
        // limit is applied here.
        if (in.body.size() > router.bodyLimit(in.method, in.path).value_or(options.maxBody)) {
            res.status = 413;
            res.set_content("{\"error\":\"body too large\"}", "application/json");
            return;
        }
        Reply reply = router.dispatch(in);
        res.status = reply.status;
        if (reply.stream) {
            // The library calls the provider after this function has returned and `reply` is gone,
            // so both callbacks are moved out and captured by value.
            auto stream = std::move(reply.stream);
            auto onClose = std::move(reply.onClose);
            res.set_header("Cache-Control", "no-cache");
            res.set_chunked_content_provider(
                reply.contentType,
                [stream](size_t, httplib::DataSink& sink) {
                    // The writer returns false once the client can no longer be written to, which
                    // tells the stream to stop.
                    const bool more = stream([&sink](const std::string& chunk) {
                        return sink.is_writable() && sink.write(chunk.data(), chunk.size());
                    });
                    // done() ends the chunked body properly. Returning false from the provider
                    // instead would make the library treat the transfer as failed.
                    if (!more) sink.done();
                    return true;
                },
                [onClose](bool) {
                    if (onClose) onClose();
                });
            return;
        }
        res.set_content(reply.body, reply.contentType);
    }
};

HttpServer::HttpServer(const Router& router, const HttpOptions& options)
    : impl_(std::make_unique<Impl>(router, options)) {
    auto& svr = *impl_->server;
    // With the default options this is 96 + 32 = 128 workers.
    const size_t threads = options.requestThreads + options.maxPushStreams;
    svr.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    svr.set_payload_max_length(router.largestBodyLimit(options.maxBody));
    svr.set_tcp_nodelay(true);  // small replies: no waiting on delayed acknowledgements
    // Remember the listening socket: its backlog is raised after binding (the library's is 5,
    // which drops connections when many clients connect at once).
    // SO_REUSEADDR only: the library's default SO_REUSEPORT would let a second server share the port.
    svr.set_socket_options([this](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        impl_->listenSocket = sock;
    });
    svr.set_keep_alive_max_count(100000);
    // In seconds: an idle connection gives its worker back after this time.
    svr.set_keep_alive_timeout(5);
    svr.set_read_timeout(10);
    svr.set_write_timeout(10);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->handle(req, res); };
    svr.Get(".*", handler);
    svr.Post(".*", handler);
    svr.Put(".*", handler);
    svr.Delete(".*", handler);
    svr.Patch(".*", handler);
    svr.Options(".*", handler);
    // Errors cpp-httplib answers itself (413 for a large body, 400 for a broken request).
    svr.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        // The library also calls this for error statuses set by the router; a reply that already
        // has a body is left untouched.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        const char* what = res.status == 413 ? "body too large" : "bad request";
        res.set_content(std::string("{\"error\":\"") + what + "\"}", "application/json");
        return httplib::Server::HandlerResponse::Handled;
    }));
    svr.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content("{\"error\":\"internal error\"}", "application/json");
    });
}

// Defined here because unique_ptr needs the complete Impl type to delete it, and the header only
// declares it.
HttpServer::~HttpServer() = default;

bool HttpServer::valid() const { return impl_->server->is_valid(); }

int HttpServer::bind(const std::string& host, int port) {
    const int bound = port == 0 ? impl_->server->bind_to_any_port(host) : (impl_->server->bind_to_port(host, port) ? port : -1);
    // Calling listen() again on a socket that is already listening just changes its backlog; the
    // system may cap the value.
    if (bound > 0 && impl_->listenSocket >= 0) ::listen(impl_->listenSocket, 1024);
    return bound;
}

void HttpServer::run() { impl_->server->listen_after_bind(); }

void HttpServer::stop() { impl_->server->stop(); }

} // namespace quizserver

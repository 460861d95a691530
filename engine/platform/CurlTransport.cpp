#include "engine/platform/CurlTransport.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/platform/src/CurlLibrary.h"

namespace engine {

namespace {

constexpr long kConnectionsPerHost = 6;
constexpr std::size_t kSpareHandles = 8;

// A line break would end the header early and turn the rest into a line of its own; a zero byte
// would cut the text at c_str().
bool cleanHeaderText(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// A colon would move the point where name and value split, and curl gives a semicolon after the
// name a meaning of its own.
bool cleanHeaderName(std::string_view name) {
    return !name.empty() && cleanHeaderText(name) &&
           std::none_of(name.begin(), name.end(), [](char c) { return c == ':' || c == ';' || c == ' '; });
}

// Header names ignore case, so "content-type" counts as "Content-Type". Sizes are compared first
// because std::equal reads as many characters of name as h.first has.
bool hasHeader(const HttpHeaders& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) {
        return h.first.size() == name.size() &&
               std::equal(h.first.begin(), h.first.end(), name.begin(),
                          [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
    });
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

struct CurlTransport::Impl {
    // Held by unique_ptr so that its address stays the same when the vector grows: curl keeps
    // pointers to it and to errorBuffer.
    struct Transfer {
        std::shared_ptr<WebRequest> request;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::string body;
        HttpHeaders responseHeaders;
        std::string statusLine;
        char errorBuffer[CURL_ERROR_SIZE] = {};
    };

    Options options;
    std::shared_ptr<curl::Library> library;
    const curl::Api* api = nullptr;  // null until libcurl has loaded
    bool unavailable = false;        // libcurl could not be loaded: every request fails
    CURLM* multi = nullptr;
    // Requests started while libcurl still loads wait here, in order, without an easy handle.
    std::vector<std::unique_ptr<Transfer>> transfers;
    std::vector<CURL*> spare;  // finished easy handles, reset and ready again
    long connects = 0;

    ~Impl() {
        auto left = std::move(transfers);
        for (auto& t : left) {
            if (t->easy) api->multi_remove_handle(multi, t->easy);
            release(*t);
            t->request->fail("transport closed");
        }
        if (!api) return;
        for (CURL* easy : spare) api->easy_cleanup(easy);
        if (multi) api->multi_cleanup(multi);
    }

    // True once libcurl can be called. Never waits: the library loads on a thread of its own,
    // from the first request (not from the transport's creation: the program is starting then,
    // and SDL's own dlopen calls would queue behind it on the dynamic loader's lock).
    bool loaded() {
        if (api) return true;
        if (!library) library = curl::Library::get(options.library.empty() ? curl::kLibraryFile : options.library);
        if (unavailable || !library->finished()) return false;
        api = library->ready();
        if (api) {
            multi = api->multi_init();
            if (!multi) Log::error("http: curl_multi_init failed");
            // A screen that asks for a hundred pictures at once (the duel list's avatars) would
            // otherwise open a hundred TLS connections, each with its own buffers (about 100 KB):
            // past this many to a host, transfers queue for a free connection, as in a browser.
            else api->multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, kConnectionsPerHost);
        } else {
            unavailable = true;
            Log::error("http: {}; requests fail until the game is restarted with libcurl installed", library->error());
        }
        return api != nullptr;
    }

    // Sends a request that waited for the library, or fails it; false when it did not go out.
    bool launch(Transfer& t) {
        if (unavailable) {
            t.request->fail("libcurl is not available: " + library->error());
            return false;
        }
        t.easy = multi ? takeEasy() : nullptr;
        if (!t.easy) {
            t.request->fail("cannot start a transfer");
            return false;
        }
        configure(t);
        if (CURLMcode rc = api->multi_add_handle(multi, t.easy); rc != CURLM_OK) {
            release(t);
            t.request->fail(api->multi_strerror(rc));
            return false;
        }
        return true;
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
        static_cast<Transfer*>(user)->body.append(data, size * count);
        // Any other count would make curl end the transfer with a write error.
        return size * count;
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::string_view line = trim(std::string_view(data, size * count));
        if (line.starts_with("HTTP/")) {
            // A new response (after a 100): forget the previous one's headers.
            t->statusLine = std::string(line);
            t->responseHeaders.clear();
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            // Only the first colon splits: "X-Time: 10:30" gives "X-Time" and "10:30". A repeated
            // name gets a second entry, and the blank line that ends the headers has no colon and
            // is passed over.
            t->responseHeaders.emplace_back(std::string(trim(line.substr(0, colon))),
                                            std::string(trim(line.substr(colon + 1))));
        }
        return size * count;
    }

    CURL* takeEasy() {
        if (spare.empty()) return api->easy_init();
        CURL* easy = spare.back();
        spare.pop_back();
        return easy;
    }

    void release(Transfer& t) {
        if (!api) return;  // nothing of libcurl's was made yet
        api->slist_free_all(t.headers);
        t.headers = nullptr;
        if (t.easy) {
            // A few are kept for the next requests; a burst (a hundred avatars) leaves no
            // hundred handles and their buffers behind.
            if (spare.size() < kSpareHandles) {
                api->easy_reset(t.easy);
                spare.push_back(t.easy);
            } else {
                api->easy_cleanup(t.easy);
            }
            t.easy = nullptr;
        }
    }

    void configure(Transfer& t) {
        const HttpRequest& r = t.request->request();
        CURL* e = t.easy;
        api->easy_setopt(e, CURLOPT_PRIVATE, &t);
        api->easy_setopt(e, CURLOPT_URL, r.url.c_str());
        api->easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        api->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        api->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are not followed: the game's calls never need one, and following would hand
        // the access token to whatever host (and scheme) the Location names. A 3xx is the reply.
        api->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        // No Accept-Encoding: the replies are small JSON, and compressing them (brotli above all)
        // costs the server and the client more than the bytes it saves (bench/engine/http).
        api->easy_setopt(e, CURLOPT_USERAGENT, options.userAgent.c_str());
        api->easy_setopt(e, CURLOPT_TCP_NODELAY, 1L);
        api->easy_setopt(e, CURLOPT_TCP_KEEPALIVE, 1L);
        api->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
        // Verification is not optional: there is deliberately no switch to turn it off.
        api->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        api->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!options.caFile.empty()) api->easy_setopt(e, CURLOPT_CAINFO, options.caFile.c_str());
        api->easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onBody);
        api->easy_setopt(e, CURLOPT_WRITEDATA, &t);
        api->easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
        api->easy_setopt(e, CURLOPT_HEADERDATA, &t);

        switch (r.method) {
            case HttpMethod::Get: api->easy_setopt(e, CURLOPT_HTTPGET, 1L); break;
            case HttpMethod::Post: api->easy_setopt(e, CURLOPT_POST, 1L); break;
            case HttpMethod::Put: api->easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT"); break;
            case HttpMethod::Delete: api->easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE"); break;
        }
        // POST and PUT always carry a body (perhaps empty, "Content-Length: 0"); DELETE when given one.
        const bool sendsBody = r.method == HttpMethod::Post || r.method == HttpMethod::Put ||
                               (r.method == HttpMethod::Delete && !r.body.empty());
        if (sendsBody) {
            // The request outlives the transfer, so curl may point into its body.
            api->easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
            api->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        }

        for (const auto& [name, value] : r.headers) {
            // "Name;" is curl's way to send a header with an empty value ("Name:" would drop it).
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            t.headers = api->slist_append(t.headers, line.c_str());
        }
        // A 100-continue round trip costs a whole wait on every POST; the server never needs it.
        if (!hasHeader(r.headers, "Expect")) t.headers = api->slist_append(t.headers, "Expect:");
        // Without this curl labels every body as a form.
        if (sendsBody && !hasHeader(r.headers, "Content-Type"))
            t.headers = api->slist_append(t.headers, "Content-Type:");
        api->easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    }

    void finish(Transfer& t, CURLcode result) {
        long connectsHere = 0;
        api->easy_getinfo(t.easy, CURLINFO_NUM_CONNECTS, &connectsHere);
        connects += connectsHere;
        if (result == CURLE_OK) {
            long status = 0;
            api->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
            t.request->complete(status, std::move(t.body), std::move(t.responseHeaders), std::move(t.statusLine));
        } else {
            t.request->fail(t.errorBuffer[0] ? std::string(t.errorBuffer) : std::string(api->easy_strerror(result)));
        }
    }
};

CurlTransport::CurlTransport() : CurlTransport(Options{}) {}

CurlTransport::CurlTransport(Options options) : impl_(std::make_unique<Impl>()) { impl_->options = std::move(options); }

// Defined here because destroying impl_ needs the full Impl type.
CurlTransport::~CurlTransport() = default;

void CurlTransport::start(std::shared_ptr<WebRequest> request) {
    // Checked before anything goes out, with or without libcurl.
    for (const auto& [name, value] : request->request().headers) {
        if (!cleanHeaderName(name) || !cleanHeaderText(value)) {
            request->fail("invalid header \"" + name + "\"");
            return;
        }
    }
    auto t = std::make_unique<Impl::Transfer>();
    t->request = std::move(request);
    if (impl_->loaded() || impl_->unavailable) {
        if (!impl_->launch(*t)) return;
    }
    t->request->attach(this);
    impl_->transfers.push_back(std::move(t));
}

void CurlTransport::poll() {
    if (impl_->transfers.empty()) return;
    if (!impl_->api) {
        if (!impl_->loaded() && !impl_->unavailable) return;
        // The library has just loaded (or failed to): send (or fail) what waited, in order.
        auto waiting = std::move(impl_->transfers);
        impl_->transfers.clear();
        for (auto& t : waiting)
            if (impl_->launch(*t)) impl_->transfers.push_back(std::move(t));
        if (!impl_->api) return;
    }
    int running = 0;
    impl_->api->multi_perform(impl_->multi, &running);
    int queued = 0;
    while (CURLMsg* msg = impl_->api->multi_info_read(impl_->multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        const CURLcode result = msg->data.result;
        char* priv = nullptr;
        impl_->api->easy_getinfo(easy, CURLINFO_PRIVATE, &priv);
        auto* raw = reinterpret_cast<Impl::Transfer*>(priv);
        impl_->api->multi_remove_handle(impl_->multi, easy);
        auto it = std::find_if(impl_->transfers.begin(), impl_->transfers.end(),
                               [&](const auto& t) { return t.get() == raw; });
        if (it == impl_->transfers.end()) continue;
        std::unique_ptr<Impl::Transfer> t = std::move(*it);
        impl_->transfers.erase(it);
        impl_->finish(*t, result);
        impl_->release(*t);
    }
}

void CurlTransport::cancel(WebRequest& request) {
    auto it = std::find_if(impl_->transfers.begin(), impl_->transfers.end(),
                           [&](const auto& t) { return t->request.get() == &request; });
    if (it == impl_->transfers.end()) return;
    std::unique_ptr<Impl::Transfer> t = std::move(*it);
    impl_->transfers.erase(it);
    if (t->easy) impl_->api->multi_remove_handle(impl_->multi, t->easy);
    impl_->release(*t);
}

std::size_t CurlTransport::inFlight() const { return impl_->transfers.size(); }
long CurlTransport::connectionsOpened() const { return impl_->connects; }
const CurlTransport::Options& CurlTransport::options() const { return impl_->options; }

}  // namespace engine

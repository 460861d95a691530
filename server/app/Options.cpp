/*
 * Turns the command line into Options, or into nothing together with an error message or the help
 * text. Arguments are read from left to right: the first bad one ends the parse, and a repeated
 * option replaces its earlier value. Rules that involve several options are checked after the
 * loop, so their order on the command line does not matter. Paths and URLs are not opened here; a
 * wrong one shows up only when it is used.
 */
#include "server/app/Options.h"

#include <cctype>
#include <charconv>

#ifndef QUIZ_ASSETS_DIR
// Must be a string literal when the build defines it, because the help text joins it by literal
// concatenation.
#define QUIZ_ASSETS_DIR "assets"
#endif

namespace quizserver {

namespace {
// Apart from the assets directory, the defaults here are typed by hand and must be kept in step
// with Options and its workers().
const char* kHelp =
    "usage: quiz-server --data-dir DIR [options]\n"
    "       quiz-server grant-admin ID --data-dir DIR   make player ID an administrator\n"
    "  --data-dir DIR          where the SQLite store lives (created if missing)\n"
    "  --listen HOST:PORT      address to listen on (default 127.0.0.1:8443)\n"
    "  --tls-cert FILE         certificate (PEM) for HTTPS, the default way to run\n"
    "  --tls-key FILE          private key (PEM) for HTTPS\n"
    "  --plain-http            serve plain HTTP (loopback tests only)\n"
    "  --public-url URL        base of picture URLs (default https://HOST:PORT/)\n"
    "  --default-country CODE  country-lookup answer for local callers (default global)\n"
    "  --seed                  seed the world (bots and their history, one administrator\n"
    "                          whose sign-in is written to DIR/administrator.txt) when the\n"
    "                          store is empty; every new guest then finds duels with bots\n"
    "  --assets DIR            game assets (default " QUIZ_ASSETS_DIR
    ")\n"
    "  --threads N             worker threads the requests run on, 0 for the network\n"
    "                          threads (default 16 with SQLite, 4 with PostgreSQL)\n"
    "  --io-threads N          network threads (default one per core)\n"
    "  --max-streams N         open push streams at most (default 20000)\n"
    "  --max-per-address N     open connections from one address at most, 0 for any\n"
    "                          number (default 1000)\n"
    "  --idle-timeout SECONDS  how long a keep-alive connection may wait for its next\n"
    "                          request (default 30)\n"
    "  --bot-delay SECONDS     how long bots wait before playing their turn (default 6)\n"
    "  --min-answer-seconds N  an answer sooner than this after its question earns nothing\n"
    "                          (default 1; 0 for scripted clients on a fast clock)\n"
    "  --sync-full             SQLite synchronous=FULL instead of NORMAL\n"
    "  --database URL          keep the store in PostgreSQL (postgresql://HOST/NAME, or\n"
    "                          key=value words) instead of SQLite under DIR: several\n"
    "                          servers may share it; a password goes in ~/.pgpass or\n"
    "                          PGPASSWORD, never in the URL (the command line is public)\n"
    "  --frozen-clock SECONDS  tests: the clock stands still at this moment (seconds since\n"
    "                          1970 UTC), the same in every process given it\n"
    "  --any-category          tests: solo games in any category, not only the day's\n"
    "  --help                  this text\n";

// Succeeds only when the whole string is a number that fits an int. "12x" returns false although
// out already holds 12, so callers must drop the value on failure.
bool toInt(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

std::optional<Options> parseOptions(int argc, char** argv, std::string& error, std::string& help) {
    Options o;
    o.assets = QUIZ_ASSETS_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument whatever it looks like, even one that starts with "--", and
        // moves i past it so that the loop does not read it as an option.
        auto value = [&](std::string& dst) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            dst = argv[++i];
            return true;
        };
        auto number = [&](int& dst) {
            std::string v;
            if (!value(v)) return false;
            // Negatives are refused, so the -1 that lets workers() choose can only come from the
            // default, and later casts to size_t cannot wrap.
            if (!toInt(v, dst) || dst < 0) {
                error = a + " needs a number";
                return false;
            }
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // error stays empty here; the caller tells help from failure by the filled help text.
            help = kHelp;
            return std::nullopt;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--listen") {
            if (!value(v)) return std::nullopt;
            // The last colon separates the port, so an IPv6 host keeps its own: "[::1]:8443"
            // splits into "[::1]" and 8443.
            const auto colon = v.rfind(':');
            if (colon == std::string::npos || !toInt(v.substr(colon + 1), o.port) || o.port < 0 || o.port > 65535) {
                error = "--listen needs HOST:PORT";
                return std::nullopt;
            }
            o.host = v.substr(0, colon);
            // Brackets belong to the written address only. Without them "[::1]" becomes "::1", the
            // form the loopback check below compares with.
            if (o.host.size() > 2 && o.host.front() == '[' && o.host.back() == ']')
                o.host = o.host.substr(1, o.host.size() - 2);
        } else if (a == "--plain-http") {
            o.plainHttp = true;
        } else if (a == "--tls-cert") {
            if (!value(o.tlsCert)) return std::nullopt;
        } else if (a == "--tls-key") {
            if (!value(o.tlsKey)) return std::nullopt;
        } else if (a == "--public-url") {
            if (!value(o.publicUrl)) return std::nullopt;
            // Ensures a final slash, as the default URL has, so that a relative path can be
            // appended directly.
            if (o.publicUrl.empty() || o.publicUrl.back() != '/') o.publicUrl += '/';
        } else if (a == "--default-country") {
            if (!value(o.defaultCountry)) return std::nullopt;
            // "FR" becomes "fr". The cast to unsigned char is needed because tolower is undefined
            // for negative char values.
            for (auto& ch : o.defaultCountry) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        } else if (a == "grant-admin") {
            if (!value(v)) return std::nullopt;
            // Parsed here and not by toInt because an id may exceed the range of int, such as
            // 3000000000.
            long long id = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), id);
            if (ec != std::errc() || p != v.data() + v.size() || id <= 0) {
                error = "grant-admin needs a player id";
                return std::nullopt;
            }
            o.grantAdmin = id;
        } else if (a == "--admin") {
            // Names can be chosen by anyone; only the operator names administrators.
            error = "--admin NAME is gone: administrators are granted by player id (quiz-server grant-admin ID)";
            return std::nullopt;
        } else if (a == "--seed") {
            o.seed = true;
        } else if (a == "--database") {
            if (!value(o.database)) return std::nullopt;
        } else if (a == "--assets") {
            if (!value(o.assets)) return std::nullopt;
        } else if (a == "--threads") {
            if (!number(o.threads)) return std::nullopt;
        } else if (a == "--io-threads") {
            if (!number(o.ioThreads)) return std::nullopt;
        } else if (a == "--idle-timeout") {
            if (!number(o.idleTimeout)) return std::nullopt;
        } else if (a == "--max-per-address") {
            if (!number(o.maxPerAddress)) return std::nullopt;
        } else if (a == "--max-streams") {
            if (!number(o.maxStreams)) return std::nullopt;
        } else if (a == "--bot-delay") {
            if (!number(o.botDelay)) return std::nullopt;
        } else if (a == "--min-answer-seconds") {
            if (!number(o.minAnswerSeconds)) return std::nullopt;
        } else if (a == "--frozen-clock") {
            if (!value(v)) return std::nullopt;
            // Also wider than int: seconds since 1970 pass 2147483647 in the year 2038.
            long long at = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), at);
            if (ec != std::errc() || p != v.data() + v.size() || at <= 0) {
                error = "--frozen-clock needs seconds since 1970";
                return std::nullopt;
            }
            o.frozenClock = at;
        } else if (a == "--any-category") {
            o.anyCategory = true;
        } else if (a == "--sync-full") {
            o.syncFull = true;
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    // Comes before the grant-admin return because that command opens the store too, and the data
    // directory is created in either case.
    if (o.dataDir.empty()) {
        error = "--data-dir is required";
        return std::nullopt;
    }
    if (o.grantAdmin) return o;  // no serving: no address or certificate needed
    // Both files are required together; one alone is refused in the same way as none.
    if (!o.plainHttp && (o.tlsCert.empty() || o.tlsKey.empty())) {
        error = "HTTPS needs --tls-cert and --tls-key (or --plain-http for loopback tests)";
        return std::nullopt;
    }
    if (o.plainHttp && !(o.host == "127.0.0.1" || o.host == "::1" || o.host == "localhost")) {
        error = "--plain-http is for loopback only";
        return std::nullopt;
    }
    if (o.publicUrl.empty())
        o.publicUrl = std::string(o.plainHttp ? "http://" : "https://") + o.host + ":" + std::to_string(o.port) + "/";
    return o;
}

}  // namespace quizserver

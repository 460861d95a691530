// quiz-server: the reference game server.
#include "server/api/HttpServer.h"
#include "server/api/Router.h"
#include "server/api/Routes.h"
#include "server/app/Options.h"
#include "server/core/Clock.h"
#include "server/core/ProgressionSeeder.h"
#include "server/core/Services.h"
#include "server/core/WorldSeeder.h"
#include "server/store/PgStore.h"
#include "server/store/SqliteStore.h"

#include <fmt/core.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <malloc.h>
#include <sys/stat.h>

using namespace quizserver;

// Sets up the process, opens the store, builds the services, seeds them if asked and then serves
// until a signal arrives. Returns 0 after help, a grant or an orderly stop, 1 when starting or
// running fails and 2 for a bad command line. The order of the locals matters: they are destroyed
// in reverse, so the server goes before the router, the router before the services, and the
// services before the clock and the store.
int main(int argc, char** argv) {
    std::string error, help;
    auto options = parseOptions(argc, argv, error, help);
    if (!options) {
        if (!help.empty()) {
            fmt::print("{}", help);
            return 0;
        }
        fmt::print(stderr, "quiz-server: {}\n", error);
        return 2;
    }
    const Options& o = *options;

    // Signals are taken by one thread with sigwait, so stopping is orderly.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Threads inherit this mask, so it must be set before any is started. A thread without it
    // could receive SIGTERM with its default action, which ends the process at once.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the peer has closed would otherwise end the process; now the write
    // fails with an error.
    std::signal(SIGPIPE, SIG_IGN);

    // Bodies reach 2 MiB. With glibc's threshold fixed, buffers that large are mapped on
    // their own and go back to the system when freed; left to adjust, the threshold rises
    // past them and each worker's arena keeps the largest request it ever read.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Affects only what is created afterwards, so it comes before the directory and the store: a
    // directory asked for with 0777 gets 0700, a file with 0666 gets 0600.
    umask(0077);  // the data directory holds players' data: the server's own user only
    try {
        std::filesystem::create_directories(o.dataDir);
        // Every thread that runs routes may hold a connection at once (the workers, or with
        // --threads 0 the network threads), and the timed jobs one more.
        const int routeThreads = o.workers() > 0 ? o.workers()
                                 : o.ioThreads > 0
                                     ? o.ioThreads
                                     : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        // With PostgreSQL's default of 4 workers the store is given 4 + 2 = 6.
        std::unique_ptr<Store> owned;
        if (o.database.empty())
            owned = std::make_unique<SqliteStore>((std::filesystem::path(o.dataDir) / "quiz.sqlite").string(),
                                                  o.syncFull ? SqliteStore::Sync::Full : SqliteStore::Sync::Normal);
        else owned = std::make_unique<PgStore>(o.database, routeThreads + 2);
        Store& store = *owned;
        SystemClock systemClock;
        std::optional<ManualClock> frozenClock;
        if (o.frozenClock) frozenClock.emplace(*o.frozenClock);
        // The cast gives both branches a common type, and the reference binds without a copy. Both
        // clocks are declared outside the condition so that they live as long as the services.
        const Clock& clock = frozenClock ? static_cast<const Clock&>(*frozenClock) : systemClock;

        const std::filesystem::path assets(o.assets);
        Config config;
        config.publicUrl = o.publicUrl;
        config.defaultCountry = o.defaultCountry;
        config.questionsDir = (assets / "server" / "questions").string();
        config.avatarsDir = (assets / "server" / "avatars").string();
        config.flagsDir = (assets / "resources" / "flags").string();
        config.picturesDir = (assets / "server" / "pictures").string();
        config.proposalsDir = (std::filesystem::path(o.dataDir) / "proposals").string();
        config.pagesDir = (assets / "server" / "pages").string();
        config.botDelaySeconds = o.botDelay;
        config.minAnswerSeconds = o.minAnswerSeconds;
        // Follows --seed on every start, even when the store already has players and the seeding
        // below is skipped.
        config.welcomeDuels = o.seed;
        config.soloInDailyCategory = !o.anyCategory;

        Services services(config, store, clock, static_cast<size_t>(o.maxStreams));
        // Needs the store and services but no network, so it ends here, before any seeding or
        // listening.
        if (o.grantAdmin) {
            services.players.grantAdmin(*o.grantAdmin);
            fmt::print("quiz-server: player {} is an administrator\n", *o.grantAdmin);
            return 0;
        }
        fmt::print(stderr, "quiz-server: {} questions loaded, {} skipped\n", services.bankReport.loaded,
                   services.bankReport.problems.size());
        for (const auto& p : services.bankReport.problems) fmt::print(stderr, "  skipped {}\n", p);
        fmt::print(stderr, "quiz-server: {} avatars, {} countries, store {}\n", services.catalog.avatars().size(),
                   services.countries.list("en").size(), store.durability());

        // The count keeps a restart with --seed from seeding a second time.
        if (o.seed && store.countPlayers() == 0) {
            const auto report = seedWorld(store, clock, services.catalog, (assets / "server" / "bots.json").string());
            if (!report.problem.empty()) fmt::print(stderr, "quiz-server: not seeded: {}\n", report.problem);
            else fmt::print(stderr, "quiz-server: seeded {} bots and {} past duels\n", report.bots, report.duels);
            // A problem with the world skips the progression and the administrator, but the server
            // still starts.
            if (report.problem.empty()) {
                const auto more = seedProgression(services);
                fmt::print(stderr, "quiz-server: seeded {} answers, {} solo games, {} follows, {} leagues\n",
                           more.answers, more.soloGames, more.follows, more.leagues);
                // The local world's administrator; its key is written for the operator only.
                const auto admin = services.players.createAdminAccount("Admin");
                const auto file = std::filesystem::path(o.dataDir) / "administrator.txt";
                std::ofstream(file, std::ios::trunc).close();  // owner-only before the key goes in
                // The umask does not change a file that already existed, so its permissions are
                // set explicitly before the key is written.
                std::filesystem::permissions(file,
                                             std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
                std::ofstream(file, std::ios::trunc) << "Sign in with the social login as\nname: " << admin.name
                                                     << "\nemail: " << admin.key << "\nplayer: " << admin.id << "\n";
                fmt::print(stderr, "quiz-server: seeded the administrator (player {}); sign-in in {}\n", admin.id,
                           file.string());
            }
        }

        Router router(services.players);
        addAllRoutes(router, services);
        HttpOptions http;
        if (!o.plainHttp) {
            http.tlsCert = o.tlsCert;
            http.tlsKey = o.tlsKey;
        }
        // 0 means that requests run on the network threads. workers() has already replaced the -1
        // default, so the cast gets no negative number.
        http.requestThreads = static_cast<size_t>(o.workers());
        http.maxPushStreams = static_cast<size_t>(o.maxStreams);
        http.ioThreads = static_cast<size_t>(o.ioThreads);
        http.maxConnectionsPerAddress = static_cast<size_t>(o.maxPerAddress);
        // An --idle-timeout of 0 becomes one second.
        http.idleTimeout = std::chrono::seconds(std::max(1, o.idleTimeout));
        // Every player online holds a connection and a push stream.
        const size_t files = HttpServer::raiseOpenFileLimit();
        if (files < static_cast<size_t>(o.maxStreams))
            fmt::print(stderr, "quiz-server: only {} open files allowed: fewer players can be online\n", files);
        HttpServer server(router, http);
        if (!server.valid()) {
            fmt::print(stderr, "quiz-server: cannot load the TLS certificate or key\n");
            return 1;
        }
        // Done before the helper threads exist: returning while a std::thread is still joinable
        // would terminate the process.
        const int port = server.bind(o.host, o.port);
        if (port < 0) {
            fmt::print(stderr, "quiz-server: cannot listen on {}:{}\n", o.host, o.port);
            return 1;
        }

        std::atomic<bool> stopping{false};
        std::mutex m;
        std::condition_variable cv;
        // Runs the timed jobs about once a second until stopping is set. An exception is logged
        // and the next round tries again; if it left the thread, the process would terminate.
        std::thread botThread([&] {
            std::unique_lock<std::mutex> lock(m);
            while (!stopping) {
                // The mutex is released during the jobs so that a stop request need not wait for
                // them to take it.
                lock.unlock();
                try {
                    store.exclusively("timed jobs", [&] {
                        // If this throws, the league rollover is not reached in that call and
                        // waits for a later round.
                        services.bots.runDue();
                        services.leagues.rolloverIfDue();
                    });
                } catch (const std::exception& e) {
                    fmt::print(stderr, "quiz-server: bots: {}\n", e.what());
                }
                lock.lock();
                // Ends early when stopping is set; the predicate keeps a spurious wakeup from
                // cutting the pause short.
                cv.wait_for(lock, std::chrono::seconds(1), [&] { return stopping.load(); });
            }
        });
        std::thread signalThread([&] {
            int sig = 0;
            // Takes a signal that the mask above keeps pending, so the code below runs as ordinary
            // thread code and may lock and print, which a signal handler may not.
            sigwait(&signals, &sig);
            // Already set when run() ended by itself and main sent the signal only to wake this
            // thread.
            if (stopping) return;
            fmt::print(stderr, "quiz-server: stopping\n");
            {
                // Setting the flag under the mutex keeps it from falling between the timed
                // thread's check and its wait, where the notification would be lost.
                std::lock_guard<std::mutex> lock(m);
                stopping = true;
            }
            cv.notify_all();
            services.push.shutdown();
            server.stop();
        });

        fmt::print(stderr, "quiz-server: listening on {}://{}:{}/ (public URL {})\n", o.plainHttp ? "http" : "https",
                   o.host, port, o.publicUrl);
        // Blocks the main thread until the signal thread calls stop() or the server ends by
        // itself.
        server.run();
        if (!stopping) {
            // run() returned by itself: wake the signal thread so it can end.
            {
                std::lock_guard<std::mutex> lock(m);
                stopping = true;
            }
            cv.notify_all();
            // SIGTERM is blocked in every thread, so it does not end the process but stays pending
            // until sigwait takes it.
            kill(getpid(), SIGTERM);
        }
        // Both threads use locals of this block by reference, so they must end before the block
        // does.
        signalThread.join();
        botThread.join();
        // Only PgStore has these counters; for SQLite the cast gives null and nothing is printed.
        // The timed jobs have ended by now, so their transactions are counted.
        if (const auto* pg = dynamic_cast<const PgStore*>(&store))
            fmt::print(stderr, "quiz-server: {} transactions, {} of them run again after a conflict\n",
                       pg->transactions(), pg->retries());
    } catch (const std::exception& e) {
        fmt::print(stderr, "quiz-server: {}\n", e.what());
        return 1;
    }
    return 0;
}

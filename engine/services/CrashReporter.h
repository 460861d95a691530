#pragma once

#include <filesystem>

namespace engine {

// Crash reports of the analytics service's stand-in: on a fatal signal (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT) the handler writes "crash-<unix time>-<pid>.txt" into the report folder (the
// signal, its name, the faulting address, the time and the process id), then lets the signal
// end the process as it would have. The handler runs on its own stack (stack overflows too)
// and only makes async-signal-safe calls; everything it needs is prepared by install().
class CrashReporter {
public:
    // Installs the handlers, reports going to `dir` (created). Main thread; idempotent (the last
    // folder wins). Returns false (logged) when the folder cannot be made or is too long.
    static bool install(const std::filesystem::path& dir);
    // Puts back the handlers that were there before install().
    static void uninstall();
    static bool installed();

    // Collection switch: off, a crash writes nothing (the signal still ends the process).
    static void setCollectionEnabled(bool enabled);
    static bool collectionEnabled();
};

}  // namespace engine

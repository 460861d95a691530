/*
 * Writes a small text report when a fatal signal arrives, then hands the signal on. install()
 * prepares what the handler reads: the folder in gDir, the earlier actions in gPrevious and an
 * alternate stack. The handler builds path and text in local buffers through Buf, writes them with
 * plain system calls, restores the earlier action and raises the signal again. gEnabled gates only
 * the report, not the handing on.
 */
#include "engine/services/CrashReporter.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/platform/Log.h"

namespace engine {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
// install() refuses folders of this length or more, so gDir has room for the closing zero and the
// handler can copy it unchecked.
constexpr std::size_t kPathMax = 3072;

// Everything the handler reads is fixed before it can run.
char gDir[kPathMax];
std::size_t gDirLength = 0;
volatile sig_atomic_t gEnabled = 1;
volatile sig_atomic_t gInstalled = 0;
struct sigaction gPrevious[kSignalCount];
// The kernel keeps this buffer's address, so it must not be resized or freed once registered;
// uninstall() leaves it in place and a later install() reuses it.
std::vector<char> gAltStack;

// Small async-signal-safe writers into a fixed buffer.
struct Buf {
    // Text that does not fit is cut silently: the writers stop one short of cap to leave room for
    // the closing zero.
    char* data;
    std::size_t cap;
    std::size_t len = 0;
    void put(const char* s) {
        while (*s && len + 1 < cap) data[len++] = *s++;
        data[len] = '\0';
    }
    void putUnsigned(unsigned long long v) {
        // Digits are produced lowest first and copied out in reverse. The do-while makes 0 print
        // as "0", and 24 places cover the 20 digits of the largest 64-bit value.
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v && n < 24);
        while (n && len + 1 < cap) data[len++] = digits[--n];
        data[len] = '\0';
    }
    void putHex(unsigned long long v) {
        put("0x");
        char digits[20];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[v & 15];
            v >>= 4;
        } while (v && n < 20);
        while (n && len + 1 < cap) data[len++] = digits[--n];
        data[len] = '\0';
    }
};

const char* signalName(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGABRT: return "SIGABRT";
        default: return "signal";
    }
}

// UTC "YYYY-MM-DDTHH:MM:SSZ" from seconds, without gmtime (not async-signal-safe).
void putUtc(Buf& b, long long secs) {
    long long days = secs / 86400;
    long long rem = secs % 86400;
    // Civil from days (Howard Hinnant's algorithm).
    days += 719468;
    // An era is 400 years, or 146097 days. Years start on 1 March here, which puts the leap day
    // last and keeps it from shifting the other months.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March as 0. For day 19782, doe is 8765, yoe 23, doy 365 and mp 11, so
    // d is 29 and m is 2; January and February belong to the next calendar year, which turns 2023
    // into 2024-02-29.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
    auto two = [&](unsigned long long v) {
        if (v < 10) b.put("0");
        b.putUnsigned(v);
    };
    b.putUnsigned(static_cast<unsigned long long>(y));
    b.put("-");
    two(m);
    b.put("-");
    two(d);
    b.put("T");
    two(static_cast<unsigned long long>(rem / 3600));
    b.put(":");
    two(static_cast<unsigned long long>(rem / 60 % 60));
    b.put(":");
    two(static_cast<unsigned long long>(rem % 60));
    b.put("Z");
}

void writeAll(int fd, const char* s, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, s, n);
        if (w < 0) {
            // An interrupted write is tried again with the same bytes; another error gives up the
            // rest of the report, and a short write continues after the bytes taken.
            if (errno == EINTR) continue;
            return;
        }
        s += w;
        n -= static_cast<std::size_t>(w);
    }
}

void onFatalSignal(int sig, siginfo_t* info, void*) {
    const int savedErrno = errno;
    if (gEnabled) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        // The 64 extra characters hold "/crash-", two numbers of at most 20 digits, "-" and
        // ".txt", 52 in all, plus the closing zero.
        char path[kPathMax + 64];
        Buf p{path, sizeof(path)};
        std::memcpy(path, gDir, gDirLength + 1);
        // Buf continues right after the copied folder: "/tmp/r" becomes
        // "/tmp/r/crash-1700000000-42.txt".
        p.len = gDirLength;
        p.put("/crash-");
        p.putUnsigned(static_cast<unsigned long long>(now.tv_sec));
        p.put("-");
        p.putUnsigned(static_cast<unsigned long long>(getpid()));
        p.put(".txt");
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            char text[512];
            Buf t{text, sizeof(text)};
            t.put("crash report\nsignal: ");
            t.putUnsigned(static_cast<unsigned long long>(sig));
            t.put(" ");
            t.put(signalName(sig));
            t.put("\ncode: ");
            t.putUnsigned(static_cast<unsigned long long>(info ? static_cast<unsigned>(info->si_code) : 0u));
            t.put("\naddress: ");
            t.putHex(info ? reinterpret_cast<unsigned long long>(info->si_addr) : 0ull);
            t.put("\ntime: ");
            putUtc(t, static_cast<long long>(now.tv_sec));
            t.put("\npid: ");
            t.putUnsigned(static_cast<unsigned long long>(getpid()));
            t.put("\n");
            writeAll(fd, text, t.len);
            ::fsync(fd);
            ::close(fd);
        }
    }
    // Back to what was there (usually the default action) and let the signal finish the job:
    // returning re-runs the faulting instruction, raise() covers abort() and kill.
    for (std::size_t i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == sig) sigaction(sig, &gPrevious[i], nullptr);
    errno = savedErrno;
    // The signal is blocked while its own handler runs, so it stays pending here and is delivered
    // under the restored action once the handler returns.
    raise(sig);
}

}  // namespace

bool CrashReporter::install(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        Log::error("crash reports: cannot create {}: {}", dir.string(), ec.message());
        return false;
    }
    const std::string d = dir.string();
    if (d.size() >= kPathMax) {
        Log::error("crash reports: folder path too long");
        return false;
    }
    // The handler may run while we write the folder: switch collection off meanwhile.
    const sig_atomic_t wasEnabled = gEnabled;
    gEnabled = 0;
    std::memcpy(gDir, d.c_str(), d.size() + 1);
    gDirLength = d.size();
    // The old value is put back rather than 1, so collection switched off before install() stays
    // off.
    gEnabled = wasEnabled;
    // A repeated call changes only the folder. Registering again would store onFatalSignal in
    // gPrevious, and the handler would then restore itself instead of the earlier action.
    if (gInstalled) return true;

    if (gAltStack.empty()) {
        gAltStack.resize(64 * 1024);
        stack_t ss{};
        ss.ss_sp = gAltStack.data();
        ss.ss_size = gAltStack.size();
        if (sigaltstack(&ss, nullptr) != 0) Log::warning("crash reports: no alternate signal stack");
    }
    struct sigaction sa {};
    sa.sa_sigaction = &onFatalSignal;
    // SA_SIGINFO supplies the code and address for the report; SA_ONSTACK moves the handler to the
    // alternate stack, as a thread that overflowed its own has no room left.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (std::size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &sa, &gPrevious[i]);
    gInstalled = 1;
    return true;
}

void CrashReporter::uninstall() {
    if (!gInstalled) return;
    // The alternate stack and the collection switch keep their state for a later install().
    for (std::size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &gPrevious[i], nullptr);
    gInstalled = 0;
}

bool CrashReporter::installed() { return gInstalled != 0; }

void CrashReporter::setCollectionEnabled(bool enabled) { gEnabled = enabled ? 1 : 0; }

bool CrashReporter::collectionEnabled() { return gEnabled != 0; }

}  // namespace engine

// Start-up, exit and peak memory of the game client beside a bare SDL2 program (bare_sdl2) run in
// the same rounds. Each run is a fresh process with a fresh data folder, SDL's dummy video and
// audio drivers (no display needed) and a 1080 x 1920 window; the process marks on a pipe
// (QUIZ_TRACE_FD) when its first frame is shown and when it begins to quit.
//   start to first frame: spawn to the 'F' mark
//   exit: the 'Q' mark (the frame that asked to quit has ended) to the process being reaped
//   peak memory: the process's maximum resident set (getrusage of the child)
//   processor time: every thread's, until the first frame (less moved by the machine's load than
//   the wall time), and the whole run's
// The game runs a script: wait a second on its first screen, take one screenshot, quit.
//   startup_bench [--runs N]      (default 10; medians)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Run {
    double firstFrameMs = -1;
    double exitMs = -1;
    double peakMb = 0;
    double cpuMs = 0;            // user and system time of the whole run
    double firstFrameCpuMs = 0;  // processor time until the first frame
    int status = -1;
};

// Processor time so far of every thread of a process, in ms (scheduler statistics; threads that
// already ended are not counted).
double cpuMsOf(pid_t pid) {
    double ns = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        double onCpu = 0;
        if (in >> onCpu) ns += onCpu;
    }
    return ns / 1e6;
}

Run runOnce(std::vector<std::string> args) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view v(*e);
        if (v.starts_with("QUIZ_TRACE_FD=") || v.starts_with("SDL_VIDEODRIVER=") || v.starts_with("SDL_AUDIODRIVER="))
            continue;
        env.emplace_back(v);
    }
    env.push_back("QUIZ_TRACE_FD=3");
    env.push_back("SDL_VIDEODRIVER=dummy");
    env.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);  // dup2 clears close-on-exec
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const auto start = Clock::now();
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    Run r;
    if (rc != 0) {
        ::close(fds[0]);
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(rc));
        return r;
    }
    Clock::time_point quitAt{};
    const auto deadline = start + std::chrono::seconds(60);
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int left = static_cast<int>(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
        if (::poll(&p, 1, left) <= 0) {
            ::kill(pid, SIGKILL);  // hung: the run counts as failed
            break;
        }
        char c = 0;
        if (::read(fds[0], &c, 1) != 1) break;  // closed: the process is ending
        const auto now = Clock::now();
        if (c == 'F' && r.firstFrameMs < 0) {
            r.firstFrameMs = msBetween(start, now);
            r.firstFrameCpuMs = cpuMsOf(pid);
        }
        if (c == 'Q') quitAt = now;
    }
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const auto ended = Clock::now();
    if (quitAt != Clock::time_point{}) r.exitMs = msBetween(quitAt, ended);
    r.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    r.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Subject {
    std::string name;
    std::vector<std::string> args;  // "@DATA@" is a fresh data folder each run
    std::vector<Run> runs;
    int failed = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int runs = 10;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));

    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() / ("quiz-startup-bench-" + std::to_string(rd()));
    fs::create_directories(dir);
    const fs::path script = dir / "shot.script";
    std::ofstream(script) << "wait 1\nscreenshot " << (dir / "shot.png").string() << "\nquit\n";

    const std::string quiz = QUIZ_CLIENT_BIN;
    std::vector<Subject> subjects = {
        {"bare SDL2 program (reference)", {BARE_SDL2_BIN, "1080", "1920"}},
        {"quiz, default screen", {quiz, "--data-dir", "@DATA@", "--window", "1080x1920", "--script", script.string()}},
        {"quiz, widget gallery",
         {quiz, "--data-dir", "@DATA@", "--window", "1080x1920", "--start-scene", "WidgetGallery", "--script",
          script.string()}},
    };
    for (int round = 0; round < runs; ++round) {
        for (std::size_t k = 0; k < subjects.size(); ++k) {
            Subject& s = subjects[(k + static_cast<std::size_t>(round)) % subjects.size()];
            const fs::path data = dir / ("data-" + std::to_string(round) + "-" + std::to_string(k));
            std::vector<std::string> args = s.args;
            for (auto& a : args)
                if (a == "@DATA@") a = data.string();
            const Run r = runOnce(args);
            if (r.status != 0 || r.firstFrameMs < 0 || r.exitMs < 0) ++s.failed;
            else s.runs.push_back(r);
            std::error_code ec;
            fs::remove_all(data, ec);
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);

    double refFrame = 0, refMem = 0;
    std::printf("%d runs each, interleaved; medians (SDL dummy video and audio drivers, 1080 x 1920)\n", runs);
    for (const Subject& s : subjects) {
        std::vector<double> frame, exit, mem, cpu, frameCpu;
        for (const Run& r : s.runs) {
            frameCpu.push_back(r.firstFrameCpuMs);
            frame.push_back(r.firstFrameMs);
            exit.push_back(r.exitMs);
            mem.push_back(r.peakMb);
            cpu.push_back(r.cpuMs);
        }
        if (refFrame == 0) {
            refFrame = median(frame);
            refMem = median(mem);
        }
        std::printf("  %-30s first frame %7.1f ms (%4.2fx)  exit %6.1f ms  peak memory %6.1f MB (%4.2fx)",
                    s.name.c_str(), median(frame), refFrame > 0 ? median(frame) / refFrame : 0.0, median(exit),
                    median(mem), refMem > 0 ? median(mem) / refMem : 0.0);
        std::printf("  processor time to the first frame %6.1f ms, in all %6.1f ms", median(frameCpu), median(cpu));
        if (s.failed) std::printf("  FAILED %d", s.failed);
        std::printf("\n");
    }
    return std::all_of(subjects.begin(), subjects.end(), [](const Subject& s) { return s.failed == 0; }) ? 0 : 1;
}

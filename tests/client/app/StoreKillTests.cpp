// The client killed with SIGKILL while it writes its settings and secrets: after a restart every
// value is one a round wrote whole, no acknowledged round is lost, and the game still starts.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The client's --store-rounds value of a round (client/app/main.cpp writes the same).
std::string roundValue(int round, std::size_t length) {
    std::string value = std::to_string(round) + ":";
    for (std::size_t i = 0; value.size() < length; ++i) value += static_cast<char>('a' + (round + i) % 26);
    return value;
}

// The round a stored value was written by, or nullopt when it is no whole value of any round.
std::optional<int> roundOf(const std::string& value, std::size_t length) {
    const auto colon = value.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 9) return std::nullopt;
    const int round = std::atoi(value.substr(0, colon).c_str());
    if (value != roundValue(round, length)) return std::nullopt;
    return round;
}

struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;

    static Child start(const std::vector<std::string>& args) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        Child c;
        c.pid = ::fork();
        if (c.pid == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            std::vector<char*> argv;
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        c.out = ::fdopen(fds[0], "r");
        return c;
    }

    std::optional<std::string> line() {
        std::string s;
        for (int ch; (ch = std::fgetc(out)) != EOF;) {
            if (ch == '\n') return s;
            s += static_cast<char>(ch);
        }
        return std::nullopt;
    }

    int wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::fclose(out);
        return status;
    }
};

class StoreKill : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quiz-kill-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

TEST_F(StoreKill, EveryRoundSurvivesAKillAndTheClientStillStarts) {
    constexpr int kKills = 40;
    const fs::path data = dir / "data";
    std::mt19937 random(20261226);
    int acknowledged = -1;  // the last round the client said it wrote
    for (int kill = 0; kill <= kKills; ++kill) {
        SCOPED_TRACE("start " + std::to_string(kill));
        // The last start writes a few rounds and ends by itself.
        const bool last = kill == kKills;
        Child c = Child::start({QUIZ_CLIENT, "--data-dir", data.string(), "--store-rounds", last ? "3" : "1000000"});

        // What the earlier runs left: the counter, then the text, then the secret, each written
        // whole, in that order, by the acknowledged round or one after it.
        const auto round = c.line(), first = c.line(), text = c.line(), secret = c.line();
        ASSERT_TRUE(round && first && text && secret) << "the client did not start";
        ASSERT_EQ(round->rfind("stored round=", 0), 0u) << *round;
        const int stored = std::atoi(round->c_str() + 13);
        if (kill == 0) {
            EXPECT_EQ(stored, -1);
            EXPECT_EQ(*secret, "stored secret=none");
        } else {
            EXPECT_GE(stored, acknowledged) << "an acknowledged round was lost";
            EXPECT_EQ(*first, "stored first=kept");
            const auto textRound = roundOf(text->substr(12), 4096);
            const auto secretRound = roundOf(secret->substr(14), 300);
            ASSERT_TRUE(textRound) << "half-written text: " << text->substr(0, 60);
            ASSERT_TRUE(secretRound) << "half-written secret: " << secret->substr(0, 60);
            EXPECT_TRUE(*textRound == stored || *textRound == stored - 1) << *textRound << " vs " << stored;
            EXPECT_TRUE(*secretRound == *textRound || *secretRound == *textRound - 1) << *secretRound;
            EXPECT_GE(*secretRound, acknowledged);
        }

        if (last) {
            for (int i = 0; i < 3; ++i) EXPECT_EQ(c.line(), "wrote " + std::to_string(stored + 1 + i));
            const int status = c.wait();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            break;
        }
        // Kill at a random moment: after some acknowledged rounds, a little into the next.
        const int rounds = std::uniform_int_distribution<int>(1, 12)(random);
        for (int i = 0; i < rounds; ++i) {
            const auto wrote = c.line();
            ASSERT_TRUE(wrote && wrote->rfind("wrote ", 0) == 0);
            acknowledged = std::atoi(wrote->c_str() + 6);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        ::kill(c.pid, SIGKILL);
        const int status = c.wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }

    std::printf("%d kills; %d rounds acknowledged, each found whole after the next start\n", kKills, acknowledged + 1);

    // The game itself starts on what is left and runs a short script to its end.
    const fs::path script = dir / "wait.script";
    std::ofstream(script) << "wait 1\n";
    Child game = Child::start({QUIZ_CLIENT, "--headless", "--fast-clock", "--data-dir", data.string(), "--server",
                               "https://127.0.0.1:9/", "--script", script.string()});
    while (game.line()) {}
    const int status = game.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace

/*
 * Checks the log as a caller sees it: formatted lines go to the current sink, to a ring of recent
 * lines and, if one is set, to a file, with registered secret values replaced by "***" on the way.
 * The logger is global, so tests capture its output with a scoped object, register their own
 * secrets and remove them again. Several tests go through the secret store instead, to show that
 * values stored or read there are scrubbed without the caller registering them.
 */
#include "engine/platform/Log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "engine/platform/SecretStore.h"
#include "tests/engine/platform/TempDir.h"

namespace {

using engine::Log;
using engine::LogCapture;
using engine::LogLevel;

// The ring outlives a test, so it is emptied before each one, and the capacity is put back
// afterwards because one test shrinks it to a single line.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override { Log::clearRecent(); }
    void TearDown() override { Log::setRingCapacity(500); }
};

TEST_F(LogTest, LinesCarryTheirLevelToTheSinkAndTheRing) {
    LogCapture capture;
    // The JSON is passed as an argument, so its braces are plain text and not taken for format
    // fields.
    Log::info("games/create: {}", R"({"id":7})");
    Log::warning("carousel {} has no items", "Categories");
    Log::error("Status Code: {}", 500);

    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].level, LogLevel::Info);
    // A captured line holds its level apart from its text, so no level prefix appears here.
    EXPECT_EQ(lines[0].text, R"(games/create: {"id":7})");
    EXPECT_EQ(lines[1].level, LogLevel::Warning);
    EXPECT_EQ(lines[2].level, LogLevel::Error);
    EXPECT_EQ(lines[2].text, "Status Code: 500");

    const auto ring = Log::recent();
    ASSERT_EQ(ring.size(), 3u);
    EXPECT_EQ(ring[1].text, "carousel Categories has no items");
    EXPECT_EQ(ring[2].level, LogLevel::Error);
}

TEST_F(LogTest, RingKeepsOnlyTheLastLines) {
    LogCapture capture;
    Log::setRingCapacity(3);
    for (int i = 0; i < 10; ++i) Log::info("line {}", i);
    const auto ring = Log::recent();
    ASSERT_EQ(ring.size(), 3u);
    EXPECT_EQ(ring.front().text, "line 7");
    EXPECT_EQ(ring.back().text, "line 9");
    EXPECT_EQ(capture.lines().size(), 10u);  // the sink still saw every line

    // Shrinking takes effect at once and drops the oldest lines, without waiting for the next
    // write.
    Log::setRingCapacity(1);
    ASSERT_EQ(Log::recent().size(), 1u);
    EXPECT_EQ(Log::recent().front().text, "line 9");
}

TEST_F(LogTest, CaptureRestoresThePreviousSink) {
    LogCapture outer;
    {
        LogCapture inner;
        Log::info("inner");
        EXPECT_TRUE(inner.contains("inner"));
    }
    Log::info("outer");
    // Captures nest but do not chain: while the inner one is active, the outer one receives
    // nothing.
    EXPECT_FALSE(outer.contains("inner"));
    EXPECT_TRUE(outer.contains("outer"));
}

TEST_F(LogTest, ScrubsEveryRegisteredValue) {
    Log::addSecret("s3cr3t-AAA");
    Log::addSecret("s3cr3t-AAA-longer");  // contains the first: must vanish whole
    struct Case {
        std::string in, out;
    };
    // Replacing the shorter secret first would leave "***-longer" in the third case. The fourth
    // lacks the last character of a secret and must come through unchanged.
    const Case cases[] = {
        {"s3cr3t-AAA", "***"},
        {"token=s3cr3t-AAA;again=s3cr3t-AAA.", "token=***;again=***."},
        {"x s3cr3t-AAA-longer y", "x *** y"},
        {"s3cr3t-AA", "s3cr3t-AA"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Log::scrub(c.in), c.out) << c.in;

    Log::removeSecret("s3cr3t-AAA");
    Log::removeSecret("s3cr3t-AAA-longer");
    EXPECT_EQ(Log::scrub("s3cr3t-AAA"), "s3cr3t-AAA");
}

// A long reply keeps its head and its length; a cut never splits a character, and a secret
// straddling the cut is scrubbed whole rather than half shown.
TEST_F(LogTest, ExcerptBoundsLongRepliesWithoutSplittingCharactersOrSecrets) {
    Log::addSecret("tok-ABCDEFGH");
    struct Case {
        std::string in;
        std::size_t keep;
        std::string out;
    };
    // Text of exactly the kept length is not cut. In the accent case a cut at 3 moves back to 2,
    // to a whole character; its literal is split because "c" and "d" would otherwise extend the
    // hex escape. In the last long case scrubbing comes first: 26 bytes become 17, the cut at 10
    // falls right after the stars, and the reported length is that of the scrubbed text.
    const Case cases[] = {
        {"short", 8, "short"},
        {"exactly8", 8, "exactly8"},
        {"0123456789", 4, "0123... (10 bytes in all)"},
        {"ab\xC3\xA9" "cd", 3, "ab... (6 bytes in all)"},  // the cut would fall inside the two bytes of an accent
        {"{\"t\":\"tok-ABCDEFGH\",\"x\":1}", 10, "{\"t\":\"***\"... (17 bytes in all)"},
        {"", 4, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Log::excerpt(c.in, c.keep), c.out) << c.in;
    Log::removeSecret("tok-ABCDEFGH");
}

// Two owners may register the same value, so it stays hidden until it has been removed as often as
// it was added.
TEST_F(LogTest, SecretValuesAreCountedSoOneRemovalKeepsAnotherOwnersValue) {
    Log::addSecret("shared-value-1");
    Log::addSecret("shared-value-1");
    Log::removeSecret("shared-value-1");
    EXPECT_EQ(Log::scrub("shared-value-1"), "***");
    Log::removeSecret("shared-value-1");
    EXPECT_EQ(Log::scrub("shared-value-1"), "shared-value-1");
}

// The access token, stored through the secret store, never reaches a line, whether a caller logs
// it alone, inside a longer text, or as a format argument.
TEST_F(LogTest, StoredAccessTokenNeverShowsInTheOutputOrTheRing) {
    enginetest::TempDir dir;
    ASSERT_TRUE(engine::SecretStore::open(dir.path()));
    const std::string token = "tok_9f86d081884c7d659a2feaa0c55ad015";
    ASSERT_TRUE(engine::SecretStore::set("access_token", token));

    LogCapture capture;
    Log::info("{}", token);
    Log::info("players/infos headers: access_token={} player_id=42", token);
    Log::error("{}: {}", "HTTP/1.1 401 Unauthorized", R"({"token":")" + token + R"("})");
    // Two copies back to back must both be replaced, giving six stars. This call takes finished
    // text, so scrubbing cannot depend on format arguments.
    Log::write(LogLevel::Warning, "raw " + token + token);
    // Joined at once, so the line has been written before the output is read.
    std::thread([&] { Log::info("from a thread {}", token); }).join();

    const std::string out = capture.text();
    EXPECT_EQ(out.find(token), std::string::npos) << out;
    EXPECT_NE(out.find("access_token=*** player_id=42"), std::string::npos) << out;
    EXPECT_NE(out.find("raw ******"), std::string::npos) << out;
    for (const auto& line : Log::recent()) EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
    engine::SecretStore::close();
}

TEST_F(LogTest, FileGetsTheSameScrubbedLines) {
    enginetest::TempDir dir;
    Log::addSecret("file-secret-77");
    ASSERT_TRUE(Log::setFile(dir / "quiz.log"));
    {
        // Takes the sink's output for this block; the file must receive the lines all the same.
        LogCapture quiet;
        Log::warning("first with file-secret-77");
        Log::error("second");
    }
    // An empty path closes the file, so the later line must be missing from it.
    Log::setFile({});
    {
        LogCapture quiet;
        Log::info("after closing");
    }
    std::ifstream in(dir / "quiz.log");
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find("[warning] first with ***\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[error] second\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("file-secret-77"), std::string::npos);
    EXPECT_EQ(text.find("after closing"), std::string::npos);
    Log::removeSecret("file-secret-77");

    // The log is the owner's only, also when an earlier run left it readable by others.
    struct stat st {};
    ASSERT_EQ(::stat((dir / "quiz.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Loosens the mode to 0604, as an earlier run might have left it; opening the file again has
    // to bring it back to 0600.
    std::filesystem::permissions(dir / "quiz.log", std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_write |
                                                       std::filesystem::perms::others_read);
    ASSERT_TRUE(Log::setFile(dir / "quiz.log"));
    Log::setFile({});
    ASSERT_EQ(::stat((dir / "quiz.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    LogCapture capture;
    // The missing directory is not created: the call returns false and says so in the log.
    EXPECT_FALSE(Log::setFile(dir / "missing-dir" / "quiz.log"));
    EXPECT_TRUE(capture.contains("cannot open the log file"));
}

TEST_F(LogTest, ValueReadBackFromAnEarlierRunIsScrubbedToo) {
    enginetest::TempDir dir;
    const std::string token = "tok_from_an_earlier_run_5d41402abc4b2a76";
    ASSERT_TRUE(engine::SecretStore::open(dir.path()));
    ASSERT_TRUE(engine::SecretStore::set("access_token", token));
    engine::SecretStore::close();
    Log::removeSecret(token);  // as if this were a new process
    // Without this check the test could pass for the wrong reason, with the value still registered
    // from when it was set.
    ASSERT_EQ(Log::scrub(token), token);

    ASSERT_TRUE(engine::SecretStore::open(dir.path()));
    LogCapture capture;
    Log::info("token is {}", engine::SecretStore::get("access_token").value_or(""));
    EXPECT_EQ(capture.text(), "token is ***\n");
    engine::SecretStore::close();
}

}  // namespace

/*
 * Feeds command lines to parseOptions and checks what comes back: filled options, or no options
 * and an error text that names the cause. A helper turns a list of words into the argv form the
 * parser takes. One table runs accepted and refused lines through it, and the longer lines after
 * it check single values, defaults and the help text.
 */
#include "server/app/Options.h"

#include <gtest/gtest.h>

namespace quizserver {
namespace {

// The program name goes in before the pointers are taken, because inserting afterwards would move
// the strings they point at. The pointers lead into the local copy of args and are valid only
// during this call.
std::optional<Options> parse(std::vector<std::string> args, std::string& error, std::string& help) {
    args.insert(args.begin(), "quiz-server");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return parseOptions(static_cast<int>(argv.size()), argv.data(), error, help);
}

TEST(Options, CommandLine) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        // Only a fragment of the message is looked for, so its wording may change as long as it
        // still names the option or the expected form.
        const char* errorPart;
    };
    const std::vector<Case> cases = {
        {{"--data-dir", "d", "--plain-http"}, true, ""},
        {{"--plain-http"}, false, "--data-dir"},
        {{"--data-dir", "d"}, false, "--tls-cert"},
        {{"--data-dir", "d", "--plain-http", "--listen", "0.0.0.0:80"}, false, "loopback"},
        {{"--data-dir", "d", "--plain-http", "--listen", "nonsense"}, false, "HOST:PORT"},
        {{"--data-dir", "d", "--plain-http", "--threads", "x"}, false, "number"},
        {{"--data-dir", "d", "--plain-http", "--idle-timeout", "-5"}, false, "number"},
        {{"--data-dir", "d", "--frobnicate"}, false, "unknown option"},
        {{"--data-dir"}, false, "needs a value"},
        {{"--data-dir", "d", "--plain-http", "--admin", "Admin"}, false, "grant-admin"},
        {{"grant-admin", "7", "--data-dir", "d"}, true, ""},
        {{"grant-admin", "seven", "--data-dir", "d"}, false, "player id"},
        {{"grant-admin", "0", "--data-dir", "d"}, false, "player id"},
        {{"--data-dir", "d", "--plain-http", "--frozen-clock", "2026-12-23"}, false, "seconds since 1970"},
        {{"--data-dir", "d", "--plain-http", "--frozen-clock", "-1"}, false, "seconds since 1970"},
    };
    for (const auto& c : cases) {
        // Fresh strings for each case keep an earlier case's message from satisfying a later one.
        std::string error, help;
        const auto o = parse(c.args, error, help);
        EXPECT_EQ(o.has_value(), c.ok) << c.args.back() << ": " << error;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
    std::string error, help;
    const auto o = parse({"--data-dir", "d", "--listen", "127.0.0.1:47443", "--tls-cert", "c", "--tls-key", "k",
                          "--public-url", "https://localhost:47443", "--default-country", "FR", "--seed"},
                         error, help);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->port, 47443);
    // The parser normalises what it is given: the address gains a closing slash, and the country
    // "FR" below comes out in lower case.
    EXPECT_EQ(o->publicUrl, "https://localhost:47443/");
    EXPECT_EQ(o->defaultCountry, "fr");
    EXPECT_FALSE(o->grantAdmin);
    EXPECT_EQ(parse({"grant-admin", "7", "--data-dir", "d"}, error, help)->grantAdmin, 7);
    EXPECT_TRUE(o->seed);
    EXPECT_FALSE(o->frozenClock);
    EXPECT_FALSE(o->anyCategory);
    const auto fixed = parse({"--data-dir", "d", "--plain-http", "--frozen-clock", "1798003800", "--any-category"},
                             error, help);
    ASSERT_TRUE(fixed) << error;
    // An unset optional is unequal to any number, so this also proves that the option was stored.
    EXPECT_EQ(fixed->frozenClock, 1798003800);
    EXPECT_TRUE(fixed->anyCategory);
    // The network core's settings; 0 workers runs the routes on the network threads.
    const auto net = parse({"--data-dir", "d", "--plain-http", "--threads", "0", "--io-threads", "2",
                            "--max-per-address", "0", "--idle-timeout", "5", "--max-streams", "100"},
                           error, help);
    ASSERT_TRUE(net) << error;
    EXPECT_EQ(net->threads, 0);
    EXPECT_EQ(net->ioThreads, 2);
    EXPECT_EQ(net->maxPerAddress, 0);
    EXPECT_EQ(net->idleTimeout, 5);
    EXPECT_EQ(net->maxStreams, 100);
    // Asking for help yields no options, just like an error, so a caller tells the two apart by
    // the help text.
    EXPECT_FALSE(parse({"--help"}, error, help));
    EXPECT_NE(help.find("--data-dir"), std::string::npos);
}

}  // namespace
}  // namespace quizserver

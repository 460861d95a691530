// Spending and the free credits with their limits, and proposed questions with their review.
#include "tests/server/Support.h"

#include "server/core/ApiError.h"
#include "server/core/Dates.h"
#include "server/store/Store.h"

#include <gtest/gtest.h>

#include <functional>

namespace quizserver::test {
namespace {

// Lets a test compare the three counters in one step, for example to show that a refused call
// changed none of them.
struct Balances {
    int coins, gems, lives;
    bool operator==(const Balances&) const = default;
};

// Reads the player through the service each time, so the result reflects what was stored and not
// the return value of the call under test.
Balances balances(World& w, Id p) {
    const auto r = w.s().players.view(p, true, "en").row;
    return {r.coins, r.gems, r.lives};
}

TEST(Spending, GemsOnlyPositiveAndCoveredByTheBalance) {
    World w;
    const Id p = w.guest("p");  // 10 gems to start with
    struct Case {
        std::string identifier;
        int quantity;
        int status;
        int gemsAfter;
    };
    // The cases run in order against one player, so gemsAfter carries over: 10 less 4 is 6, less 6
    // is 0, and the last gem is refused. A bad item or quantity gives 400, a balance that is too
    // small 402. Spending -4 would otherwise add gems.
    const std::vector<Case> cases = {
        {"gems", 0, 400, 10},  {"gems", -4, 400, 10}, {"coins", 4, 400, 10}, {"", 4, 400, 10},
        {"gems", 11, 402, 10}, {"gems", 4, 200, 6},   {"gems", 6, 200, 0},   {"gems", 1, 402, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statusOf([&] { w.s().rewards.spendItem(p, c.identifier, c.quantity, "en"); }), c.status)
            << c.identifier << " " << c.quantity;
        EXPECT_EQ(balances(w, p).gems, c.gemsAfter) << c.identifier << " " << c.quantity;
    }
}

// One spin goes through, then the rest of the day's allowance is used up, and the clock moves on
// to the next day. Lives are set by hand between spins so that each refusal has a single possible
// cause.
TEST(Wheel, OnePrizePerSpinBoundedByLivesAndADailyLimit) {
    World w;
    const Id p = w.guest("p");
    auto& r = w.s().rewards;
    const Balances start = balances(w, p);
    EXPECT_EQ(statusOf([&] { r.spin(p, 2, 10, "en"); }), 400);  // no such prize
    EXPECT_EQ(statusOf([&] { r.spin(p, 1, 1000, "en"); }), 400);
    // The whole balance is compared: a refused prize must not cost a life either.
    EXPECT_EQ(balances(w, p), start);
    const auto after = r.spin(p, 1, 10, "en").row;
    EXPECT_EQ(after.coins, start.coins + 10);
    EXPECT_EQ(after.lives, start.lives - 1);  // a spin costs a life, as the wheel shows
    w.setLives(p, 0);
    EXPECT_EQ(statusOf([&] { r.spin(p, 1, 10, "en"); }), 403);
    // The spin refused for lack of lives paid nothing.
    EXPECT_EQ(balances(w, p).coins, start.coins + 10);
    // Starts at 1 because the first accepted spin above already counts towards the day. Lives are
    // refilled on every pass, so only the daily limit could stop the loop.
    for (int i = 1; i < rewards::kSpinsPerDay; ++i) {
        w.setLives(p, 5);
        EXPECT_EQ(statusOf([&] { r.spin(p, 1, 10, "en"); }), 200) << i;
    }
    // With lives at 0 the next spin could be refused with 403; refilling them shows that the 429
    // is due to the daily limit.
    w.setLives(p, 5);
    EXPECT_EQ(statusOf([&] { r.spin(p, 1, 10, "en"); }), 429);
    // Exactly kSpinsPerDay prizes of 10 coins were paid, so none of the refused spins left coins
    // behind.
    EXPECT_EQ(balances(w, p).coins, start.coins + 10 * rewards::kSpinsPerDay);
    // The allowance follows the UTC calendar day: it is back at midnight, however recent the last
    // spin was.
    w.clock.set(nextUtcMidnight(w.clock.now()));
    EXPECT_EQ(statusOf([&] { r.spin(p, 1, 10, "en"); }), 200);
}

// Claiming pays nothing itself; it opens the way for two credits of 200 coins. Claim and credits
// are separate calls, so the test checks them in the wrong order, in the right order, too often
// and across midnight.
TEST(DailyReward, OncePerUtcDayAndItsCoinsOnlyWithinAClaim) {
    World w;
    const Id p = w.guest("p");
    auto& r = w.s().rewards;
    EXPECT_TRUE(w.s().players.view(p, true, "en").row.availableReward);
    EXPECT_EQ(statusOf([&] { r.credit(p, "coins", 200, "en"); }), 403);  // nothing claimed yet
    const int coins = balances(w, p).coins;
    const auto claimed = r.claimDaily(p, "en").row;
    EXPECT_FALSE(claimed.availableReward);
    // The claim only marks the reward as taken; the coins arrive through credit().
    EXPECT_EQ(claimed.coins, coins);
    EXPECT_EQ(statusOf([&] { r.claimDaily(p, "en"); }), 409);
    EXPECT_EQ(r.credit(p, "coins", 200, "en").row.coins, coins + 200);
    EXPECT_EQ(r.credit(p, "coins", 200, "en").row.coins, coins + 400);  // doubled by a video
    // The claim covers two credits, start + 200 and then start + 400. A third gets 429, unlike the
    // 403 given when there is no claim at all.
    EXPECT_EQ(statusOf([&] { r.credit(p, "coins", 200, "en"); }), 429);
    EXPECT_EQ(balances(w, p).coins, coins + 400);
    EXPECT_FALSE(w.s().players.view(p, true, "en").row.availableReward);

    // A claim just before midnight may still be credited just after it; a day later, not.
    w.clock.set(nextUtcMidnight(w.clock.now()) + 86400 - 60);
    // The clock now stands 60 seconds before the end of the following UTC day, so a new reward is
    // on offer.
    EXPECT_TRUE(w.s().players.view(p, true, "en").row.availableReward);
    r.claimDaily(p, "en");
    w.clock.advance(120);
    // At 60 seconds past midnight the new day's reward is still unclaimed, so the credit below can
    // only rest on the claim made before midnight.
    EXPECT_TRUE(w.s().players.view(p, true, "en").row.availableReward);
    EXPECT_EQ(statusOf([&] { r.credit(p, "coins", 200, "en"); }), 200);
    w.clock.advance(2 * 3600);
    // It is now about 02:01 UTC. Only one of that claim's two credits was used, so this refusal
    // comes from the claim's age and not from the count; hence 403 and not 429.
    EXPECT_EQ(statusOf([&] { r.credit(p, "coins", 200, "en"); }), 403);
}

TEST(RewardCredits, OnlyTheKnownRewardsWithinTheirLimits) {
    World w;
    const Id p = w.guest("p");
    auto& r = w.s().rewards;
    struct Case {
        std::string identifier;
        int quantity;
    };
    // A reward must match in both name and amount: 21 and -20 coins are refused although 20 is
    // granted, 2 lives although 1 is, and "COINS" because case matters.
    for (const auto& c : std::vector<Case>{{"coins", 21},
                                           {"coins", 2000},
                                           {"coins", -20},
                                           {"gems", 1},
                                           {"lives", 2},
                                           {"lives", 5},
                                           {"", 0},
                                           {"COINS", 20}}) {
        const Balances before = balances(w, p);
        EXPECT_EQ(statusOf([&] { r.credit(p, c.identifier, c.quantity, "en"); }), 400) << c.identifier << c.quantity;
        EXPECT_EQ(balances(w, p), before);
    }
    const int coins = balances(w, p).coins;
    // The clock stands still here, so all these credits fall at the same moment and leave the
    // hourly window together when it advances by 3600 seconds.
    for (int i = 0; i < rewards::kVideoCoinsPerHour; ++i)
        EXPECT_EQ(statusOf([&] { r.credit(p, "coins", 20, "en"); }), 200);
    EXPECT_EQ(statusOf([&] { r.credit(p, "coins", 20, "en"); }), 429);
    EXPECT_EQ(balances(w, p).coins, coins + 20 * rewards::kVideoCoinsPerHour);
    w.clock.advance(3600);
    EXPECT_EQ(statusOf([&] { r.credit(p, "coins", 20, "en"); }), 200);

    // Being refused for full lives does not use up the video allowance: the same credit goes
    // through right after the lives are set to 0.
    EXPECT_EQ(statusOf([&] { r.credit(p, "lives", 1, "en"); }), 409);  // lives are full
    w.setLives(p, 0);
    EXPECT_EQ(r.credit(p, "lives", 1, "en").row.lives, 1);
    EXPECT_EQ(statusOf([&] { r.credit(p, "lives", 1, "en"); }), 429);
    // Checks the exact edge of the interval: one second short of kLifeVideoEvery is still refused,
    // and the full interval is accepted.
    w.clock.advance(rewards::kLifeVideoEvery - 1);
    EXPECT_EQ(statusOf([&] { r.credit(p, "lives", 1, "en"); }), 429);
    w.clock.advance(1);
    // Back to 0, so the single life expected below can only come from the credit and not from the
    // time that passed.
    w.setLives(p, 0);
    EXPECT_EQ(r.credit(p, "lives", 1, "en").row.lives, 1);
}

// A tiny PNG and JPEG, base64.
const std::string kPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==";
const std::string kJpeg = "/9j/4AAQSkZJRgABAQAAAQABAAD/2Q==";

// A proposal that passes every check. Tests change one thing in it, so a refusal points to that
// change.
ProposalInput valid() {
    ProposalInput in;
    in.category = "geography";
    in.correct = "Paris";
    in.wrong = {"Rome", "Oslo", "Lima"};
    in.countries = "fr;ca";
    in.name = "Quelle est la capitale de la France ?";
    in.language = "fr";
    return in;
}

// Every case is submitted separately; the list of waiting proposals must then hold exactly as many
// entries as there were accepted cases.
TEST(Proposals, AreCheckedLikeBankQuestions) {
    World w;
    const Id p = w.guest("p");
    using Edit = std::function<void(ProposalInput&)>;
    struct Case {
        const char* what;
        Edit edit;
        int status;
    };
    // Limits are tested on both sides: a statement may have 80 characters but not 81, an answer 23
    // but not 24. Lengths count after trimming, so 2 + 23 + 2 characters pass. Equal answers are
    // found regardless of case, "PARIS" against "Paris", and "fr;" fails because an empty code
    // follows the separator.
    const std::vector<Case> cases = {
        {"valid", [](ProposalInput&) {}, 200},
        {"statement of 80", [](ProposalInput& in) { in.name = std::string(79, 'q') + "?"; }, 200},
        {"statement of 80 accented letters",
         [](ProposalInput& in) {
             in.name = "";
             // 80 of these letters take 160 bytes in UTF-8, so the case passes only if the limit
             // counts characters and not bytes.
             for (int i = 0; i < 80; ++i) in.name += "é";
         },
         200},
        {"statement of 81", [](ProposalInput& in) { in.name = std::string(81, 'q'); }, 400},
        {"statement of spaces", [](ProposalInput& in) { in.name = "   "; }, 400},
        {"trimmed answers of 23", [](ProposalInput& in) { in.correct = "  " + std::string(23, 'a') + "  "; }, 200},
        {"answer of 24", [](ProposalInput& in) { in.wrong[1] = std::string(24, 'b'); }, 400},
        {"empty wrong answer", [](ProposalInput& in) { in.wrong[2] = " "; }, 400},
        {"two wrong answers", [](ProposalInput& in) { in.wrong.pop_back(); }, 400},
        {"four wrong answers", [](ProposalInput& in) { in.wrong.push_back("Bern"); }, 400},
        {"the same answer twice", [](ProposalInput& in) { in.wrong[0] = "PARIS"; }, 400},
        {"unknown category", [](ProposalInput& in) { in.category = "cooking"; }, 400},
        {"christmas", [](ProposalInput& in) { in.category = "christmas"; }, 200},
        {"no country", [](ProposalInput& in) { in.countries = ""; }, 400},
        {"unknown country", [](ProposalInput& in) { in.countries = "fr;zz"; }, 400},
        {"trailing separator", [](ProposalInput& in) { in.countries = "fr;"; }, 400},
        {"one country", [](ProposalInput& in) { in.countries = "sn"; }, 200},
        {"language de", [](ProposalInput& in) { in.language = "de"; }, 400},
        {"language English", [](ProposalInput& in) { in.language = "english"; }, 400},
        {"language en", [](ProposalInput& in) { in.language = "en"; }, 200},
        {"bare data URL prefix", [](ProposalInput& in) { in.picture = "data:image/jpeg;base64,"; }, 200},
        {"a picture URL", [](ProposalInput& in) { in.picture = "https://evil.example/a.png"; }, 400},
        {"not base64", [](ProposalInput& in) { in.picture = "data:image/png;base64,@@@@"; }, 400},
        {"not a picture", [](ProposalInput& in) { in.picture = "data:image/png;base64,aGVsbG8gd29ybGQh"; }, 400},
        {"not base64 encoded", [](ProposalInput& in) { in.picture = "data:image/png," + kPng; }, 400},
        {"unknown proposal", [](ProposalInput& in) { in.questionId = 4242; }, 404},
        {"negative id", [](ProposalInput& in) { in.questionId = -1; }, 400},
    };
    size_t accepted = 0;
    for (const auto& c : cases) {
        ProposalInput in = valid();
        c.edit(in);
        EXPECT_EQ(statusOf([&] { w.s().proposals.submit(p, in); }), c.status) << c.what;
        accepted += c.status == 200 ? 1 : 0;
    }
    const Id admin = w.guest("admin");
    // Listing the waiting proposals is an administrator's call, so the right is granted first.
    w.s().players.grantAdmin(admin);
    const auto list = w.s().proposals.pending(admin);
    // Refused proposals leave nothing behind, and accepted ones are kept apart even when their
    // texts are the same.
    EXPECT_EQ(list.size(), accepted);
    EXPECT_EQ(list[0].countries, "fr;ca");
    EXPECT_EQ(list[0].creatorId, p);
    // The bare data URL prefix was accepted as "no picture", so even that entry has none.
    for (const auto& pr : list) EXPECT_TRUE(pr.picture.empty());
}

// The question a player of `lang` is asked in a new geography game; with `onlyUnseen`, every
// other question of the category was seen before.
QuestionView nextGeography(World& w, Id player, const std::string& lang, std::optional<Id> onlyUnseen = {}) {
    if (onlyUnseen) {
        // The old marks are cleared first. Marking all questions but one then leaves just that one
        // unseen, so the next game has to pick it if the player's language allows.
        w.store().clearSeen(player, "geography");
        for (const auto* q : w.s().bank.inCategory("geography"))
            if (q->number != *onlyUnseen) w.store().markSeen(player, "geography", q->number);
    }
    // Lives are topped up on every call, so the loops that start many games do not run short of
    // them.
    w.setLives(player, 5);
    const Id sid = w.s().games.createSolo(player, "geography", lang).session.id;
    return w.s().games.question(player, sid, lang);
}

TEST(Proposals, ApprovedOnesArePlayedInTheirLanguageAndKeptOverARestart) {
    World w;
    const Id author = w.guest("author");
    const Id admin = w.guest("admin");
    w.s().players.grantAdmin(admin);
    // The count before approval doubles as the index of the new question, which is appended at the
    // end of its category.
    const size_t before = w.s().bank.inCategory("geography").size();
    const auto made = w.s().proposals.submit(author, valid());  // French only
    w.s().proposals.approve(admin, made.id);
    ASSERT_EQ(w.s().bank.inCategory("geography").size(), before + 1);
    const Id number = w.s().bank.inCategory("geography")[before]->number;

    const Id fr = w.guest("fr");
    const Id en = w.guest("en");
    // Goes through w on each call and keeps no reference to the services, so it can run again
    // after restart() has replaced them.
    auto check = [&](const char* when) {
        const QuestionView q = nextGeography(w, fr, "fr", number);
        EXPECT_EQ(q.number, number) << when;
        EXPECT_EQ(q.question, "Quelle est la capitale de la France ?") << when;
        EXPECT_EQ(q.correct, "Paris") << when;
        // Left with only the French question unseen, the English player starts a new round,
        // and a whole round never brings it.
        EXPECT_NE(nextGeography(w, en, "en", number).number, number) << when;
        // `before` is the number of other questions in the category, so this many games make up a
        // full round for the English player.
        for (size_t i = 0; i < before; ++i) EXPECT_NE(nextGeography(w, en, "en").number, number) << when;
    };
    check("after approval");
    w.restart();
    ASSERT_EQ(w.s().bank.inCategory("geography").size(), before + 1);
    // The number has to survive the restart because seen marks are stored by number; a new one
    // would detach them from their question.
    EXPECT_EQ(w.s().bank.inCategory("geography")[before]->number, number);
    check("after a restart");
}

// Runs a live server whose proposal pictures go to a temporary folder. Members are built in order
// of declaration, so dir has to come before server, whose configuration needs its path.
// Destruction runs the other way round: the server is gone before its folder.
class ProposalPictures : public ::testing::Test {
protected:
    static Config config(const TempDir& dir) {
        Config c = fixtureConfig();
        c.proposalsDir = (dir.path() / "proposals").string();
        return c;
    }
    TempDir dir;
    // The 64 * 1024 is the body limit for ordinary calls, which the last test probes to the byte.
    LiveServer server{HttpOptions{"", "", 8, 4, 64 * 1024}, config(dir)};
};

// Follows one proposal through its life: created with a picture, edited by its author and an
// administrator, given another picture, then rejected. A second one is approved. After each step
// the test fetches the picture or the list to see what was kept.
TEST_F(ProposalPictures, AreStoredServedAndKeptOrDroppedWithTheirProposal) {
    const std::string author = server.guestToken("author");
    const std::string other = server.guestToken("other");
    const std::string admin = server.adminToken();
    // An id of 0 creates a new proposal; another id replaces the waiting proposal with that
    // number.
    auto propose = [&](const std::string& token, int id, const std::string& picture,
                       const std::string& name = "Capitale ?") {
        const json body = {
            {"questionId", id},
            {"category_id", "geography"},
            {"correct_answer", {{"name", "Paris"}}},
            {"incorrect_answers", json::array({{{"name", "Rome"}}, {{"name", "Oslo"}}, {{"name", "Lima"}}})},
            {"countries", "fr"},
            {"name", name},
            {"language", "fr"},
            {"picture", picture}};
        return server.call("POST", "questions/create", token, body.dump());
    };
    // The label says JPEG but the bytes are a PNG. The server goes by the bytes, which is why the
    // picture is served as image/png below.
    const auto made = propose(author, 0, "data:image/jpeg;base64," + kPng);
    ASSERT_EQ(made.status, 200) << made.raw;
    const std::string url = made.body["picture"];
    ASSERT_EQ(url.rfind("https://quiz.test/static/proposals/", 0), 0u) << url;
    // The URL carries the configured public host, while the test server listens locally, so only
    // the path part is requested.
    const std::string path = url.substr(std::string("https://quiz.test/").size());
    auto served = server.call("GET", path);
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.contentType, "image/png");
    // A PNG file starts with the byte 0x89 followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(served.raw.substr(1, 3), "PNG");
    const int id = made.body["questionId"];

    // Replacing: the author or an administrator; the bare prefix or the proposal's own URL keep the picture.
    EXPECT_EQ(propose(other, id, "", "Taken over?").status, 403);
    auto again = propose(author, id, "data:image/jpeg;base64,", "Capitale de la France ?");
    ASSERT_EQ(again.status, 200) << again.raw;
    EXPECT_EQ(again.body["picture"], url);
    again = propose(admin, id, url, "Capitale de la France, svp ?");
    ASSERT_EQ(again.status, 200) << again.raw;
    EXPECT_EQ(again.body["picture"], url);
    again = propose(author, id, "data:image/jpeg;base64," + kJpeg);
    ASSERT_EQ(again.status, 200) << again.raw;
    const std::string jpegUrl = again.body["picture"];
    // The new picture gets a URL of its own instead of overwriting the file behind the old one.
    EXPECT_NE(jpegUrl, url);
    EXPECT_EQ(server.call("GET", path).status, 404);  // the replaced picture is gone
    served = server.call("GET", jpegUrl.substr(std::string("https://quiz.test/").size()));
    EXPECT_EQ(served.contentType, "image/jpeg");
    const auto list = server.call("GET", "/questions", admin);
    // Still one entry: the replacements changed the proposal in place. The name is that of the
    // last one, which used the default again.
    ASSERT_EQ(list.body.size(), 1u);
    EXPECT_EQ(list.body[0]["name"], "Capitale ?");
    // The administrator's edit in between did not make the administrator the creator.
    EXPECT_EQ(list.body[0]["creator"], server.call("GET", "players/infos", author).body["identifier"]);

    // Rejecting drops the picture; approving takes the proposal off the list.
    EXPECT_EQ(server.call("DELETE", "/questions/" + std::to_string(id), admin, "{}").status, 200);
    EXPECT_EQ(server.call("GET", jpegUrl.substr(std::string("https://quiz.test/").size())).status, 404);
    EXPECT_EQ(propose(author, id, "").status, 404);  // no longer waiting for review
    const int second = propose(author, 0, "").body["questionId"];
    EXPECT_EQ(server.call("POST", "/questions/" + std::to_string(second) + "/approved", admin, "{}").status, 200);
    // An approved proposal no longer waits for review, so a second approval finds nothing and
    // cannot add the question to the bank twice.
    EXPECT_EQ(server.call("POST", "/questions/" + std::to_string(second) + "/approved", admin, "{}").status, 404);
    EXPECT_TRUE(server.call("GET", "/questions", admin).body.empty());
}

// Packs three bytes into 24 bits and writes them as four digits of 6 bits each. Missing bytes
// count as zero and their digits become "=": the single byte "A" is 0x41, so n is 0x410000, the
// first two digits are both 16, and the result is "QQ==".
std::string base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The cast matters for bytes from 0x80 up, such as the 0x89 that opens a PNG: where char
        // is signed they would turn negative and spill into the higher bits.
        unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

TEST_F(ProposalPictures, TakeBodiesOfUpToTwoMebibytesWhereEveryOtherCallTakes64Kibibytes) {
    const std::string author = server.guestToken("author");
    auto proposal = [](const std::string& picture) {
        return json{{"questionId", 0},
                    {"category_id", "geography"},
                    {"correct_answer", {{"name", "Paris"}}},
                    {"incorrect_answers", json::array({{{"name", "Rome"}}, {{"name", "Oslo"}}, {{"name", "Lima"}}})},
                    {"countries", "fr"},
                    {"name", "Capitale ?"},
                    {"language", "fr"},
                    {"picture", picture}}
            .dump();
    };
    const std::string chat = R"({"game_session_id":424242,"text":"hi"})";  // read, then refused: no such session
    // Spaces after a JSON value are legal, so padding changes the size and nothing else. `size`
    // must not be below the length of the body, since the unsigned subtraction would wrap around.
    auto padded = [](std::string body, size_t size) { return body + std::string(size - body.size(), ' '); };
    constexpr size_t kKi = 1024, kMi = 1024 * 1024;
    // Both limits are inclusive: 2,097,152 bytes pass for a proposal and one more gives 413. For
    // chat, 65,536 bytes still reach the handler, which answers 404 for the unknown session; a 413
    // there would mean that the body was refused on size.
    struct Case {
        const char* what;
        std::string path;
        std::string body;
        int status;
    } cases[] = {
        {"proposal over 64 KiB", "questions/create", padded(proposal(""), 64 * kKi + 1), 200},
        {"proposal of 2 MiB", "questions/create", padded(proposal(""), 2 * kMi), 200},
        {"proposal over 2 MiB", "questions/create", padded(proposal(""), 2 * kMi + 1), 413},
        {"chat of 64 KiB", "/chat", padded(chat, 64 * kKi), 404},
        {"chat over 64 KiB", "/chat", padded(chat, 64 * kKi + 1), 413},
        {"chat of 2 MiB", "/chat", padded(chat, 2 * kMi), 413},
        {"country over 64 KiB", "players/country", padded("{}", 64 * kKi + 1), 413},
    };
    for (const auto& c : cases) {
        const auto r = server.call(c.path == "players/country" ? "PUT" : "POST", c.path, author, c.body);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.raw.substr(0, 200);
        if (c.status == 413) {
            // The refusal is JSON like the other answers, so a client can read the reason in the
            // usual way.
            EXPECT_EQ(r.body, json({{"error", "body too large"}})) << c.what;
        }
    }

    // A photo of 1400 KiB, as the client sends it.
    const std::string photo = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(1400 * kKi, '\x5a');
    // The photo has 1400 * 1024 + 8 = 1,433,608 bytes. Base64 turns them into 1,911,480
    // characters, which still fits under 2 MiB together with the other fields. Only the first 8
    // bytes are PNG, the rest is filler, so acceptance rests on the signature.
    const auto made =
        server.call("POST", "questions/create", author, proposal("data:image/png;base64," + base64(photo)));
    ASSERT_EQ(made.status, 200) << made.raw.substr(0, 200);
    const std::string url = made.body["picture"];
    // The picture is stored and served unchanged, byte for byte.
    EXPECT_EQ(server.call("GET", url.substr(std::string("https://quiz.test/").size())).raw, photo);
}

}  // namespace
}  // namespace quizserver::test

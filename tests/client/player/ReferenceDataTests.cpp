/*
 * Exercises the services for countries and languages, for categories and for the daily category,
 * against scripted replies. They share one node, and the countdown in CategoryManager depends on
 * DataProvider: it reads the daily category's end date there and causes a new request once that
 * date has passed. The lists and the daily category follow one rule, that a readable reply
 * replaces what is held and anything else leaves it alone. Time is passed to the countdown as an
 * argument, so the results do not depend on the clock.
 */
#include <gtest/gtest.h>

#include <fmt/core.h>

#include <chrono>
#include <string>
#include <vector>

#include "client/player/CategoryManager.h"
#include "client/player/CountryManager.h"
#include "client/player/DataProvider.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/ScriptedTransport.h"
#include "tests/client/foundation/ClientTestEnv.h"

namespace {

using namespace std::chrono;
using orvanel::Category;
using orvanel::CategoryManager;
using orvanel::CountryManager;
using orvanel::DataProvider;
using orvanel::testing::ClientTestEnv;

// The three services on their own node, as the first screen creates them.
struct ReferenceData : ::testing::Test {
    // Comes before the pointers and is ready when SetUp creates the scene. The node owns the
    // components, so the pointers are not freed here.
    ClientTestEnv env;
    CountryManager* countries = nullptr;
    CategoryManager* categories = nullptr;
    DataProvider* data = nullptr;

    void SetUp() override {
        engine::Scene& scene = engine::SceneManager::createScene("Loading");
        engine::Node& node = scene.createRoot("Services");
        countries = &node.addComponent<CountryManager>();
        categories = &node.addComponent<CategoryManager>();
        data = &node.addComponent<DataProvider>();
        env.app.step(1);
    }
    // Counts the requests made to an address so far, answered or not. The host may be left out.
    std::size_t sent(std::string_view url) const { return env.transport.requestsTo(url).size(); }
};

// "2026-12-23T05:30:00Z", the way the server writes dates.
std::string dateText(sys_seconds t) {
    // Splits the time into a whole day and the rest: 05:30 on 23 December gives that date and 5 h
    // 30 min 0 s. The fields are zero-padded, because the countdown has to read this text back as
    // a date.
    const sys_days day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> time{t - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(ymd.year()),
                       static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), time.hours().count(),
                       time.minutes().count(), time.seconds().count());
}

// The second country has no currency, so a reply with that field missing must still be accepted.
constexpr const char* twoCountries =
    R"([{"name":"France","country_code":"fr","currency":"EUR"},{"name":"Cameroun","country_code":"cm"}])";

TEST_F(ReferenceData, ListsAreReplacedByReadableRepliesAndKeptOtherwise) {
    env.transport.reply("GET", "https://game.test/countries", 200, twoCountries);
    env.transport.reply("GET", "https://game.test/languages/", 200, R"([{"name":"Français","code":"fr"}])");
    env.transport.reply("GET", "https://game.test//categories", 200, R"([{"id":"music","name":"Musique"}])");
    countries->SetCountries();
    countries->SetLanguages();
    categories->setCategories();
    env.app.stepUntilIdle();
    ASSERT_EQ(countries->getCountries().size(), 2u);
    EXPECT_EQ(countries->getCountries()[1].country_code, "cm");
    ASSERT_EQ(countries->getLanguages().size(), 1u);
    EXPECT_EQ(countries->getLanguages()[0].code, "fr");
    ASSERT_EQ(categories->getCategories().size(), 1u);
    EXPECT_EQ(categories->getCategories()[0].name, "Musique");

    // A failed request, a reply that is not a list and a list of the wrong shape change nothing.
    const struct {
        // The three cases are an error status, an object where a list is due, and a list whose
        // name is a number. The last two come with status 200, so the body has to be checked as
        // well.
        long status;
        const char* body;
    } bad[] = {{500, R"({"error":"down"})"}, {200, R"({"name":"France"})"}, {200, R"([{"name":3}])"}};
    for (const auto& b : bad) {
        env.transport.reply("GET", "https://game.test/countries", b.status, b.body);
        env.transport.reply("GET", "https://game.test/languages/", b.status, b.body);
        env.transport.reply("GET", "https://game.test//categories", b.status, b.body);
        countries->SetCountries();
        countries->SetLanguages();
        categories->setCategories();
        env.app.stepUntilIdle();
        // The earlier sizes are still there, so a screen can go on using the old lists after a
        // failed reload.
        EXPECT_EQ(countries->getCountries().size(), 2u) << b.body;
        EXPECT_EQ(countries->getLanguages().size(), 1u) << b.body;
        EXPECT_EQ(categories->getCategories().size(), 1u) << b.body;
    }
}

TEST_F(ReferenceData, CountryNameByExactCode) {
    env.transport.reply("GET", "countries", 200, twoCountries);
    countries->SetCountries();
    env.app.stepUntilIdle();
    // The code must match exactly, including case. An unknown or empty code gives an empty name
    // rather than an error, so callers have to expect blank text.
    EXPECT_EQ(countries->GetCountryNameById("cm"), "Cameroun");
    EXPECT_EQ(countries->GetCountryNameById("FR"), "");  // another case finds nothing
    EXPECT_EQ(countries->GetCountryNameById("xx"), "");
    EXPECT_EQ(countries->GetCountryNameById(""), "");
}

TEST_F(ReferenceData, DailyCategoryCallsBackOnlyOnSuccess) {
    int calls = 0;
    std::string seen;
    // Counts the calls and notes the id, so the failures further down can be seen to add none.
    auto callback = [&](const Category& c) {
        ++calls;
        seen = c.id.str();
    };
    env.transport.reply("GET", "https://game.test/categories/daily", 200,
                        R"({"id":"history","name":"Histoire","end_daily_date":"2026-12-24T00:00:00Z"})");
    data->GetDailyCategory(callback);
    env.app.stepUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, "history");
    ASSERT_TRUE(data->getDailyCategory());
    EXPECT_EQ(data->getDailyCategory()->end_daily_date, "2026-12-24T00:00:00Z");

    // The rows are an error status, a list instead of an object, and text that is not JSON. After
    // each the count is still 1 and the earlier category is still held.
    for (const auto& [status, body] : {std::pair<long, const char*>{404, "{}"}, {200, "[1]"}, {200, "not json"}}) {
        env.transport.reply("GET", "categories/daily", status, body);
        data->GetDailyCategory(callback);
        env.app.stepUntilIdle();
        EXPECT_EQ(calls, 1) << body;
        EXPECT_EQ(data->getDailyCategory()->id, "history") << body;
    }
}

TEST_F(ReferenceData, CountdownShowsTimeOfDayLeftAndDropsWholeDays) {
    const sys_seconds now = sys_days{year{2026} / 12 / 23} + hours{5} + minutes{30};
    data->DailyCategory = Category{"music", "Musique", "2026-12-23T12:34:09Z"};
    // Whole days are dropped and not turned into hours: 26 hours show as "02:00:00", and 3 days
    // and 23:59:59 as "23:59:59". Exactly 24 hours show as "00:00:00", which is different from the
    // empty text used once the end has passed.
    const struct {
        seconds ahead;
        const char* shown;
    } cases[] = {
        {hours{7} + minutes{4} + seconds{9}, "07:04:09"},
        {hours{26}, "02:00:00"},
        {hours{24 * 3 + 23} + minutes{59} + seconds{59}, "23:59:59"},
        {seconds{1}, "00:00:01"},
        {hours{24}, "00:00:00"},
    };
    for (const auto& c : cases) {
        const sys_seconds end = now + c.ahead;
        data->DailyCategory->end_daily_date = dateText(end);
        EXPECT_EQ(categories->UpdateCountdown(now), c.shown) << data->DailyCategory->end_daily_date;
    }
    // As long as the end lies ahead, the countdown sends nothing.
    EXPECT_EQ(sent("categories/daily"), 0u);
}

TEST_F(ReferenceData, CountdownPastTheEndAsksForTheNewCategoryAtEveryCall) {
    const sys_seconds now = sys_days{year{2026} / 12 / 23};
    // A sticky reply serves any number of requests. Its error status leaves the ended category in
    // place, so the next call finds the same situation again.
    env.transport.add("GET", "categories/daily", {.status = 500, .sticky = true});
    // The first date equals now and already counts as ended. Empty and unreadable dates are
    // treated the same way.
    const char* ended[] = {"2026-12-23T00:00:00Z", "2026-12-22T23:59:59Z", "2020-01-01T00:00:00Z", "", "garbage"};
    std::size_t expected = 0;
    for (const char* end : ended) {
        data->DailyCategory = Category{"music", "Musique", end};
        EXPECT_EQ(categories->UpdateCountdown(now), "") << end;
        // Called again before any frame has run, so the first request is still unanswered, and yet
        // a second one goes out. How often the caller updates the countdown therefore decides how
        // many requests are made.
        EXPECT_EQ(categories->UpdateCountdown(now), "") << end;
        env.app.stepUntilIdle();
        expected += 2;
        EXPECT_EQ(sent("https://game.test/categories/daily"), expected) << end;
    }
    // No daily category at all counts as ended too.
    data->DailyCategory.reset();
    EXPECT_EQ(categories->UpdateCountdown(now), "");
    env.app.stepUntilIdle();
    // Five dates with two calls each make 10 requests, and the call without a category makes it
    // 11.
    EXPECT_EQ(sent("categories/daily"), expected + 1);
}

TEST_F(ReferenceData, NewDailyCategoryEndsTheRequests) {
    const sys_seconds now = sys_days{year{2026} / 12 / 23} + hours{1};
    data->DailyCategory = Category{"music", "Musique", "2026-12-23T00:00:00Z"};
    env.transport.reply("GET", "categories/daily", 200,
                        R"({"id":"nature","name":"Nature","end_daily_date":"2026-12-24T00:00:00Z"})");
    // The call that notices the end still returns empty text, because the new category arrives in
    // a later frame.
    EXPECT_EQ(categories->UpdateCountdown(now), "");
    env.app.stepUntilIdle();
    EXPECT_EQ(data->DailyCategory->id, "nature");
    // From 01:00 to the new end at midnight leaves 23 hours. With an end ahead again, the request
    // count stays at 1.
    EXPECT_EQ(categories->UpdateCountdown(now), "23:00:00");
    env.app.stepUntilIdle();
    EXPECT_EQ(sent("categories/daily"), 1u);
}

TEST_F(ReferenceData, PropositionCopyForEditing) {
    orvanel::Proposition p;
    p.questionId = 42;
    p.category_id = "science";
    p.correct_answer = "Mars";
    p.incorrect_answers = {"Venus", "Jupiter", "Saturne"};
    p.countries = "fr";
    p.creator = "someone";
    p.difficulty = "hard";
    p.name = "Quelle planète est rouge ?";
    p.language = "fr";
    p.picture = "https://game.test/static/mars.png";
    // Turns a stored proposition into the record used for editing. The answers change shape on the
    // way: plain strings become records with a name, and the wrong answers keep their order.
    data->SetPropositionRequest(p);
    ASSERT_TRUE(data->PropositionRequest);
    const orvanel::PropositionRequest& r = *data->PropositionRequest;
    EXPECT_EQ(r.questionId, 42);
    EXPECT_EQ(r.category_id, "science");
    EXPECT_EQ(r.name, p.name);
    EXPECT_EQ(r.language, "fr");
    EXPECT_EQ(r.countries, "fr");
    EXPECT_EQ(r.picture, p.picture);
    // The correct answer is optional in the request, so its presence is asserted before it is
    // read.
    ASSERT_TRUE(r.correct_answer);
    EXPECT_EQ(r.correct_answer->name, "Mars");
    ASSERT_EQ(r.incorrect_answers.size(), 3u);
    EXPECT_EQ(r.incorrect_answers[0].name, "Venus");
    EXPECT_EQ(r.incorrect_answers[2].name, "Saturne");
}

}  // namespace

// Wording of profile dates.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "client/localization/Localization.h"
#include "client/profile/ProfilHelper.h"

namespace orvanel {
namespace {

using namespace std::chrono;

// A fixed present, 05:30:00 UTC on 23 December 2026, so the expected words do not depend on the
// day the tests run.
const sys_seconds kNow = sys_days{year{2026} / 12 / 23} + hours{5} + minutes{30};

// Splits the time into its day and the rest of that day. floor rounds down even before 1970, so
// the rest cannot be negative. kNow comes out as "2026-12-23T05:30:00Z".
std::string iso(sys_seconds t) {
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<long long>(hms.hours().count()), static_cast<long long>(hms.minutes().count()),
                  static_cast<long long>(hms.seconds().count()));
    return buf;
}

struct LastActive : ::testing::Test {
    // The language lives in one shared Localization and the French test leaves it changed, so each
    // test here starts by setting English again.
    void SetUp() override {
        auto* loc = CGLocalization::Localization::Instance();
        ASSERT_NE(loc, nullptr);
        loc->ChangeLanguage("English");
    }
    // A positive s lies in the past: seconds{45} passes 05:29:15 as the date and 05:30:00 as the
    // present.
    static std::string ago(seconds s) {
        return ProfilHelper::ConvertDateTimeToLastActiveTime(iso(kNow - s), system_clock::time_point(kNow));
    }
};

// Spans are cut down, not rounded: 90 s is 1 minute and 3 h 59 min is 3 hours. Weeks run until 35
// days, so 34 days 23 hours is still 4 weeks. 364 days back from kNow is 24 December 2025, one day
// short of twelve calendar months, hence 11.
TEST_F(LastActive, EachSpanTakesTheFirstRuleThatApplies) {
    struct Case {
        seconds ago;
        const char* expected;
    };
    const Case cases[] = {
        {seconds{1}, "1 second(s)"},
        {seconds{45}, "45 second(s)"},
        {seconds{59}, "59 second(s)"},
        {seconds{60}, "1 minute(s)"},
        {seconds{90}, "1 minute(s)"},
        {minutes{59} + seconds{59}, "59 minute(s)"},
        {hours{1}, "1 hour(s)"},
        {hours{3} + minutes{59}, "3 hour(s)"},
        {hours{23} + minutes{59}, "23 hour(s)"},
        {hours{24}, "1 day(s)"},
        {days{6} + hours{23}, "6 day(s)"},
        {days{7}, "1 week(s)"},
        {days{20}, "2 week(s)"},
        {days{34} + hours{23}, "4 week(s)"},
        {days{35}, "1 month(s)"},
        {days{40}, "1 month(s)"},
        {days{364}, "11 month(s)"},
        {days{370}, "1 year(s)"},  // twelve whole months: a year
        {days{400}, "1 year(s)"},
        {days{800}, "2 year(s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ago.count()) + " s");
        EXPECT_EQ(ago(c.ago), c.expected);
    }
}

// A whole second must have passed before a date is reworded. Elapsed times of 0 s, -5 s and 400 ms
// give back the input text as it came, just as text that is no date does.
TEST_F(LastActive, FutureNowAndUnreadableDatesComeBackUnchanged) {
    for (const std::string& s : {iso(kNow), iso(kNow + seconds{5}), std::string("yesterday"), std::string()}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(ProfilHelper::ConvertDateTimeToLastActiveTime(s, system_clock::time_point(kNow)), s);
    }
    // Less than a second ago.
    const auto now = system_clock::time_point(kNow) + milliseconds{400};
    EXPECT_EQ(ProfilHelper::ConvertDateTimeToLastActiveTime(iso(kNow), now), iso(kNow));
}

TEST_F(LastActive, UnitsFollowTheLanguageButMinutesStayAsTheyAre) {
    CGLocalization::Localization::Instance()->ChangeLanguage("French");
    EXPECT_EQ(ago(seconds{45}), "45 seconde(s)");
    EXPECT_EQ(ago(seconds{90}), "1 minute(s)");
    EXPECT_EQ(ago(days{40}), "1 mois");
    EXPECT_EQ(ago(days{400}), "1 an(s)");
}

// The language is an argument here, so no fixture has to set it. The trailing space is part of the
// result. 23:30 at -01:00 on 3 February is 00:30 UTC on the 4th, which is why that case shows the
// 4th.
TEST(MembershipDate, DayMonthNameYearAndASpaceInTheAppLanguage) {
    struct Case {
        const char* in;
        const char* language;
        const char* expected;
    };
    const Case cases[] = {
        {"2026-12-23T05:30:00Z", "en", "23 December 2026 "},
        {"2026-12-23T05:30:00Z", "fr", "23 décembre 2026 "},
        {"2024-02-03T23:59:59.123Z", "en", "03 February 2024 "},
        {"2024-02-03T23:30:00-01:00", "fr", "04 février 2024 "},  // the UTC day
        {"2025-08-01T00:00:00Z", "fr", "01 août 2025 "},
        {"2025-01-31T12:00:00Z", "en", "31 January 2025 "},
        {"not a date", "en", "not a date"},
        {"", "fr", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ProfilHelper::ConvertDateTimeToDate(c.in, c.language), c.expected);
    }
}

}  // namespace
}  // namespace orvanel

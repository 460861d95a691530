/*
 * Checks parseUtc from both sides: a table of texts with the instant each must give, and a list of
 * texts that must give nullopt. The expected instants are built from calendar parts by utc(), so
 * they do not depend on the parser under test. SCOPED_TRACE puts the text in the failure message.
 */
#include "client/foundation/Dates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {

using namespace std::chrono;
using orvanel::Dates::parseUtc;

// Does no checking of its own: a day past the end of a month runs on into the next one, so
// utc(2027, 2, 29, 0, 0) would quietly mean 1 March. Table rows need real dates.
sys_seconds utc(int y, unsigned m, unsigned d, int hh, int mm, int ss = 0) {
    return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
}

// An offset is subtracted from the written time: 06:30 at +01:00 is 05:30 UTC, and 23:30 at -01:00
// on 31 December is 00:30 on 1 January. Fractions are cut, not rounded, so 59.999999 stays second
// 59, and a text without a zone counts as UTC.
TEST(Dates, ReadsServerTextsAsUtcInstants) {
    const struct {
        const char* text;
        // Whole seconds reach far enough for all these dates. Midnight on 2262-04-12 and on
        // 1677-09-21 both lie just outside a signed 64-bit count of nanoseconds since 1970, so
        // going through nanoseconds would break those rows.
        sys_seconds expected;
    } cases[] = {
        {"2026-12-23T05:30:00Z", utc(2026, 12, 23, 5, 30)},
        {"2026-12-23T05:30:00z", utc(2026, 12, 23, 5, 30)},
        {"2026-12-23T05:30:00.123Z", utc(2026, 12, 23, 5, 30)},
        {"2026-12-23T05:30:59.999999Z", utc(2026, 12, 23, 5, 30, 59)},
        {"2026-12-23T05:30:07.5", utc(2026, 12, 23, 5, 30, 7)},
        {"2026-12-23T06:30:00+01:00", utc(2026, 12, 23, 5, 30)},
        {"2026-12-23T00:30:00-0500", utc(2026, 12, 23, 5, 30)},
        {"2026-12-23T07:30:00+02", utc(2026, 12, 23, 5, 30)},
        {"2026-12-23T01:00:00+02:00", utc(2026, 12, 22, 23, 0)},
        {"2026-12-31T23:30:00-01:00", utc(2027, 1, 1, 0, 30)},
        {"2026-12-23T05:30:00", utc(2026, 12, 23, 5, 30)},
        {"2028-02-29T12:00:00Z", utc(2028, 2, 29, 12, 0)},
        // Far dates (a "never" of the server, an account of long ago) stay what they say.
        {"9999-12-31T23:59:59Z", utc(9999, 12, 31, 23, 59, 59)},
        {"9999-12-31T23:59:59.999999999Z", utc(9999, 12, 31, 23, 59, 59)},
        {"2262-04-12T00:00:00Z", utc(2262, 4, 12, 0, 0)},
        {"1677-09-21T00:00:00Z", utc(1677, 9, 21, 0, 0)},
        {"0001-01-01T00:00:00+01:00", utc(0, 12, 31, 23, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseUtc(c.text), std::optional<sys_seconds>{c.expected});
    }
}

// Many of these are one step away from a text that is read. 2027-02-29 fails where 2028-02-29
// passes, because only 2028 is a leap year, and characters left over after the zone refuse the
// whole text.
TEST(Dates, RejectsWhatIsNotAnInstant) {
    for (const char* text :
         {"", "garbage", "2026-12-23", "2026-12-23T05:30Z", "2026-13-01T00:00:00Z", "2026-02-30T00:00:00Z",
          "2027-02-29T00:00:00Z", "2026-12-23T25:00:00Z", "2026-12-23T05:61:00Z", "2026-12-23T05:30:00Zjunk",
          "2026-12-23T05:30:00 Z", "2026-12-23T05:30:00+1:00", "2026-12-23T05:30:00+24:00", "2026-12-23T05:30:00+01:60",
          "2026-12-23T05:30:00+01:000", "2026-12-23T05:30:00UTC", "23/12/2026 05:30:00",
          // A year is four digits.
          "26-12-26T05:30:00Z", "026-12-26T05:30:00Z", "02026-12-26T05:30:00Z", "+2026-12-26T05:30:00Z",
          "-2026-12-26T05:30:00Z", "2026-12-23T05:30:00.Z",
          // Seconds that are no number (read as a NaN, cast: undefined), or past 59.
          "2026-10-01T0:0:kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk00+990Z", "2026-12-23T05:30:Z", "2026-12-23T05:30:.5Z",
          "2026-12-23T05:30:60Z"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseUtc(text), std::nullopt);
    }
}

}  // namespace

/*
 * Tests small helpers: an open time interval, a shuffle and two text formatters. The shuffle draws
 * from the generator that Rng::seed restarts, so both seeded tests set it before they shuffle and
 * give the same result on every run. The formatters are checked by tables of input and exact
 * output; just the last part of the integer test needs a data folder, because there the language
 * comes from the settings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "client/foundation/DatetimeExtensions.h"
#include "client/foundation/Format.h"
#include "client/foundation/ListShuffle.h"
#include "client/foundation/PrefKeys.h"
#include "client/foundation/Rng.h"
#include "tests/client/foundation/ClientTestEnv.h"

namespace {

using orvanel::DatetimeExtensions;
using orvanel::ListShuffle;
using orvanel::Rng;

TEST(DatetimeExtensions, IsBetweenExcludesBothEnds) {
    using namespace std::chrono;
    const auto start = sys_days{2026y / 12 / 23};
    // The bounds count days and hours, and both convert to the clock's finer time point without
    // loss, so the case one millisecond before the end is exact.
    const auto end = start + hours(1);
    const std::pair<system_clock::time_point, bool> cases[] = {
        {start, false},
        {end, false},
        {start + seconds(1), true},
        {end - milliseconds(1), true},
        {start - seconds(1), false},
        {end + seconds(1), false},
    };
    for (const auto& [d, expected] : cases) EXPECT_EQ(DatetimeExtensions::IsBetween(d, start, end), expected);
    EXPECT_FALSE(DatetimeExtensions::IsBetween(start + seconds(1), end, start));  // reversed bounds: nothing
}

TEST(ListShuffle, SeededShuffleIsRepeatableAndKeepsTheElements) {
    const std::vector<std::string> answers = {"Dakar", "Lomé", "Accra", "Abuja"};
    Rng::seed(42);
    auto first = answers;
    ListShuffle::Shuffle(first);
    // Puts the generator back to the same point. Without this the second shuffle would go on from
    // where the first stopped and could give another order.
    Rng::seed(42);
    auto second = answers;
    ListShuffle::Shuffle(second);
    EXPECT_EQ(first, second);
    // Sorting both sides takes the order out of the comparison, so what remains is whether an
    // answer was lost or doubled.
    auto sorted = first;
    std::sort(sorted.begin(), sorted.end());
    auto expected = answers;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);

    // The lists with nothing to swap. On the empty one, size() - 1 would wrap round to a huge
    // index.
    std::vector<int> empty, one = {7};
    ListShuffle::Shuffle(empty);
    ListShuffle::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{7});
}

TEST(ListShuffle, EveryOrderIsAboutEquallyLikely) {
    // A wrong range (k in 0..n-2, say) never leaves the last element in place and fails this.
    Rng::seed(7);
    std::map<std::vector<int>, int> seen;
    const int rounds = 6000;
    for (int i = 0; i < rounds; ++i) {
        // Each round starts from the same order. Shuffling the previous result again would even
        // out a biased shuffle and hide it.
        std::vector<int> list = {0, 1, 2};
        ListShuffle::Shuffle(list);
        ++seen[list];
    }
    // An order that never came up has no entry in the map, so the loop below could not notice it.
    // With six orders each is due about 1000 of the 6000 rounds, and the bounds of 850 and 1150
    // lie about five standard deviations away.
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, count] : seen) {
        EXPECT_GT(count, 850);
        EXPECT_LT(count, 1150);
    }
}

TEST(Format, IntegersInTheCultureOfTheAppLanguage) {
    struct Case {
        long long value;
        const char* language;
        const char* text;
    };
    // French groups digits with U+202F, the narrow no-break space, and English with a comma. The
    // lowest long long has no positive counterpart, so a formatter that negates the value first
    // would overflow on that row.
    const Case cases[] = {
        {1234, "fr", "1\u202F234"},
        {1234567, "fr", "1\u202F234\u202F567"},
        {-45000, "fr", "-45\u202F000"},
        {999, "fr", "999"},
        {1234, "en", "1,234"},
        {1234567, "en", "1,234,567"},
        {0, "en", "0"},
        {1000, "en", "1,000"},
        {-999, "en", "-999"},
        {100000, "fr", "100\u202F000"},
        {std::numeric_limits<long long>::min(), "en", "-9,223,372,036,854,775,808"},
        {std::numeric_limits<long long>::max(), "fr", "9\u202F223\u202F372\u202F036\u202F854\u202F775\u202F807"},
        {1234, "de", "1,234"},  // not a language of the game: English
    };
    for (const Case& c : cases) EXPECT_EQ(orvanel::Format::Integer(c.value, c.language), c.text) << c.value;

    // Needed from here on: the calls below name no language and follow the stored code, which
    // changes between them.
    orvanel::testing::DataFolder data;
    engine::Settings::setString(orvanel::PrefKeys::language_code, "fr");
    EXPECT_EQ(orvanel::Format::Integer(2500LL), "2\u202F500");
    // Rounded to the nearest integer; cutting the fraction off would give 2499.
    EXPECT_EQ(orvanel::Format::Integer(2499.6), "2\u202F500");  // no decimals
    engine::Settings::setString(orvanel::PrefKeys::language_code, "en");
    EXPECT_EQ(orvanel::Format::Integer(2500LL), "2,500");
}

TEST(Format, UpperCaseByUnicodeCaseMapping) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Upper case can be longer than the input (ß gives two letters, ﬃ three), so it cannot be
    // written in place. The cut-short E2 82 gives one mark, but ED A0 80 gives three, because A0
    // may not follow ED and each byte then stands alone. The literal "a\xFF" "b" is split because
    // b is a hex digit and would otherwise join the escape.
    const Case cases[] = {
        {"guest_4821", "GUEST_4821"},
        {"Élodie Mérieux", "ÉLODIE MÉRIEUX"},
        {"françois œuvre ÿ", "FRANÇOIS ŒUVRE Ÿ"},  // ÿ's capital is outside Latin-1
        {"Straße", "STRASSE"},
        {"ﬁnn", "FINN"},
        {"ǆ ǈ", "Ǆ Ǉ"},
        {"ı i", "I I"},  // the same in every language
        {"Σοφία ᾳ", "ΣΟΦΊΑ ΑΙ"},
        {"Дмитрий", "ДМИТРИЙ"},
        {"ﬃ ŉ", "FFI ʼN"},
        {"山田 🙂", "山田 🙂"},
        {"", ""},
        {"a\xFF" "b", "A\uFFFDB"},      // not UTF-8
        {"a\xE2\x82", "A\uFFFD"},      // cut short
        {"\xED\xA0\x80z", "\uFFFD\uFFFD\uFFFDZ"},  // a surrogate, one mark per byte
        {"\xC0\xAFx", "\uFFFD\uFFFDX"},  // an overlong form
    };
    for (const Case& c : cases) EXPECT_EQ(orvanel::Format::UpperCase(c.in), c.out) << c.in;
}

}  // namespace

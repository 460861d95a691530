// Dates::parseUtc on any text. An instant it reads, written back as "YYYY-MM-DDTHH:MM:SSZ",
// reads as the same instant.

#include "fuzz/Fuzz.h"

#include "client/foundation/Dates.h"

#include <date/date.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto instant = orvanel::Dates::parseUtc(fuzz::text(data, size));
    if (!instant) return 0;
    const auto day = date::year_month_day{date::floor<date::days>(*instant)};
    // An offset may move the first or the last day of the four-digit years out of them.
    if (day.year() < date::year{0} || day.year() > date::year{9999}) return 0;
    const std::string written = date::format("%Y-%m-%dT%H:%M:%SZ", *instant);
    fuzz::require(orvanel::Dates::parseUtc(written) == instant);
    return 0;
}

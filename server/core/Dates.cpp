/*
 * Converts epoch seconds to ISO text and UTC day boundaries.
 */
#include "server/core/Dates.h"

#include <date/date.h>

#include <chrono>

namespace quizserver {

std::string isoDate(Time t) {
    const date::sys_seconds tp{std::chrono::seconds(t)};
    return date::format("%Y-%m-%dT%H:%M:%SZ", tp);
}

// Rounds down before 1970 too: t = -1 gives day -1, not 0.
long long utcDay(Time t) { return t >= 0 ? t / 86400 : -((-t + 86399) / 86400); }

Time nextUtcMidnight(Time t) { return (utcDay(t) + 1) * 86400; }

}  // namespace quizserver

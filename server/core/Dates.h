#pragma once
#include "server/store/Rows.h"

#include <string>

namespace quizserver {

// "2026-12-23T05:30:00Z"
std::string isoDate(Time t);
// Start of the next UTC day after t.
Time nextUtcMidnight(Time t);
// Whole days since the epoch (UTC).
long long utcDay(Time t);

}  // namespace quizserver

#pragma once

#include <chrono>

namespace orvanel {

struct DatetimeExtensions {
    // Strictly after `start` and strictly before `end`.
    static bool IsBetween(std::chrono::system_clock::time_point d, std::chrono::system_clock::time_point start,
                          std::chrono::system_clock::time_point end) {
        return d > start && d < end;
    }
};

}  // namespace orvanel

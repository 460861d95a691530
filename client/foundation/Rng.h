#pragma once

#include <cstdint>
#include <random>

namespace orvanel {

// The game's shared random generator (answer order, ...). Seeded from the device at start;
// tests seed it to get a known order. Main thread only.
class Rng {
public:
    static std::mt19937& engine();
    static void seed(std::uint32_t value);
    // Uniform in [0, n-1]; 0 when n < 1.
    static int below(int n);
};

}  // namespace orvanel

/*
 * Keeps one generator for the whole program, made on first use, behind both seeding and bounded
 * draws.
 */
#include "client/foundation/Rng.h"

namespace orvanel {

std::mt19937& Rng::engine() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

void Rng::seed(std::uint32_t value) { engine().seed(value); }

int Rng::below(int n) {
    if (n < 1) return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(engine());
}

}  // namespace orvanel

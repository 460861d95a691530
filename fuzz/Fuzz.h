#pragma once

// What every fuzz target shares: the entry points libFuzzer calls, also called by the corpus
// replay of the regular test build (Replay.cpp).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A property of the reader that does not hold: abort, so that libFuzzer keeps the input and the
// replay fails.
inline void require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace fuzz

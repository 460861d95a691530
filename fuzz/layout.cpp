// The layout loader on any text: Layout::fromText, then check(), which builds a throw-away tree
// with the engine's component types and lists every problem.

#include "fuzz/Fuzz.h"

#include "engine/core/Layout.h"
#include "engine/core/RegisterTypes.h"
#include "engine/platform/Log.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setSink([](engine::LogLevel, std::string_view) {});
    engine::registerCoreTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto layout = engine::Layout::fromText("fuzz/input", fuzz::text(data, size));
    if (layout) layout->check();
    return 0;
}

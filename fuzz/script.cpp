// The step-script reader (Script::parse) on any text: a script either reads, each step with the
// arguments its verb needs, or is refused with the line that is not a step.

#include "fuzz/Fuzz.h"

#include "engine/ui/script/ScriptRunner.h"

#include <cmath>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto script = engine::Script::parse(fuzz::text(data, size), error);
    if (!script) {
        fuzz::require(error.rfind("line ", 0) == 0);
        return 0;
    }
    for (const auto& step : script->steps) {
        fuzz::require(!step.verb.empty() && step.line > 0);
        fuzz::require(std::isfinite(step.seconds));
    }
    return 0;
}

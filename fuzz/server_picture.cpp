// The proposal picture decoder on any text: a picture it accepts is a PNG or a JPEG no larger
// than the limit; a refusal is a 400 or a 413.

#include "fuzz/Fuzz.h"

#include "server/core/ApiError.h"
#include "server/core/Proposals.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string url(fuzz::text(data, size));
    try {
        const auto picture = quizserver::Proposals::decodePicture(url);
        if (!picture) return 0;
        fuzz::require(picture->extension == "png" || picture->extension == "jpg");
        fuzz::require(!picture->bytes.empty() && picture->bytes.size() <= quizserver::proposal::kPictureMaxBytes + 3);
    } catch (const quizserver::ApiError& e) {
        fuzz::require(e.status() == 400 || e.status() == 413);
    }
    return 0;
}

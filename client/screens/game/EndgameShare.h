#pragma once

#include <functional>
#include <string>

#include "engine/core/Routine.h"

namespace orvanel::EndgameShare {

// The file the end screens share: "sharedImage.png" in the app's cache folder.
std::string picturePath();

// Waits for the end of the frame, writes the whole screen as a 24-bit RGB PNG to picturePath()
// (replacing any earlier one), logs `text` and hands both to the share sheet; `onShared` runs
// when the sheet reports the content shared. A screenshot that cannot be written shares nothing.
engine::Routine shareScreenshot(std::string text, std::function<void()> onShared);

}  // namespace orvanel::EndgameShare

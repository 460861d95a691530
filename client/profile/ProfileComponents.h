#pragma once

namespace orvanel {

// Keeps the profile components (AvatarScript) known to the layout registry; see
// RegisterUiComponents. Idempotent.
void RegisterProfileComponents();

}  // namespace orvanel

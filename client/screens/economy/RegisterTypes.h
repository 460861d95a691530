#pragma once

namespace orvanel {

// The lives and balance popups: OutOfLivesController, NoCoinsPopupController, NoGemsPopupController.
void registerEconomyScreenTypes();

}  // namespace orvanel

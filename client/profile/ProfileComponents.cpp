/*
 * Refers to AvatarScript's registration symbol and discards its value; the reference itself is the
 * purpose.
 */
#include "client/profile/ProfileComponents.h"

#include "client/profile/AvatarScript.h"

namespace orvanel {

void RegisterProfileComponents() { (void)engineRegistered_AvatarScript; }

}  // namespace orvanel

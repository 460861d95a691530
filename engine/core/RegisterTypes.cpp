/*
 * Makes Animator available in the component registry under the name "Animator".
 */
#include "engine/core/RegisterTypes.h"

#include "engine/core/Animator.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {

void registerCoreTypes() { ComponentRegistry::add<Animator>("Animator"); }

}  // namespace engine

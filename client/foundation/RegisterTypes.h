#pragma once

namespace orvanel {

// Registers the component types of the foundation's long-lived services with
// engine::ComponentRegistry, so that layouts can name them. Idempotent;
// orvanel::registerAllTypes() calls it with the others in layer order.
void registerFoundationTypes();

}  // namespace orvanel

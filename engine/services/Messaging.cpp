/*
 * Holds the process-wide service in a function-local static; setInstance swaps it and hands back
 * the old one, so the caller decides when it dies.
 */
#include "engine/services/Messaging.h"

namespace engine {

namespace {

std::shared_ptr<Messaging>& current() {
    static std::shared_ptr<Messaging> service;
    return service;
}

}  // namespace

Messaging* Messaging::instance() { return current().get(); }

std::shared_ptr<Messaging> Messaging::setInstance(std::shared_ptr<Messaging> service) {
    auto previous = std::move(current());
    current() = std::move(service);
    return previous;
}

}  // namespace engine

/*
 * Keeps the process-wide service in a function-local static, built on first use and swapped
 * without a lock; the caller receives ownership of the displaced one.
 */
#include "engine/services/AdNetwork.h"

namespace engine {

namespace {

std::shared_ptr<AdNetwork>& current() {
    static std::shared_ptr<AdNetwork> service;
    return service;
}

}  // namespace

AdNetwork* AdNetwork::instance() { return current().get(); }

std::shared_ptr<AdNetwork> AdNetwork::setInstance(std::shared_ptr<AdNetwork> service) {
    auto previous = std::move(current());
    current() = std::move(service);
    return previous;
}

}  // namespace engine

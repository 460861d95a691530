/*
 * Keeps the installed share service in a static built on first use; instance() lends a plain
 * pointer that does not keep the service alive.
 */
#include "engine/services/ShareSheet.h"

namespace engine {

namespace {

std::shared_ptr<ShareSheet>& current() {
    static std::shared_ptr<ShareSheet> service;
    return service;
}

}  // namespace

ShareSheet* ShareSheet::instance() { return current().get(); }

std::shared_ptr<ShareSheet> ShareSheet::setInstance(std::shared_ptr<ShareSheet> service) {
    auto previous = std::move(current());
    current() = std::move(service);
    return previous;
}

}  // namespace engine

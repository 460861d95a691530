#include "engine/services/Analytics.h"

namespace engine {

namespace {

std::shared_ptr<Analytics>& current() {
    static std::shared_ptr<Analytics> service;
    return service;
}

}  // namespace

Analytics* Analytics::instance() { return current().get(); }

std::shared_ptr<Analytics> Analytics::setInstance(std::shared_ptr<Analytics> service) {
    auto previous = std::move(current());
    current() = std::move(service);
    return previous;
}

}  // namespace engine

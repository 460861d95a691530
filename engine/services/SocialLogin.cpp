/*
 * Keeps the installed login service in a static built on first use; setInstance() returns the old
 * one, so the caller decides when it is released.
 */
#include "engine/services/SocialLogin.h"

namespace engine {

namespace {

std::shared_ptr<SocialLogin>& current() {
    static std::shared_ptr<SocialLogin> service;
    return service;
}

}  // namespace

SocialLogin* SocialLogin::instance() { return current().get(); }

std::shared_ptr<SocialLogin> SocialLogin::setInstance(std::shared_ptr<SocialLogin> service) {
    auto previous = std::move(current());
    current() = std::move(service);
    return previous;
}

}  // namespace engine

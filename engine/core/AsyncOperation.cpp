/*
 * Completes an operation once and tells one callback, whether it was set before or after the end.
 */
#include "engine/core/AsyncOperation.h"

#include <utility>

namespace engine {

void AsyncOperation::onDone(std::function<void(AsyncOperation&)> callback) {
    if (done_) {
        if (callback) callback(*this);
        return;
    }
    callback_ = std::move(callback);
}

void AsyncOperation::finish(bool ok, std::string error) {
    if (done_) return;
    done_ = true;
    ok_ = ok;
    error_ = std::move(error);
    // Moved out first, so the callback runs once.
    if (auto cb = std::move(callback_)) cb(*this);
}

}  // namespace engine

#pragma once

#include <functional>
#include <string>

namespace engine {

// Something that completes on a later frame: an asynchronous resource load, a scene load or
// unload. A routine can co_await a std::shared_ptr<AsyncOperation> (or poll isDone()).
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    bool isDone() const { return done_; }
    // False when the operation finished without its result (missing resource, unknown scene).
    bool succeeded() const { return done_ && ok_; }
    const std::string& error() const { return error_; }

    // Called once, on the main thread, when it completes (at once if already done).
    void onDone(std::function<void(AsyncOperation&)> callback);

    // Producer side.
    void finish(bool ok, std::string error = {});

private:
    bool done_ = false;
    bool ok_ = false;
    std::string error_;
    std::function<void(AsyncOperation&)> callback_;
};

}  // namespace engine

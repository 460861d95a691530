#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/AsyncOperation.h"

namespace engine {

// One error inside a faulted task. `serviceCode` is set when the error is one of the service's
// own (it then has an error code); other errors (I/O, network) carry only their message.
struct ServiceError {
    std::string message;
    bool serviceCode = false;
    int code = 0;
};

enum class TaskStatus { Running, Completed, Faulted, Cancelled };

// An operation of an outside service that ends cancelled, faulted (with inner errors) or
// completed (with an optional text result, such as the app-instance id). It ends on the main
// thread, on a later frame than the call that started it. A routine can wait for it:
//     co_await task->operation();
class ServiceTask : public AsyncOperation {
public:
    TaskStatus status() const { return status_; }
    bool isCanceled() const { return status_ == TaskStatus::Cancelled; }
    bool isFaulted() const { return status_ == TaskStatus::Faulted; }
    bool isCompleted() const { return status_ == TaskStatus::Completed; }
    const std::vector<ServiceError>& innerErrors() const { return errors_; }
    const std::string& result() const { return result_; }

    std::shared_ptr<AsyncOperation> operation() { return std::shared_ptr<AsyncOperation>(self_.lock(), this); }

    // A running task.
    static std::shared_ptr<ServiceTask> make();
    // Producer side (main thread). Each ends the task once; later calls are ignored.
    void complete(std::string result = {});
    void fault(std::vector<ServiceError> errors);
    void cancel();

    // Ends the task on a later frame (through the main-thread queue) as the knob's value says:
    // "completed" (default), "faulted" or "canceled". A faulted one carries one service error
    // with `faultCode` and `faultMessage`.
    static std::shared_ptr<ServiceTask> fromKnob(const std::string& outcome, std::string result, int faultCode,
                                                 std::string faultMessage);

private:
    TaskStatus status_ = TaskStatus::Running;
    std::vector<ServiceError> errors_;
    std::string result_;
    std::weak_ptr<ServiceTask> self_;
};

}  // namespace engine

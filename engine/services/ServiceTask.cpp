/*
 * Tracks one outside-service operation from running to a single end: completed with a text,
 * faulted with a list of errors, or cancelled. make() gives the task a weak reference to itself,
 * so operation() can share ownership while the task does not keep itself alive. fromKnob() reads
 * the wanted end at once and posts it to the main-thread queue, where it goes through the same
 * complete(), fault() or cancel() as any producer.
 */
#include "engine/services/ServiceTask.h"

#include "engine/platform/Log.h"
#include "engine/platform/MainThread.h"

namespace engine {

std::shared_ptr<ServiceTask> ServiceTask::make() {
    auto task = std::make_shared<ServiceTask>();
    task->self_ = task;
    return task;
}

void ServiceTask::complete(std::string result) {
    if (isDone()) return;
    status_ = TaskStatus::Completed;
    result_ = std::move(result);
    finish(true);
}

void ServiceTask::fault(std::vector<ServiceError> errors) {
    if (isDone()) return;
    status_ = TaskStatus::Faulted;
    errors_ = std::move(errors);
    // finish() takes one message, so the first error speaks for the whole list.
    finish(false, errors_.empty() ? std::string("faulted") : errors_.front().message);
}

void ServiceTask::cancel() {
    if (isDone()) return;
    status_ = TaskStatus::Cancelled;
    finish(false, "canceled");
}

std::shared_ptr<ServiceTask> ServiceTask::fromKnob(const std::string& outcome, std::string result, int faultCode,
                                                   std::string faultMessage) {
    auto task = make();
    enum class End { Complete, Fault, Cancel } end = End::Complete;
    if (outcome == "faulted" || outcome == "fail" || outcome == "failed") end = End::Fault;
    else if (outcome == "canceled" || outcome == "cancelled" || outcome == "cancel") end = End::Cancel;
    else if (!outcome.empty() && outcome != "completed")
        Log::error("service task outcome \"{}\" unknown; completing", outcome);
    // The closure holds the task, which therefore lives until the queue runs it even if the caller
    // drops it.
    MainThread::post(
        [task, end, result = std::move(result), faultCode, faultMessage = std::move(faultMessage)]() mutable {
            switch (end) {
                case End::Complete: task->complete(std::move(result)); break;
                case End::Fault: task->fault({ServiceError{std::move(faultMessage), true, faultCode}}); break;
                case End::Cancel: task->cancel(); break;
            }
        });
    return task;
}

}  // namespace engine

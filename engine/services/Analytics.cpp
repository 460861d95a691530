/*
 * Holds the installed service and gives implementations two defaults: an id request built as a
 * task on their appInstanceId(), and a dependency check that answers Available through the
 * main-thread queue.
 */
#include "engine/services/Analytics.h"

#include "engine/platform/MainThread.h"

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

std::shared_ptr<ServiceTask> Analytics::requestAppInstanceId() {
    auto task = ServiceTask::make();
    // The callback holds its own reference to the task, so the task lives until the id arrives
    // even if the caller drops theirs.
    appInstanceId([task](const std::string& id) {
        if (id.empty()) task->fault({ServiceError{"no app-instance id", false, 0}});
        else task->complete(id);
    });
    return task;
}

void Analytics::checkDependencies(std::function<void(DependencyStatus)> done) {
    MainThread::post([done = std::move(done)] {
        if (done) done(DependencyStatus::Available);
    });
}

}  // namespace engine

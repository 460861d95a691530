// FirebaseManager's side of the service: start-up, push token and messages, the refresh signal
// and the three event posts to the game server.
#include <string>

#include "client/analytics/FirebaseManager.h"
#include "client/foundation/NetworkManager.h"
#include "client/foundation/PrefKeys.h"
#include "client/foundation/Reply.h"
#include "engine/core/App.h"
#include "engine/core/Routine.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/platform/WebRequest.h"
#include "engine/services/Analytics.h"
#include "engine/services/CrashReporter.h"
#include "engine/services/Messaging.h"
#include "engine/services/ServiceTask.h"

namespace orvanel {

namespace {

// Runs the service's life from the start-up check to the removal of its handlers. The check's
// answer leads either to InitializeFirebase, which switches on collection and hooks up push, or to
// a quit request. A push message with data raises canRefresh, which canRefreshGame hands out and
// clears. The handler ids tie InitializeFirebase to onSingletonDestroy, which removes what was
// added. This routine waits for a service task and lets LogTaskCompletion write its outcome.
engine::Routine watchTask(std::shared_ptr<engine::ServiceTask> task, const char* operation) {
    // The coroutine holds its own shared_ptr, so the task stays alive while it is suspended here.
    // The operation name is a bare pointer and must outlive the wait; both callers pass string
    // literals.
    co_await task->operation();
    FirebaseManager::LogTaskCompletion(*task, operation);
}

}  // namespace

void FirebaseManager::start() {
    engine::Analytics* analytics = engine::Analytics::instance();
    if (!analytics) {
        // Without a service nothing is checked: the game runs on without analytics or push.
        engine::Log::info("FirebaseManager: no analytics service installed");
        return;
    }
    // The answer arrives through the callback, so code that runs after start must not take
    // isFirebaseInitialized for granted.
    analytics->checkDependencies(
        guarded(this, [this](engine::DependencyStatus status) { onDependencyStatus(status); }));
}

void FirebaseManager::onDependencyStatus(engine::DependencyStatus status) {
    // Stored before the branch, so the field shows a failed status as well as a good one.
    dependencyStatus = status;
    if (status == engine::DependencyStatus::Available) {
        InitializeFirebase();
        return;
    }
    engine::Log::error("Could not resolve all Firebase dependencies: {}", engine::toString(status));
    if (engine::App* app = engine::App::current()) app->requestQuit(1);
    engine::Device::requestQuit();
}

void FirebaseManager::InitializeFirebase() {
    engine::Analytics* analytics = engine::Analytics::instance();
    if (analytics) analytics->setCrashlyticsCollectionEnabled(true);
    if (engine::Messaging* messaging = engine::Messaging::instance()) {
        // An id of 0 means "not registered". The test keeps a second run from adding the handler
        // again, which would process each token twice. Both handlers are added before the topic
        // subscription and the permission request, so they are in place for whatever those bring
        // in.
        if (tokenHandler_ == 0)
            tokenHandler_ = messaging->tokenReceived.add(
                guarded(this, [this](const std::string& token) { OnTokenReceived(token); }));
        if (messageHandler_ == 0)
            messageHandler_ = messaging->messageReceived.add(
                guarded(this, [this](const engine::PushMessage& message) { OnMessageReceived(message); }));
        // A null task means there is nothing to wait for, and no routine is started.
        if (auto task = messaging->subscribe(topic)) startRoutine(watchTask(task, "SubscribeAsync"));
        if (auto task = messaging->requestPermission()) startRoutine(watchTask(task, "RequestPermissionAsync"));
    } else {
        engine::Log::info("FirebaseManager: no push service installed");
    }
    if (analytics) analytics->setAnalyticsCollectionEnabled(true);
    // Set even when no push service is installed, so true does not prove that messages can arrive.
    isFirebaseInitialized = true;
}

void FirebaseManager::OnTokenReceived(const std::string& token) {
    // The token is a credential of this device: it is stored, never written to the log.
    engine::Log::info("Received Registration Token");
    engine::Settings::setString(PrefKeys::message_token, token);
}

void FirebaseManager::OnMessageReceived(const engine::PushMessage& message) {
    engine::Log::info("Received a new message");
    if (message.notification)
        engine::Log::info("title: {}, body: {}", message.notification->title, message.notification->body);
    // A message with only a notification ends here: its title and body are logged, but no refresh
    // is signalled.
    if (!message.hasData()) return;
    for (const auto& [key, value] : message.data) engine::Log::info("data: {}: {}", key, value);
    canRefresh = true;
}

bool FirebaseManager::canRefreshGame() {
    if (!canRefresh) return false;
    // Cleared on reading, and a flag rather than a counter: three data messages before one poll
    // give a single true, and the next poll gives false.
    canRefresh = false;
    return true;
}

// Cancelled and faulted are tested before completed, so success is reported only for a task that
// is neither. False covers cancelled, faulted and still running alike; the log tells the first two
// apart.
bool FirebaseManager::LogTaskCompletion(const engine::ServiceTask& task, std::string_view operation) {
    if (task.isCanceled()) {
        engine::Log::info("{} canceled.", operation);
        return false;
    }
    if (task.isFaulted()) {
        engine::Log::info("{} encounted an error.", operation);
        for (const engine::ServiceError& error : task.innerErrors()) {
            if (error.serviceCode) engine::Log::info("Error.{}: {}", error.code, error.message);
            else engine::Log::info("{}", error.message);
        }
        return false;
    }
    if (task.isCompleted()) {
        engine::Log::info("{} completed", operation);
        return true;
    }
    return false;  // still running: no outcome yet
}

// The reply handler keeps the bare path pointer until the answer comes, so the path must outlive
// the request. The three callers below pass string literals, which last for the whole program.
void FirebaseManager::postEvent(const char* path) {
    // The post belongs to the long-lived service, so it outlives the screen that sent it.
    startRoutine(NetworkManager::PostRequest(path, "{}", [path](const engine::WebRequest& r) {
        // The reply is only logged, on failure and on success alike.
        if (!Reply::failed(path, r)) engine::Log::info("{}: {}", path, engine::Log::excerpt(r.body()));
    }));
}

void FirebaseManager::PostAppOpen() { postEvent("/app_open"); }
void FirebaseManager::PostAdImpression() { postEvent("/ad/impression"); }
void FirebaseManager::PostAdClick() { postEvent("/ad/click"); }

void FirebaseManager::onSingletonDestroy() {
    if (engine::Messaging* messaging = engine::Messaging::instance()) {
        if (tokenHandler_ != 0) messaging->tokenReceived.remove(tokenHandler_);
        if (messageHandler_ != 0) messaging->messageReceived.remove(messageHandler_);
    }
    // Reset even when the push service is already gone, so no stale id remains and a later
    // InitializeFirebase would register again.
    tokenHandler_ = messageHandler_ = 0;
}

}  // namespace orvanel

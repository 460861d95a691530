/*
 * Puts the local services in place and takes them down in the reverse order. The configuration is
 * set first, then the services are created and installed; the push channel starts later, when the
 * analytics service has delivered an app-instance id.
 */
#include "engine/services/ServiceStandIns.h"

#include <memory>

#include "engine/platform/Log.h"
#include "engine/services/CrashReporter.h"
#include "engine/services/LocalAnalytics.h"
#include "engine/services/LocalShareSheet.h"
#include "engine/services/LocalSocialLogin.h"
#include "engine/services/PushChannel.h"
#include "engine/services/ServiceConfig.h"
#include "engine/services/SimulatedAdNetwork.h"

namespace engine {

void ServiceStandIns::install(const Options& options) {
    // These come first because p->start() below reads the server URL and CA file from
    // ServiceConfig.
    ServiceConfig::setDataDir(options.dataDir);
    ServiceConfig::setServerUrl(options.serverUrl);
    ServiceConfig::setCaFile(options.caFile);
    CrashReporter::install(options.dataDir / "crashes");

    auto analytics = std::make_shared<LocalAnalytics>(options.dataDir / "analytics");
    auto push = std::make_shared<PushChannel>();
    Analytics::setInstance(analytics);
    Messaging::setInstance(push);
    AdNetwork::setInstance(std::make_shared<SimulatedAdNetwork>());
    ShareSheet::setInstance(std::make_shared<LocalShareSheet>(options.dataDir / "share_outbox"));
    SocialLogin::setInstance(std::make_shared<LocalSocialLogin>(options.dataDir / "social"));

    // The push registration belongs to this installation: it waits for the app-instance id.
    std::weak_ptr<PushChannel> channel = push;
    analytics->requestAppInstanceId()->onDone([channel](AsyncOperation& op) {
        auto& task = static_cast<ServiceTask&>(op);
        // The channel may have been uninstalled before the id arrives; the weak reference lets it
        // die and the callback then does nothing.
        auto p = channel.lock();
        if (!p) return;
        if (!task.isCompleted()) {
            Log::info("push channel: no app-instance id ({})", task.error());
            return;
        }
        p->start(task.result());
    });
}

void ServiceStandIns::uninstall() {
    SocialLogin::setInstance(nullptr);
    ShareSheet::setInstance(nullptr);
    AdNetwork::setInstance(nullptr);
    // The previous service is returned and dropped here, so unless someone else holds it, its
    // destructor runs now and waits for the thread.
    Messaging::setInstance(nullptr);  // stops the push thread
    Analytics::setInstance(nullptr);
    CrashReporter::uninstall();
}

}  // namespace engine

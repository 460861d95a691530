#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct SocialAccessToken {
    std::string token;  // a secret: never log it
    std::string userName;
    std::string email;
    std::vector<std::string> permissions;
};

struct SocialLoginResult {
    bool signedIn = false;
    bool cancelled = false;
    std::string error;  // set when it failed for another reason
};

// The social-login SDK as the game calls it (main thread; answers come on the main thread).
class SocialLogin {
public:
    virtual ~SocialLogin() = default;

    // `done` tells whether the SDK is now initialised. `coverChanged(true)` while the SDK's own
    // interface covers the app, `coverChanged(false)` once the app shows again.
    virtual void init(std::function<void(bool initialized)> done,
                      std::function<void(bool covered)> coverChanged = {}) = 0;
    virtual bool isInitialized() const = 0;

    // Asks the player to sign in, granting these read permissions.
    virtual void logInWithReadPermissions(std::vector<std::string> permissions,
                                          std::function<void(const SocialLoginResult&)> done) = 0;
    virtual bool isLoggedIn() const = 0;
    virtual std::optional<SocialAccessToken> currentAccessToken() const = 0;
    virtual void logOut() = 0;

    virtual void activateApp() = 0;
    virtual void setAutoLogAppEventsEnabled(bool enabled) = 0;
    virtual bool autoLogAppEventsEnabled() const = 0;

    // The process-wide service (the bootstrap installs one); null until then.
    static SocialLogin* instance();
    // Installs the service (null removes it) and returns the previous one.
    static std::shared_ptr<SocialLogin> setInstance(std::shared_ptr<SocialLogin> service);
};

}  // namespace engine

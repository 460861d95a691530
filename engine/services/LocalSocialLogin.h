#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/LayoutRef.h"
#include "engine/services/SocialLogin.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/InputField.h"
#include "engine/ui/widgets/Text.h"

namespace engine {

class WebRequest;
class SocialConsentDialog;

// The stand-in social login. Signing in opens a consent dialog over the current screen (layout
// "services/SocialConsent"): it names the permissions asked for and lets the player pick one of
// the local identities used before, or type a new name and email, or cancel. Continuing asks the
// game server's local identity provider for a token ("POST social/token" {"name", "email"} ->
// {"access_token"}), which the server then accepts at "facebook/login".
//
// The session (token, name, email, permissions) is kept in the secret store as "social_session",
// so it survives restarts; the identities (names and emails only) in
// "<data dir>/social/identities.json". App events (activations; with automatic logging on, also
// sign-in outcomes) go to "<data dir>/social/app_events.jsonl".
//
// Knobs: social_init_result (ok | failed), social_app_name ("Quiz"; the game names itself in
// config/services).
class LocalSocialLogin final : public SocialLogin {
public:
    struct Identity {
        std::string name;
        std::string email;
        bool operator==(const Identity&) const = default;
    };

    LocalSocialLogin();
    explicit LocalSocialLogin(std::filesystem::path folder);
    ~LocalSocialLogin() override;  // an open dialog closes as a cancel

    void init(std::function<void(bool)> done, std::function<void(bool)> coverChanged = {}) override;
    bool isInitialized() const override { return initialized_; }

    void logInWithReadPermissions(std::vector<std::string> permissions,
                                  std::function<void(const SocialLoginResult&)> done) override;
    bool isLoggedIn() const override { return session_.has_value(); }
    std::optional<SocialAccessToken> currentAccessToken() const override { return session_; }
    void logOut() override;

    void activateApp() override;
    void setAutoLogAppEventsEnabled(bool enabled) override { autoLog_ = enabled; }
    bool autoLogAppEventsEnabled() const override { return autoLog_; }

    bool dialogOpen() const;
    // Most recent first.
    const std::vector<Identity>& identities() const { return identities_; }
    const std::filesystem::path& folder() const { return folder_; }

    // "public profile, email address and friends list" (the dialog's wording).
    static std::string describePermissions(const std::vector<std::string>& permissions);

private:
    friend class SocialConsentDialog;
    void onContinue(const Identity& who);
    void onTokenReply(const Identity& who, const WebRequest& reply);
    void end(const SocialLoginResult& result);
    void closeDialog();
    void loadIdentities();
    void remember(const Identity& who);
    void appEvent(std::string_view name);

    std::filesystem::path folder_;
    bool initialized_ = false;
    bool autoLog_ = false;
    std::function<void(bool)> coverChanged_;
    std::optional<SocialAccessToken> session_;
    std::vector<Identity> identities_;

    SocialConsentDialog* dialog_ = nullptr;
    std::weak_ptr<const Lifetime> dialogLife_;
    std::vector<std::string> asked_;
    std::function<void(const SocialLoginResult&)> done_;
};

// The consent dialog's controller: shows the request, the identities, the name and email fields
// and a status line; the sign-in logic stays in LocalSocialLogin.
class SocialConsentDialog : public Component {
public:
    Text* permissionsText = nullptr;
    InputField* nameField = nullptr;
    InputField* emailField = nullptr;
    Node* identityList = nullptr;
    LayoutRef identityRow;
    Text* statusText = nullptr;
    Button* continueButton = nullptr;

    static void declare(Fields<SocialConsentDialog>& f) {
        f.component("permissionsText", &SocialConsentDialog::permissionsText);
        f.component("nameField", &SocialConsentDialog::nameField);
        f.component("emailField", &SocialConsentDialog::emailField);
        f.node("identityList", &SocialConsentDialog::identityList);
        f.layout("identityRow", &SocialConsentDialog::identityRow);
        f.component("statusText", &SocialConsentDialog::statusText);
        f.component("continueButton", &SocialConsentDialog::continueButton);
        f.handler("SocialConsentContinue", &SocialConsentDialog::SocialConsentContinue);
        f.handler("SocialConsentCancel", &SocialConsentDialog::SocialConsentCancel);
    }

    void SocialConsentContinue();
    void SocialConsentCancel();
    // The player picked a listed identity: it fills the fields.
    void choose(int index);

    // Polls the token request (only while one is out).
    void update(float dt) override;

    void show(LocalSocialLogin& owner, const std::string& appName, const std::vector<std::string>& permissions);
    void setStatus(const std::string& text);
    void setBusy(bool busy);
    void watch(std::shared_ptr<WebRequest> request, std::function<void(const WebRequest&)> done);
    // Forgets the owner and any reply still to come (the dialog is closing).
    void release();

private:
    void closeListGap(std::size_t rows, float rowsHeight);

    LocalSocialLogin* owner_ = nullptr;
    std::shared_ptr<WebRequest> pending_;
    std::function<void(const WebRequest&)> pendingDone_;
    bool busy_ = false;
};

// One listed identity; its button picks it.
class SocialIdentityRow : public Component {
public:
    Text* nameText = nullptr;
    Text* emailText = nullptr;
    int index = 0;

    static void declare(Fields<SocialIdentityRow>& f) {
        f.component("nameText", &SocialIdentityRow::nameText);
        f.component("emailText", &SocialIdentityRow::emailText);
        f.handler("SocialIdentity", &SocialIdentityRow::SocialIdentity);
    }
    void SocialIdentity();
};

}  // namespace engine

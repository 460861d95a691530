/*
 * Signs a player in through a consent dialog and the game server, and keeps the session and
 * recently used identities. logInWithReadPermissions() opens the dialog; its Continue button calls
 * onContinue(), which posts the name and email and leaves the request with the dialog. The dialog
 * polls it in update() and hands the reply to onTokenReply(), where a token leads to end() and a
 * failure leaves the dialog open for another try. Success, cancel and destruction with an open
 * dialog go through end(), which closes the dialog before it reports. init() has to have answered
 * first, or sign-in is refused.
 */
#include "engine/services/LocalSocialLogin.h"

#include <chrono>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/App.h"
#include "engine/core/Layout.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThread.h"
#include "engine/platform/SecretStore.h"
#include "engine/services/ServiceConfig.h"
#include "engine/services/ServiceText.h"
#include "engine/ui/layout/VerticalLayoutGroup.h"

namespace engine {

namespace {

constexpr const char* kSessionSecret = "social_session";
// Six identities are stored; the three most recent get a row in the dialog.
constexpr std::size_t kIdentitiesKept = 6;
constexpr std::size_t kIdentitiesShown = 3;

std::string utcNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::string trim(std::string s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    // Needed for blank input: substr() throws when it starts at npos.
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::optional<SocialAccessToken> readSession() {
    if (!SecretStore::isOpen()) return std::nullopt;
    auto text = SecretStore::get(kSessionSecret);
    if (!text || text->empty()) return std::nullopt;
    // With exceptions off, bad JSON gives a discarded value, which fails the is_object() test
    // below.
    const auto j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object() || !j.contains("access_token") || !j["access_token"].is_string()) {
        Log::error("social: stored session unreadable; signed out");
        return std::nullopt;
    }
    SocialAccessToken t;
    t.token = j["access_token"].get<std::string>();
    if (t.token.empty()) return std::nullopt;
    t.userName = j.value("name", "");
    t.email = j.value("email", "");
    if (auto p = j.find("permissions"); p != j.end() && p->is_array())
        for (const auto& e : *p)
            if (e.is_string()) t.permissions.push_back(e.get<std::string>());
    Log::addSecret(t.token);
    return t;
}

}  // namespace

LocalSocialLogin::LocalSocialLogin() : LocalSocialLogin(ServiceConfig::dataDir() / "social") {}

LocalSocialLogin::LocalSocialLogin(std::filesystem::path folder) : folder_(std::move(folder)) {
    // Read once, here: a saved session comes back only if the secret store is open by now.
    session_ = readSession();
    loadIdentities();
}

LocalSocialLogin::~LocalSocialLogin() {
    if (dialogOpen()) end({false, true, {}});
}

void LocalSocialLogin::init(std::function<void(bool)> done, std::function<void(bool)> coverChanged) {
    coverChanged_ = std::move(coverChanged);
    const std::string outcome = ServiceConfig::getString("social_init_result", "ok");
    const bool ok = outcome != "failed" && outcome != "fail";
    // initialized_ changes when the posted call runs, so a first sign-in asked for before that is
    // refused.
    MainThread::post([this, done = std::move(done), ok] {
        initialized_ = ok;
        if (done) done(ok);
    });
}

bool LocalSocialLogin::dialogOpen() const {
    auto life = dialogLife_.lock();
    return dialog_ && life && life->alive;
}

std::string LocalSocialLogin::describePermissions(const std::vector<std::string>& permissions) {
    std::vector<std::string> words;
    for (const auto& p : permissions) {
        if (p == "public_profile") words.push_back(ServiceText::tr("public profile"));
        else if (p == "email") words.push_back(ServiceText::tr("email address"));
        else if (p == "user_friends") words.push_back(ServiceText::tr("friends list"));
        else if (!p.empty()) words.push_back(p);
    }
    std::string out;
    // Three entries give "public profile, email address and friends list": a comma before the
    // second, " and " before the last. Two are joined by " and " alone.
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i) out += i + 1 == words.size() ? ServiceText::tr(" and ") : std::string(", ");
        out += words[i];
    }
    return out;
}

void LocalSocialLogin::logInWithReadPermissions(std::vector<std::string> permissions,
                                                std::function<void(const SocialLoginResult&)> done) {
    // Refusals are posted, so the callback does not run inside the caller's own call; both flags
    // are false, which tells them from a cancel.
    auto answerLater = [](std::function<void(const SocialLoginResult&)> d, std::string error) {
        if (d) MainThread::post([d = std::move(d), error = std::move(error)] { d({false, false, error}); });
    };
    if (!initialized_) return answerLater(std::move(done), "not initialized");
    if (dialogOpen()) return answerLater(std::move(done), "a sign-in is already in progress");
    std::unique_ptr<Node> tree = App::current() ? Layout::build("services/SocialConsent") : nullptr;
    SocialConsentDialog* dialog = tree ? tree->getComponent<SocialConsentDialog>() : nullptr;
    if (!dialog) {
        Log::error("social: no consent dialog to show (services/SocialConsent)");
        return answerLater(std::move(done), "no consent dialog");
    }
    asked_ = std::move(permissions);
    done_ = std::move(done);
    dialog_ = dialog;
    dialogLife_ = dialog->lifetime();
    // Translates the layout's own texts before show() puts names and ready-made sentences in.
    ServiceText::localize(*tree);
    SceneManager::persistentScene().addRoot(std::move(tree));
    dialog->show(*this, ServiceConfig::getString("social_app_name", "Quiz"), asked_);
    if (coverChanged_) coverChanged_(true);
}

void LocalSocialLogin::onContinue(const Identity& typed) {
    Identity who{trim(typed.name), trim(typed.email)};
    // Both refusals below leave the dialog open and not busy, so the player can try again.
    if (who.name.empty()) {
        dialog_->setStatus(ServiceText::tr("Enter the name to sign in with."));
        return;
    }
    std::string base = ServiceConfig::serverUrl();
    if (base.empty()) {
        dialog_->setStatus(ServiceText::tr("No game server to sign in with."));
        Log::error("social: no server URL for social/token");
        return;
    }
    if (base.back() != '/') base += '/';
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = base + "social/token";
    request.headers = {{"Content-Type", "application/json"}};
    request.body = nlohmann::json{{"name", who.name}, {"email", who.email}}.dump();
    dialog_->setStatus(ServiceText::tr("Signing in…"));
    dialog_->setBusy(true);
    // The dialog holds the request and its callback, so closing it aborts the one and drops the
    // other, and onTokenReply() is not called for a dialog that has gone.
    dialog_->watch(Http::send(std::move(request)), [this, who](const WebRequest& reply) { onTokenReply(who, reply); });
}

void LocalSocialLogin::onTokenReply(const Identity& who, const WebRequest& reply) {
    std::string token;
    if (!reply.failed()) {
        const auto j = nlohmann::json::parse(reply.body(), nullptr, false);
        if (j.is_object() && j.contains("access_token") && j["access_token"].is_string())
            token = j["access_token"].get<std::string>();
    }
    // Empty for a failed request, for a body that is not JSON and for a reply without a usable
    // token alike.
    if (token.empty()) {
        // The server's reason helps the player fix a bad name; the dialog stays for another try.
        std::string why = reply.failed() ? reply.error() : std::string("unexpected reply");
        if (reply.httpError()) {
            const auto j = nlohmann::json::parse(reply.body(), nullptr, false);
            if (j.is_object() && j.contains("error") && j["error"].is_string()) why = j["error"].get<std::string>();
        }
        Log::info("social/token: {}", why);
        if (dialogOpen()) {
            dialog_->setBusy(false);
            dialog_->setStatus(ServiceText::tr("Could not sign in: ") + why);
        }
        return;
    }
    // Registered before anything below can log it.
    Log::addSecret(token);
    SocialAccessToken session{token, who.name, who.email, asked_};
    // Storing is optional: without it the player is still signed in, until the process ends or
    // logOut() is called.
    if (SecretStore::isOpen()) {
        const nlohmann::json j{
            {"access_token", token}, {"name", who.name}, {"email", who.email}, {"permissions", asked_}};
        if (!SecretStore::set(kSessionSecret, j.dump())) Log::warning("social: session kept for this run only");
    } else {
        Log::warning("social: no secret store; session kept for this run only");
    }
    session_ = std::move(session);
    remember(who);
    // Comes last, so the callback already sees the new session and identity list.
    end({true, false, {}});
}

void LocalSocialLogin::end(const SocialLoginResult& result) {
    closeDialog();
    if (autoLog_) appEvent(result.signedIn ? "login_completed" : "login_cancelled");
    if (coverChanged_) coverChanged_(false);
    // done_ is moved out first, so it is called once and may itself start a new sign-in: the
    // dialog is closed by now.
    if (auto done = std::move(done_)) done(result);
}

void LocalSocialLogin::closeDialog() {
    if (dialogOpen()) {
        // release() comes first: it aborts the request and clears the owner, so nothing the dialog
        // still receives reaches this object.
        dialog_->release();
        dialog_->node().destroy();
    }
    dialog_ = nullptr;
    dialogLife_.reset();
}

void LocalSocialLogin::logOut() {
    // The identities stay, so the next sign-in still offers them.
    session_.reset();
    if (SecretStore::isOpen()) SecretStore::erase(kSessionSecret);
}

void LocalSocialLogin::activateApp() {
    Log::info("social: app activated");
    appEvent("activate_app");
}

void LocalSocialLogin::appEvent(std::string_view name) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    std::ofstream out(folder_ / "app_events.jsonl", std::ios::app);
    out << nlohmann::json{{"time", utcNow()}, {"name", std::string(name)}}.dump() << '\n';
}

void LocalSocialLogin::loadIdentities() {
    identities_.clear();
    std::ifstream in(folder_ / "identities.json");
    // No file yet is the normal first start and is not logged.
    if (!in) return;
    const auto j = nlohmann::json::parse(in, nullptr, false);
    const nlohmann::json* list = j.is_object() && j.contains("identities") ? &j["identities"] : nullptr;
    if (!list || !list->is_array()) {
        Log::error("social: {} unreadable; starting without identities", (folder_ / "identities.json").string());
        return;
    }
    for (const auto& e : *list) {
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) continue;
        Identity who{e["name"].get<std::string>(),
                     e.contains("email") && e["email"].is_string() ? e["email"].get<std::string>() : ""};
        // The file may hold more than is kept; usable entries past the sixth are ignored, and the
        // file's order, newest first, is retained.
        if (!who.name.empty() && identities_.size() < kIdentitiesKept) identities_.push_back(std::move(who));
    }
}

void LocalSocialLogin::remember(const Identity& who) {
    // Moves a known identity to the front: [A, B] with B becomes [B, A]. who must not refer to an
    // element of the list, since erasing would shift or destroy it.
    std::erase(identities_, who);
    identities_.insert(identities_.begin(), who);
    if (identities_.size() > kIdentitiesKept) identities_.resize(kIdentitiesKept);
    nlohmann::json list = nlohmann::json::array();
    for (const auto& i : identities_) list.push_back({{"name", i.name}, {"email", i.email}});
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    const auto file = folder_ / "identities.json";
    const auto tmp = folder_ / "identities.json.tmp";
    {
        // In its own scope, so the file is closed before the rename; a failed write returns early
        // and the old list stays on disk.
        std::ofstream out(tmp, std::ios::trunc);
        out << nlohmann::json{{"identities", list}}.dump(2) << '\n';
        if (!out.flush()) {
            Log::error("social: cannot write {}", tmp.string());
            return;
        }
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) Log::error("social: cannot write {}: {}", file.string(), ec.message());
}

// --- the dialog ---

void SocialConsentDialog::show(LocalSocialLogin& owner, const std::string& appName,
                               const std::vector<std::string>& permissions) {
    owner_ = &owner;
    if (permissionsText) {
        const std::string what = LocalSocialLogin::describePermissions(permissions);
        permissionsText->setText(what.empty() ? appName + ServiceText::tr(" would like you to sign in.")
                                              : appName + ServiceText::tr(" would like your ") + what + ".");
    }
    const auto& list = owner.identities();
    if (identityList && !identityRow.empty()) {
        std::size_t rows = 0;
        float rowsHeight = 0.f;
        for (std::size_t i = 0; i < list.size() && i < kIdentitiesShown; ++i) {
            Node* row = identityRow.instantiate(*identityList);
            auto* r = row ? row->getComponent<SocialIdentityRow>() : nullptr;
            if (!r) continue;
            // Position in the owner's list, which choose() looks up when the row is picked.
            r->index = static_cast<int>(i);
            rowsHeight += row->rect().sizeDelta().y;
            ++rows;
            if (r->nameText) r->nameText->setText(list[i].name);
            if (r->emailText) r->emailText->setText(list[i].email);
            if (list[i].email.empty() && r->nameText && r->emailText) {  // the name alone sits mid-row
                r->emailText->node().setActive(false);
                r->nameText->node().rect().setAnchorMin({0.f, 0.f});
                r->nameText->setAlignment(TextAnchor::Left);
            }
        }
        identityList->setActive(rows > 0);
        closeListGap(rows, rowsHeight);
    }
    // Fills the fields with the latest identity. It needs owner_, set above, and runs before the
    // listeners are added.
    if (!list.empty()) choose(0);
    setStatus({});
    // A message about what was typed goes once the player types again.
    for (InputField* field : {nameField, emailField})
        if (field)
            field->onValueChanged.add([this](const std::string&) {
                // The "Signing in…" message stays while the request runs.
                if (!busy_) setStatus({});
            });
}

// The list area is sized for the most rows shown; with fewer (or none) the fields below move up
// and the card shrinks by the same height, so no empty band sits between the header and the Name field.
void SocialConsentDialog::closeListGap(std::size_t rows, float rowsHeight) {
    const auto* group = identityList->getComponent<VerticalLayoutGroup>();
    const float spacing = group ? group->spacing : 0.f;
    const float listHeight = identityList->rect().sizeDelta().y;
    // With rows 48 high, spacing 8 and a list 160 high: three rows use 144 + 16 = 160, a gap of 0;
    // one uses 48, a gap of 112. No rows count as -8, so the gap of 168 takes one spacing more
    // than the list itself.
    const float used = rows ? rowsHeight + spacing * static_cast<float>(rows - 1) : -spacing;
    const float gap = listHeight - used;
    if (gap <= 0.f) return;
    const float listBottom = identityList->rect().anchoredPosition().y - listHeight;
    Node* card = identityList->parent();
    if (!card) return;
    for (std::size_t i = 0; i < card->childCount(); ++i) {
        Node& child = card->child(i);
        RectTransform& r = child.rect();
        // Positions run down from the card's top as negative values. A list at -100 and 160 high
        // ends at -260: with a gap of 112, a field at -280 moves up to -168 and a header at -40
        // stays. Children not anchored to the top edge are left alone.
        if (&child == identityList || r.anchorMax().y < 1.f || r.anchoredPosition().y > listBottom) continue;
        r.setAnchoredPosition({r.anchoredPosition().x, r.anchoredPosition().y + gap});
    }
    card->rect().setSizeDelta({card->rect().sizeDelta().x, card->rect().sizeDelta().y - gap});
}

void SocialConsentDialog::choose(int index) {
    // Picking a row during a request would change the fields under the name being signed in.
    if (!owner_ || busy_) return;
    const auto& list = owner_->identities();
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return;
    if (nameField) nameField->setText(list[static_cast<std::size_t>(index)].name);
    if (emailField) emailField->setText(list[static_cast<std::size_t>(index)].email);
}

void SocialConsentDialog::setStatus(const std::string& text) {
    if (!statusText) return;
    statusText->setText(text);
    statusText->node().setActive(!text.empty());
}

void SocialConsentDialog::setBusy(bool busy) {
    busy_ = busy;
    // Cancel is not blocked, so a request that hangs can be given up.
    if (continueButton) continueButton->setInteractable(!busy);
}

void SocialConsentDialog::watch(std::shared_ptr<WebRequest> request, std::function<void(const WebRequest&)> done) {
    pending_ = std::move(request);
    pendingDone_ = std::move(done);
}

void SocialConsentDialog::release() {
    // Continue, Cancel and choose() all test owner_, so they do nothing from here on.
    owner_ = nullptr;
    if (pending_) pending_->abort();
    pending_.reset();
    pendingDone_ = nullptr;
}

void SocialConsentDialog::update(float) {
    if (!pending_ || !pending_->isDone()) return;
    // Both are moved out before the call. It can lead to release(), which clears the members; the
    // locals keep the reply and the callback alive until it returns.
    auto reply = std::move(pending_);
    auto done = std::move(pendingDone_);
    done(*reply);
}

void SocialConsentDialog::SocialConsentContinue() {
    if (!owner_ || busy_) return;
    // A missing field reads as empty text; an empty name is then refused by onContinue().
    owner_->onContinue(
        {nameField ? nameField->text() : std::string(), emailField ? emailField->text() : std::string()});
}

void SocialConsentDialog::SocialConsentCancel() {
    if (auto* owner = owner_) owner->end({false, true, {}});  // end() releases this dialog
}

void SocialIdentityRow::SocialIdentity() {
    // The row finds its dialog among its parents; index was set by show().
    if (auto* dialog = node().getComponentInParent<SocialConsentDialog>()) dialog->choose(index);
}

}  // namespace engine

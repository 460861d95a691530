#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/services/ShareSheet.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Text.h"

namespace engine {

class ShareDialog;

// The stand-in share sheet: a dialog over the current screen (layout "services/ShareDialog")
// showing the text and the picture with "Share" and "Cancel". "Share" copies both into
// "<data dir>/share_outbox/<UTC time>-<n>/": "text.txt" and the picture under its own file
// name. A share asked for while one is open is answered "not shared" at once.
class LocalShareSheet final : public ShareSheet {
public:
    LocalShareSheet();
    explicit LocalShareSheet(std::filesystem::path outbox);
    ~LocalShareSheet() override;  // an open dialog closes, answered "not shared"

    void share(std::string text, std::string picturePath, std::function<void(bool shared)> done) override;

    bool open() const;
    const std::filesystem::path& outbox() const { return outbox_; }

    // Writes one share into the outbox; the folder made, or empty (logged) on failure.
    std::filesystem::path deliver(const std::string& text, const std::string& picturePath);

private:
    void finish(bool confirmed);

    std::filesystem::path outbox_;
    ShareDialog* dialog_ = nullptr;
    std::weak_ptr<const Lifetime> dialogLife_;
    std::string text_, picture_;
    std::function<void(bool)> done_;
    int sequence_ = 0;
};

// The dialog's controller.
class ShareDialog : public Component {
public:
    Text* shareText = nullptr;
    Image* sharePicture = nullptr;

    static void declare(Fields<ShareDialog>& f) {
        f.component("shareText", &ShareDialog::shareText);
        f.component("sharePicture", &ShareDialog::sharePicture);
        f.handler("ShareConfirm", &ShareDialog::ShareConfirm);
        f.handler("ShareCancel", &ShareDialog::ShareCancel);
    }

    void ShareConfirm() { answer(true); }
    void ShareCancel() { answer(false); }

    std::function<void(bool)> onAnswer;

private:
    void answer(bool shared) {
        if (auto a = std::move(onAnswer)) a(shared);
    }
};

}  // namespace engine

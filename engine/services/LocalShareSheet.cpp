/*
 * Runs one share at a time through a dialog and, on confirmation, writes it to a folder of its
 * own. share() stores the request and puts the dialog into the persistent scene; the dialog's
 * answer comes back through onAnswer to finish(), which closes it, calls deliver() if confirmed
 * and then reports the result. The scene owns the dialog, so this class keeps a plain pointer and
 * checks it against the dialog's lifetime token.
 */
#include "engine/services/LocalShareSheet.h"

#include <algorithm>
#include <fstream>

#include "engine/core/App.h"
#include "engine/core/Layout.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Log.h"
#include "engine/platform/MainThread.h"
#include "engine/services/ServiceConfig.h"
#include "engine/services/ServiceText.h"
#include "engine/ui/render/Sprite.h"

namespace engine {

namespace {

std::string utcStamp() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

}  // namespace

LocalShareSheet::LocalShareSheet() : LocalShareSheet(ServiceConfig::dataDir() / "share_outbox") {}
LocalShareSheet::LocalShareSheet(std::filesystem::path outbox) : outbox_(std::move(outbox)) {}

LocalShareSheet::~LocalShareSheet() {
    // The dialog's onAnswer captures this object, so the dialog must not outlive it.
    if (open()) finish(false);
}

bool LocalShareSheet::open() const {
    auto life = dialogLife_.lock();
    return dialog_ && life && life->alive;
}

void LocalShareSheet::share(std::string text, std::string picturePath, std::function<void(bool)> done) {
    auto answerLater = [](std::function<void(bool)> d) {
        if (d) MainThread::post([d = std::move(d)] { d(false); });
    };
    // Refused before any member is touched, so the open share keeps its text, picture and
    // callback.
    if (open()) {
        Log::error("share: a share is already open");
        return answerLater(std::move(done));
    }
    std::unique_ptr<Node> tree = App::current() ? Layout::build("services/ShareDialog") : nullptr;
    ShareDialog* dialog = tree ? tree->getComponent<ShareDialog>() : nullptr;
    if (!dialog) {
        Log::error("share: no dialog to show (services/ShareDialog)");
        return answerLater(std::move(done));
    }
    text_ = std::move(text);
    picture_ = std::move(picturePath);
    done_ = std::move(done);
    if (dialog->shareText) dialog->shareText->setText(text_);
    if (dialog->sharePicture) {
        Node& area = dialog->sharePicture->node();
        // The preview is kept at most as tall as its band of the card (a full-size capture would
        // hold 8 MB for a picture drawn at a tenth of its area).
        const int band = std::max(1, static_cast<int>(area.rect().sizeDelta().y));
        SpritePtr picture = picture_.empty() ? nullptr : Sprite::fromFile(picture_, {}, band, band);
        if (!picture_.empty() && !picture) Log::error("share: cannot read the picture {}", picture_);
        dialog->sharePicture->node().setActive(picture != nullptr);
        // Without a picture the card drops the picture's band (its height and the gap under it).
        Node* card = area.parent();
        if (!picture && card && dialog->shareText) {
            // The picture is placed down from the card's top, the text up from its bottom. On a
            // card 600 high, a picture at y -100 and 200 high ends at 300; a text at y 80 and 200
            // high starts at 600 - 80 - 200 = 320. The band is 320 - 100 = 220, leaving a card of
            // 380. A text that does not start below the picture leaves the card as it is.
            const RectTransform& text = dialog->shareText->node().rect();
            const float pictureBottom = -area.rect().anchoredPosition().y + area.rect().sizeDelta().y;
            const float textTop = card->rect().sizeDelta().y - text.anchoredPosition().y - text.sizeDelta().y;
            const float band = textTop + area.rect().anchoredPosition().y;  // from the picture's top to the text
            if (band > 0.f && textTop > pictureBottom)
                card->rect().setSizeDelta({card->rect().sizeDelta().x, card->rect().sizeDelta().y - band});
        }
        if (picture) dialog->sharePicture->setSprite(std::move(picture));
    }
    dialog->onAnswer = [this](bool confirmed) { finish(confirmed); };
    ServiceText::localize(*tree);
    dialog_ = dialog;
    dialogLife_ = dialog->lifetime();
    SceneManager::persistentScene().addRoot(std::move(tree));
}

void LocalShareSheet::finish(bool confirmed) {
    if (open()) {
        // ShareDialog::answer() has moved the handler out before calling it, so clearing it here
        // does not destroy the function that is running.
        dialog_->onAnswer = nullptr;
        dialog_->node().destroy();
    }
    dialog_ = nullptr;
    dialogLife_.reset();
    const bool shared = confirmed && !deliver(text_, picture_).empty();
    text_.clear();
    picture_.clear();
    // Last, with all state reset, so the callback may start another share.
    if (auto done = std::move(done_)) done(shared);
}

std::filesystem::path LocalShareSheet::deliver(const std::string& text, const std::string& picturePath) {
    std::error_code ec;
    std::filesystem::path folder;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        folder = outbox_ / (utcStamp() + "-" + std::to_string(++sequence_));
        std::filesystem::create_directories(outbox_, ec);
        // create_directory() returns false without an error when the folder exists, and the loop
        // goes on to the next number: "...Z-1" taken, then "...Z-2".
        if (!ec && std::filesystem::create_directory(folder, ec)) break;
        if (ec) {
            Log::error("share: cannot make {}: {}", folder.string(), ec.message());
            return {};
        }
    }
    {
        std::ofstream out(folder / "text.txt", std::ios::binary);
        out << text;
        if (!out.flush()) {
            Log::error("share: cannot write {}", (folder / "text.txt").string());
            return {};
        }
    }
    if (!picturePath.empty()) {
        const std::filesystem::path source(picturePath);
        // An unusable picture path does not fail the share, but a copy that goes wrong does.
        if (!std::filesystem::is_regular_file(source, ec)) {
            Log::error("share: the picture {} is not a file; shared without it", picturePath);
        } else {
            std::filesystem::path name = source.filename();
            // copy_file() refuses an existing target, and text.txt has just been written.
            if (name == "text.txt") name = "picture_" + name.string();
            std::filesystem::copy_file(source, folder / name, ec);
            if (ec) {
                Log::error("share: cannot copy the picture: {}", ec.message());
                return {};
            }
        }
    }
    Log::info("share: written to {}", folder.string());
    return folder;
}

}  // namespace engine

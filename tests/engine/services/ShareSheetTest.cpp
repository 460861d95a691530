/*
 * Drives LocalShareSheet through its dialog inside a TestApp. A call to share() opens the dialog,
 * a tap on one of its buttons answers the callback, and a confirmed share becomes a folder in the
 * outbox. Tests step a frame between share() and the tap, and another before they expect the
 * dialog's nodes to be gone.
 */
#include <gtest/gtest.h>

#include "engine/platform/Log.h"
#include "engine/platform/MainThread.h"
#include "engine/services/LocalShareSheet.h"
#include "engine/testing/TestApp.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/services/ServicesTestSupport.h"

using namespace engine;
using servicestest::ServiceKnobs;

namespace {

struct ShareFixture : ::testing::Test {
    // Declared first, so the data directory is in place before the sheet is built, and removed
    // only after the sheet and the app are destroyed.
    ServiceKnobs knobs;
    engine::testing::TestApp app;
    LocalShareSheet sheet;
    std::vector<bool> answers;

    std::function<void(bool)> record() {
        return [this](bool shared) { answers.push_back(shared); };
    }
    std::string screenshot() {
        const auto path = (knobs.dir.path() / "cache" / "sharedImage.png");
        std::filesystem::create_directories(path.parent_path());
        app.step(1);
        EXPECT_TRUE(UiSystem::get().captureNow(path.string()));
        return path.string();
    }
    std::vector<std::filesystem::path> shares() const {
        std::vector<std::filesystem::path> out;
        // With the error code an outbox that does not exist reads as an empty list instead of
        // throwing, so a cancelled share can be checked without creating the folder.
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(sheet.outbox(), ec)) out.push_back(e.path());
        return out;
    }
};

TEST_F(ShareFixture, ShareCopiesTextAndPictureIntoTheOutbox) {
    EXPECT_EQ(sheet.outbox(), knobs.dir.path() / "share_outbox");
    const std::string picture = screenshot();
    const std::string text = "Lea got 9 right answers in Geography. https://quiz.example/share";
    sheet.share(text, picture, record());
    app.step(1);
    ASSERT_TRUE(sheet.open());
    EXPECT_EQ(app.readText("ShareText"), text);
    EXPECT_TRUE(app.isVisible(app.find("SharePicture")));
    EXPECT_TRUE(answers.empty()) << "nothing is answered before the player chooses";

    app.tap("ShareConfirm");
    // The answer arrives inside the tap, with no frame in between; only the dialog's removal is
    // checked after a further step.
    EXPECT_EQ(answers, std::vector<bool>{true});
    app.step(1);
    EXPECT_FALSE(sheet.open());
    EXPECT_FALSE(app.exists("ShareConfirm"));

    const auto found = shares();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(servicestest::readFile(found[0] / "text.txt"), text);
    // The picture keeps its file name in the outbox and must match the source byte for byte.
    EXPECT_EQ(servicestest::readFile(found[0] / "sharedImage.png"), servicestest::readFile(picture));
}

TEST_F(ShareFixture, CancelSharesNothing) {
    sheet.share("text", screenshot(), record());
    app.step(1);
    app.tap("ShareCancel");
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(shares().empty());
    app.step(1);
    EXPECT_FALSE(app.exists("ShareDialog"));
}

TEST_F(ShareFixture, TextAloneHidesThePicture) {
    sheet.share("just words", "", record());
    app.step(1);
    EXPECT_FALSE(app.exists("SharePicture"));
    app.tap("ShareConfirm");
    ASSERT_EQ(answers, std::vector<bool>{true});
    const auto found = shares();
    ASSERT_EQ(found.size(), 1u);
    // One entry in the folder means the text was written and no picture file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(found[0]), std::filesystem::directory_iterator()), 1);
}

TEST_F(ShareFixture, MissingPictureStillSharesTheText) {
    LogCapture log;
    // The path names a file that was never created. The picture is left out and mentioned in the
    // log, while the share itself still succeeds.
    sheet.share("words", (knobs.dir.path() / "gone.png").string(), record());
    app.step(1);
    EXPECT_FALSE(app.exists("SharePicture"));
    app.tap("ShareConfirm");
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_TRUE(log.contains("picture"));
}

TEST_F(ShareFixture, SharesFollowEachOtherInSeparateFolders) {
    // The same sheet is used twice in quick succession, so folder names must differ even then;
    // otherwise the second share would replace the first.
    for (const char* text : {"first", "second"}) {
        sheet.share(text, "", record());
        app.step(1);
        app.tap("ShareConfirm");
        app.step(1);
    }
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    EXPECT_EQ(shares().size(), 2u);
}

TEST_F(ShareFixture, SecondShareWhileOneIsOpenIsRefused) {
    LogCapture log;
    sheet.share("first", "", record());
    std::vector<bool> second;
    // The refused call is answered with false through its own callback, and the open dialog keeps
    // its text and its pending answer.
    sheet.share("second", "", [&](bool s) { second.push_back(s); });
    EXPECT_TRUE(second.empty()) << "answered on a later frame, not inside the call";
    app.step(1);
    EXPECT_EQ(second, std::vector<bool>{false});
    EXPECT_EQ(app.readText("ShareText"), "first");
    app.tap("ShareConfirm");
    EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(ShareFixture, UnwritableOutboxIsNotShared) {
    LogCapture log;
    // A regular file stands where the outbox needs a parent folder, so creating it fails whatever
    // rights the user running the test has.
    std::ofstream(knobs.dir.path() / "blocked") << "a file, not a folder";
    LocalShareSheet blocked(knobs.dir.path() / "blocked" / "outbox");
    blocked.share("text", "", record());
    app.step(1);
    app.tap("ShareConfirm");
    // The player confirmed, yet the answer is false, because it reports whether the share was
    // written and not which button was pressed.
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(ShareFixture, SheetGoneWhileOpenAnswersNotShared) {
    {
        LocalShareSheet shortLived(knobs.dir.path() / "other");
        shortLived.share("text", "", record());
        app.step(1);
    }
    // No frame is stepped after the block, so the answer must have been given while the sheet was
    // destroyed. A caller is therefore not left waiting; the dialog's nodes are checked a frame
    // later.
    EXPECT_EQ(answers, std::vector<bool>{false});
    app.step(1);
    EXPECT_FALSE(app.exists("ShareConfirm"));
}

}  // namespace

/*
 * Tests how resource names become files: the extensions tried for each kind, the order of the
 * roots, the refusal of paths that could escape them, and the text cache. Resources keeps its
 * roots in static state, so the fixture points them at the test data before each test and resets
 * them afterwards. Files that a test has to change go into a temporary folder that is added as a
 * root where needed. The last test uses an app, because asynchronous loads complete as frames are
 * stepped.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Resources.h"
#include "engine/platform/Log.h"
#include "engine/testing/TestApp.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

// ENGINE_CORE_TEST_DATA is a macro for a string literal, joined to "/resources" at compile time.
const fs::path kData = ENGINE_CORE_TEST_DATA "/resources";

struct ResourcesFixture : ::testing::Test {
    fs::path temp;
    void SetUp() override {
        // The process id keeps test processes running side by side from sharing, and deleting, one
        // folder.
        temp = fs::temp_directory_path() / ("engine-core-res-" + std::to_string(::getpid()));
        fs::create_directories(temp / "texts");
        Resources::setRoots({kData});
    }
    void TearDown() override {
        // Without this, later tests in the same process would go on looking in this fixture's
        // roots.
        Resources::resetRoots();
        fs::remove_all(temp);
    }
    void write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the next load reads it.
        std::ofstream(p) << text;
    }
};

TEST_F(ResourcesFixture, TextTriesThePathAsGivenThenJsonThenTxt) {
    EXPECT_EQ(Resources::loadText("texts/plain"), "plain text resource\n");
    EXPECT_EQ(Resources::loadText("texts/plain.txt"), "plain text resource\n");
    auto strings = Resources::loadText("texts/strings");
    ASSERT_TRUE(strings);
    EXPECT_NE(strings->find("\"kind\": \"strings\""), std::string::npos);
}

TEST_F(ResourcesFixture, KindsPickTheirExtensions) {
    EXPECT_TRUE(Resources::exists("sprites/dot", ResourceKind::Sprite));
    EXPECT_FALSE(Resources::exists("sprites/dot", ResourceKind::Sound));
    EXPECT_TRUE(Resources::exists("layouts/Row", ResourceKind::Layout));
    EXPECT_FALSE(Resources::exists("layouts", ResourceKind::Any));  // a folder is not a resource
    auto file = Resources::resolveFile("sprites/dot", ResourceKind::Sprite);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->filename(), "dot.svg");
    auto bytes = Resources::loadBytes("sprites/dot", ResourceKind::Sprite);
    ASSERT_TRUE(bytes);
    // rfind with position 0 can match just at the start, making this a prefix check.
    EXPECT_EQ(bytes->rfind("<svg", 0), 0u);
}

TEST_F(ResourcesFixture, MissingAndRefusedPathsYieldNothingAndSayWhy) {
    // Must be alive before the loads below, whose messages it has to catch.
    LogCapture log;
    EXPECT_FALSE(Resources::loadText("texts/none"));
    EXPECT_TRUE(log.contains("no resource \"texts/none\""));
    // Paths that could leave the roots are refused before any file is looked at.
    write(kData.parent_path() / "outside.txt", "secret");
    // Covers climbing, absolute paths, dot and empty segments, backslashes, the empty name and a
    // drive letter. "texts/./plain" would stay inside the root and is refused all the same: the
    // form of the path decides, not where it leads.
    for (const char* bad : {"../outside", "../outside.txt", "/etc/hostname", "texts/../../outside", "texts/./plain",
                            "texts//plain", "texts\\plain", "", "c:/x"}) {
        EXPECT_FALSE(Resources::isValidPath(bad)) << bad;
        EXPECT_FALSE(Resources::loadText(bad)) << bad;
        EXPECT_FALSE(Resources::exists(bad)) << bad;
    }
    // This file lies beside the test data, not in temp, so TearDown would leave it behind.
    fs::remove(kData.parent_path() / "outside.txt");
    EXPECT_TRUE(log.contains("refused path"));
    EXPECT_TRUE(Resources::isValidPath("flags/fr"));
}

TEST_F(ResourcesFixture, FirstRootWinsAndTheCacheHoldsUntilCleared) {
    write(temp / "texts/plain.txt", "override");
    // true puts the new root in front of the existing one, so its copy hides the one in the test
    // data.
    Resources::addRoot(temp, true);
    EXPECT_EQ(Resources::loadText("texts/plain"), "override");
    write(temp / "texts/plain.txt", "changed");
    // The file has changed, but the text read earlier is still served until clearCache().
    EXPECT_EQ(Resources::loadText("texts/plain"), "override");
    Resources::clearCache();
    EXPECT_EQ(Resources::loadText("texts/plain"), "changed");
    // No clearCache() is needed here: after the roots are replaced, the lookup follows the new
    // order and not the cached "changed".
    Resources::setRoots({kData, temp});
    EXPECT_EQ(Resources::loadText("texts/plain"), "plain text resource\n");
}

TEST_F(ResourcesFixture, RootsFromTheEnvironment) {
    write(temp / "texts/only-here.txt", "env");
    ::setenv("QUIZ_RESOURCES", (temp.string() + ":" + kData.string()).c_str(), 1);
    // The variable is read during this call, so it can be unset straight away. It holds
    // colon-separated folders in search order.
    Resources::resetRoots();
    ::unsetenv("QUIZ_RESOURCES");
    ASSERT_EQ(Resources::roots().size(), 2u);
    // This file exists just in temp and the sprite below just in the test data, so the two checks
    // prove both roots are in use.
    EXPECT_EQ(Resources::loadText("texts/only-here"), "env");
    EXPECT_TRUE(Resources::exists("sprites/dot", ResourceKind::Sprite));
    Resources::resetRoots();  // defaults: the committed assets and the generated folder
    ASSERT_EQ(Resources::roots().size(), 2u);
    EXPECT_EQ(Resources::roots()[0].filename(), "resources");
}

TEST_F(ResourcesFixture, AsyncTextCompletesOnALaterFrame) {
    engine::testing::TestApp app;
    auto req = Resources::loadTextAsync("texts/plain");
    EXPECT_FALSE(req->isDone());
    app.step(1);
    ASSERT_TRUE(req->succeeded());
    EXPECT_EQ(req->text(), "plain text resource\n");
    // A cached text gives a request that is finished on return, so callers can't count on a frame
    // passing first.
    EXPECT_TRUE(Resources::loadTextAsync("texts/plain")->isDone());  // cached
    auto missing = Resources::loadTextAsync("texts/none");
    app.step(1);
    // A failed load finishes too: wait on isDone(), then ask succeeded() before using the text.
    EXPECT_TRUE(missing->isDone());
    EXPECT_FALSE(missing->succeeded());
    EXPECT_FALSE(missing->text());
}

}  // namespace

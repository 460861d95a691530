// Every scene and popup the game names, in its code and in its layouts, exists: a scene name is
// registered by the game entry, a popup path is a layout. Opening an unknown name only writes a
// log line for a player, so a typo would fail nothing without this test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "client/main/GameEntry.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "tests/client/foundation/ClientTestEnv.h"

namespace {

// The scenes and popups the code already names but that are not built yet. A screen that lands
// removes its line here; the test fails on a line whose name now resolves or that nothing names
// any more, so the table ends empty when the game is complete.
const std::set<std::string> kNotYetBuilt = {
    "AchievementsScene",       // the home screen's achievements button, a profile header
    "ChallengeScene",          // account linking from the duel list, the home screen's buttons
    "ChatScene",               // the duel header's chat bubble
    "LostYourTurnScene",       // the duel header hides the chat there
    "ProfilScene",             // a tap on a player picture
    "ScoresScene",             // the home screen's rankings button
    "ShopScene",               // the home screen's shop button
    "StatusChallengeScene",    // a tap on a duel of the home screen's list
    "WheelScene",              // the home screen's wheel button
    "StartChallengeScene",     // a new duel
    "popup/BadgePopup",        // the home screen's start, a badge not seen yet
    "popup/DailyRewardPopup",  // the home screen's start, a reward to collect
    "popup/RankingPopup",      // the home screen's start after a league closed
    "popup/RateUsPopup",       // the home screen's start, every few games
};

const std::regex kSceneName("[A-Z][A-Za-z]*Scene");
const std::regex kPopupPath("popup/[A-Za-z]+");

// Where each name is used, for the failure message.
using Uses = std::map<std::string, std::string>;

void note(Uses& uses, const std::string& text, const std::string& where) {
    if (std::regex_match(text, kSceneName) || std::regex_match(text, kPopupPath)) uses.emplace(text, where);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The string literals of a C++ source, comments skipped (a name in a comment is an example).
void scanSource(const std::filesystem::path& path, const std::string& where, Uses& uses) {
    const std::string s = readFile(path);
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 2, "//") == 0) {
            i = s.find('\n', i);
            if (i == std::string::npos) return;
        } else if (s.compare(i, 2, "/*") == 0) {
            i = s.find("*/", i + 2);
            if (i == std::string::npos) return;
            ++i;
        } else if (s[i] == '\'') {
            for (++i; i < s.size() && s[i] != '\''; ++i)
                if (s[i] == '\\') ++i;
        } else if (s[i] == '"') {
            // A handler's name ("ShowAchievementsScene") names a method, not a scene.
            const bool handlerName = i >= 8 && s.compare(i - 8, 8, "handler(") == 0;
            std::string literal;
            for (++i; i < s.size() && s[i] != '"'; ++i) {
                if (s[i] == '\\') ++i;
                if (i < s.size()) literal += s[i];
            }
            if (!handlerName) note(uses, literal, where);
        }
    }
}

void scanJson(const nlohmann::json& node, const std::string& where, Uses& uses) {
    if (node.is_string()) note(uses, node.get<std::string>(), where);
    else if (node.is_structured())
        for (const auto& [key, value] : node.items())
            if (key != "name") scanJson(value, where, uses);  // a node is named after its handler
}

Uses namesInTheGame() {
    Uses uses;
    const std::filesystem::path root(QUIZ_SOURCE_DIR);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "client")) {
        const auto ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
            scanSource(entry.path(), std::filesystem::relative(entry.path(), root).string(), uses);
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "assets" / "resources")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        const auto json = nlohmann::json::parse(readFile(entry.path()), nullptr, false);
        if (!json.is_discarded()) scanJson(json, std::filesystem::relative(entry.path(), root).string(), uses);
    }
    return uses;
}

struct SceneNames : ::testing::Test {
    orvanel::testing::ClientTestEnv env;
    Uses uses = namesInTheGame();

    SceneNames() {
        orvanel::LaunchOptions launch;
        launch.dataDir = env.data.path().string();
        launch.headless = true;
        orvanel::registerGame(env.app.app(), launch);
    }

    static bool resolves(const std::string& name) {
        if (name.starts_with("popup/")) return engine::Resources::exists(name, engine::ResourceKind::Layout);
        return engine::SceneManager::isRegistered(name);
    }
};

TEST_F(SceneNames, EveryNameTheGameUsesResolvesOrIsListedAsNotYetBuilt) {
    ASSERT_TRUE(uses.count("LoginScene") && uses.count("popup/LoadPopup")) << "the scan found none of the known names";
    for (const auto& [name, where] : uses) {
        if (kNotYetBuilt.count(name)) continue;
        EXPECT_TRUE(resolves(name)) << "\"" << name << "\" (" << where
                                    << ") is neither a registered scene nor a popup layout";
    }
}

TEST_F(SceneNames, TheNotYetBuiltTableHoldsOnlyMissingNamesTheGameStillUses) {
    for (const std::string& name : kNotYetBuilt) {
        EXPECT_FALSE(resolves(name)) << name << " exists now: remove its line from kNotYetBuilt";
        EXPECT_TRUE(uses.count(name)) << name << " is named nowhere any more: remove its line from kNotYetBuilt";
    }
}

}  // namespace

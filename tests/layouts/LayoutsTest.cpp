// The one check of the game's layouts: every layout under assets/resources (screens, popups, the
// game's templates, the engine's gallery and the service stand-ins' dialogs) loads with every
// component registered as the game's start-up registers them, at three phone sizes, and fails on
// an unknown component, an unknown field or a reference that does not resolve.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/platform/SecretStore.h"
#include "engine/platform/Settings.h"
#include "engine/services/ServiceStandIns.h"
#include "engine/testing/LayoutCheck.h"

namespace {

// Screens start services that read the settings and the outside-service stand-ins, as in the app.
class Layouts : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("quiz-layouts-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        engine::Settings::open(dir_);
        engine::SecretStore::open(dir_);
        engine::ServiceStandIns::install({dir_, "", ""});
    }
    void TearDown() override {
        engine::ServiceStandIns::uninstall();
        engine::SecretStore::close();
        engine::Settings::close();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(Layouts, EveryLayoutBindsAtThreePhoneSizes) {
    engine::testing::LayoutCheckOptions options;
    options.screenSizes = {{1080, 1920}, {720, 1280}, {1242, 2688}};
    const auto problems = engine::testing::checkAllLayouts(QUIZ_ASSETS_DIR "/resources", options);
    EXPECT_TRUE(problems.empty()) << engine::testing::joinLines(problems);
}

// Colours come from the theme ("@coins"), so a change of palette is one edit in ui/Theme.
TEST(LayoutLooks, LayoutsNameTheirColoursInsteadOfWritingThem) {
    const std::filesystem::path root = QUIZ_ASSETS_DIR "/resources";
    const std::regex hex("#[0-9A-Fa-f]{6}([0-9A-Fa-f]{2})?");
    std::vector<std::string> literals;
    for (const std::string& path : engine::testing::listLayouts(root)) {
        std::ifstream in(root / (path + ".json"));
        const auto doc = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << path;
        std::vector<const nlohmann::json*> todo{&doc};
        while (!todo.empty()) {
            const nlohmann::json* j = todo.back();
            todo.pop_back();
            if (j->is_string() && std::regex_match(j->get_ref<const std::string&>(), hex))
                literals.push_back(path + ": " + j->get<std::string>());
            if (j->is_structured())
                for (const auto& child : *j) todo.push_back(&child);
        }
    }
    EXPECT_TRUE(literals.empty()) << engine::testing::joinLines(literals);
}

TEST_F(Layouts, TheGameHasLayoutsToCheck) {
    // Guards against a resource root that moved: an empty list would pass the check above.
    EXPECT_FALSE(engine::testing::listLayouts(QUIZ_ASSETS_DIR "/resources").empty());
}

// Every component type any layout names, whether or not that layout is checked above (a
// template inside a data file, say): registerAllTypes() knows each one.
void collectTypes(const nlohmann::json& node, std::set<std::string>& out) {
    if (node.is_object()) {
        if (auto it = node.find("components"); it != node.end() && it->is_array())
            for (const auto& c : *it)
                if (c.is_object() && c.contains("type") && c["type"].is_string())
                    out.insert(c["type"].get<std::string>());
        for (const auto& [key, value] : node.items()) collectTypes(value, out);
    } else if (node.is_array()) {
        for (const auto& v : node) collectTypes(v, out);
    }
}

TEST(LayoutTypes, EveryComponentTypeNamedInAnAssetIsRegistered) {
    std::set<std::string> types;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(QUIZ_ASSETS_DIR)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const auto json = nlohmann::json::parse(text.str(), nullptr, false);
        ASSERT_FALSE(json.is_discarded()) << entry.path() << " is not JSON";
        collectTypes(json, types);
    }
    EXPECT_TRUE(types.count("LoginScript") && types.count("LoadPopup"))
        << "no layout types found under " QUIZ_ASSETS_DIR;
    for (const std::string& type : types)
        EXPECT_NE(engine::ComponentRegistry::find(type), nullptr) << type << " is named in a layout but not registered";
}

}  // namespace

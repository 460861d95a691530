/*
 * Checks themes: named colours and styles that fill in component fields when a layout is built,
 * and the messages given for mistakes in layouts or in the theme. Small component types declare
 * fields for the styles to set, and the fixture points the resource roots at a folder of test
 * data. One test reads finished components; the others compare problem messages word for word.
 * Since the roots and the layout cache are shared by the whole process, a test that switches
 * folders also clears the cache, and the fixture restores both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layout.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Theme.h"
#include "engine/testing/LayoutCheck.h"
#include "engine/testing/TestApp.h"

namespace {

using namespace engine;

struct ThemeLook : Component {
    Color tint = Color::white();
    Color ink = Color::black();
    // The defaults differ from the values expected of the theme, so a style that was not applied
    // shows up.
    float size = 0;
    SpriteRef sprite;
    static void declare(Fields<ThemeLook>& f) {
        f.value("tint", &ThemeLook::tint);
        f.value("ink", &ThemeLook::ink);
        f.value("size", &ThemeLook::size);
        f.sprite("sprite", &ThemeLook::sprite);
    }
};

// Derives from ThemeLook to check that a style entry for a base type also reaches its subtypes.
struct ThemeFancyLook : ThemeLook {
    bool sparkle = false;
    static void declare(Fields<ThemeFancyLook>& f) {
        // This declare hides the one in the base, so the base's fields have to be brought in
        // explicitly.
        f.inherit<ThemeLook>();
        f.value("sparkle", &ThemeFancyLook::sparkle);
    }
};

// Unrelated to ThemeLook, so a style with an entry for one of them may have nothing for the other.
struct ThemePress : Component {
    float depth = 0;
    static void declare(Fields<ThemePress>& f) { f.value("depth", &ThemePress::depth); }
};

struct ThemeFixture : ::testing::Test {
    void SetUp() override {
        ComponentRegistry::add<ThemeLook>("ThemeLook");
        ComponentRegistry::add<ThemeFancyLook>("ThemeFancyLook");
        ComponentRegistry::add<ThemePress>("ThemePress");
        Resources::setRoots({ENGINE_CORE_TEST_DATA "/themed"});
        // Layouts cached under the previous roots would otherwise be served again in place of the
        // ones in this folder.
        Layout::clearCache();
    }
    // Runs before the fixture's members are destroyed and undoes the process-wide settings, so
    // later tests start from the usual roots.
    void TearDown() override {
        Resources::resetRoots();
        Layout::clearCache();
    }
    engine::testing::TestApp app;
    Scene& scene = SceneManager::createScene("S");
};

TEST_F(ThemeFixture, StylesAndColoursApplyWhenTheLayoutIsBuilt) {
    Node* root = Layout::instantiate("layouts/Styled", scene.root());
    ASSERT_NE(root, nullptr);
    const Color gold = Color::rgba8(0xFF, 0xC4, 0x00);

    auto& plain = *root->find("Plain")->getComponent<ThemeLook>();
    // The colour is reached through two names, so an alias that points to another alias's target
    // must be followed to its value.
    EXPECT_EQ(plain.tint, gold) << "\"@coins\" names \"@gold\"";
    EXPECT_EQ(plain.size, 48.f);
    EXPECT_EQ(plain.sprite.path, "sprites/dot");

    auto& own = *root->find("Own")->getComponent<ThemeLook>();
    // Only the size is overridden here; the tint still comes from the style.
    EXPECT_EQ(own.size, 32.f) << "the component's own field wins over its style";
    EXPECT_EQ(own.tint, gold);
    EXPECT_EQ(own.ink, gold) << "a colour field of the layout itself takes a theme colour";

    // A node style reaches every component it has an entry for; the component's style comes after.
    Node& pressable = *root->find("Pressable");
    EXPECT_EQ(pressable.getComponent<ThemeLook>()->tint, gold);
    EXPECT_EQ(pressable.getComponent<ThemeLook>()->size, 40.f);
    // The last two digits are alpha, so a half-transparent theme colour must keep its
    // transparency.
    EXPECT_EQ(pressable.getComponent<ThemeLook>()->ink, Color::rgba8(0x16, 0x32, 0x4F, 0x80));
    EXPECT_EQ(pressable.getComponent<ThemePress>()->depth, 8.f);

    // An entry for a base type fits a subtype; a node without the other entry's type is fine.
    auto& fancy = *root->find("LookOnly")->getComponent<ThemeFancyLook>();
    // The size is a field declared by ThemeLook and reached through the subtype, while sparkle
    // exists on the subtype alone.
    EXPECT_EQ(fancy.size, 40.f);
    EXPECT_TRUE(fancy.sparkle);

    // The second call is evaluated only when the first finds problems, to print them.
    EXPECT_TRUE(engine::testing::checkAllLayouts(ENGINE_CORE_TEST_DATA "/themed").empty())
        << engine::testing::joinLines(engine::testing::checkAllLayouts(ENGINE_CORE_TEST_DATA "/themed"));
}

TEST_F(ThemeFixture, ValidationNamesTheLayoutAndTheUnknownName) {
    struct Case {
        const char* layout;
        const char* expected;  // the one problem, after "test/Bad: "
    };
    // The cases separate an unknown style on a component from one on a node, and an unknown name
    // from a known style with no entry that fits. The last gives a number where a name is needed.
    const Case cases[] = {
        {R"({"name": "R", "components": [{"type": "ThemeLook", "style": "Golden"}]})",
         R"(R: unknown style "Golden" (not in ui/Theme))"},
        {R"({"name": "R", "style": "Glod", "components": [{"type": "ThemePress"}]})",
         R"(R: unknown style "Glod" (not in ui/Theme))"},
        {R"({"name": "R", "components": [{"type": "ThemeLook", "tint": "@golden"}]})",
         R"(R: ThemeLook.tint: unknown colour "@golden" (not in ui/Theme))"},
        {R"({"name": "R", "components": [{"type": "ThemePress", "style": "Gold"}]})",
         R"(R: style "Gold" has nothing for ThemePress)"},
        {R"({"name": "R", "style": "Gold", "components": [{"type": "ThemePress"}]})",
         R"(R: style "Gold" has nothing for the components of this node)"},
        {R"({"name": "R", "components": [{"type": "ThemeLook", "style": 3}]})",
         R"(R: "style" must be the name of a theme style)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        auto layout = Layout::fromText("test/Bad", c.layout);
        // These mistakes do not stop the text from being read; they are reported by check.
        ASSERT_NE(layout, nullptr);
        const auto problems = layout->check();
        // Exactly one problem is expected, so a mistake must not set off further messages. Being
        // an ASSERT, it also guards the access to the first element.
        ASSERT_EQ(problems.size(), 1u) << engine::testing::joinLines(problems);
        EXPECT_EQ(problems[0], std::string("test/Bad: ") + c.expected);
    }

    // Without a theme, a style or a theme colour cannot be honoured either.
    Resources::setRoots({ENGINE_CORE_TEST_DATA "/resources"});
    Layout::clearCache();
    auto layout =
        Layout::fromText("test/NoTheme", R"({"name": "R", "components": [{"type": "ThemeLook", "tint": "@gold"}]})");
    ASSERT_NE(layout, nullptr);
    const auto problems = layout->check();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], R"(test/NoTheme: R: ThemeLook.tint: colour "@gold": there is no theme (ui/Theme))");
}

TEST_F(ThemeFixture, TheThemeFileItselfIsChecked) {
    // Each entry is wrong in its own way, apart from "ok". The names a and b point at each other,
    // so following them would never reach a value, and "#12345" has five digits.
    auto theme = Theme::fromText("ui/Theme", R"({
        "kind": "theme",
        "colors": { "a": "@b", "b": "@a", "c": "@nowhere", "d": "red", "e": "#12345", "ok": "#102030" },
        "styles": { "Empty": {}, "Flat": { "ThemeLook": 3 }, "Typed": { "ThemeLook": { "type": "ThemePress" } } } })");
    // Faults elsewhere in the theme do not spoil its good entries, and a colour that leads nowhere
    // gives no value instead of a default.
    EXPECT_EQ(theme->color("ok"), Color::rgba8(0x10, 0x20, 0x30));
    EXPECT_EQ(theme->color("c"), std::nullopt);
    const std::vector<std::string> expected = {
        R"(ui/Theme: colour "a" refers to itself)",
        R"(ui/Theme: colour "b" refers to itself)",
        R"(ui/Theme: colour "c": no colour "nowhere")",
        R"(ui/Theme: colour "d" must be "#RRGGBB", "#RRGGBBAA" or "@name", got "red")",
        R"(ui/Theme: colour "e" must be "#RRGGBB", "#RRGGBBAA" or "@name", got "#12345")",
        R"(ui/Theme: style "Empty" must be an object of component type: { fields })",
        R"(ui/Theme: style "Flat": "ThemeLook" must be an object of fields)",
        R"(ui/Theme: style "Typed": "ThemeLook" sets fields only (no "type", "enabled" or "style"))",
    };
    // Compared as a whole list, so the order counts too: colours first, then styles.
    EXPECT_EQ(theme->problems(), expected);
    // A missing "kind" is reported as well, and an empty set of colours is no problem in itself.
    EXPECT_EQ(Theme::fromText("ui/Theme", R"({"colors": {}})")->problems(),
              std::vector<std::string>{R"(ui/Theme: "kind" must be "theme")"});
}

TEST_F(ThemeFixture, StylesNoLayoutUsesYetAreCheckedToo) {
    const std::string bad = ENGINE_CORE_TEST_DATA "/themed-bad";
    // checkTheme takes no path and works on the current roots, so they have to be switched first.
    Resources::setRoots({bad});
    Layout::clearCache();
    const auto problems = engine::testing::checkTheme();
    // One style for each kind of mistake: a component type that is not registered, a field name
    // that ThemeLook does not declare, and text where a number belongs. The style is named in each
    // message, as no layout is there to point to.
    const std::vector<std::string> expected = {
        R"(ui/Theme: style "Ghost": unknown component type "ThemeGhost")",
        R"(ui/Theme: Theme/Typo: ThemeLook.sise: unknown field (style "Typo"))",
        R"(ui/Theme: Theme/WrongValue: ThemeLook.size: expected a number, got "big" (style "WrongValue"))",
    };
    EXPECT_EQ(problems, expected) << engine::testing::joinLines(problems);
}

}  // namespace

// The framework's popup layouts at several phone sizes and in both languages: everything stays
// on screen, texts fit their boxes and buttons are big enough to touch. (That every layout binds
// is checked for all of them in tests/layouts.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "client/localization/Localization.h"
#include "client/ui/FlatButton.h"
#include "client/ui/Popup.h"
#include "engine/ui/widgets/Text.h"
#include "tests/client/ui/UiTestSupport.h"  // also opens the settings store

namespace orvanel::test {
namespace {

// Opens each framework popup in a fresh app for every pairing of three screen sizes with two
// languages, twelve runs in all, then walks the popup's node tree and measures what is active. The
// language is set before the screen and popup are made, and the walk starts after one second of
// app time. Positions are compared in canvas units, with half a unit of slack for rounding.
const engine::Vec2 kSizes[] = {{1080, 1920}, {720, 1560}, {1080, 2340}};

TEST(PopupLayouts, FitOnScreenInBothLanguages) {
    for (const char* path : {"popup/LoadPopup", "popup/ConfirmPopup"}) {
        for (engine::Vec2 size : kSizes) {
            for (const char* language : {"English", "French"}) {
                SCOPED_TRACE(std::string(path) + " " + std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)) +
                             " " + language);
                engine::testing::TestAppOptions o;
                o.screenSize = size;
                engine::testing::TestApp app(o);
                CGLocalization::Localization::Instance()->ChangeLanguage(language);
                auto& screen = app.openScreen<TestScreen>();
                app.step(1);
                auto handle = screen.OpenPopup<Popup>(path);
                app.advance(1.0);  // scale-ins and fades over
                // Ends the whole test on failure, since the walk below needs a live root node.
                ASSERT_NE(handle.get(), nullptr);
                engine::Node& root = handle.get()->node();
                // Taken from the scaler and not from size, because node rectangles are in canvas
                // units, which need not equal screen pixels.
                const engine::Rect canvas(0, 0, engine::CanvasScaler::currentCanvasSize().x,
                                          engine::CanvasScaler::currentCanvasSize().y);
                root.forEachInTree([&](engine::Node& n) {
                    // Leaves this node only; the walk goes on. Children of an inactive parent are
                    // skipped by the same check.
                    if (!n.activeInHierarchy()) return;
                    const engine::Rect r = n.rect().worldRect();
                    EXPECT_TRUE(r.x >= canvas.x - 0.5f && r.y >= canvas.y - 0.5f && r.xMax() <= canvas.xMax() + 0.5f &&
                                r.yMax() <= canvas.yMax() + 0.5f)
                        << n.path() << " leaves the screen";
                    if (n.name() == "Card") {  // cards keep the 48-unit margin of the screen
                        EXPECT_GE(r.x, canvas.x + 48.f - 0.5f) << n.path();
                        EXPECT_LE(r.xMax(), canvas.xMax() - 48.f + 0.5f) << n.path();
                    }
                    if (auto* text = n.getComponent<engine::Text>()) {
                        EXPECT_FALSE(text->getText().empty()) << n.path();
                        const engine::Vec2 box = n.rect().size();
                        // Wrapped text grows downwards, so its height is what can overflow; a
                        // single line grows sideways, so its width is. A box 100 high accepts a
                        // preferred height of 100.4 and rejects 100.6.
                        if (text->wrap()) {
                            EXPECT_LE(text->preferredHeight(), box.y + 0.5f) << n.path() << ": " << text->getText();
                        } else {
                            EXPECT_LE(text->preferredWidth(), box.x + 0.5f) << n.path() << ": " << text->getText();
                        }
                        EXPECT_GE(text->fontSize(), 28.f) << n.path();
                    }
                    if (n.getComponent<FlatButton>()) {
                        EXPECT_GE(n.rect().size().y, 120.f) << n.path();
                    }
                });
            }
        }
    }
}

}  // namespace
}  // namespace orvanel::test

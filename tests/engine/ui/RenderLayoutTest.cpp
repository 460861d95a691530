// `quiz --render-layout`: the capture waits for popups to come in and texts follow --language.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/ui/render/Mesh.h"
#include "engine/ui/render/Renderer.h"
#include "engine/ui/render/Sprite.h"

namespace engine {
namespace {

constexpr const char* kQuiz = QUIZ_EXE;

// A capture read back through the offscreen renderer, pixel for pixel.
struct Capture {
    std::unique_ptr<Renderer> r;
    explicit Capture(const std::string& png) {
        auto s = Sprite::fromFile(png);
        if (!s) return;
        const int w = static_cast<int>(s->width()), h = static_cast<int>(s->height());
        r = Renderer::createOffscreen(w, h);
        r->beginFrame(Color::black());
        Mesh mesh;
        mesh.quad({1.f, 0.f, 0.f, -1.f, 0.f, static_cast<float>(h)},
                  Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), {}, Color::white());
        mesh.draw(*r, r->spriteTexture(*s, s->width(), s->height()));
    }
    Pixel at(int x, int y) const { return r->pixel(x, y); }
};

bool near(Pixel a, Pixel b) { return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8; }

std::string render(const std::string& layout, const std::string& extra, const std::string& name) {
    // Other builds on the machine run this test too: the file names carry the process id.
    const auto out = std::filesystem::temp_directory_path() /
                     ("quiz-render-test-" + std::to_string(::getpid()) + "-" + name + ".png");
    std::filesystem::remove(out);
    const std::string cmd = std::string("\"") + kQuiz + "\" --render-layout " + layout + " --out \"" + out.string() +
                            "\" " + extra + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return out.string();
}

TEST(RenderLayout, PopupHasScaledInAndTextsFollowTheLanguage) {
    // LoadPopup: a 520 x 520 card in the middle of 1080 x 1920 that scales in, "Loading..." in its lower half.
    const Capture fr(render("popup/LoadPopup", "--language French", "fr"));
    const Capture en(render("popup/LoadPopup", "--language en", "en"));
    const Capture early(render("popup/LoadPopup", "--language en --settle 0", "early"));
    ASSERT_TRUE(fr.r && en.r && early.r);
    const Pixel card{0x1D, 0x4E, 0x89};
    const Pixel nearCorner = en.at(280 + 24, 700 + 24);
    EXPECT_TRUE(near(nearCorner, card)) << int(nearCorner.r) << "," << int(nearCorner.g) << "," << int(nearCorner.b);
    EXPECT_FALSE(near(en.at(280 - 6, 700 + 24), card));  // not past its size either
    EXPECT_FALSE(near(early.at(280 + 24, 700 + 24), card)) << "a capture without settling shows the card mid-scale";

    int differing = 0;
    for (int y = 1040; y < 1140; y += 2)
        for (int x = 290; x < 790; x += 2)
            if (!near(fr.at(x, y), en.at(x, y))) ++differing;
    EXPECT_GT(differing, 100) << "the French and English texts look the same";
    // Outside the text (the card's top band, above the spinner) the two agree.
    int elsewhere = 0;
    for (int y = 720; y < 760; y += 2)
        for (int x = 320; x < 760; x += 4)
            if (!near(fr.at(x, y), en.at(x, y))) ++elsewhere;
    EXPECT_EQ(elsewhere, 0);
}

// The layouts whose texts come with the game's data or from the engine's own texts: a question
// view (drawn with a sample question), a stand-in's dialog and the widget gallery. Each renders in
// the language asked for.
TEST(RenderLayout, QuestionViewsAndServiceDialogsFollowTheLanguage) {
    for (const char* layout : {"game/SingleChoiceQuestion", "game/QuestionWithImageUIObject", "services/SocialConsent",
                               "gallery/WidgetGallery"}) {
        SCOPED_TRACE(layout);
        std::string name(layout);
        for (char& c : name)
            if (c == '/') c = '-';
        const Capture fr(render(layout, "--language fr --size 540x960", name + "-fr"));
        const Capture en(render(layout, "--language en --size 540x960", name + "-en"));
        ASSERT_TRUE(fr.r && en.r);
        int differing = 0;
        for (int y = 0; y < 960; y += 4)
            for (int x = 0; x < 540; x += 4)
                if (!near(fr.at(x, y), en.at(x, y))) ++differing;
        EXPECT_GT(differing, 50) << "the French and English renders look the same";
    }
}

// A question view's answers come in from off screen: mid-entrance the left column's cells are
// still empty, at rest they are filled.
TEST(RenderLayout, QuestionViewAnswersComeInFromOffScreen) {
    const Capture mid(render("game/SingleChoiceQuestion", "--language en --settle 0.55", "entrance-mid"));
    const Capture rest(render("game/SingleChoiceQuestion", "--language en --settle 1.5", "entrance-rest"));
    ASSERT_TRUE(mid.r && rest.r);
    // The middle of the lower-left answer cell: the page background mid-entrance, the white
    // answer box at rest.
    const Pixel white{0xFF, 0xFF, 0xFF};
    EXPECT_TRUE(near(rest.at(260, 1500), white));
    EXPECT_FALSE(near(mid.at(260, 1500), white));
}

}  // namespace
}  // namespace engine

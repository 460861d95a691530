// Pointer and keyboard input through the raw event queue: raycasts, presses, drags, focus, typing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/Resources.h"

#include "tests/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

using testing::TestApp;

// Counts what reaches it (and says it handled only what it is told to).
class Probe : public Component, public PointerHandler {
public:
    int downs = 0, clicks = 0;
    // False makes this probe refuse the press, which then goes on to the parent node. The click
    // later goes to whichever handler took the press.
    bool handleDown = true;
    bool onPointerDown(PointerEvent&) override {
        ++downs;
        return handleDown;
    }
    bool onPointerClick(PointerEvent&) override {
        ++clicks;
        return true;
    }
};

// Groups a root, its button and a click count that starts at zero.
struct Screen {
    Node* root;
    Button* button;
    int clicks = 0;
};

// A button under an overlay that covers it.
constexpr const char* kOverlaid = R"({"name": "Root", "rect": {"anchor": "stretch", "size": [0, 0]},
    "children": [
      {"name": "Press", "rect": {"size": [400, 200]}, "components": [{"type": "Image"}, {"type": "Button"}],
       "children": [{"name": "PressLabel", "rect": {"anchor": "stretch", "size": [0, 0]},
                     "components": [{"type": "Text", "text": "Go", "raycastTarget": true}]}]},
      {"name": "Overlay", "rect": {"anchor": "stretch", "size": [0, 0]},
       "components": [{"type": "CanvasGroup"}, {"type": "Image", "color": "#00000080"}]}]})";

// Sends the same tap through three states: blocked by the overlay, let through it, and refused by
// a group on the button's own node. The click count has to go 0, 1, 1, so each state is told apart
// from the one before.
TEST(Raycast, InputBlockingGroupStopsOrLetsThroughThePointer) {
    TestApp app;
    Node& root = test::showLayout(kOverlaid);
    auto* button = root.findChild("Press")->getComponent<Button>();
    int clicks = 0;
    button->onClick.add([&] { ++clicks; });
    app.step(1);
    Node& overlay = *root.findChild("Overlay");
    auto* group = overlay.getComponent<CanvasGroup>();

    // Overlay comes after Press among the children of Root and stretches over it, so it is on top
    // at the centre of Press. The raycast returns a node, which is why it is compared by address.
    EXPECT_EQ(UiSystem::get().events().raycast(root.findChild("Press")->rect().worldCenter()), &overlay);
    app.tap("Press");
    EXPECT_EQ(clicks, 0) << "the overlay blocks raycasts";

    // Only the flag changes. The overlay keeps its Image and stays active above the button, so the
    // next raycast proves that the group alone decides whether the pointer passes.
    group->blocksRaycasts = false;
    // The label is the topmost raycast target; the click reaches the button through its parent.
    EXPECT_EQ(UiSystem::get().events().raycast(root.findChild("Press")->rect().worldCenter()),
              root.findChild("Press")->findChild("PressLabel"));
    app.tap("Press");
    EXPECT_EQ(clicks, 1);

    // An alpha group that is not interactable turns the button off (and tints it).
    Node& press = *root.findChild("Press");
    auto& buttonGroup = press.addComponent<CanvasGroup>();
    buttonGroup.interactable = false;
    app.tap("Press");
    EXPECT_EQ(clicks, 1);
    // The button's own flag was never touched here, so this reads the combined state: a group that
    // is not interactable is enough to make it false.
    EXPECT_FALSE(button->interactable());
    EXPECT_EQ(press.getComponent<Image>()->tint(), button->disabledColor);
}

TEST(Press, ReleasedOutsideTheButtonDoesNotClick) {
    TestApp app;
    Node& root = test::showLayout(kOverlaid);
    // The overlay's group blocks raycasts until told otherwise, so left active it would take the
    // presses below.
    root.findChild("Overlay")->setActive(false);
    auto* button = root.findChild("Press")->getComponent<Button>();
    int clicks = 0;
    button->onClick.add([&] { ++clicks; });
    app.step(1);
    const Vec2 inside = app.screenPoint(*root.findChild("Press"));
    // Press is 200 canvas units tall, so a shift of 400 pixels leaves it from any point inside, as
    // long as the canvas scale is below 2.
    const Vec2 outside = inside + Vec2{0, 400};

    // Posted events wait in the queue until a step. The press gets a step of its own so that
    // isPressed can be read between the press and the release.
    app.post(InputEvent::pointerDown(inside));
    app.step(1);
    EXPECT_TRUE(button->isPressed());
    app.post(InputEvent::pointerMove(outside));
    app.post(InputEvent::pointerUp(outside));
    app.step(1);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->isPressed());

    // Out and back in before the release still clicks.
    app.post(InputEvent::pointerDown(inside));
    // All four events are handled in one step, in the order posted. The click therefore depends on
    // where the pointer is released, not on the path it took or on a frame passing in between.
    app.post(InputEvent::pointerMove(outside));
    app.post(InputEvent::pointerMove(inside));
    app.post(InputEvent::pointerUp(inside));
    app.step(1);
    EXPECT_EQ(clicks, 1);

    // A disabled button takes the press but does not click.
    button->setInteractable(false);
    app.tap("Press");
    EXPECT_EQ(clicks, 1);
}

// Only Inner has a graphic for the raycast to hit, so Outer can get the press only by way of its
// child.
TEST(Press, UnhandledEventsBubbleToTheParent) {
    TestApp app;
    Node& root = test::showLayout(R"({"name": "Root", "rect": {"anchor": "stretch", "size": [0, 0]},
        "children": [{"name": "Outer", "rect": {"size": [400, 400]},
                      "children": [{"name": "Inner", "rect": {"size": [100, 100]}, "components": [{"type": "Image"}]}]}]})");
    Node& outer = *root.findChild("Outer");
    Node& inner = *outer.findChild("Inner");
    auto& parent = outer.addComponent<Probe>();
    auto& child = inner.addComponent<Probe>();
    child.handleDown = false;
    app.step(1);
    app.tap(inner);
    EXPECT_EQ(child.downs, 1);
    EXPECT_EQ(parent.downs, 1) << "the child did not handle the press: its parent gets it";
    // The release is over Inner, and its probe would accept a click, yet the click goes to Outer
    // because Outer took the press.
    EXPECT_EQ(parent.clicks, 1);
    EXPECT_EQ(child.clicks, 0);
    child.handleDown = true;
    app.tap(inner);
    // Still 1 from the first tap: a press the child handles stops there.
    EXPECT_EQ(parent.downs, 1);
    EXPECT_EQ(child.clicks, 1);
}

TEST(Keys, EscapeIsTheBackSignal) {
    TestApp app;
    int backs = 0;
    // The signal belongs to the UI system, so app has to exist before this line. No layout is
    // shown and nothing has focus, so the back signal needs neither.
    UiSystem::get().backPressed().add([&] { ++backs; });
    app.pressBack();
    app.pressBack();
    EXPECT_EQ(backs, 2);
}

// "#Hint" and "#Value" refer to nodes by name: Hint is seen while the field is empty, and Value
// draws the typed text. Elsewhere has an Image so that a press can land on it, but it has no
// InputField to take the focus.
constexpr const char* kField = R"({"name": "Root", "rect": {"anchor": "stretch", "size": [0, 0]},
    "children": [{"name": "Field", "rect": {"size": [600, 120]},
      "components": [{"type": "Image"}, {"type": "InputField", "characterLimit": 5, "placeholder": "#Hint",
                      "textComponent": "#Value"}],
      "children": [{"name": "Hint", "rect": {"anchor": "stretch", "size": [0, 0]}, "components": [{"type": "Text", "text": "Name"}]},
                   {"name": "Value", "rect": {"anchor": "stretch", "size": [0, 0]}, "components": [{"type": "Text"}]}]},
      {"name": "Elsewhere", "rect": {"anchor": "bottom", "size": [200, 200]}, "components": [{"type": "Image"}]}]})";

// All four signals write to one log, so tests can check their order relative to each other, not
// just that each one fired. The app is a member and is thus built before SetUp shows the layout.
struct FieldFixture : ::testing::Test {
    TestApp app;
    Node* root = nullptr;
    InputField* field = nullptr;
    std::vector<std::string> log;
    void SetUp() override {
        root = &test::showLayout(kField);
        field = root->findChild("Field")->getComponent<InputField>();
        field->onValueChanged.add([this](std::string v) { log.push_back("changed " + v); });
        field->onEndEdit.add([this](std::string v) { log.push_back("end " + v); });
        field->onSelect.add([this](std::string) { log.push_back("select"); });
        field->onDeselect.add([this](std::string) { log.push_back("deselect"); });
        app.step(1);
    }
    // Sends the whole string as a single text event, so a field reports one change however many
    // characters it holds. The event names no field: it goes to the focused one, and without focus
    // it is lost.
    void type(std::string text) {
        app.post(InputEvent::textInput(std::move(text)));
        app.step(1);
    }
    // Posts the key down without a key up, so editing keys have to act on the press.
    void key(Key k) {
        app.post(InputEvent::keyDown(k));
        app.step(1);
    }
};

// The limit counts characters while the caret counts bytes, so the text mixes characters of one to
// four bytes. A mix-up of the two units would cut a character in half or stop the typing too
// early.
TEST_F(FieldFixture, EditsMultiByteTextWithinTheCharacterLimit) {
    EXPECT_TRUE(root->findChild("Field")->findChild("Hint")->activeSelf());
    type("ignored");  // no focus yet
    EXPECT_EQ(field->text(), "");
    app.tap("Field");
    // Stops the test here, since without focus all the typing below would go nowhere.
    ASSERT_TRUE(field->isFocused());
    EXPECT_TRUE(UiSystem::get().textInputOn());
    type("é日");
    EXPECT_EQ(field->text(), "é日");
    EXPECT_FALSE(root->findChild("Field")->findChild("Hint")->activeSelf());
    key(Key::Backspace);  // removes the whole three-byte character
    EXPECT_EQ(field->text(), "é");
    type("ñ🙂xyz");  // five characters at most: é ñ 🙂 x y
    EXPECT_EQ(field->text(), "éñ🙂xy");
    type("z");
    EXPECT_EQ(field->text(), "éñ🙂xy");
    // Home then Right puts the caret after the é, so Delete removes the character ahead of the
    // caret, where Backspace removes the one behind it.
    key(Key::Home);
    key(Key::Right);
    key(Key::Delete);  // the ñ
    EXPECT_EQ(field->text(), "é🙂xy");
    // The caret is a byte offset: after one é it is 2 in UTF-8, not 1.
    EXPECT_EQ(field->caret(), std::string("é").size());
    // End then Left puts the caret between x and y. The field holds four characters at this point,
    // so the Ω still fits the limit of five.
    key(Key::End);
    key(Key::Left);
    type("Ω");
    EXPECT_EQ(field->text(), "é🙂xΩy");
    EXPECT_EQ(root->findChild("Field")->findChild("Value")->getComponent<Text>()->text(), "é🙂xΩy");
    // The field is full with five characters. Typing works only because the new text replaces the
    // selection, which frees the room first.
    key(Key::SelectAll);
    type("Ünï");
    EXPECT_EQ(field->text(), "Ünï");
    key(Key::Enter);  // single line: ends the edit
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(UiSystem::get().textInputOn());
    // Guards the index size - 2 below. That "select" is the very first entry also shows that the
    // text typed without focus reported no change.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "select");
    EXPECT_EQ(log[log.size() - 2], "end Ünï");
    EXPECT_EQ(log.back(), "deselect");
}

TEST_F(FieldFixture, PressingElsewhereEndsTheEditAndSetTextIsLimited) {
    app.tap("Field");
    type("abc");
    app.tap("Elsewhere");
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(log.back(), "deselect");
    // Needs no focus, and cuts seven characters to five just as typing does. Each Œ takes two
    // bytes, so a limit in bytes would fail here.
    field->setText("ŒŒŒŒŒŒŒ");
    EXPECT_EQ(field->text(), "ŒŒŒŒŒ");
    // The space after \xFF ends the hex escape; a hex digit in its place would be read as part of
    // it. Dropping the two bad bytes leaves "bad text", whose first five characters are "bad t".
    field->setTextWithoutNotify("bad\x01\xFF text");
    EXPECT_EQ(field->text(), "bad t");  // control and broken bytes dropped, then the limit
    const std::size_t changes =
        std::count_if(log.begin(), log.end(), [](auto& l) { return l.rfind("changed", 0) == 0; });
    EXPECT_EQ(changes, 2u);  // the typed "abc" (one text event) and setText, not the WithoutNotify
}

TEST_F(FieldFixture, NumbersOnlyFieldsFilterTyping) {
    field->contentType = InputField::ContentType::IntegerNumber;
    app.tap("Field");
    // The leading minus and the digits stay, while the letter and the point are dropped one by one
    // without rejecting the rest of the event.
    type("-1a2.3");
    EXPECT_EQ(field->text(), "-123");
    // Replaces what the field holds. Appending to "-123" would have given "-1234" at the limit of
    // five.
    app.typeText(*root->findChild("Field"), "42");
    EXPECT_EQ(field->text(), "42");
}

// Content is 2000 tall in a view of 500, with anchor and pivot at the top. Its anchored y is
// therefore 0 at the top end and 1500 at the bottom end, and grows as the list scrolls down. The
// tests below rest on these numbers.
constexpr const char* kScroll = R"({"name": "Root", "rect": {"anchor": "stretch", "size": [0, 0]},
    "children": [{"name": "List", "rect": {"size": [600, 500]},
      "components": [{"type": "Image"}, {"type": "ScrollRect", "content": "#Content", "viewport": "#View",
                      "horizontal": false, "movementType": "elastic"}],
      "children": [{"name": "View", "rect": {"anchor": "stretch", "size": [0, 0]}, "components": [{"type": "RectMask"}],
        "children": [{"name": "Content", "rect": {"anchor": "top-stretch", "pivot": [0.5, 1], "size": [0, 2000]},
          "children": [{"name": "Row", "rect": {"anchor": "top", "pivot": [0.5, 1], "size": [600, 100]},
                        "components": [{"type": "Image"}, {"type": "Button"}]}]}]}]}]})";

struct ScrollFixture : ::testing::Test {
    TestApp app;
    Node* root = nullptr;
    ScrollRect* scroll = nullptr;
    Node* content = nullptr;
    void SetUp() override {
        root = &test::showLayout(kScroll);
        scroll = root->findChild("List")->getComponent<ScrollRect>();
        content = root->find("List/View/Content");
        app.step(2);
    }
};

TEST_F(ScrollFixture, NormalisedPositionIsClampedAtBothEnds) {
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.f, 1e-4f) << "content top at the view's top";
    // The setter clamps even though this list is elastic; only a drag may pull the content past an
    // end.
    scroll->setVerticalNormalizedPosition(-1.f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.f, 1e-4f);
    EXPECT_NEAR(content->rect().anchoredPosition().y, 1500.f, 0.01f) << "the bottom end: 2000 - 500";
    scroll->setVerticalNormalizedPosition(7.f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.f, 1e-4f);
    EXPECT_NEAR(content->rect().anchoredPosition().y, 0.f, 0.01f);
    // Position 1 is the top and 0 the bottom, so y = (1 - 0.25) * 1500 = 1125.
    scroll->setVerticalNormalizedPosition(0.25f);
    EXPECT_NEAR(content->rect().anchoredPosition().y, 1125.f, 0.01f);
    // Content smaller than the view: both ends are the same place.
    content->rect().setSizeDelta({0, 300});
    // The range 300 - 500 is negative and has to count as zero; used as it is, it would put the
    // content at y = -200.
    scroll->setVerticalNormalizedPosition(0.f);
    EXPECT_NEAR(content->rect().anchoredPosition().y, 0.f, 0.01f);
}

TEST_F(ScrollFixture, PulledPastTheEndSpringsBack) {
    Node& list = *root->findChild("List");
    app.drag(list, 0, -300, 0.2f);  // down at the top end: past it
    const float stretched = content->rect().anchoredPosition().y;
    EXPECT_LT(stretched, -10.f);
    EXPECT_GT(stretched, -300.f) << "elastic: less than the finger moved";
    app.advance(1.0);
    EXPECT_NEAR(content->rect().anchoredPosition().y, 0.f, 0.5f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.f, 1e-3f);
    // An exact comparison: the spring has to end at a true zero, not just keep getting slower.
    EXPECT_EQ(scroll->velocity(), (Vec2{0, 0}));
}

TEST_F(ScrollFixture, FlingKeepsMovingThenStopsAndClampedNeverPassesTheEnds) {
    Node& list = *root->findChild("List");
    std::vector<Vec2> seen;
    scroll->onValueChanged.add([&](Vec2 p) { seen.push_back(p); });
    app.drag(list, 0, 400, 0.1f);
    // Read right after the release, so that any further movement comes from inertia and not from
    // the finger.
    const float released = content->rect().anchoredPosition().y;
    EXPECT_GT(scroll->velocity().y, 100.f);
    app.step(5);
    EXPECT_GT(content->rect().anchoredPosition().y, released) << "inertia";
    app.advance(5.0);
    EXPECT_EQ(scroll->velocity(), (Vec2{0, 0}));
    EXPECT_FALSE(seen.empty());
    // Checked once the list is at rest, by which time any elastic overshoot has sprung back. The
    // extra half unit is tolerance.
    EXPECT_LE(content->rect().anchoredPosition().y, 1500.5f);

    scroll->movementType = ScrollRect::Movement::Clamped;
    scroll->setVerticalNormalizedPosition(0.f);
    // Starts at the bottom end and pulls on past it. Clamped has to hold 1500 straight after the
    // drag, with no time to spring back, and the speed of the fling must not carry it further
    // afterwards.
    app.drag(list, 0, 600, 0.1f);
    EXPECT_NEAR(content->rect().anchoredPosition().y, 1500.f, 0.01f);
    app.advance(1.0);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.f, 1e-4f);
}

TEST_F(ScrollFixture, DraggingAListDoesNotClickTheRowUnderTheFinger) {
    int clicks = 0;
    root->find("List/View/Content/Row")->getComponent<Button>()->onClick.add([&] { ++clicks; });
    // The drag starts on a Button and ends in a release, but the ScrollRect takes the gesture
    // over, so the list moves and the button does not click.
    app.drag(*root->find("List/View/Content/Row"), 0, 200, 0.1f);
    EXPECT_EQ(clicks, 0);
    EXPECT_GT(content->rect().anchoredPosition().y, 50.f);
    // Brings Row back into the view; the tap then shows that the drag left the button working.
    scroll->setVerticalNormalizedPosition(1.f);
    app.tap(*root->find("List/View/Content/Row"));
    EXPECT_EQ(clicks, 1);
    // Rows scrolled out of the view are clipped: the pointer does not reach them there.
    scroll->setVerticalNormalizedPosition(0.f);
    // The tap aims at where Row now is, 1500 units above its place at the top and far outside the
    // 500 tall view, where the RectMask on View cuts it off.
    app.tap(*root->find("List/View/Content/Row"));
    EXPECT_EQ(clicks, 1);
}

TEST(Controls, ToggleSliderAndDropdownReportChanges) {
    TestApp app;
    Node& root = test::showLayout(R"({"name": "Root", "rect": {"anchor": "stretch", "size": [0, 0]},
      "children": [
        {"name": "Switch", "rect": {"anchor": "top", "pos": [0, -100], "size": [160, 96]},
         "components": [{"type": "Image"}, {"type": "Toggle", "isOn": false, "graphic": "#Knob"}],
         "children": [{"name": "Knob"}]},
        {"name": "Volume", "rect": {"anchor": "center", "size": [1000, 80]},
         "components": [{"type": "Image"}, {"type": "Slider", "minValue": 0, "maxValue": 10, "value": 3,
                         "wholeNumbers": true, "fillRect": "#Fill"}],
         "children": [{"name": "Track", "rect": {"anchor": "stretch", "size": [0, 0]},
                       "children": [{"name": "Fill", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 1], "size": [0, 0]}}]}]},
        {"name": "Language", "rect": {"anchor": "bottom", "pos": [0, 300], "size": [500, 120]},
         "components": [{"type": "Image"}, {"type": "Dropdown", "options": ["English", "Français"], "captionText": "#Caption"}],
         "children": [{"name": "Caption", "components": [{"type": "Text"}]}]}]})");
    app.step(1);
    auto* toggle = root.findChild("Switch")->getComponent<Toggle>();
    std::vector<bool> toggled;
    toggle->onValueChanged.add([&](bool on) { toggled.push_back(on); });
    EXPECT_FALSE(root.find("Switch/Knob")->activeSelf());
    app.tap("Switch");
    EXPECT_TRUE(toggle->isOn);
    EXPECT_TRUE(root.find("Switch/Knob")->activeSelf());
    app.tap("Switch");
    EXPECT_EQ(toggled, (std::vector<bool>{true, false}));

    auto* slider = root.findChild("Volume")->getComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 3.f);
    // The fill is drawn by moving its right anchor: 3 in the range 0 to 10 puts it at 0.3 of the
    // track.
    EXPECT_FLOAT_EQ(root.find("Volume/Track/Fill")->rect().anchorMax().x, 0.3f);
    float reported = -1.f;
    slider->onValueChanged.add([&](float v) { reported = v; });
    app.drag(*root.findChild("Volume"), 320, 0, 0.1f);  // from the middle to 82 %
    // 82 % of the range is 8.2, which wholeNumbers rounds to 8.
    EXPECT_FLOAT_EQ(slider->value(), 8.f);
    EXPECT_FLOAT_EQ(reported, 8.f);
    // Worked out from the rounded value, so it is 0.8 and not the 0.82 the pointer reached.
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.8f);
    slider->setValue(42.f);
    EXPECT_FLOAT_EQ(slider->value(), 10.f);

    auto* dropdown = root.findChild("Language")->getComponent<Dropdown>();
    int chosen = -1;
    dropdown->onValueChanged.add([&](int i) { chosen = i; });
    EXPECT_EQ(root.find("Language/Caption")->getComponent<Text>()->text(), "English");
    app.tap("Language");
    // Item1 is tapped next and belongs to the open list, so there is no point in going on if it is
    // closed.
    ASSERT_TRUE(dropdown->isOpen());
    // Items are numbered from 0, so Item1 is the second option, and the callback reports that same
    // index.
    app.tap("Item1");
    EXPECT_FALSE(dropdown->isOpen());
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(root.find("Language/Caption")->getComponent<Text>()->text(), "Français");
    app.tap("Language");
    app.tap("Switch");  // a tap outside the open list only closes it
    app.step(1);
    EXPECT_FALSE(dropdown->isOpen());
    // The two earlier taps left the toggle off. Had this tap reached it through the open list, it
    // would be on.
    EXPECT_FALSE(toggle->isOn);
    EXPECT_EQ(chosen, 1);
}

TEST(Sound, SourcesPlayFromThePoolAndTestsHearThem) {
    const auto dir = test::tempPath("engine-ui-sound-root");
    std::filesystem::create_directories(dir / "sounds");
    test::writeSilentWav((dir / "sounds" / "Click.wav").string(), 0.25);
    // The root has to be in place before the layout is shown, because the second source looks up
    // its clip and plays by itself. The clip name "Click" carries neither the folder nor the
    // extension.
    Resources::addRoot(dir, true);
    {
        // The inner scope ends the app before the roots are reset and the folder is deleted, so
        // nothing is still playing from it.
        TestApp app;
        Node& root = test::showLayout(R"({"name": "Root", "components": [
            {"type": "AudioSource", "clip": "Click", "volume": 0.5},
            {"type": "AudioSource", "clip": "Click", "loop": true, "playOnAwake": true, "mute": true}]})");
        app.step(1);
        Audio& audio = UiSystem::get().audio();
        const auto sources = root.getComponents<AudioSource>();
        EXPECT_TRUE(sources[1]->isPlaying()) << "music starts by itself, muted";
        sources[0]->play();
        // The argument scales the source's own volume: 0.5 * 2 = 1, checked in the play record
        // below.
        sources[0]->playOneShot("Click", 2.f);
        sources[0]->playOneShot("Missing");  // logged, nothing plays
        // Three players are taken: the muted loop, play() and the first one-shot. The missing clip
        // takes none.
        EXPECT_EQ(audio.freePlayers(), audio.playerCount() - 3);
        // Twice the length of the 0.25 second clip, so the plain plays have ended and only the
        // loop still holds a player.
        app.advance(0.5);
        EXPECT_FALSE(sources[0]->isPlaying());
        EXPECT_TRUE(sources[1]->isPlaying());
        EXPECT_EQ(audio.freePlayers(), audio.playerCount() - 1) << "ended clips give their players back";
        // The record keeps plays that have ended, in the order they started. The loop comes first
        // because it began when the layout was shown, and the missing clip left no entry.
        ASSERT_EQ(audio.plays().size(), 3u);
        EXPECT_TRUE(audio.plays()[0].options.loop && audio.plays()[0].options.muted);
        EXPECT_FLOAT_EQ(audio.plays()[1].options.volume, 0.5f);
        EXPECT_FLOAT_EQ(audio.plays()[2].options.volume, 1.f);
        root.setActive(false);  // a disabled source stops
        EXPECT_FALSE(sources[1]->isPlaying());
    }
    // Roots outlive the app, so without this later tests would still search the deleted folder.
    Resources::resetRoots();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine

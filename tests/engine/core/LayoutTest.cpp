/*
 * Loads JSON layouts and checks the node trees, field bindings and event listeners that come out
 * of them, along with the messages for bad input. The small components at the top declare their
 * fields, events and handlers by name, and the fixture registers them so that layout data can
 * refer to them as strings. A test gets a layout from the resource folder or from inline text,
 * then either instantiates it under a scene or asks check for its problems. Later tests cover
 * listing, asynchronous loading and layouts registered as scenes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layout.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Log.h"
#include "engine/testing/LayoutCheck.h"
#include "engine/testing/TestApp.h"

namespace {

using namespace engine;

// Target of node references and of a button listener. Names listed in declare are the ones layout
// data can use; nothingHere is left out of it, so a listener naming that method has to be rejected
// even though the method exists.
struct TestPopup : Component {
    Node* load = nullptr;
    Node* title = nullptr;
    int closes = 0;
    bool loadBoundAtAwake = false;
    // Records whether load was already set when this hook ran. Looking at the pointer after
    // instantiation could not tell whether binding came before or after awake.
    void awake() override { loadBoundAtAwake = load != nullptr; }
    void closePopup() { ++closes; }
    void nothingHere() {}
    static void declare(Fields<TestPopup>& f) {
        f.node("load", &TestPopup::load);
        f.node("title", &TestPopup::title);
        f.handler("closePopup", &TestPopup::closePopup);
    }
};

// Source of events: one without an argument and one that passes a float, so that listener
// signatures can be matched against both.
struct TestButton : Component {
    Event<> OnPressedEvent;
    Event<float> OnValue;
    static void declare(Fields<TestButton>& f) {
        f.event("OnPressedEvent", &TestButton::OnPressedEvent);
        f.event("OnValue", &TestButton::OnValue);
    }
};

struct RowView : Component {
    Node* label = nullptr;
    static void declare(Fields<RowView>& f) { f.node("label", &RowView::label); }
};

// Holds a field for each kind of value the declare interface is tested with, plus handlers taking
// a float, an integer and nothing. The strings in declare are the keys used in the layout data,
// and they also appear in error messages as Everything.key.
struct Everything : Component {
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    Color c, c2;
    Vec2 v;
    Ease e = Ease::Linear;
    std::vector<std::string> names;
    std::vector<int> ints;
    std::vector<Node*> nodes;
    SpriteRef sprite;
    std::vector<SpriteRef> sprites;
    LayoutRef templ;
    // Starts as a non-null dummy address, so the later null check can pass only if loading really
    // wrote the field. It must not be dereferenced before that.
    TestPopup* popup = reinterpret_cast<TestPopup*>(1);
    int mode = 0;
    RowView* row = nullptr;
    float ratio = 0;
    int level = 0;
    int pings = 0;
    void setRatio(float r) { ratio = r; }
    void setLevel(int l) { level = l; }
    void ping() { ++pings; }
    static void declare(Fields<Everything>& fl) {
        fl.value("i", &Everything::i);
        fl.value("f", &Everything::f);
        fl.value("b", &Everything::b);
        fl.value("s", &Everything::s);
        fl.value("c", &Everything::c);
        fl.value("c2", &Everything::c2);
        fl.value("v", &Everything::v);
        fl.value("e", &Everything::e);
        fl.value("names", &Everything::names);
        fl.value("ints", &Everything::ints);
        fl.nodes("nodes", &Everything::nodes);
        fl.sprite("sprite", &Everything::sprite);
        fl.sprites("sprites", &Everything::sprites);
        fl.layout("templ", &Everything::templ);
        fl.component<TestPopup>("popup", &Everything::popup);
        // Stores the number paired with the word in the data: "b" gives 1, while a word outside
        // the list is an error that names the permitted ones.
        fl.choice("mode", &Everything::mode, {{"a", 0}, {"b", 1}});
        fl.component<RowView>("row", &Everything::row);
        fl.handler("setRatio", &Everything::setRatio);
        fl.handler("setLevel", &Everything::setLevel);
        fl.handler("ping", &Everything::ping);
    }
};

struct LayoutFixture : ::testing::Test {
    void SetUp() override {
        // Registration has to come before a layout is used, because component types are looked up
        // by these strings; an unregistered one is reported as an unknown component type.
        ComponentRegistry::add<TestPopup>("TestPopup");
        ComponentRegistry::add<TestButton>("TestButton");
        ComponentRegistry::add<RowView>("RowView");
        ComponentRegistry::add<Everything>("Everything");
        Resources::setRoots({ENGINE_CORE_TEST_DATA "/resources"});
        Layout::clearCache();
    }
    void TearDown() override {
        Resources::resetRoots();
        // Layouts and clips are cached beyond a single test, so both caches are emptied. Otherwise
        // a test that expects a first load to be pending could find the layout already there.
        Layout::clearCache();
        AnimationClip::clearCache();
    }
    // The app comes first because members are built in order, and the scene below is created while
    // it is running.
    engine::testing::TestApp app;
    Scene& scene = SceneManager::createScene("S");
};

TEST_F(LayoutFixture, BindsNodesHandlersAndRunsAwakeAfterBinding) {
    Node* popup = Layout::instantiate("layouts/Popup", scene.root());
    ASSERT_NE(popup, nullptr);
    auto* p = popup->getComponent<TestPopup>();
    ASSERT_NE(p, nullptr);
    // The expected nodes are found through the tree rather than by pointer comparison with another
    // field, so a reference bound to the wrong node fails here.
    EXPECT_EQ(p->load, popup->findChild("Spinner"));
    EXPECT_EQ(p->title, popup->find("Frame/Title"));
    EXPECT_TRUE(p->loadBoundAtAwake);

    auto* button = popup->find("closePopup")->getComponent<TestButton>();
    button->OnPressedEvent.invoke();
    EXPECT_EQ(p->closes, 1);
    p->destroy();  // a listener never calls into a destroyed component
    button->OnPressedEvent.invoke();
    EXPECT_EQ(p->closes, 1);

    // Rect values from data, the stretch default and the preset.
    EXPECT_EQ(popup->rect().sizeDelta(), Vec2(0, 0));
    // A size delta of zero with stretched anchors means the same size as the parent, which is the
    // full 1080 by 1920.
    EXPECT_EQ(popup->rect().rect().size(), Vec2(1080, 1920));
    const Node& close = *popup->find("closePopup");
    EXPECT_EQ(close.rect().anchorMin(), Vec2(0.5f, 0.f));
    // The anchor's x is 0.5 * 1080 = 540. The rect runs from 300 to 300 + 480 = 780, which is
    // centred on 540, and its y starts 120 from the anchor at 0.
    EXPECT_EQ(close.rect().worldRect(), Rect(300, 120, 480, 140));
}

TEST_F(LayoutFixture, EveryValueKindReadsFromData) {
    Node* root = Layout::instantiate("layouts/Everything", scene.root());
    ASSERT_NE(root, nullptr);
    auto& e = *root->getComponent<Everything>();
    EXPECT_EQ(e.i, 3);
    EXPECT_FLOAT_EQ(e.f, 2.5f);
    EXPECT_TRUE(e.b);
    EXPECT_EQ(e.s, "hello");
    // Comparing as hex text rounds the channels to whole bytes, so the alpha of 80 hex needs no
    // float tolerance.
    EXPECT_EQ(e.c.toHex(), "#FF000080");
    EXPECT_EQ(e.c2, Color(0, 0.5f, 1, 1));
    EXPECT_EQ(e.v, Vec2(1, -2));
    EXPECT_EQ(e.e, Ease::OutBack);
    EXPECT_EQ(e.names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(e.ints, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(e.nodes.size(), 3u);
    EXPECT_EQ(e.nodes[0], root->findChild("A"));
    EXPECT_EQ(e.nodes[1], root->find("A/B"));
    // A reference may also name the root of the layout, here the very node that carries the
    // component.
    EXPECT_EQ(e.nodes[2], root);
    EXPECT_EQ(e.sprite.path, "sprites/dot");
    EXPECT_EQ(e.sprites.size(), 1u);
    EXPECT_EQ(e.templ.path, "layouts/Row");
    // Null must have replaced the dummy address set in the field's initialiser.
    EXPECT_EQ(e.popup, nullptr);
    EXPECT_EQ(e.mode, 1);
    // A component field takes the component found on the referenced node, not the node itself.
    EXPECT_EQ(e.row, root->findChild("Rows")->getComponent<RowView>());

    auto& slider = *root->find("Slider")->getComponent<TestButton>();
    slider.OnValue.invoke(0.25f);  // the event's own argument, and a constant one
    EXPECT_FLOAT_EQ(e.ratio, 0.25f);
    // The same invoke reached a second handler. It got 7 from the layout data, since the event
    // carried only 0.25.
    EXPECT_EQ(e.level, 7);
    slider.OnPressedEvent.invoke();
    EXPECT_EQ(e.pings, 1);
}

TEST_F(LayoutFixture, TemplatesAndNestedLayoutsAreFreshInstances) {
    Node* root = Layout::instantiate("layouts/Everything", scene.root());
    auto& e = *root->getComponent<Everything>();
    Node& list = root->createChild("List");
    // The reference held by the component acts as a row template: each call builds another child
    // under the given list.
    Node* r1 = e.templ.instantiate(list);
    Node* r2 = e.templ.instantiate(list);
    ASSERT_TRUE(r1 && r2);
    EXPECT_NE(r1, r2);
    // Each copy must be bound to its own Label. If references were resolved once and shared,
    // writing to one row would change the text of the other.
    EXPECT_EQ(r1->getComponent<RowView>()->label, r1->findChild("Label"));
    EXPECT_EQ(r2->getComponent<RowView>()->label, r2->findChild("Label"));
    EXPECT_EQ(list.childCount(), 2u);

    Node* nested = Layout::instantiate("layouts/Nested", scene.root());
    ASSERT_NE(nested, nullptr);
    Node* first = nested->findChild("First");
    Node* second = nested->findChild("Second");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getComponent<RowView>()->label, first->findChild("Label"));
    EXPECT_EQ(first->rect().anchoredPosition(), Vec2(0, -10));
    EXPECT_EQ(first->rect().sizeDelta(), Vec2(0, 120));  // the row's own rect, with the override on top
    // The flag of the node itself is tested, so an inactive parent could not make this pass.
    EXPECT_FALSE(second->activeSelf());
}

// Each broken layout must fail with the layout path, the node path and what is wrong.
TEST_F(LayoutFixture, LoadingErrorsNameTheLayoutAndNode) {
    // Pairs a layout with a piece of the message it must produce. Cases that start with the layout
    // path also pin down the node path and field name in front of the explanation.
    struct Case {
        const char* json;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"name":"Root","components":[{"type":"Nope"}]})", "test/Bad: Root: unknown component type \"Nope\""},
        {R"({"name":"Root","components":[{"type":"TestPopup","lod":"#Root"}]})",
         "test/Bad: Root: TestPopup.lod: unknown field"},
        {R"({"name":"Root","components":[{"type":"Everything","i":"three"}]})",
         "test/Bad: Root: Everything.i: expected an integer, got \"three\""},
        {R"({"name":"Root","components":[{"type":"Everything","v":[1]}]})",
         "Everything.v: expected a vector [x, y], got [1]"},
        {R"({"name":"Root","components":[{"type":"Everything","c":"#GG0000"}]})", "Everything.c: expected a colour"},
        {R"({"name":"Root","components":[{"type":"Everything","mode":"sideways"}]})",
         "Everything.mode: expected one of \"a\" \"b\", got \"sideways\""},
        {R"({"name":"Root","components":[{"type":"Everything","e":"wobble"}]})", "Everything.e: expected an ease name"},
        {R"({"name":"Root","children":[{"name":"A","children":[{"name":"B","components":[{"type":"TestPopup","load":"#Missing"}]}]}]})",
         "test/Bad: Root/A/B: TestPopup.load: no node \"#Missing\" in this layout"},
        {R"({"name":"Root","components":[{"type":"TestPopup","load":"Spinner"}]})",
         "TestPopup.load: a node reference starts with '#', got \"Spinner\""},
        {R"({"name":"Root","components":[{"type":"Everything","popup":"#Root"}]})",
         "Everything.popup: node \"Root\" has no TestPopup"},
        {R"({"name":"Root","components":[{"type":"TestPopup"},{"type":"TestButton","OnPressedEvent":"TestPopup.nothingHere"}]})",
         "TestButton.OnPressedEvent: listener \"TestPopup.nothingHere\": TestPopup has no handler \"nothingHere\""},
        {R"({"name":"Root","components":[{"type":"TestButton","OnPressedEvent":"TestPopup.closePopup"}]})",
         "listener \"TestPopup.closePopup\": no TestPopup in this layout"},
        {R"({"name":"Root","components":[{"type":"TestButton","OnPressedEvent":"Ghost.run"}]})",
         "unknown component type \"Ghost\""},
        {R"({"name":"Root","components":[{"type":"Everything"},{"type":"TestButton","OnPressedEvent":"Everything.setLevel"}]})",
         "handler takes an integer but the event passes no argument"},
        {R"({"name":"Root","components":[{"type":"Everything"},{"type":"TestButton","OnPressedEvent":{"call":"Everything.setLevel","arg":"x"}}]})",
         "handler takes an integer, \"arg\" is \"x\""},
        {R"({"name":"Root","components":[{"type":"Everything","sprite":"sprites/missing"}]})",
         "Everything.sprite: no sprite \"sprites/missing\""},
        {R"({"name":"Root","components":[{"type":"Everything","sprite":"../sprites/dot"}]})",
         "\"../sprites/dot\" is not a valid resource path"},
        {R"({"name":"Root","components":[{"type":"Everything","templ":"layouts/Missing"}]})",
         "Everything.templ: no layout \"layouts/Missing\""},
        {R"({"name":"Root","rect":{"anchor":"upside"}})", "test/Bad: Root: unknown anchor preset \"upside\""},
        {R"({"name":"Root","rect":{"size":[1,2,3]}})", "rect \"size\" must be [x, y]"},
        {R"({"name":"Root","colour":1})", "test/Bad: Root: unknown node key \"colour\""},
        {R"({"name":"Root","children":[{"rect":{}}]})", "test/Bad: Root: a node needs a \"name\""},
        {R"({"name":"Root","children":[{"layout":"layouts/Nowhere"}]})",
         "test/Bad: Root: no layout \"layouts/Nowhere\""},
    };
    for (const Case& c : cases) {
        // Text that is valid JSON with an object at the top still gives a layout, even when its
        // content is wrong; the mistakes come out of check. Hence null here would be a failure of
        // the test.
        auto layout = Layout::fromText("test/Bad", c.json);
        ASSERT_NE(layout, nullptr) << c.json;
        const auto problems = layout->check();
        std::string all;
        bool found = false;
        for (const auto& p : problems) {
            all += p + "\n";
            // One matching problem is enough, so a layout may report further ones without failing.
            // They are all gathered so that a mismatch prints what was actually said.
            found = found || p.find(c.expected) != std::string::npos;
            // Holds for each problem, not just the expected one: a message without the layout path
            // in front could not be traced to its source.
            EXPECT_EQ(p.rfind("test/Bad", 0), 0u) << p;
        }
        EXPECT_TRUE(found) << c.json << "\nexpected: " << c.expected << "\ngot:\n" << all;
    }
}

TEST_F(LayoutFixture, MalformedAndSelfIncludingLayoutsFailCleanly) {
    // Capturing starts before the first bad input, because the reason is read from the log while
    // the return value is only null.
    LogCapture log;
    EXPECT_EQ(Layout::fromText("test/Broken", "{ not json"), nullptr);
    EXPECT_TRUE(log.contains("test/Broken: not valid JSON"));
    // A number past a double is no parse error to the JSON library but out of range; it used to
    // escape and end the program.
    EXPECT_EQ(Layout::fromText("test/Huge", R"({"name": "A", "rect": {"pos": [22e2222222222, 0]}})"), nullptr);
    EXPECT_TRUE(log.contains("test/Huge: not valid JSON"));
    // This is valid JSON, but a layout has to be an object, so a list at the top gives null as
    // well.
    EXPECT_EQ(Layout::fromText("test/Array", "[1, 2]"), nullptr);
    EXPECT_EQ(Layout::load("layouts/Missing"), nullptr);
    EXPECT_EQ(Layout::instantiate("layouts/Missing", scene.root()), nullptr);
    // Loading and instantiating answer a missing layout with null, whereas check answers with a
    // non-empty list of problems.
    EXPECT_FALSE(Layout::check("layouts/Missing").empty());

    // Added on top of the normal root for this test alone; resetRoots in TearDown removes it
    // again.
    Resources::addRoot(ENGINE_CORE_TEST_DATA "/bad-resources");
    const auto problems = Layout::check("loop/Self");
    ASSERT_FALSE(problems.empty());
    // The inclusion has to be detected by name, since following it would recurse without end.
    EXPECT_NE(problems.front().find("layout \"loop/Self\" includes itself"), std::string::npos) << problems.front();
}

TEST_F(LayoutFixture, CheckAllLayoutsPassesOnValidDataAndSkipsDataFiles) {
    const auto paths = engine::testing::listLayouts(ENGINE_CORE_TEST_DATA "/resources");
    // The comparison is exact in content and order, so a layout added to the test data must be
    // added here in its alphabetical place. Clips in the same resource tree must not show up.
    EXPECT_EQ(paths,
              (std::vector<std::string>{"layouts/Everything", "layouts/Nested", "layouts/Popup", "layouts/Row"}));
    const auto problems = engine::testing::checkAllLayouts(ENGINE_CORE_TEST_DATA "/resources");
    EXPECT_TRUE(problems.empty()) << engine::testing::joinLines(problems);
    const auto bad = engine::testing::checkAllLayouts(ENGINE_CORE_TEST_DATA "/bad-resources");
    // A layout that includes itself must give a single problem rather than one for each level of
    // nesting.
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(bad[0].rfind("loop/Self: ", 0), 0u) << bad[0];
}

TEST_F(LayoutFixture, AsyncLoadCompletesOnALaterFrameOrAtOnceWhenCached) {
    auto req = LayoutRequest::start("layouts/Row");
    // Even a small layout is not ready on return from start; a frame has to pass first. Callers
    // therefore have to wait for isDone before they use the result.
    EXPECT_FALSE(req->isDone());
    app.step(1);
    ASSERT_TRUE(req->isDone());
    ASSERT_TRUE(req->succeeded());
    EXPECT_EQ(req->layout()->rootName(), "Row");
    // The first request left the layout in the cache, so this one is complete without another
    // frame.
    EXPECT_TRUE(LayoutRequest::start("layouts/Row")->isDone());
    auto missing = LayoutRequest::start("layouts/Missing");
    app.step(1);
    EXPECT_TRUE(missing->isDone());
    // Done means only that the request is over. A missing layout finishes too, so success has to
    // be asked for separately.
    EXPECT_FALSE(missing->succeeded());
}

TEST_F(LayoutFixture, LayoutsAsScenes) {
    SceneManager::registerLayoutScene("PopupScene", "layouts/Popup");
    SceneManager::load("PopupScene");
    // The load is only queued by the call above; the scene change takes place when a frame runs.
    app.step(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "PopupScene");
    // The root of the layout becomes a root node of the scene, so the path starts with its name.
    EXPECT_NE(app.tryFind("Popup/Spinner"), nullptr);
}

}  // namespace

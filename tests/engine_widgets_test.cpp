/*
 * Drives UI widgets with touches queued on the Director and delivered by stepping a frame, so
 * dispatching, hit testing and callbacks are tested together. Widgets record their events in a
 * vector owned by the test, while a listener placed behind them counts the touches they let
 * through; most touch tests compare both. Later tests check button pictures, text size, list
 * stacking and the loading bar through getters. The Director is shared by all tests, so the
 * fixture resets it before and after each one.
 */
#include "engine/scene/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/ui/UI.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Director;
using engine::Vec2;
using engine::ui::Widget;
using Type = Widget::TouchEventType;

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The Director is a singleton, so leftovers from an earlier test have to go before the new
        // scene is set.
        Director::getInstance()->reset();
        scene = engine::Scene::create();
        Director::getInstance()->runWithScene(scene);
        Director::getInstance()->stepFrame();
        // A listener under every node, to see what the widgets let through.
        below = engine::EventListenerTouchOneByOne::create();
        // Returning true claims the touch, but by then belowBegan has already counted it.
        below->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++belowBegan;
            return true;
        };
        // Priority 1 puts this listener after the widgets in the scene, so belowBegan grows only
        // for touches that no widget swallowed.
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(below, 1);
    }
    void TearDown() override { Director::getInstance()->reset(); }

    // Queueing alone delivers nothing; the frame step does. The default id is the same in press,
    // move and release, so the three calls describe one finger. A press should be followed by a
    // release or a cancel before the id is used again.
    void press(Vec2 p, int id = 1)
    {
        Director::getInstance()->queueTouchBegan(id, p);
        Director::getInstance()->stepFrame();
    }
    void move(Vec2 p, int id = 1)
    {
        Director::getInstance()->queueTouchMoved(id, p);
        Director::getInstance()->stepFrame();
    }
    void release(Vec2 p, int id = 1)
    {
        Director::getInstance()->queueTouchEnded(id, p);
        Director::getInstance()->stepFrame();
    }
    void tap(Vec2 p)
    {
        press(p);
        release(p);
    }

    // A 100 x 100 touch-enabled widget centred at (200, 200), recording its events.
    Widget* makeWidget(engine::Node* parent, std::vector<Type>& events)
    {
        // With its anchor in the middle, the widget covers 150 to 250 on both axes. The listener
        // keeps a reference to events, so the vector must live as long as the widget can still
        // receive touches.
        Widget* w = Widget::create();
        w->setContentSize({100, 100});
        w->setPosition(200, 200);
        w->setTouchEnabled(true);
        w->addTouchEventListener([&events](engine::Ref*, Type t) { events.push_back(t); });
        parent->addChild(w);
        return w;
    }

    engine::Scene* scene = nullptr;
    engine::EventListenerTouchOneByOne* below = nullptr;
    int belowBegan = 0;
};

TEST_F(WidgetTest, TakesTouchOnlyWhenVisibleUpToTheRootEnabledAndTouchEnabled)
{
    struct Case {
        const char* name;
        // The setup gets both ancestors as well as the widget, because visibility is checked along
        // the whole chain up to the root.
        std::function<void(Widget*, engine::Node* parent, engine::Node* grand)> setup;
        Vec2 at;
        bool claims;
    };
    const Vec2 inside{230, 170};
    // Edges count as inside: (250, 150) is exactly a corner, 50 from the centre on each axis,
    // while x = 251 is just past it. Opacity and brightness change only the look, so a fully
    // transparent widget still takes touches, unlike a hidden one.
    const std::vector<Case> cases = {
        {"plain", [](Widget*, engine::Node*, engine::Node*) {}, inside, true},
        {"edge of the content rect", [](Widget*, engine::Node*, engine::Node*) {}, {250, 150}, true},
        {"outside", [](Widget*, engine::Node*, engine::Node*) {}, {251, 200}, false},
        {"hidden", [](Widget* w, engine::Node*, engine::Node*) { w->setVisible(false); }, inside, false},
        {"parent hidden", [](Widget*, engine::Node* p, engine::Node*) { p->setVisible(false); }, inside, false},
        {"grandparent hidden", [](Widget*, engine::Node*, engine::Node* g) { g->setVisible(false); }, inside, false},
        {"disabled", [](Widget* w, engine::Node*, engine::Node*) { w->setEnabled(false); }, inside, false},
        {"touch off", [](Widget* w, engine::Node*, engine::Node*) { w->setTouchEnabled(false); }, inside, false},
        {"touch off and on again", [](Widget* w, engine::Node*, engine::Node*) { w->setTouchEnabled(false); w->setTouchEnabled(true); }, inside, true},
        {"opacity 0", [](Widget* w, engine::Node*, engine::Node*) { w->setOpacity(0); }, inside, true},
        {"parent faded out", [](Widget*, engine::Node* p, engine::Node*) { p->setCascadeOpacityEnabled(true); p->setOpacity(0); }, inside, true},
        {"not bright", [](Widget* w, engine::Node*, engine::Node*) { w->setBright(false); }, inside, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Node* grand = engine::Node::create();
        engine::Node* parent = engine::Node::create();
        grand->addChild(parent);
        scene->addChild(grand);
        std::vector<Type> events;
        Widget* w = makeWidget(parent, events);
        c.setup(w, parent, grand);
        // The counter belongs to the fixture and the loop runs inside one test, so it must be
        // cleared for each case.
        belowBegan = 0;
        tap(c.at);
        if (c.claims) {
            EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
            EXPECT_EQ(belowBegan, 0) << "a claimed touch is swallowed";
            EXPECT_EQ(w->getTouchBeganPosition(), c.at);
        } else {
            EXPECT_TRUE(events.empty());
            // Exactly one, which also shows that the touch was really delivered and not lost on
            // the way.
            EXPECT_EQ(belowBegan, 1);
        }
        // The widget's listener refers to this round's events vector. Left in the scene, it would
        // get the next case's tap and write to a vector that no longer exists.
        grand->removeFromParent();
    }
}

TEST_F(WidgetTest, ReleaseInsideEndsReleaseOutsideCancels)
{
    struct Case {
        const char* name;
        std::vector<Vec2> moves;
        Vec2 releaseAt;
        bool systemCancel;
        std::vector<Type> expected;
    };
    // The last position decides the outcome, not the path: leaving and coming back still ends with
    // ENDED. A system cancel gives CANCELED even at (210, 210), which is inside.
    const std::vector<Case> cases = {
        {"inside", {}, {210, 210}, false, {Type::BEGAN, Type::ENDED}},
        {"outside", {}, {400, 400}, false, {Type::BEGAN, Type::CANCELED}},
        {"out and back in", {{400, 400}, {205, 195}}, {205, 195}, false, {Type::BEGAN, Type::MOVED, Type::MOVED, Type::ENDED}},
        {"in then out", {{220, 220}}, {600, 100}, false, {Type::BEGAN, Type::MOVED, Type::CANCELED}},
        {"cancelled by the system", {}, {210, 210}, true, {Type::BEGAN, Type::CANCELED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Type> events;
        int clicks = 0;
        Widget* w = makeWidget(scene, events);
        w->addClickEventListener([&](engine::Ref* sender) {
            EXPECT_EQ(sender, w);
            // The click handler runs after the touch listener, so ENDED must already be the last
            // recorded event.
            EXPECT_EQ(events.back(), Type::ENDED) << "click after the touch listener's ENDED";
            ++clicks;
        });
        press({200, 200});
        EXPECT_TRUE(w->isHighlighted());
        for (Vec2 m : c.moves) {
            move(m);
            // The highlight follows the finger on every move: it goes off outside the widget and
            // returns when the finger does.
            EXPECT_EQ(w->isHighlighted(), w->hitTest(m));
        }
        if (c.systemCancel) {
            Director::getInstance()->queueTouchCancelled(1, c.releaseAt);
            Director::getInstance()->stepFrame();
        } else {
            release(c.releaseAt);
        }
        EXPECT_EQ(events, c.expected);
        // A cancelled touch must give no click, and a completed one exactly one.
        EXPECT_EQ(clicks, c.expected.back() == Type::ENDED ? 1 : 0);
        EXPECT_FALSE(w->isHighlighted());
        // The end position is stored for cancelled touches as well.
        EXPECT_EQ(w->getTouchEndPosition(), c.releaseAt);
        w->removeFromParent();
    }
}

TEST_F(WidgetTest, SwallowOffLetsTheTouchThroughAndTheTopWidgetWins)
{
    std::vector<Type> lowerEvents;
    std::vector<Type> upperEvents;
    Widget* lower = makeWidget(scene, lowerEvents);
    Widget* upper = makeWidget(scene, upperEvents); // added later: drawn on top, asked first
    (void)lower;

    tap({200, 200});
    EXPECT_EQ(upperEvents.size(), 2u);
    EXPECT_TRUE(lowerEvents.empty());
    EXPECT_EQ(belowBegan, 0);

    // Swallowing is separate from claiming: the upper widget still gets its BEGAN and ENDED, but
    // the touch now travels on to the lower one.
    upper->setSwallowTouches(false);
    upperEvents.clear();
    tap({200, 200});
    EXPECT_EQ(upperEvents.size(), 2u);
    // This vector was never cleared, so its two events both come from the second tap; the first
    // one did not reach the lower widget.
    EXPECT_EQ(lowerEvents.size(), 2u);
    EXPECT_EQ(belowBegan, 0) << "the lower widget still swallows";
}

TEST_F(WidgetTest, WidgetRemovedOrDisabledInItsOwnHandlerIsSafe)
{
    std::vector<Type> events;
    Widget* w = makeWidget(scene, events);
    // Setting a second touch listener replaces the one from makeWidget. If both ran, four events
    // would be recorded instead of two.
    w->addTouchEventListener([&](engine::Ref* sender, Type t) {
        events.push_back(t);
        if (t == Type::ENDED) {
            auto* self = static_cast<Widget*>(sender);
            self->setTouchEnabled(false);
            // Removal happens while the widget is still delivering the event, so the caller has to
            // cope with it losing its parent and its listener in the middle of the call. The test
            // does not touch w afterwards, since the scene may have held the last reference.
            self->removeFromParent();
        }
    });
    tap({200, 200});
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
    tap({200, 200});
    EXPECT_EQ(events.size(), 2u);
    // The first tap was swallowed and the second found no widget, hence exactly one.
    EXPECT_EQ(belowBegan, 1);
}

// Makes a frame whose rect covers its whole placeholder texture, so the picture size is exactly w
// x h.
engine::SpriteFrame* frame(const char* name, float w, float h)
{
    auto* t = engine::Texture2D::createPlaceholder(name, {w, h}, {});
    return engine::SpriteFrame::create(name, t, engine::Rect(0, 0, w, h));
}

TEST_F(WidgetTest, ButtonKeepsItsRenderersAndShowsOnePictureForItsState)
{
    auto* b = engine::ui::Button::create();
    b->loadTextureNormal(frame("btn_n", 120, 60));
    b->loadTexturePressed(frame("btn_p", 120, 60));
    b->setTitleText("Go");
    b->setPosition(200, 200);
    scene->addChild(b);
    EXPECT_TRUE(b->isTouchEnabled()) << "buttons take touches from the start";
    EXPECT_EQ(b->getContentSize(), engine::Size(120, 60));
    b->setContentSize({10, 10});
    EXPECT_EQ(b->getContentSize(), engine::Size(120, 60)) << "the normal picture decides the size";

    auto* userChild = engine::Sprite::create();
    b->addChild(userChild);
    // Clears only children added by the game. The renderers are children too, and the loop below
    // checks that they survive with the button as parent.
    b->removeAllChildren();
    EXPECT_EQ(userChild->getParent(), nullptr);
    // The casts bring the different renderer types to one pointer type, which a braced list in a
    // range-for needs.
    for (engine::Node* r : {static_cast<engine::Node*>(b->getNormalRenderer()), static_cast<engine::Node*>(b->getPressedRenderer()),
                            static_cast<engine::Node*>(b->getDisabledRenderer()), static_cast<engine::Node*>(b->getTitleRenderer())}) {
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->getParent(), b);
        EXPECT_TRUE(b->isRenderer(r));
        EXPECT_LT(r->getLocalZOrder(), 0) << "game children draw over the renderers";
    }
    EXPECT_EQ(b->getTitleText(), "Go");
    // Renderers sit at the centre of the 120 x 60 button.
    EXPECT_EQ(b->getNormalRenderer()->getPosition(), Vec2(60, 30));

    // Lists the letter of each visible picture, so comparing with a single letter also proves that
    // the other two are hidden.
    auto shown = [&] {
        std::string s;
        s += b->getNormalRenderer()->isVisible() ? "N" : "";
        s += b->getPressedRenderer()->isVisible() ? "P" : "";
        s += b->getDisabledRenderer()->isVisible() ? "D" : "";
        return s;
    };
    EXPECT_EQ(shown(), "N");
    press({200, 200});
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(shown(), "P");
    move({500, 500});
    EXPECT_EQ(shown(), "N") << "finger slid off";
    release({500, 500});

    b->setEnabled(false);
    EXPECT_EQ(shown(), "N") << "no disabled picture: the normal one stays";
    // Loading the picture while the button is already disabled has to refresh the display at once,
    // without another state change.
    b->loadTextureDisabled(frame("btn_d", 120, 60));
    EXPECT_EQ(shown(), "D");
    press({200, 200});
    EXPECT_EQ(shown(), "D");
    // The earlier press on the enabled button was swallowed, so this is the first touch to get
    // through.
    EXPECT_EQ(belowBegan, 1) << "a disabled button lets touches through";
    release({200, 200});
    b->setEnabled(true);
    EXPECT_EQ(shown(), "N");

    b->setPressedActionEnabled(true);
    b->loadTexturePressed("");
    press({200, 200});
    EXPECT_EQ(shown(), "N");
    // The press shows in the scale here: the normal picture stays, grows from 1 to 1.1, and
    // returns to 1 on release.
    EXPECT_FLOAT_EQ(b->getNormalRenderer()->getScale(), 1.1f);
    release({200, 200});
    EXPECT_FLOAT_EQ(b->getNormalRenderer()->getScale(), 1.0f);
}

TEST_F(WidgetTest, ButtonWithMissingPictureKeepsGivenSizeAndLogs)
{
    // The capture must exist before the button, because the missing picture is logged during
    // creation.
    platform::LogCapture cap;
    auto* b = engine::ui::Button::create("no/such.png", "no/such_p.png");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(cap.contains("no/such.png"));
    b->setContentSize({80, 40});
    // With no normal picture to dictate a size, the given one holds, unlike the 10 x 10 that was
    // ignored in the test above.
    EXPECT_EQ(b->getContentSize(), engine::Size(80, 40));
    EXPECT_FALSE(b->hasNormalPicture());
}

TEST_F(WidgetTest, TouchEnabledPanelSwallowsEverythingOnItWhileVisible)
{
    std::vector<Type> events;
    Widget* button = makeWidget(scene, events);
    auto* panel = engine::ui::Layout::create();
    panel->setContentSize({720, 1280});
    panel->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::SOLID);
    panel->setBackGroundColor(engine::Color3B::BLACK);
    panel->setBackGroundColorOpacity(0);
    panel->setOpacity(0);
    // Z-order 10 places the panel over the button. Its opacity of 0 makes it invisible to the
    // player but has no effect on touches.
    scene->addChild(panel, 10);

    tap({200, 200});
    EXPECT_EQ(events.size(), 2u) << "touch not enabled: the panel lets touches through";

    panel->setTouchEnabled(true);
    events.clear();
    tap({200, 200});
    // This point is far from the button, so the zero count below shows that the panel itself
    // swallows touches on empty areas.
    tap({700, 1200});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(belowBegan, 0);

    // Hiding the panel, with touch still enabled, is enough to give the button its touches back.
    panel->setVisible(false);
    tap({200, 200});
    EXPECT_EQ(events.size(), 2u);
    (void)button;
}

TEST_F(WidgetTest, TextFollowsItsStringAndListStacksItemsFromTheTop)
{
    auto* text = engine::ui::Text::create("x1", "fonts/jianti.TTF", 30);
    float narrow = text->getContentSize().width;
    text->setString("x1000");
    EXPECT_GT(text->getContentSize().width, narrow);
    EXPECT_EQ(text->getVirtualRenderer()->getString(), "x1000");
    // The label must be centred again after each change of text, since the content size follows
    // the string.
    EXPECT_EQ(text->getVirtualRenderer()->getPosition(),
              Vec2(text->getContentSize().width / 2, text->getContentSize().height / 2));

    auto* list = engine::ui::ListView::create();
    list->setContentSize({200, 300});
    list->setItemsMargin(10);
    std::vector<Widget*> items;
    for (int i = 0; i < 3; ++i) {
        auto* item = Widget::create(); // anchor in the middle
        item->setContentSize({100, 50});
        list->pushBackCustomItem(item);
        items.push_back(item);
    }
    // Items are placed from the top edge down: 300 - 50 / 2 = 275, then each next one is lower by
    // 50 + 10, giving 215 and 155. The x of 50 is half the item width, so items align to the left.
    EXPECT_EQ(items[0]->getPosition(), Vec2(50, 275));
    EXPECT_EQ(items[1]->getPosition(), Vec2(50, 215));
    EXPECT_EQ(items[2]->getPosition(), Vec2(50, 155));
    list->removeItem(0);
    EXPECT_EQ(list->getItems().size(), 2u);
    // Removal lays the list out again immediately, so the second item moves up to the first place.
    // items[0] should not be used from here on.
    EXPECT_EQ(items[1]->getPosition(), Vec2(50, 275));
    // Two items of 50 and one margin of 10: the margin counts between items, not after the last
    // one.
    EXPECT_FLOAT_EQ(list->getInnerHeight(), 110);

    auto* bar = engine::ui::LoadingBar::create();
    bar->setContentSize({200, 20});
    bar->setPercent(140);
    // Values above the range are clamped to 100.
    EXPECT_FLOAT_EQ(bar->getPercent(), 100);
    bar->setPercent(25);
    bar->setDirection(engine::ui::LoadingBar::Direction::RIGHT);
    // A quarter of 200 is 50. With direction RIGHT the filled part keeps to the right edge, so it
    // starts at 200 - 50 = 150.
    EXPECT_EQ(bar->getShownRect(), engine::Rect(150, 0, 50, 20));
}

} // namespace

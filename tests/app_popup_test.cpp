/*
 * Checks pop-up layers, press feedback and the scale and fade animations by driving the Director
 * by hand and reading nodes afterwards. A test puts nodes under the scene that the fixture
 * supplies, starts a handler or an action, lets simulated time pass, then compares scale, colour,
 * opacity or parent with fixed numbers. Two helpers move the time: a tap takes two frames, a wait
 * takes the given seconds. Many expected scales are samples taken where an animation step ends, so
 * changing a duration means changing the sample times too.
 */
#include "support/ScreenFixture.h"

#include "app/AudioUtils.h"
#include "app/BaseLayer.h"
#include "app/MyUtils.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UI.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Color3B;
using engine::Director;
using engine::Vec2;
using Phase = engine::ui::Widget::TouchEventType;

class PopupTest : public ScreenTest {
protected:
    // The handler hears each touch phase, so the tests add `p == Phase::ENDED`, which is 0 or 1:
    // one complete tap counts once. The button comes back without a parent, and the caller has to
    // add it to a node.
    static engine::ui::Button* button(Vec2 at, std::function<void(engine::Ref*, Phase)> handler)
    {
        auto* b = engine::ui::Button::create();
        b->setContentSize(engine::Size(100, 100));
        b->setPosition(at);
        b->setTouchEnabled(true);
        b->addTouchEventListener(std::move(handler));
        return b;
    }
    static void tap(Vec2 p)
    {
        // Press and release carry the same touch id and a frame runs between them, so the press is
        // dispatched before the release is queued.
        Director::getInstance()->queueTouchBegan(1, p);
        Director::getInstance()->stepFrame();
        Director::getInstance()->queueTouchEnded(1, p);
        Director::getInstance()->stepFrame();
    }
    static void wait(double seconds) { Director::getInstance()->stepSeconds(seconds); }

};

TEST_F(PopupTest, PopupSwallowsTouchesButItsButtonsWork)
{
    int underneath = 0;
    int onPopup = 0;
    scene->addChild(button({360, 640}, [&](engine::Ref*, Phase p) { underneath += p == Phase::ENDED; }));
    auto* popup = BaseLayer::create();
    ASSERT_NE(popup, nullptr);
    popup->addChild(button({360, 300}, [&](engine::Ref*, Phase p) { onPopup += p == Phase::ENDED; }));
    scene->addChild(popup, 500);

    // The shade is the pop-up's first child: black at alpha 160.
    auto* shade = dynamic_cast<engine::LayerColor*>(popup->getChildren().front());
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->getColor4B(), engine::Color4B(0, 0, 0, 160));

    tap({360, 640}); // on the screen's button, under the pop-up
    tap({50, 1200}); // on nothing
    EXPECT_EQ(underneath, 0);
    tap({360, 300});
    EXPECT_EQ(onPopup, 1);

    // The same tap now reaches the button, which shows that the zero above came from the pop-up
    // and not from a misplaced button.
    popup->removeFromParent();
    tap({360, 640});
    EXPECT_EQ(underneath, 1);
}

// The four feedback functions, phase by phase: what the sender looks like
// after the given time.
struct FeedbackCase {
    const char* name;
    std::function<void(engine::Ref*, Phase)> feedback;
    std::vector<Phase> phases;
    double after;
    float scale;
    Color3B color;
    uint8_t opacity;
    // True when the audio journal must hold exactly one entry, the click effect. The table sets it
    // for ended presses; began, moved and cancelled ones expect no click.
    bool click;
};

TEST_F(PopupTest, ButtonFeedback)
{
    auto* layer = BaseLayer::create();
    scene->addChild(layer);
    auto base1 = [layer](engine::Ref* s, Phase p) { layer->TouchCallBack(s, p); };
    auto base2 = [layer](engine::Ref* s, Phase p) { layer->TouchCallBack2(s, p); };
    const Color3B pressTint(250, 250, 255);
    const Color3B lightTint(240, 245, 255);
    const Color3B white = Color3B::WHITE;
    // Three samples of one press show its rhythm: base1 is at 0.8 after 0.1 s, back up at 0.9
    // after 0.2 s and at 0.8 again after 0.3 s. A cancelled base1 press dips to 0.85 at 0.1 s
    // before it settles at 1.0. Rows with the time 0.0 read what the handler sets at once, such as
    // base2's 1.08.
    const std::vector<FeedbackCase> cases = {
        {"base1 began 0.1", base1, {Phase::BEGAN}, 0.1, 0.8f, pressTint, 255, false},
        {"base1 began 0.2", base1, {Phase::BEGAN}, 0.2, 0.9f, pressTint, 255, false},
        {"base1 began 0.3", base1, {Phase::BEGAN}, 0.3, 0.8f, pressTint, 255, false},
        {"base1 moved", base1, {Phase::BEGAN, Phase::MOVED}, 0.3, 0.8f, pressTint, 255, false},
        {"base1 ended", base1, {Phase::BEGAN, Phase::ENDED}, 0.3, 1.0f, white, 255, true},
        {"base1 cancelled 0", base1, {Phase::BEGAN, Phase::CANCELED}, 0.0, 1.0f, white, 255, false},
        {"base1 cancelled 0.1", base1, {Phase::BEGAN, Phase::CANCELED}, 0.1, 0.85f, white, 255, false},
        {"base1 cancelled 0.2", base1, {Phase::BEGAN, Phase::CANCELED}, 0.2, 1.0f, white, 255, false},
        {"base2 began", base2, {Phase::BEGAN}, 0.0, 1.08f, pressTint, 255, false},
        {"base2 ended", base2, {Phase::BEGAN, Phase::ENDED}, 0.0, 1.0f, white, 255, true},
        {"base2 cancelled", base2, {Phase::BEGAN, Phase::CANCELED}, 0.3, 1.0f, white, 255, false},
        {"utils1 began 0.1", MyUtils::TouchCallBack, {Phase::BEGAN}, 0.1, 0.85f, pressTint, 255, false},
        {"utils1 began 0.2", MyUtils::TouchCallBack, {Phase::BEGAN}, 0.2, 0.92f, pressTint, 255, false},
        {"utils1 began 0.3", MyUtils::TouchCallBack, {Phase::BEGAN}, 0.3, 0.85f, pressTint, 255, false},
        {"utils1 ended", MyUtils::TouchCallBack, {Phase::BEGAN, Phase::ENDED}, 0.3, 1.0f, white, 255, true},
        {"utils1 cancelled 0.1", MyUtils::TouchCallBack, {Phase::BEGAN, Phase::CANCELED}, 0.1, 0.85f, white, 255, false},
        {"utils1 cancelled 0.2", MyUtils::TouchCallBack, {Phase::BEGAN, Phase::CANCELED}, 0.2, 1.0f, white, 255, false},
        {"utils2 began", MyUtils::TouchCallBack2, {Phase::BEGAN}, 0.0, 1.0f, lightTint, 230, false},
        {"utils2 ended", MyUtils::TouchCallBack2, {Phase::BEGAN, Phase::ENDED}, 0.0, 1.0f, white, 255, true},
        {"utils2 cancelled", MyUtils::TouchCallBack2, {Phase::BEGAN, Phase::CANCELED}, 0.0, 1.0f, white, 255, false},
    };
    for (const FeedbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The journal would otherwise still hold the click of an earlier case. The fresh sender
        // below likewise keeps scale, tint and running actions from carrying over.
        engine::AudioEngine::getInstance()->clearJournal();
        auto* sender = engine::ui::Button::create();
        layer->addChild(sender);
        for (Phase p : c.phases) {
            c.feedback(sender, p);
        }
        wait(c.after);
        EXPECT_NEAR(sender->getScaleX(), c.scale, 1e-4);
        EXPECT_NEAR(sender->getScaleY(), c.scale, 1e-4);
        EXPECT_EQ(sender->getColor(), c.color);
        EXPECT_EQ(sender->getOpacity(), c.opacity);
        const auto& j = engine::AudioEngine::getInstance()->journal();
        EXPECT_EQ(j == std::vector<std::string>{"effect music/click.mp3"}, c.click);
        sender->removeFromParent();
    }
}

TEST_F(PopupTest, OnlyThePopupSquashStopsWhatTheButtonWasDoing)
{
    auto* layer = BaseLayer::create();
    scene->addChild(layer);
    auto* a = engine::Node::create();
    auto* b = engine::Node::create();
    layer->addChild(a);
    layer->addChild(b);
    a->runAction(engine::MoveBy::create(5, Vec2(100, 0)));
    b->runAction(engine::MoveBy::create(5, Vec2(100, 0)));
    layer->TouchCallBack(a, Phase::BEGAN);
    MyUtils::TouchCallBack(b, Phase::BEGAN);
    // Both nodes were already running a five-second move. The layer's handler leaves one action,
    // its own squash, so the move was stopped; the MyUtils handler leaves two, the move and the
    // squash.
    EXPECT_EQ(a->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(b->getNumberOfRunningActions(), 2u);
}

TEST_F(PopupTest, PopInFollowsTheScreenWidth)
{
    struct Case {
        float width;
        float peak;
        float settle;
    };
    // Below a width of 720 the scales shrink in proportion: 640 / 720 = 0.8889, so the peak is 1.1
    // * 0.8889 = 0.9778. At 1080 they stay as at 720, so a wide screen does not enlarge the panel.
    for (const Case& c : {Case{640, 0.9778f, 0.8889f}, Case{720, 1.1f, 1.0f}, Case{1080, 1.1f, 1.0f}}) {
        SCOPED_TRACE(c.width);
        useScreenWidth(c.width);
        auto* panel = engine::Node::create();
        scene->addChild(panel);
        MyUtils::popLayer(panel);
        // No frame has run yet: popLayer itself must set the hidden, half-size start, or the panel
        // could show at full size first.
        EXPECT_EQ(panel->getOpacity(), 0);
        EXPECT_FLOAT_EQ(panel->getScale(), 0.5f);
        wait(0.15);
        EXPECT_NEAR(panel->getScale(), c.peak, 1e-3);
        EXPECT_EQ(panel->getOpacity(), 255);
        wait(0.1);
        EXPECT_NEAR(panel->getScale(), c.settle, 1e-3);
        panel->removeFromParent();
    }
}

TEST_F(PopupTest, PopOutRemovesThePanelAndTheFollowUpStillRuns)
{
    auto* panel = engine::Node::create();
    scene->addChild(panel);
    bool followedUp = false;
    panel->runAction(engine::Sequence::create(MyUtils::hideLayer(0.1f), engine::CallFunc::create([&] {
        followedUp = true;
    })));
    // By 0.1 s the panel has swollen to 1.1; by 0.2 s it has shrunk to 0.7 and faded out, still
    // attached to the scene. Removal follows within the next 0.1 s. After that the test reads just
    // the scene and the flag, because the scene no longer holds the panel.
    wait(0.1);
    EXPECT_NEAR(panel->getScale(), 1.1f, 1e-4);
    wait(0.1);
    EXPECT_NEAR(panel->getScale(), 0.7f, 1e-4);
    EXPECT_EQ(panel->getOpacity(), 0);
    EXPECT_EQ(panel->getParent(), scene);
    wait(0.1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_TRUE(followedUp);
}

TEST_F(PopupTest, BannerPop)
{
    struct Step {
        double at; // seconds since the start
        float sx, sy;
        uint8_t opacity;
    };
    // On a full-width screen: squash, stretch, settle, hold 0.3 s, swell, fade while shrinking.
    const Step steps[] = {{0.2, 1.25f, 0.95f, 255}, {0.4, 0.95f, 1.2f, 255}, {0.6, 1, 1, 255},
                          {0.9, 1, 1, 255},         {1.1, 1.1f, 1.1f, 255}, {1.3, 0.5f, 0.5f, 0}};
    auto* banner = engine::Node::create();
    scene->addChild(banner);
    banner->runAction(MyUtils::showAction());
    double now = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        // The table holds absolute times, so each wait is the difference, such as 0.9 - 0.6 = 0.3;
        // the rows must stay in rising order.
        wait(s.at - now);
        now = s.at;
        EXPECT_NEAR(banner->getScaleX(), s.sx, 1e-3);
        EXPECT_NEAR(banner->getScaleY(), s.sy, 1e-3);
        EXPECT_EQ(banner->getOpacity(), s.opacity);
    }
    // The banner stays; its owner removes it.
    EXPECT_EQ(banner->getParent(), scene);

    // On a narrow screen every scale (and the hold) shrinks with the screen.
    useScreenWidth(640);
    const float b = 640.0f / 720;
    auto* narrow = engine::Node::create();
    scene->addChild(narrow);
    narrow->runAction(MyUtils::showAction());
    wait(0.2);
    EXPECT_NEAR(narrow->getScaleX(), 1.25f * b, 1e-3);
    EXPECT_NEAR(narrow->getScaleY(), 0.95f * b, 1e-3);
    // Two more seconds outlast the rest of the animation, so this reads its end: 0.5 * 0.8889 =
    // 0.444 and fully transparent.
    wait(2);
    EXPECT_NEAR(narrow->getScale(), 0.5f * b, 1e-3);
    EXPECT_EQ(narrow->getOpacity(), 0);
}

} // namespace

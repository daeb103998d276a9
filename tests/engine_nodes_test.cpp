/*
 * Checks the flat colour, progress, clipping and primitive drawing nodes by building them in code
 * and reading back their geometry and state rather than rendered pixels. The fixture resets the
 * shared Director, runs an empty scene and steps one frame, so a node added to that scene is
 * entered at once. Time moves only when a test steps the Director, which lets step counts and
 * percentages be stated in advance. ProbeAction supplies the motion: it counts steps on a plain
 * node and drives the percentage on a timer.
 */
#include "engine/actions/Action.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace engine;

// Counts its steps and, on a PercentageTarget, animates the percentage from 0 to 100 like a progress action.
class ProbeAction : public FiniteTimeAction {
public:
    // The new action is autoreleased, so a test that reads it after stepping frames has to hold a
    // reference, as the clipping test does with a RefPtr.
    static ProbeAction* create(float duration)
    {
        auto* a = new ProbeAction();
        a->m_duration = duration;
        a->autorelease();
        return a;
    }
    void startWithTarget(Node* target) override
    {
        FiniteTimeAction::startWithTarget(target);
        // A restart rewinds the time but leaves the step count alone, so steps is a total over the
        // action's whole life.
        m_elapsed = 0;
    }
    bool isDone() const override { return m_elapsed >= m_duration; }
    void step(float dt) override
    {
        ++steps;
        m_elapsed += dt;
        // The clamp makes the last update land on exactly 1 even when a frame overshoots: 1.01 s
        // of a 1 s action gives 1, not 1.01. A zero duration goes straight to 1 and avoids
        // dividing by zero.
        update(m_duration > 0 ? std::fmin(1.0f, m_elapsed / m_duration) : 1.0f);
    }
    void update(float t) override
    {
        // On a target that is not a PercentageTarget the cast gives null, and the action only
        // counts.
        if (auto* p = dynamic_cast<PercentageTarget*>(m_target)) {
            p->setPercentage(100 * t);
        }
    }
    int steps = 0;

private:
    float m_elapsed = 0;
};

class NodesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The Director is a singleton that outlives each test, so it is reset both before and
        // after; otherwise nodes and actions of one test could reach the next.
        Director::getInstance()->reset();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // Without this frame the tests could not rely on the scene running when they add nodes to
        // it.
        Director::getInstance()->stepFrame();
    }
    void TearDown() override { Director::getInstance()->reset(); }

    // The texture is a placeholder of the requested size, so the geometry expected in a test
    // follows from the argument and not from an image on disk.
    static Sprite* sizedSprite(Size size)
    {
        return Sprite::createWithTexture(Texture2D::createPlaceholder("test/bar.png", size, PictureHint{}));
    }

    // Set afresh for each test; the fixture takes no reference of its own.
    Scene* scene = nullptr;
};

TEST_F(NodesTest, LayerColorFillsTheWindowWithItsColourUnlessGivenASize)
{
    // Asked from the Director instead of written as a number, so the expectations hold for
    // whatever window size is configured.
    Size win = Director::getInstance()->getWinSize();
    struct Case {
        LayerColor* layer;
        Color4B color;
        Size size;
    } cases[] = {
        {LayerColor::create(), Color4B(0, 0, 0, 0), win},
        {LayerColor::create(Color4B(10, 20, 30, 128)), Color4B(10, 20, 30, 128), win},
        {LayerColor::create(Color4B(1, 2, 3, 4), 100, 50), Color4B(1, 2, 3, 4), Size(100, 50)},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.layer, nullptr);
        EXPECT_STREQ(c.layer->getKind(), "LayerColor");
        EXPECT_EQ(c.layer->getColor4B(), c.color);
        EXPECT_EQ(c.layer->getContentSize(), c.size);
        // Placed by its lower-left corner, like any layer.
        c.layer->setPosition(5, 7);
        // The layer's own origin must land on its position whatever its size. Were the 100 x 50
        // layer placed by its centre, this would give (-45, -18).
        EXPECT_EQ(c.layer->convertToWorldSpace(Vec2::ZERO), Vec2(5, 7));
    }

    // The fill fades with the node's opacity, cascaded from its parent.
    auto* parent = Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    auto* layer = LayerColor::create(Color4B(255, 0, 0, 255));
    parent->addChild(layer);
    // Only alpha changes: 255 * 128 / 255 = 128, while red, green and blue stay as they were set.
    EXPECT_EQ(layer->getDisplayedColor4B(), Color4B(255, 0, 0, 128));
}

TEST_F(NodesTest, ProgressTimerClampsPercentageAndTakesItsSpritesSize)
{
    ProgressTimer* timer = ProgressTimer::create(sizedSprite(Size(80, 20)));
    ASSERT_NE(timer, nullptr);
    EXPECT_STREQ(timer->getKind(), "ProgressTimer");
    EXPECT_EQ(timer->getContentSize(), Size(80, 20));
    EXPECT_EQ(timer->getPercentage(), 0);

    // NaN needs its own row because it fails every ordered comparison, so a plain min/max clamp
    // can let it through. It must read as 0, and the infinities as the nearer end of 0 to 100.
    struct Case {
        float in;
        float out;
    } cases[] = {{-5, 0}, {0, 0}, {42.5f, 42.5f}, {100, 100}, {250, 100},
                 {std::numeric_limits<float>::quiet_NaN(), 0}, {-INFINITY, 0}, {INFINITY, 100}};
    for (const Case& c : cases) {
        timer->setPercentage(c.in);
        EXPECT_EQ(timer->getPercentage(), c.out) << "in " << c.in;
    }

    // No sprite: logged, shows nothing, still usable.
    platform::LogCapture cap;
    // The log capture has to exist before this call, since the message is written during create.
    ProgressTimer* empty = ProgressTimer::create(nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(cap.contains("ProgressTimer"));
    EXPECT_EQ(empty->getContentSize(), Size::ZERO);
    empty->setPercentage(50);
    // Half progress on a timer of zero size must give no polygon at all, not one with all its
    // points in the same place.
    EXPECT_TRUE(empty->getRadialPolygon().empty());
}

TEST_F(NodesTest, ProgressTimerShapes)
{
    ProgressTimer* timer = ProgressTimer::create(sizedSprite(Size(100, 40)));
    timer->setType(ProgressTimer::Type::BAR);
    // The rate says which axes shrink, and an axis with rate 0 keeps its full length. The midpoint
    // places what is left: origin = midpoint * (full - shown). For 25% from the right edge, the
    // width is 100 * 0.25 = 25 and x is 1 * (100 - 25) = 75.
    struct BarCase {
        Vec2 midpoint;
        Vec2 rate;
        float percent;
        Rect rect;
    } bars[] = {
        {{0, 0}, {1, 0}, 50, {0, 0, 50, 40}},     // grows rightwards from the left edge
        {{1, 0}, {1, 0}, 25, {75, 0, 25, 40}},    // grows leftwards from the right edge
        {{0, 0}, {0, 1}, 50, {0, 0, 100, 20}},    // grows upwards
        {{0.5f, 0.5f}, {1, 1}, 50, {25, 10, 50, 20}}, // grows out from the centre
        {{0, 0}, {1, 0}, 0, {0, 0, 0, 40}},
    };
    for (const BarCase& c : bars) {
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setPercentage(c.percent);
        Rect r = timer->getBarRect();
        EXPECT_NEAR(r.origin.x, c.rect.origin.x, 1e-3);
        EXPECT_NEAR(r.origin.y, c.rect.origin.y, 1e-3);
        EXPECT_NEAR(r.size.width, c.rect.size.width, 1e-3);
        EXPECT_NEAR(r.size.height, c.rect.size.height, 1e-3);
    }

    timer->setType(ProgressTimer::Type::RADIAL);
    timer->setMidpoint(Vec2(0.5f, 0.5f));
    // A fan starts with the centre, then the top middle, then follows the edge and adds each
    // corner it passes. At 100% it returns to the top middle, giving centre, start, four corners
    // and end: seven points. At 0% it is empty.
    struct RadialCase {
        float percent;
        bool reverse;
        std::vector<Vec2> fan;
    } radials[] = {
        {0, false, {}},
        {25, false, {{50, 20}, {50, 40}, {100, 40}, {100, 20}}},  // twelve to three o'clock
        {25, true, {{50, 20}, {50, 40}, {0, 40}, {0, 20}}},       // twelve to nine o'clock
        {50, false, {{50, 20}, {50, 40}, {100, 40}, {100, 0}, {50, 0}}},
        {100, false, {{50, 20}, {50, 40}, {100, 40}, {100, 0}, {0, 0}, {0, 40}, {50, 40}}},
    };
    for (const RadialCase& c : radials) {
        timer->setReverseDirection(c.reverse);
        timer->setPercentage(c.percent);
        std::vector<Vec2> fan = timer->getRadialPolygon();
        // Stops the test on a mismatch, because the loop below indexes both lists with the same i.
        ASSERT_EQ(fan.size(), c.fan.size()) << c.percent << "%";
        for (size_t i = 0; i < fan.size(); ++i) {
            EXPECT_NEAR(fan[i].x, c.fan[i].x, 1e-3) << c.percent << "% point " << i;
            EXPECT_NEAR(fan[i].y, c.fan[i].y, 1e-3) << c.percent << "% point " << i;
        }
    }
}

TEST_F(NodesTest, ProgressActionReadsAnimatedPercentage)
{
    ProgressTimer* timer = ProgressTimer::create(sizedSprite(Size(10, 10)));
    scene->addChild(timer);
    timer->runAction(ProbeAction::create(1.0f));
    Director::getInstance()->stepSeconds(0.5);
    // The tolerance allows for whole frames: at 60 frames a second, one frame of a 1 s action is
    // about 1.7%.
    EXPECT_NEAR(timer->getPercentage(), 50, 2);
    Director::getInstance()->stepSeconds(1.0);
    // Exact, because the run has passed its end and update was clamped to 1.
    EXPECT_EQ(timer->getPercentage(), 100);
}

TEST_F(NodesTest, ClippingStencilIsPlacedUnderTheClipperAndRunsItsActions)
{
    auto* stencil = Node::create();
    stencil->setContentSize(Size(40, 40));
    stencil->setPosition(10, 5);
    auto* inner = Node::create();
    inner->setPosition(1, 1);
    stencil->addChild(inner);
    // 100 seconds is far longer than the few frames stepped here, so the probe cannot finish and
    // stop counting by itself.
    auto* probe = ProbeAction::create(100);
    // Keeps steps readable even if the node lets go of the action.
    RefPtr<ProbeAction> keepProbe(probe);
    inner->runAction(probe); // before entering: waits

    ClippingNode* clip = ClippingNode::create(stencil);
    ASSERT_NE(clip, nullptr);
    // Frames are stepped before the clipping node has a parent, and it is used up to its removal,
    // so the test holds it itself.
    RefPtr<ClippingNode> keepClip(clip);
    EXPECT_STREQ(clip->getKind(), "ClippingNode");
    clip->setPosition(100, 200);
    clip->setScale(2);
    clip->setInverted(true);
    clip->setAlphaThreshold(3);
    EXPECT_TRUE(clip->isInverted());
    EXPECT_EQ(clip->getAlphaThreshold(), 1);

    Director::getInstance()->stepFrames(2);
    // Frames have passed, but an action on a node outside the running scene must not advance.
    EXPECT_EQ(probe->steps, 0);

    scene->addChild(clip);
    EXPECT_EQ(clip->getStencil(), stencil);
    EXPECT_EQ(stencil->getParent(), clip);
    // The stencil has the clipping node as its parent yet is not counted among its children.
    EXPECT_EQ(clip->getChildrenCount(), 0u);
    EXPECT_EQ(stencil->getScene(), scene);
    EXPECT_TRUE(inner->isRunning());
    // World transform goes through the clipping node: 100 + 2 * (10 + 1), 200 + 2 * (5 + 1).
    Vec2 world = inner->convertToWorldSpace(Vec2::ZERO);
    EXPECT_FLOAT_EQ(world.x, 122);
    EXPECT_FLOAT_EQ(world.y, 212);
    // The way back: (120 - 100) / 2 - 10 = 0 and (210 - 200) / 2 - 5 = 0.
    EXPECT_EQ(stencil->convertToNodeSpace(Vec2(120, 210)), Vec2::ZERO);
    // (150, 250) is (25, 25) inside the clipping node, and the stencil's box there runs from (10,
    // 5) to (50, 45).
    EXPECT_TRUE(stencil->getBoundingBox().containsPoint(clip->convertToNodeSpace(Vec2(150, 250))));

    Director::getInstance()->stepFrames(3);
    EXPECT_EQ(probe->steps, 3);

    // Removing the clipping node exits and cleans up the stencil too.
    RefPtr<Node> keep(stencil);
    clip->removeFromParent();
    EXPECT_FALSE(inner->isRunning());
    Director::getInstance()->stepFrames(2);
    EXPECT_EQ(inner->getNumberOfRunningActions(), 0u);
}

TEST_F(NodesTest, ClippingStencilCanBeReplacedOrRemoved)
{
    auto* first = Node::create();
    auto* second = Node::create();
    ClippingNode* clip = ClippingNode::create(first);
    scene->addChild(clip);
    // Replacing the stencil drops the clipping node's hold on it, and the test goes on to use it.
    RefPtr<Node> keepFirst(first);

    clip->setStencil(second);
    EXPECT_FALSE(first->isRunning());
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_TRUE(second->isRunning());
    EXPECT_EQ(second->getParent(), clip);

    // A stencil that already has a parent is taken from it.
    platform::LogCapture cap;
    scene->addChild(first);
    clip->setStencil(first);
    EXPECT_TRUE(cap.contains("already has a parent"));
    EXPECT_EQ(first->getParent(), clip);
    // The scene held two children before setStencil; only the clipping node is left, so the
    // stencil really moved.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_TRUE(first->isRunning());

    first->removeFromParent();
    // A stencil can also leave through its own removeFromParent, and the clipping node must then
    // forget it instead of keeping a stale pointer.
    EXPECT_EQ(clip->getStencil(), nullptr);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_FALSE(first->isRunning());

    // A stencil containing its own clipping node would make a loop.
    auto* holder = Node::create();
    ClippingNode* loop = ClippingNode::create();
    holder->addChild(loop);
    loop->setStencil(holder);
    // The request is refused and the stencil stays null. If it were accepted, a walk up the
    // parents or down the tree would never end.
    EXPECT_EQ(loop->getStencil(), nullptr);
    EXPECT_TRUE(cap.contains("contains the clipping node"));
}

TEST_F(NodesTest, DrawNodeKeepsPrimitivesInOrder)
{
    DrawNode* d = DrawNode::create();
    EXPECT_STREQ(d->getKind(), "DrawNode");
    const Color4F red(1, 0, 0, 1), blue(0, 0, 1, 0.5f);
    d->drawSolidRect(Vec2(0, 0), Vec2(10, 20), red);
    d->drawRect(Vec2(1, 2), Vec2(3, 4), blue);
    d->drawDot(Vec2(5, 5), 3, red);
    d->drawSolidCircle(Vec2(7, 8), 9, 0.5f, 24, blue);
    Vec2 tri[] = {{0, 0}, {10, 0}, {5, 8}};
    d->drawPolygon(tri, 3, red, 2, blue);
    d->drawLine(Vec2(0, 0), Vec2(30, 40), blue);

    using K = DrawNode::Kind;
    // Rectangles are passed as two opposite corners but stored as four points, starting at the
    // first corner and going round through (x2, y1). Dots and circles store just their centre,
    // with the size in radius.
    struct Want {
        K kind;
        std::vector<Vec2> points;
        float radius;
    } want[] = {
        {K::SOLID_RECT, {{0, 0}, {10, 0}, {10, 20}, {0, 20}}, 0},
        {K::RECT, {{1, 2}, {3, 2}, {3, 4}, {1, 4}}, 0},
        {K::DOT, {{5, 5}}, 3},
        {K::SOLID_CIRCLE, {{7, 8}}, 9},
        {K::POLYGON, {{0, 0}, {10, 0}, {5, 8}}, 0},
        {K::LINE, {{0, 0}, {30, 40}}, 0},
    };
    // A reference to the node's own list, so the size check after the rejected polygons sees the
    // current contents.
    const auto& prims = d->getPrimitives();
    ASSERT_EQ(prims.size(), std::size(want));
    for (size_t i = 0; i < prims.size(); ++i) {
        EXPECT_EQ(prims[i].kind, want[i].kind) << i;
        EXPECT_EQ(prims[i].points, want[i].points) << i;
        EXPECT_EQ(prims[i].radius, want[i].radius) << i;
    }
    EXPECT_EQ(prims[3].segments, 24u);
    EXPECT_EQ(prims[3].angle, 0.5f);
    EXPECT_EQ(prims[4].lineWidth, 2);
    EXPECT_EQ(prims[4].lineColor.b, 1);
    EXPECT_EQ(prims[0].fillColor.r, 1);

    platform::LogCapture cap;
    // Two points, then a null array: each call is logged once and adds nothing.
    d->drawPolygon(tri, 2, red, 0, red);
    d->drawPolygon(nullptr, 3, red, 0, red);
    EXPECT_EQ(cap.count("drawPolygon"), 2u);
    EXPECT_EQ(prims.size(), std::size(want));

    d->clear();
    EXPECT_TRUE(d->getPrimitives().empty());
}

} // namespace

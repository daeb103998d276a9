// The level-start banner: dim layer, mascot with the target panel, icons and
// amounts laid out by the number of targets, its timings, none on a duel.
#include "support/BoardHarness.h"

#include "engine/audio/AudioEngine.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace {

// A test board with GameKernel's own interface. TestKernel sits between the two classes, so initUi
// names the GameKernel version outright instead of inheriting the nearer one.
class DisplayKernel : public TestKernel {
public:
    static DisplayKernel* create(int c, int r, const BoardSetup& s)
    {
        return engine::createWithInit<DisplayKernel>(c, r, s);
    }
    void initUi() override { GameKernel::initUi(); }
};

// Steps that make up one second. Products with it are cut to whole steps: 1.1 s gives 52 (from
// 52.8) and 0.15 s gives 7 (from 7.2).
constexpr int kFps = 48;

class LevelBanner : public BoardTest {
protected:
    // Hangs a started 3 x 3 board in the scene and also stores it in the fixture's kernel. When
    // the board does not start, the failure is recorded and null comes back, so callers check the
    // pointer before they use it.
    GameKernel* makeDisplay(std::vector<CollectTarget> targets, int mode = MODE_COLLECT)
    {
        BoardSetup setup;
        setup.targets = std::move(targets);
        setup.mode = mode;
        auto* k = DisplayKernel::create(3, 3, setup);
        if (!k) {
            ADD_FAILURE() << "the board did not start";
            return nullptr;
        }
        scene->addChild(k, 2, "GameKernel");
        kernel = k;
        k->layout({"1 2 3", "2 3 1", "3 1 2"});
        k->canTouch = false; // the opening step turns input on
        return k;
    }
    static engine::Sprite* mascot(GameKernel* k)
    {
        // Looks at direct children only and knows the mascot by its picture; null means that no
        // banner is up.
        for (engine::Node* c : k->getChildren()) {
            auto* s = dynamic_cast<engine::Sprite*>(c);
            if (s && s->getPictureName() == "game/cat3.png") {
                return s;
            }
        }
        return nullptr;
    }
    static engine::LayerColor* dim(GameKernel* k)
    {
        for (engine::Node* c : k->getChildren()) {
            // Type and z-order together pick out the layer, which lies one below the mascot's z of
            // 51.
            if (auto* l = dynamic_cast<engine::LayerColor*>(c); l && l->getLocalZOrder() == 50) {
                return l;
            }
        }
        return nullptr;
    }
    static int effects(const std::string& file)
    {
        const auto& j = engine::AudioEngine::getInstance()->journal();
        // Whole journal entries are compared, so the name must carry its folder to be counted.
        return static_cast<int>(std::count(j.begin(), j.end(), "effect " + file));
    }
};

TEST_F(LevelBanner, IconsAndAmountsLaidOutByTheNumberOfTargets)
{
    const std::vector<CollectTarget> all = {{13, 5}, {21, 12}, {41, 7}, {62, 3}};
    // x offsets from the mascot's centre, per n.
    const std::vector<std::vector<float>> dx = {{}, {100}, {10, 210}, {-50, 100, 250}, {-70, 50, 170, 290}};
    for (int n = 0; n <= 4; ++n) {
        SCOPED_TRACE(n);
        // Each round takes the first n targets, so n = 2 expects the amounts 5 and 12. The amounts
        // all differ, so a label on the wrong icon would be noticed.
        GameKernel* k = makeDisplay(std::vector<CollectTarget>(all.begin(), all.begin() + n));
        ASSERT_TRUE(k);
        // Called directly, without stepping, so the checks below see the mascot where it starts:
        // centred, 150 above the window's top edge.
        k->showTarget(0);
        engine::Sprite* m = mascot(k);
        ASSERT_TRUE(m);
        const engine::Size ms = m->getContentSize();
        EXPECT_EQ(m->getLocalZOrder(), 51);
        EXPECT_EQ(m->getPosition(), engine::Vec2(k->winSize.width / 2, k->winSize.height + 150));
        EXPECT_FLOAT_EQ(m->getScaleX(), k->winSize.width / 720);
        std::vector<engine::Sprite*> icons;
        engine::Sprite* panel = nullptr;
        for (engine::Node* c : m->getChildren()) {
            auto* s = dynamic_cast<engine::Sprite*>(c);
            if (!s) {
                continue;
            }
            if (s->getPictureName() == "game/Target.png") {
                panel = s;
            } else if (s->getLocalZOrder() == 52) {
                // Icons are kept in child order, which lets icon i be checked against target i.
                icons.push_back(s);
            }
        }
        ASSERT_TRUE(panel); // also with no targets
        EXPECT_EQ(panel->getLocalZOrder(), 51);
        EXPECT_EQ(panel->getPosition(), engine::Vec2(ms.width * 2 / 3, ms.height / 2));
        ASSERT_EQ(static_cast<int>(icons.size()), n);
        for (int i = 0; i < n; ++i) {
            // The offset is in the mascot's own coordinates, before its scale. With three targets
            // the first icon stands 50 left of the mascot's middle and the last 250 right of it.
            EXPECT_FLOAT_EQ(icons[i]->getPositionX(), ms.width / 2 + dx[n][i]) << i;
            EXPECT_FLOAT_EQ(icons[i]->getPositionY(), ms.height / 2 - 80) << i;
            engine::ui::Text* amount = nullptr;
            for (engine::Node* c : icons[i]->getChildren()) {
                amount = amount ? amount : dynamic_cast<engine::ui::Text*>(c);
            }
            ASSERT_TRUE(amount) << i;
            EXPECT_EQ(amount->getString(), std::to_string(all[i].count));
            EXPECT_FLOAT_EQ(amount->getScaleX(), 1.2f);
            EXPECT_EQ(amount->getPosition(), engine::Vec2(icons[i]->getContentSize().width / 2, -15));
            EXPECT_EQ(k->targetLeft[i], all[i].count);
            EXPECT_EQ(k->targetShown[i], all[i].count);
        }
        ASSERT_TRUE(dim(k));
        // The board goes before the next round, which builds its own with one target more.
        k->removeFromParent();
    }
}

TEST_F(LevelBanner, ShowsAtOnePointTwoSecondsAndIsGoneOnePointSixLater)
{
    GameKernel* k = makeDisplay({{13, 5}});
    ASSERT_TRUE(k);
    engine::AudioEngine::getInstance()->clearJournal();
    // 52 steps are about 1.08 s, still short of the banner's start at 1.2 s.
    step(static_cast<int>(1.1 * kFps));
    EXPECT_EQ(mascot(k), nullptr);
    EXPECT_EQ(effects("music/target_1.mp3"), 0);
    // Seven more steps make 59, about 1.23 s, so the banner has just begun.
    step(static_cast<int>(0.15 * kFps));
    engine::Sprite* m = mascot(k);
    engine::LayerColor* shade = dim(k);
    ASSERT_TRUE(m && shade);
    EXPECT_EQ(effects("music/target_1.mp3"), 1);
    // These references keep both nodes alive once the banner takes them off the board; without
    // them the getParent checks at the end could read freed memory.
    engine::RefPtr<engine::Sprite> keepMascot(m);
    engine::RefPtr<engine::LayerColor> keepShade(shade);
    // Banner time from here on (it started within the last frame or so).
    step(static_cast<int>(0.3 * kFps));
    EXPECT_EQ(shade->getOpacity(), 150);
    EXPECT_EQ(m->getPosition(), engine::Vec2(k->winSize.width / 2, k->winSize.height / 2));
    step(static_cast<int>(0.9 * kFps));
    EXPECT_EQ(m->getPosition(), engine::Vec2(k->winSize.width / 2, k->winSize.height / 2));
    EXPECT_EQ(shade->getOpacity(), 150);
    // 14 + 43 + 24 = 81 steps, about 1.69 s since the banner was seen, which is past its 1.6 s.
    step(static_cast<int>(0.5 * kFps));
    EXPECT_EQ(m->getParent(), nullptr);
    EXPECT_EQ(shade->getParent(), nullptr);
    EXPECT_EQ(mascot(k), nullptr);
    EXPECT_FALSE(k->canTouch); // input comes only with the opening step
}

TEST_F(LevelBanner, DuelShowsNone)
{
    GameKernel* k = makeDisplay({{13, 5}}, MODE_DUEL);
    ASSERT_TRUE(k);
    engine::AudioEngine::getInstance()->clearJournal();
    k->showTarget(0);
    // 72 steps go beyond the 1.2 s start as well, so neither the direct call nor the board's own
    // opening may bring up a banner.
    step(static_cast<int>(1.5 * kFps));
    EXPECT_EQ(mascot(k), nullptr);
    EXPECT_EQ(dim(k), nullptr);
    EXPECT_EQ(effects("music/target_1.mp3"), 0);
}

} // namespace

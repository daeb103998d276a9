// Switch answers reach the screen that asked, with several screens waiting at
// once: the pre-level pop-up (rate button, video start), the lives pop-up
// inside it (its video) and the coin shop on the map (its "removead" badges),
// all asking before any answer, two of them the same switch. The Java side
// answers at once inside each question, later, or never (and then the host's
// answers arrive in another order).
#include "support/MapPopupFixture.h"

#include "level/PlayLayer.h"
#include "map/LifeLayer.h"
#include "map/ShopLayer.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::DeliveryMode;
using platform::JavaSide;

struct RoutingCase {
    const char* name;
    DeliveryMode delivery;
    bool javaAnswers; // false: the config never answers; the answers are sent afterwards
};

void PrintTo(const RoutingCase& c, std::ostream* os)
{
    *os << c.name;
}

// The rate button and the shop's badges are up until a 0 takes them away;
// the video buttons are hidden until a 1 offers them.
const std::map<std::string, int> kAnswers = {{"showMarket", 0}, {"incentive_ad", 1}, {"removead", 0}};

class SwitchRoutingTest : public MapPopupTest, public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(SwitchRoutingTest, EveryScreenActsOnItsOwnAnswers)
{
    const RoutingCase& c = GetParam();
    auto& store = engine::PlayerStore::getInstance();
    store.setIntegerForKey("maxlevel", 20);
    for (const char* grade : {"out_tool_grade_1", "out_tool_grade_2", "out_tool_grade_3"}) {
        store.setBoolForKey(grade, true);
    }
    LevelScene::curLevel = 20;
    configure([&](platform::JavaSideConfig& cfg) {
        cfg.delivery = c.delivery;
        // Each answer turns its screen away from what it shows before any answer.
        for (const auto& [name, value] : kAnswers) {
            cfg.switches[name] = c.javaAnswers ? std::optional<int>(value) : std::nullopt;
        }
        cfg.video.ready = true;
    });

    LevelScene::popLayer = true;
    PlayLayer* play = PlayLayer::create();
    ASSERT_NE(play, nullptr);
    map->addChild(play, PlayLayer::kZ, PlayLayer::kTag);
    LifeLayer* lives = LifeLayer::create();
    ASSERT_NE(lives, nullptr);
    play->addChild(lives, 500, 10002);
    ShopLayer* shop = ShopLayer::create();
    ASSERT_NE(shop, nullptr);
    map->addChild(shop, 501, 10001);
    step();
    EXPECT_EQ(calls("isOpen"), (std::vector<std::string>{R"(["showMarket"])", R"(["incentive_ad"])",
                                                          R"(["incentive_ad"])", R"(["removead"])"}));

    if (!c.javaAnswers) {
        // The host's answers, in another order than the questions.
        for (const char* name : {"showMarket", "removead", "incentive_ad", "incentive_ad"}) {
            JavaSide::schedule("isOpenCallBack", nlohmann::json::array({name, kAnswers.at(name)}));
        }
    }
    platform::LogCapture log;
    answer();
    step();

    ASSERT_NE(play->rateButton, nullptr);
    EXPECT_FALSE(play->rateButton->isVisible()) << "the pre-level pop-up's rate question";
    ASSERT_NE(play->videoButton, nullptr);
    EXPECT_TRUE(play->videoButton->isVisible()) << "the pre-level pop-up's video question";
    ASSERT_NE(lives->btnVideo, nullptr);
    EXPECT_TRUE(lives->btnVideo->isVisible()) << "the lives pop-up's video question";
    for (engine::Node* badge : shop->noAdBadges) {
        ASSERT_NE(badge, nullptr);
        EXPECT_FALSE(badge->isVisible()) << "the shop's removead question";
    }
    EXPECT_FALSE(log.contains("not asked for"));
    EXPECT_FALSE(log.contains("no question of ours"));
    EXPECT_FALSE(log.contains("has no receiver"));
    EXPECT_EQ(SDKUtil::getInstance()->pendingSwitchQuestions(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Deliveries, SwitchRoutingTest,
                         ::testing::Values(RoutingCase{"atOnce", DeliveryMode::Immediate, true},
                                           RoutingCase{"later", DeliveryMode::Manual, true},
                                           RoutingCase{"neverThenTheHost", DeliveryMode::Manual, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MapPopupTest, AScreenClosedBeforeItsAnswerLeavesTheAnswerToTheNextAsker)
{
    configure([](platform::JavaSideConfig& cfg) { cfg.switches["incentive_ad"] = std::nullopt; });
    LevelScene::popLayer = true;
    LifeLayer* first = LifeLayer::create();
    ASSERT_NE(first, nullptr);
    map->addChild(first, 500, 10002);
    step();
    first->removeFromParent(); // closed while its question waits
    step();
    LifeLayer* second = LifeLayer::create();
    ASSERT_NE(second, nullptr);
    map->addChild(second, 500, 10002);
    step();
    EXPECT_EQ(SDKUtil::getInstance()->pendingSwitchQuestions("incentive_ad"), 1u);

    JavaSide::schedule("isOpenCallBack", nlohmann::json::array({"incentive_ad", 1}));
    answer();
    EXPECT_TRUE(second->btnVideo->isVisible());
}

} // namespace

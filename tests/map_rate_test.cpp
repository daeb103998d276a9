// The rate prompt on the map: the store page, the mark and its 5 coins saved
// together once per opening, the show and the close that hands the map back
// to its queue, once.
#include "support/MapPopupFixture.h"

#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "map/RateLayer.h"

#include <fstream>

namespace {

using platform::JavaSide;

// Starts each test with 20 coins in memory and on disk, so 25 means the prize was paid once, 30
// that it was paid twice and 20 that it was not paid.
class RateTest : public MapPopupTest {
protected:
    void SetUp() override
    {
        MapPopupTest::SetUp();
        setCoins(20);
        flush();
    }
    void TearDown() override
    {
        // Dropped before the base fixture tears down, so the prompt does not outlive the map and
        // engine state it was opened on.
        held = nullptr;
        MapPopupTest::TearDown();
    }
    // As the queue opens it.
    RateLayer* open()
    {
        LevelScene::popLayer = true;
        RateLayer* rate = RateLayer::create();
        // A non-fatal check, because GoogleTest's ASSERT macros return without a value and cannot
        // be used in a function that returns a pointer. Callers must test the result for null.
        EXPECT_NE(rate, nullptr);
        if (rate) {
            map->addChild(rate, 500, 10008);
            held = rate;
        }
        step();
        return rate;
    }
    // The store page opened: Java's answer to the rate tap.
    RateLayer* rated()
    {
        RateLayer* rate = open();
        if (rate) {
            tap(rate->rateButton);
            // Clears the tap's own calls, so what calls() finds later was sent from the answer on.
            JavaSide::clearJournal();
            answer();
        }
        return rate;
    }
    std::string savedText(const std::string& key) const { return storedValue(storePath, key); }
    // Enters where Java's report arrives, without a request before it, to act out a repeated or
    // late report.
    static void storePageAgain() { SDKUtil::getInstance()->onRateAnswer(); }

    // Keeps the prompt alive after it leaves the map, so a test can still ask for its parent.
    engine::RefPtr<RateLayer> held;
};

// ---------------------------------------------------------------- the store page and the prize

TEST_F(RateTest, RateTapOpensTheStorePage)
{
    RateLayer* rate = open();
    ASSERT_NE(rate, nullptr);
    platform::LogCapture log;
    tap(rate->rateButton);
    EXPECT_EQ(calls("gotoMarket").size(), 1u);
    const auto lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "rate"), 1);
    EXPECT_FALSE(LevelScene::rewarding) << "nothing until the page is reported open";
}

TEST_F(RateTest, MarkAndCoinsAreSavedTogetherWhenTheCoinsArrive)
{
    RateLayer* rate = rated();
    ASSERT_NE(rate, nullptr);
    EXPECT_TRUE(rate->rated);
    EXPECT_TRUE(LevelScene::rewarding);

    wait(1.0);
    // Forces everything pending to disk in the middle of the show. An empty mark afterwards means
    // it has not even been set in memory, so a game killed here loses both the mark and the coins,
    // not just the coins.
    flush(); // the store page sent the game to the background, which flushes
    EXPECT_EQ(savedText("has_aready_rate"), "") << "a mark on disk without its coins";
    // 2.1 s after the report nothing is stored yet; 0.15 s later the mark and the 25 coins are
    // there together.
    wait(1.1);
    EXPECT_EQ(savedText("has_aready_rate"), "");
    EXPECT_EQ(saved("coin"), 20);
    EXPECT_EQ(coins(), 20);
    wait(0.15); // 2.25 s after the page was reported
    EXPECT_EQ(savedText("has_aready_rate"), "true");
    EXPECT_EQ(saved("coin"), 25);
    EXPECT_EQ(calls("UMSaveProps"), std::vector<std::string>{R"(["[{\"propsId\":\"coin\",\"propsLeft\":25}]","reward",""])"});
}

TEST_F(RateTest, ShowRunsUnderItsCurtainAndClosesThePrompt)
{
    RateLayer* rate = rated();
    ASSERT_NE(rate, nullptr);
    // The curtain takes touches at order 520, above the prompt's own nodes, and the coin picture
    // goes one step higher at 521.
    auto shade = childrenOf<engine::ui::Layout>(rate);
    ASSERT_EQ(shade.size(), 1u);
    EXPECT_EQ(shade[0]->getLocalZOrder(), 520);
    EXPECT_EQ(shade[0]->getBackGroundColorOpacity(), 100);
    EXPECT_TRUE(shade[0]->isTouchEnabled());
    auto shown = childrenOf<engine::Sprite>(rate);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back()->getLocalZOrder(), 521);

    // The coins are in by 2.25 s, but rewarding holds until the picture has gone. popLayer holds
    // longer still, through the pop-out.
    wait(2.3);
    EXPECT_TRUE(LevelScene::rewarding);
    EXPECT_TRUE(LevelScene::popLayer);
    wait(0.15); // 2.45 s: the coin picture has gone
    EXPECT_FALSE(LevelScene::rewarding);
    EXPECT_TRUE(LevelScene::popLayer) << "the queue is handed the map after the pop-out";
    wait(0.35);
    EXPECT_EQ(rate->getParent(), nullptr);
    // The queue's next opening, once, holds the map.
    EXPECT_EQ(preLevelPopups(), 1u);
    EXPECT_TRUE(LevelScene::popLayer);
}

// Each case sends a further report at another moment of the show, and the balance, the saved coins
// and the number of reports to Java must all show a single payment.
TEST_F(RateTest, PaysOnceWhateverArrivesTwice)
{
    const struct {
        const char* what;
        std::function<void(RateLayer*)> again;
    } cases[] = {
        {"a second store page report", [](RateLayer*) { storePageAgain(); }},
        {"a rate tap during the show",
         [](RateLayer* r) {
             tap(r->rateButton);
             answer();
         }},
        {"reports at once and in the middle of the show",
         [](RateLayer*) {
             storePageAgain();
             wait(1.0);
             storePageAgain();
         }},
    };
    for (const auto& c : cases) {
        setCoins(20);
        // The previous case's payment set the mark, so it is taken back along with the coins.
        engine::PlayerStore::getInstance().setBoolForKey("has_aready_rate", false);
        flush();
        RateLayer* rate = rated();
        ASSERT_NE(rate, nullptr);
        c.again(rate);
        wait(3.0);
        EXPECT_EQ(coins(), 25) << c.what;
        EXPECT_EQ(saved("coin"), 25) << c.what;
        EXPECT_EQ(calls("UMSaveProps").size(), 1u) << c.what;
        EXPECT_EQ(rate->getParent(), nullptr) << c.what;
        EXPECT_FALSE(LevelScene::rewarding) << c.what;
        storePageAgain(); // the prompt has gone: nobody to pay
        EXPECT_EQ(coins(), 25) << c.what;
    }
}

TEST_F(RateTest, TwoTapsBeforeTheAnswerStillPayOnce)
{
    RateLayer* rate = open();
    ASSERT_NE(rate, nullptr);
    // Both taps send a request, so the single payment has to be ensured when the reports come in,
    // not at the button.
    doubleTap(rate->rateButton);
    EXPECT_EQ(calls("gotoMarket").size(), 2u);
    answer(); // two reports, one per request
    wait(3.0);
    EXPECT_EQ(coins(), 25);
    EXPECT_EQ(saved("coin"), 25);
}

// ---------------------------------------------------------------- the close

TEST_F(RateTest, ClosingWithoutRatingMarksNothing)
{
    RateLayer* rate = open();
    ASSERT_NE(rate, nullptr);
    tap(rate->closeButton);
    EXPECT_TRUE(LevelScene::popLayer) << "cleared after the pop-out";
    wait(0.35);
    EXPECT_FALSE(LevelScene::popLayer);
    EXPECT_EQ(rate->getParent(), nullptr);
    EXPECT_FALSE(engine::PlayerStore::getInstance().getBoolForKey("has_aready_rate", false));
    EXPECT_EQ(coins(), 20);
}

TEST_F(RateTest, CloseRunsOnceUnderRepeatedTaps)
{
    RateLayer* rate = open();
    ASSERT_NE(rate, nullptr);
    // A pop-in still running would be counted along with the pop-out in the number of actions
    // checked below.
    wait(0.3); // the pop-in is over
    doubleTap(rate->closeButton);
    EXPECT_EQ(rate->root->getNumberOfRunningActions(), 1u) << "one pop-out, so one hand-over to the queue";
    EXPECT_FALSE(rate->closeButton->isTouchEnabled());
    wait(0.35);
    EXPECT_EQ(rate->getParent(), nullptr);
    EXPECT_FALSE(LevelScene::popLayer);
}

TEST_F(RateTest, StorePageReportedAfterTheCloseTapGivesNothing)
{
    RateLayer* rate = open();
    ASSERT_NE(rate, nullptr);
    // The request is out before the close tap, but its report arrives after it. The close wins: no
    // show starts, and neither mark nor coins are stored.
    tap(rate->rateButton);
    tap(rate->closeButton);
    answer();
    wait(3.0);
    EXPECT_EQ(rate->getParent(), nullptr);
    EXPECT_FALSE(LevelScene::rewarding);
    EXPECT_EQ(saved("coin"), 20);
    EXPECT_EQ(savedText("has_aready_rate"), "");
}

TEST_F(RateTest, NoAnswerFromTheStorePageLeavesThePromptOpenAndClosable)
{
    // Java takes the request but reports nothing back, so the prompt must not lock itself while it
    // waits.
    configure([](platform::JavaSideConfig& c) { c.marketAnswers = false; });
    RateLayer* rate = open();
    ASSERT_NE(rate, nullptr);
    tap(rate->rateButton);
    answer();
    wait(3.0);
    EXPECT_EQ(rate->getParent(), map);
    EXPECT_FALSE(LevelScene::rewarding);
    tap(rate->closeButton);
    wait(0.35);
    EXPECT_EQ(rate->getParent(), nullptr);
    EXPECT_EQ(coins(), 20);
}

TEST_F(RateTest, TakenAwayMidShowReleasesTheMapAndPaysNothing)
{
    RateLayer* rate = rated();
    ASSERT_NE(rate, nullptr);
    wait(1.0);
    // 1 s in is well before the payment at about 2.25 s. held still keeps the prompt alive, so
    // rewarding must be released as it leaves the scene, not in its destructor. The flag is static
    // and would otherwise stay set for the next map.
    director()->replaceScene(engine::Scene::create());
    step();
    EXPECT_FALSE(LevelScene::rewarding);
    EXPECT_EQ(saved("coin"), 20);
    EXPECT_EQ(savedText("has_aready_rate"), "");
}

// ---------------------------------------------------------------- bad layout

TEST_F(RateTest, AMissingLayoutOrNodeGivesNoPromptAndSaysWhich)
{
    const std::filesystem::path empty = makeTempDir("rate-nolayout");
    // One root has no layout file at all. The other has one that loads but holds just bg and
    // btnRate, so create() gets past the loading and stops at btnClose.
    const std::filesystem::path partial = makeTempDir("rate-partial");
    std::filesystem::create_directories(partial / "csb");
    std::ofstream(partial / "csb/rate_layer.csb") << R"({"root": {"kind": "Node", "name": "x", "children": [
        {"kind": "Sprite", "name": "bg", "children": [{"kind": "Button", "name": "btnRate"}]}]}})";
    const struct {
        std::filesystem::path root;
        const char* line;
    } cases[] = {{empty, "RateLayer: cannot load csb/rate_layer.csb"},
                 {partial, "RateLayer: csb/rate_layer.csb has no node \"btnClose\""}};
    for (const auto& c : cases) {
        engine::FileUtils::getInstance().setAssetRoot(c.root.string());
        platform::LogCapture log;
        // create() returns null in both cases instead of a half-built prompt, and the log line
        // names the file or the node that was missing.
        EXPECT_EQ(RateLayer::create(), nullptr) << c.line;
        EXPECT_TRUE(log.contains(c.line)) << c.line;
    }
    std::filesystem::remove_all(empty);
    std::filesystem::remove_all(partial);
}

} // namespace

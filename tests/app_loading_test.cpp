// The loading screen: its pace and progress bar, a failed atlas page, the
// sound switches it copies, and its two exits (level 1 on the very first
// start, the title afterwards).
#include "support/AppStartFixture.h"

#include "app/TimeRecorder.h"
#include "engine/particles/Particles.h"
#include "engine/assets/PictureManifest.h"
#include "engine/scene/ProgressTimer.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Adds nothing to the shared fixture; the separate name gives these tests a suite of their own
// beside the parameterised one further down.
class LoadingTest : public AppStartTest {};

// Steps the scene frame by frame and notes when each item arrives. Eleven atlases and 29 armatures
// make 40 items, so each is worth 100 / 40 = 2.5 percent of the bar.
TEST_F(LoadingTest, BarShowsTwoAndAHalfPercentPerItemAndIsFullWithTheLastArmature)
{
    // Taken before the scene runs, so all times below count from here and not from whatever the
    // director's clock already holds.
    const double start = director()->getTotalTime();
    director()->runWithScene(LoadingScene::createScene());
    step();
    LoadingScene* loading = screen<LoadingScene>();
    ASSERT_NE(loading, nullptr);
    ASSERT_NE(loading->progressBar, nullptr);
    EXPECT_EQ(loading->progressBar->getType(), engine::ProgressTimer::Type::BAR);
    EXPECT_EQ(loading->progressBar->getMidpoint(), engine::Vec2(0, 0.5f));
    EXPECT_EQ(loading->progressBar->getBarChangeRate(), engine::Vec2(1, 0));
    EXPECT_FLOAT_EQ(loading->progressBar->getPercentage(), 0);

    // Opened before the first item can arrive: the counts of 11 and 29 log lines at the end need
    // every one of them captured.
    platform::LogCapture cap;
    std::vector<double> itemTimes; // simulated time at which each item arrived
    int items = 0;
    bool fullBeforeComplete = false;
    // Ends on the 40th item, when another scene takes over, or after 20 simulated seconds, so a
    // stalled loader fails the count below instead of hanging the test.
    while (screen<LoadingScene>() == loading && itemTimes.size() < 40 && director()->getTotalTime() - start < 20) {
        step();
        int now = loading->imagesLoaded + loading->armaturesLoaded;
        if (now != items) {
            // Two items in one frame stop the test here, because itemTimes gets a single entry per
            // frame and the gaps checked later would no longer match the items.
            ASSERT_EQ(now, items + 1) << "one item per tick";
            items = now;
            itemTimes.push_back(director()->getTotalTime() - start);
            EXPECT_FLOAT_EQ(loading->progressBar->getPercentage(), items * 2.5f) << "after item " << items;
            // Looked at in the same frame as the last item: the completion line must not be logged
            // yet, or the bar could have been filled by the completion step itself.
            if (items == 40) {
                fullBeforeComplete = !cap.contains("------- loadComplete ------");
            }
        }
    }
    ASSERT_EQ(items, 40);
    EXPECT_EQ(loading->imagesRequested, 11);
    EXPECT_EQ(loading->imagesLoaded, 11);
    EXPECT_EQ(loading->armaturesLoaded, 29);
    EXPECT_FLOAT_EQ(loading->progressBar->getPercentage(), 100);
    EXPECT_TRUE(fullBeforeComplete) << "the bar is full when the 29th armature is in, before loading completes";

    // The logo's drop and the fades take 1.3 s; then one item per 0.1 s tick.
    const double first = itemTimes.front();
    // 1.3 s plus one tick of 0.1 s puts the first item near 1.4 s; the window around it leaves
    // room for ticks that land on whole frames.
    EXPECT_GT(first, 1.3);
    EXPECT_LT(first, 1.55);
    for (size_t i = 1; i < itemTimes.size(); ++i) {
        // Indices 0 to 10 are the eleven atlases, so index 11 is the first armature and its gap
        // spans the change of timers.
        if (i == 11) {
            continue; // the armatures start on their own timer after the last atlas
        }
        // A tick can only fall on a frame, so a gap may miss 0.1 s by up to 1/48 s: about 0.079 to
        // 0.121 s passes. The extra 1e-6 absorbs rounding.
        EXPECT_NEAR(itemTimes[i] - itemTimes[i - 1], 0.1, 1.0 / 48 + 1e-6) << "item " << i + 1;
    }
    EXPECT_EQ(cap.count("--------loading image ----- "), 11u);
    EXPECT_EQ(cap.count("--------loading armature ----- "), 29u);
    EXPECT_TRUE(cap.contains("--------loading image ----- 6 ------ name: plist/game.plist --------"));
    EXPECT_TRUE(cap.contains("--------loading armature ----- 11 ------ name: ani/jiangpingzhanshi02/jiangpingzhanshi02 --------"));
}

TEST_F(LoadingTest, SetsUpTheSharedCachesWhenComplete)
{
    runLoadingToTheEnd();
    for (const std::string& base : aniNames) {
        // Keeps what follows the last slash: ani/jiangpingzhanshi02/jiangpingzhanshi02 gives
        // jiangpingzhanshi02, the key the armature data is stored under. With no slash, npos + 1
        // wraps to 0 and the whole string stays.
        std::string name = base.substr(base.rfind('/') + 1);
        auto data = engine::ArmatureDataManager::getInstance()->getArmatureData(name);
        ASSERT_NE(data, nullptr) << name;
        // Finding data is not enough, since a placeholder can be registered for an armature whose
        // file is absent.
        EXPECT_FALSE(data->placeholder) << name << " has its stand-in file";
    }
    ASSERT_NE(engine::Armature::create("jiangpingzhanshi02"), nullptr);
    EXPECT_GE(engine::Armature::create("jiangpingzhanshi02")->getAnimation()->getMovementCount(), 1);

    for (const char* name : {"video_boost", "fang", "baoshihua", "jichuxiao", "tool1", "tool3", "lihe1", "lihe2",
                             "lihe3", "kala", "cage", "boom", "dedaojuguang", "color", "paopaodiban", "yunzhongzi"}) {
        EXPECT_NE(SpinAnimation::getInstance()->getSkeletonData(name), nullptr) << name;
    }
    // Ten is what the pool's own preparation creates, so this shows that loading filled the pool
    // and left none of its systems in use.
    EXPECT_EQ(ParticalPool::getInstance()->freeCount(), 10u);
    // The settings menu's frames and one frame of each other atlas.
    for (const char* frame : {"game/btn_music.png", "game/btn_music_x.png", "game/btn_sound.png",
                              "game/btn_sound_x.png", "game/btn_quit.png", "game/game_pause.png", "daily/bg.png",
                              "rate/bg.png"}) {
        EXPECT_TRUE(engine::SpriteFrameCache::getInstance().hasSpriteFrame(frame)) << frame;
    }
    EXPECT_TRUE(audioHas("preload music/clear.mp3"));
}

// The failed page must count as loaded and as failed alike: only then do the images still reach
// 11, the armatures follow and the bar reach 100.
TEST_F(LoadingTest, AnAtlasPageThatFailsToLoadIsCountedAndLoadingStillCompletes)
{
    // A copy of the pack whose manifest has lost the picture of one atlas page.
    fs::path root = fs::temp_directory_path() / ("pralinor_loading_" + std::to_string(::getpid()));
    // Clears leftovers of an earlier run that had the same process id; the recursive copy reports
    // an error when a target file already exists.
    fs::remove_all(root);
    fs::copy(PRALINOR_SOURCE_DIR "/assets", root, fs::copy_options::recursive);
    {
        std::ifstream in(root / "pictures.json");
        nlohmann::json manifest = nlohmann::json::parse(in);
        // erase returns how many keys it removed. Anything but 1 means the entry was not there,
        // and the test would then run on an intact pack.
        ASSERT_EQ(manifest["pictures"].erase("plist/life.png"), 1u);
        // The temporary stream is flushed and closed at the end of this statement, so the manifest
        // is complete on disk before the asset root points to it.
        std::ofstream(root / "pictures.json") << manifest.dump(1);
    }
    engine::FileUtils::getInstance().setAssetRoot(root.string());

    platform::LogCapture cap;
    director()->runWithScene(LoadingScene::createScene());
    step();
    LoadingScene* loading = screen<LoadingScene>();
    ASSERT_NE(loading, nullptr);
    // Holds a reference of its own, because the counters are read after completion, when the
    // director may already be letting go of the scene.
    engine::RefPtr<LoadingScene> keep(loading);
    ASSERT_TRUE(stepUntil([&] { return cap.contains("------- loadComplete ------"); }));

    EXPECT_EQ(loading->imagesFailed(), 1);
    EXPECT_EQ(loading->imagesLoaded, 11);
    EXPECT_FLOAT_EQ(loading->progressBar->getPercentage(), 100);
    EXPECT_TRUE(cap.contains("atlas texture plist/life.png did not load"));
    EXPECT_GE(engine::TextureCache::getInstance().getAsyncFailedCount(), 1u);
    // Its frame list still gives frames (placeholders from the manifest's atlas entry).
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance().hasSpriteFrame("life/bg.png"));
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance().hasSpriteFrame("lose/bg.png"));

    // The order matters: drop this reference, let the director release its scenes, point the asset
    // root back, and delete the folder once nothing refers to it.
    keep.reset();
    director()->reset();
    engine::FileUtils::getInstance().setAssetRoot(PRALINOR_SOURCE_DIR "/assets");
    fs::remove_all(root);
}

// One row: what the store holds before loading and what AudioUtils must hold after it. A switch
// that was never stored counts as on, as the Unset row shows.
struct SwitchCase {
    const char* name;
    std::optional<bool> music, sound; // stored value, nullopt: never stored
    bool wantMusic, wantSound;
};

class LoadingSwitchTest : public AppStartTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(LoadingSwitchTest, CopiesTheStoredSwitchesBeforeAnyMusicStarts)
{
    const SwitchCase& c = GetParam();
    auto& store = engine::PlayerStore::getInstance();
    // Selects the exit to the title, so the run does not go on into level 1.
    store.setBoolForKey("isOneComeOn1Level", false);
    // An empty optional writes nothing, which keeps the key absent and exercises the default
    // instead of a stored value.
    if (c.music) {
        store.setBoolForKey("music", *c.music);
    }
    if (c.sound) {
        store.setBoolForKey("sound", *c.sound);
    }
    // The opposite of what the store says, so a missed copy shows.
    AudioUtils::music = !c.wantMusic;
    AudioUtils::sound = !c.wantSound;
    runLoadingToTheEnd();
    EXPECT_EQ(AudioUtils::music, c.wantMusic);
    EXPECT_EQ(AudioUtils::sound, c.wantSound);
    for (const std::string& e : audio()) {
        // rfind with position 0 can match only at the start, so it returns 0 just for entries
        // beginning with "music "; "preload music/clear.mp3" passes.
        EXPECT_NE(e.rfind("music ", 0), 0u) << "no music during loading: " << e;
    }
}

INSTANTIATE_TEST_SUITE_P(Switches, LoadingSwitchTest,
                         ::testing::Values(SwitchCase{"Unset", std::nullopt, std::nullopt, true, true},
                                           SwitchCase{"MusicOff", false, true, false, true},
                                           SwitchCase{"SoundOff", true, false, true, false},
                                           SwitchCase{"BothOff", false, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadingTest, FirstStartGoesIntoLevelOneBehindTheCover)
{
    // Any value other than 1 would do: it makes the later check prove that this start set the
    // level.
    LevelScene::curLevel = 7;
    platform::LogCapture cap;
    director()->runWithScene(LoadingScene::createScene());
    step();
    ASSERT_TRUE(stepUntil([&] { return cap.contains("------- loadComplete ------"); }));
    // Year and day share one number: day 33 of 2024 gives 2024033. Three digits are enough for 366
    // days, so two years never overlap.
    const int stamp = TimeRecorder::getCurrentYear() * 1000 + TimeRecorder::getCurrentDayOfYear();

    // At once: the cover closes over the loading screen, the first start is recorded, the banner is asked.
    auto& store = engine::PlayerStore::getInstance();
    EXPECT_NE(coverOnRunningScene(), nullptr);
    EXPECT_NE(screen<LoadingScene>(), nullptr);
    // The fallbacks here and in the next check are failing values, so a key that was never written
    // cannot pass.
    EXPECT_EQ(store.getIntegerForKey("new-login-time", 0), stamp);
    EXPECT_TRUE(store.getBoolForKey("new-player", false));
    EXPECT_TRUE(store.getBoolForKey("isOneComeOn1Level", true)) << "cleared only when the level starts";
    EXPECT_EQ(countJava("showBanner"), 1);
    EXPECT_EQ(countJava("UnlockStage"), 0);

    // 0.2 s + 0.5 s later, behind the closed cover: level 1.
    ASSERT_TRUE(stepUntil([] { return screen<GameScene>() != nullptr; }, 48));
    EXPECT_EQ(LevelScene::curLevel, 1);
    // With true as the fallback, this passes only if false was really stored.
    EXPECT_FALSE(store.getBoolForKey("isOneComeOn1Level", true));
    EXPECT_EQ(screen<StartScene>(), nullptr);
    std::vector<std::string> calls = javaCalls();
    std::vector<std::string> want = {R"({"method":"showBanner","args":[""]})",
                                     R"({"method":"UnlockStage","args":["normal",1]})",
                                     R"({"method":"UMStartLevel","args":["normal",1]})"};
    // Other Java calls may lie in between, so only these three methods are kept; comparing whole
    // vectors then checks their order, arguments and number.
    std::vector<std::string> got;
    for (const std::string& line : calls) {
        if (line.find("showBanner") != std::string::npos || line.find("UnlockStage") != std::string::npos ||
            line.find("UMStartLevel") != std::string::npos) {
            got.push_back(line);
        }
    }
    EXPECT_EQ(got, want);
    EXPECT_TRUE(cap.contains("Unlock Level:normal-1"));
    EXPECT_TRUE(cap.contains("Start Level:normal-1"));
}

TEST_F(LoadingTest, LaterStartsGoToTheTitleAtOnceWithoutTheCover)
{
    auto& store = engine::PlayerStore::getInstance();
    store.setBoolForKey("isOneComeOn1Level", false);
    platform::LogCapture cap;
    director()->runWithScene(LoadingScene::createScene());
    step();
    ASSERT_TRUE(stepUntil([&] { return cap.contains("------- loadComplete ------"); }));
    EXPECT_EQ(coverOnRunningScene(), nullptr);
    // Exactly one frame, not a wait: a slower change to the title has to fail here.
    step();
    ASSERT_NE(screen<StartScene>(), nullptr) << "the title replaces the loading screen in the next frame";
    EXPECT_EQ(coverOnRunningScene(), nullptr);
    EXPECT_EQ(countJava("showBanner"), 1);
    EXPECT_EQ(countJava("UnlockStage"), 0);
    EXPECT_EQ(countJava("UMStartLevel"), 0);
    // hasKey tells an absent key from one stored with a default value; a later start must write
    // neither of the first-start records.
    EXPECT_FALSE(store.hasKey("new-player"));
    EXPECT_FALSE(store.hasKey("new-login-time"));
}

} // namespace

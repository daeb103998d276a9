// Start-up and the application's life cycle: the hook and the owner, launch,
// the trips to the background and back, shutdown; and the desktop host run
// from outside, from an empty store to level 1, to the title, to the map and
// out through the back key.
#include "support/AppStartFixture.h"

#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Runs the application inside the test process. launch() goes from the hook through the context
// attributes to the first frame, and the files named by tempStore() are removed at the end of each
// test.
class LaunchTest : public AppStartTest {
protected:
    GameApplication* launch()
    {
        // The hook puts the application into its static owner; launch() only borrows the pointer,
        // which dies with the next hook call or appExitHook().
        appInitHook(nullptr);
        auto* app = GameApplication::owned();
        EXPECT_EQ(engine::Application::getInstance(), app);
        app->initGLContextAttrs();
        EXPECT_TRUE(app->applicationDidFinishLaunching());
        step();
        return app;
    }

    std::string tempStore(const char* tag)
    {
        // The process id keeps parallel test runs apart, and a file left by an earlier process
        // with the same id is removed first, so the store starts empty.
        fs::path p = fs::temp_directory_path() / ("pralinor_" + std::string(tag) + "_" + std::to_string(::getpid()) + ".db");
        fs::remove(p);
        m_files.push_back(p);
        return p.string();
    }

    void TearDown() override
    {
        AppStartTest::TearDown();
        for (const fs::path& p : m_files) {
            fs::remove(p);
        }
    }

    std::vector<fs::path> m_files;
};

TEST_F(LaunchTest, HookLogsAndCreatesTheApplicationIntoTheOwner)
{
    platform::LogCapture cap;
    appInitHook(nullptr);
    EXPECT_TRUE(cap.contains("D/main: appInitHook"));
    ASSERT_NE(GameApplication::owned(), nullptr);
    EXPECT_EQ(engine::Application::getInstance(), GameApplication::owned());

    // A second hook replaces the application; the first one shuts down.
    GameApplication* first = GameApplication::owned();
    // Launched only to get the play-time counter going: its null pointer after the second hook
    // then proves that the old application shut down.
    first->applicationDidFinishLaunching();
    ASSERT_NE(GlobalSchedule::m_pSchedule, nullptr);
    appInitHook(nullptr);
    EXPECT_NE(GameApplication::owned(), nullptr);
    EXPECT_EQ(GlobalSchedule::m_pSchedule, nullptr) << "the old application's shutdown ran";
    // The new application must still be registered after the old one is destroyed; an old
    // destructor that cleared the shared instance regardless would fail here.
    EXPECT_EQ(engine::Application::getInstance(), GameApplication::owned());

    appExitHook();
    EXPECT_EQ(GameApplication::owned(), nullptr);
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
    appExitHook(); // nothing left: nothing happens
}

TEST_F(LaunchTest, AsksForEightBitColourDepth24Stencil8)
{
    // Each of the six values differs from the one expected below, so a field that
    // initGLContextAttrs() left alone would show.
    engine::GLView::setGLContextAttrs(engine::GLContextAttrs{5, 6, 5, 0, 16, 0});
    appInitHook(nullptr);
    GameApplication::owned()->initGLContextAttrs();
    engine::GLContextAttrs a = engine::GLView::getGLContextAttrs();
    EXPECT_EQ(std::vector<int>({a.redBits, a.greenBits, a.blueBits, a.alphaBits, a.depthBits, a.stencilBits}),
              std::vector<int>({8, 8, 8, 8, 24, 8}));
}

// A frame size and the visible width it leads to. The design height is fixed at 1280, so the width
// is frameW * 1280 / frameH: 1536 x 2048 gives 960 and 900 x 1800 gives 640.
struct ViewCase {
    const char* name;
    bool hasView;
    float frameW, frameH;
    float visibleW; // design points
};

class LaunchViewTest : public LaunchTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(LaunchViewTest, OpensTheWindowAndRunsTheLoadingScreen)
{
    const ViewCase& c = GetParam();
    engine::GLView* existing = nullptr;
    if (c.hasView) {
        existing = engine::GLView::createWithFrameSize("host", engine::Size(c.frameW, c.frameH));
        director()->setOpenGLView(existing);
    } else {
        director()->setOpenGLView(nullptr);
    }
    // Both settings start out different from what launch must leave, which is 1/48 s a frame and
    // no statistics.
    director()->setAnimationInterval(1.0 / 60);
    director()->setDisplayStats(true);

    launch();
    engine::GLView* view = director()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    if (c.hasView) {
        EXPECT_EQ(view, existing) << "an existing view stays in use";
        EXPECT_EQ(view->getViewName(), "host") << "and keeps its name";
    } else {
        EXPECT_EQ(view->getViewName(), "Pralinor");
    }
    EXPECT_FALSE(director()->isDisplayStats());
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 48);
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().height, 1280);
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::FIXED_HEIGHT);
    EXPECT_FLOAT_EQ(director()->getVisibleSize().height, 1280);
    EXPECT_NEAR(director()->getVisibleSize().width, c.visibleW, 0.01);
    EXPECT_NE(screen<LoadingScene>(), nullptr);
    ASSERT_NE(GlobalSchedule::m_pSchedule, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Views, LaunchViewTest,
                         ::testing::Values(ViewCase{"NoView", false, 1080, 1920, 720},
                                           ViewCase{"PhoneView", true, 1080, 1920, 720},
                                           ViewCase{"WideView", true, 1536, 2048, 960},
                                           ViewCase{"NarrowView", true, 900, 1800, 640}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LaunchTest, PlayTimeCountsForegroundSecondsAcrossScenes)
{
    engine::PlayerStore::getInstance().setIntegerForKey("Spin_Times", 100);
    launch();
    stepSeconds(3);
    director()->replaceScene(StartScene::createScene());
    stepSeconds(2);
    EXPECT_EQ(engine::PlayerStore::getInstance().getIntegerForKey("Spin_Times", 0), 105);

    GameApplication::owned()->applicationDidEnterBackground();
    stepSeconds(10); // the loop is stopped: no ticks
    GameApplication::owned()->applicationWillEnterForeground();
    stepSeconds(1);
    EXPECT_EQ(engine::PlayerStore::getInstance().getIntegerForKey("Spin_Times", 0), 106);
}

struct MusicCase {
    const char* name;
    bool music;
};

class LaunchMusicTest : public LaunchTest, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(LaunchMusicTest, BackgroundPausesAlwaysAndForegroundResumesOnlyWithMusicOn)
{
    launch();
    AudioUtils::music = GetParam().music;
    // Launch may have left entries of its own; from here the journal holds only the trip's calls.
    // It is not emptied again, so the second check still lists the pause.
    engine::AudioEngine::getInstance()->clearJournal();
    GameApplication* app = GameApplication::owned();

    app->applicationDidEnterBackground();
    EXPECT_FALSE(director()->isAnimating());
    EXPECT_EQ(audio(), std::vector<std::string>({"pause"}));

    // Away for an hour; the lives catch up with it on the way back.
    platform::Clock::advance(3600);
    app->applicationWillEnterForeground();
    EXPECT_TRUE(director()->isAnimating());
    if (GetParam().music) {
        EXPECT_EQ(audio(), std::vector<std::string>({"pause", "resume"}));
    } else {
        EXPECT_EQ(audio(), std::vector<std::string>({"pause"}));
    }
    ASSERT_NE(LifeSystem::_instance, nullptr);
    // The fixture's clock starts at 12:00, so an hour of 13 shows that the catch-up ran after the
    // hour away, and with music off as well.
    EXPECT_EQ(engine::PlayerStore::getInstance().getIntegerForKey("hour", -1), 13) << "the catch-up stored the clock";
}

INSTANTIATE_TEST_SUITE_P(Music, LaunchMusicTest,
                         ::testing::Values(MusicCase{"On", true}, MusicCase{"Off", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LaunchTest, ForegroundAlwaysRunsTheLivesCatchUp)
{
    launch();
    auto& store = engine::PlayerStore::getInstance();
    // The first getInstance() runs a catch-up of its own. Creating the object ahead of the writes
    // below leaves the return to the foreground as the one thing that can turn hour 7 into 12.
    LifeSystem::getInstance();
    store.setIntegerForKey("life", 2);
    store.setIntegerForKey("hour", 7); // a stored clock the catch-up replaces
    GameApplication::owned()->applicationDidEnterBackground();
    GameApplication::owned()->applicationWillEnterForeground();
    EXPECT_EQ(store.getIntegerForKey("hour", -1), 12);
}

TEST_F(LaunchTest, GoingToTheBackgroundWritesTheStoreToDisk)
{
    const std::string path = tempStore("background");
    auto& store = engine::PlayerStore::getInstance();
    store.open(path);
    launch();
    store.setIntegerForKey("coin", 321); // a change nobody flushed
    GameApplication::owned()->applicationDidEnterBackground();

    // The process dies in the background: whatever was not on disk is gone.
    store.open(path);
    // Opening the path again drops the values held in memory and reads the file, so 321 is there
    // only if entering the background flushed it.
    EXPECT_EQ(store.getIntegerForKey("coin", 0), 321);
}

TEST_F(LaunchTest, ShutdownStoresThePlayTimeFlushesAndReleasesTheCachesInOrder)
{
    const std::string path = tempStore("shutdown");
    auto& store = engine::PlayerStore::getInstance();
    store.open(path);
    launch();
    // Loading has to finish first: the checks below make sure that levels, skeletons and particles
    // are really there, or finding them gone after the shutdown would prove nothing.
    ASSERT_TRUE(stepUntil([] { return screen<LoadingScene>() == nullptr; }));
    ASSERT_NE(TargetUtils::getLevels(), nullptr);
    ASSERT_NE(SpinAnimation::getInstance()->getSkeletonData("fang"), nullptr);
    ASSERT_EQ(ParticalPool::getInstance()->freeCount(), 10u);
    const int seconds = store.getIntegerForKey("Spin_Times", 0);
    ASSERT_GE(seconds, 5);
    step(24); // half a second more: the count is stored again at stop

    platform::LogCapture cap;
    appExitHook();
    std::vector<std::string> lines = cap.lines();
    // Gives the index of the first line holding text, or lines.size() when there is none, so a
    // missing stop() line fails the first comparison.
    auto at = [&](const std::string& text) {
        auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
        return it - lines.begin();
    };
    EXPECT_LT(at("GlobalSchedule().stop()"), at("~GlobalSchedule()"));
    EXPECT_LT(at("~GlobalSchedule()"), at("GameApplication: shut down"));
    EXPECT_EQ(GlobalSchedule::m_pSchedule, nullptr);
    EXPECT_EQ(TargetUtils::levels, nullptr);
    EXPECT_EQ(ParticalPool::getInstance()->freeCount(), 0u);
    EXPECT_EQ(SpinAnimation::getInstance()->getSkeletonData("fang"), nullptr);

    // The count reached the disk: stored by the counter's stop, then flushed.
    store.open(path);
    EXPECT_EQ(store.getIntegerForKey("Spin_Times", 0), seconds);
    EXPECT_FALSE(store.getBoolForKey("isOneComeOn1Level", true));
}

// ---- the host, run as the player would ----

struct HostRun {
    int exitCode = -1;
    std::string log;
    std::set<std::string> classes; // of the dump, when one was asked for
};

// Runs the host program as a separate process, so it needs none of the in-process fixtures. Runs
// of one test share m_dir and with it store.db: what one run stores, the next one finds.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("pralinor_host_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Writes the script, runs the host on it with a fixed clock and gathers exit code, log and
    // dump. The three files are named after the run, so runs in one test need different names, or
    // a stale dump could be read.
    HostRun run(const std::string& name, const std::string& script)
    {
        fs::path scriptFile = m_dir / (name + ".txt");
        fs::path logFile = m_dir / (name + ".log");
        fs::path dumpFile = m_dir / (name + ".json");
        std::string text = script;
        // DUMP in capitals marks the place for the file path, while the command dump in small
        // letters stays. Each pass searches from the start again, so the path put in must not
        // contain DUMP itself, or the loop would not end.
        for (size_t p; (p = text.find("DUMP")) != std::string::npos;) {
            text.replace(p, 4, dumpFile.string());
        }
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the host starts.
        std::ofstream(scriptFile) << text;
        std::string cmd = std::string(PRALINOR_HOST) + " --headless --assets " PRALINOR_SOURCE_DIR "/assets --store " +
                          (m_dir / "store.db").string() + " --clock \"2026-03-10 12:00:00\" --script " +
                          scriptFile.string() + " --log " + logFile.string() + " >/dev/null 2>&1";
        HostRun r;
        int status = std::system(cmd.c_str());
        // A run killed by a signal becomes 128 plus its number, as shells report it: signal 11
        // gives 139, which no check for 0 takes for success.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::ifstream in(logFile);
        std::stringstream ss;
        ss << in.rdbuf();
        r.log = ss.str();
        if (fs::exists(dumpFile)) {
            std::ifstream d(dumpFile);
            // Parsing without exceptions turns a damaged dump into a discarded value; collect()
            // returns at once for it and classes stays empty.
            collect(nlohmann::json::parse(d, nullptr, false), r.classes);
        }
        return r;
    }

    static void collect(const nlohmann::json& node, std::set<std::string>& out)
    {
        if (!node.is_object()) {
            return;
        }
        if (node.contains("class")) {
            out.insert(node["class"].get<std::string>());
        }
        if (node.contains("children")) {
            for (const auto& c : node["children"]) {
                collect(c, out);
            }
        }
    }

    fs::path m_dir;
};

// The four runs build on each other through the shared store: the first one reaches level 1, and
// because of that the second opens on the title. They can't be split up or reordered.
TEST_F(HostTest, FirstRunReachesLevelOneThenTheTitleThenTheMapAndTheBackKeyEndsTheApp)
{
    // From an empty store: level 1, behind the cover.
    HostRun first = run("first", "at 8\ndump DUMP\nquit\n");
    ASSERT_EQ(first.exitCode, 0) << first.log;
    EXPECT_TRUE(first.classes.count("GameScene")) << first.log;
    EXPECT_FALSE(first.classes.count("LoadingScene"));
    EXPECT_NE(first.log.find("Unlock Level:normal-1"), std::string::npos);
    EXPECT_NE(first.log.find("GameApplication: shut down"), std::string::npos);

    // Again: the title.
    HostRun second = run("second", "at 7\ndump DUMP\nquit\n");
    ASSERT_EQ(second.exitCode, 0) << second.log;
    EXPECT_TRUE(second.classes.count("StartScene")) << second.log;
    EXPECT_FALSE(second.classes.count("GameScene"));
    EXPECT_EQ(second.log.find("Unlock Level"), std::string::npos);

    // Play: the map, behind the cover.
    HostRun third = run("third", "at 7\ntap 360 300\nwait 2\ndump DUMP\nquit\n");
    ASSERT_EQ(third.exitCode, 0) << third.log;
    EXPECT_TRUE(third.classes.count("LevelScene")) << third.log;
    EXPECT_FALSE(third.classes.count("StartScene"));

    // The back key on the title: the Java side is asked to end the app and the
    // host ends the run by itself (the script has no quit and would last 60 s).
    HostRun fourth = run("fourth", "at 7\nback\nat 60\n");
    ASSERT_EQ(fourth.exitCode, 0) << fourth.log;
    EXPECT_NE(fourth.log.find("host: the game asked to end the app"), std::string::npos) << fourth.log;
    EXPECT_NE(fourth.log.find("GameApplication: shut down"), std::string::npos);
    // 60 s at 48 frames a second are 2880 frames; that line would mean that the script ran to its
    // end and the back key did nothing.
    EXPECT_EQ(fourth.log.find("ended after 2880 frames"), std::string::npos);
}

} // namespace

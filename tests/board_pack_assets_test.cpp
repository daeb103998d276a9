// The demo pack carries every picture, frame, particle file, armature and
// skeleton that the board features, the after-cascade actions, the move search,
// the duel, the tools and the boosters name: each resolves without a log line
// once the loading scene's caches are set up.
#include "support/BoardHarness.h"

#include "engine/particles/Particles.h"

#include <string>
#include <vector>

namespace {

using PackAssetsTest = BoardTest;

// The names are relative picture paths passed to the texture cache one by one. The list is kept by
// hand: a picture that a feature starts to load is checked by this test only after its name is
// added here.
std::vector<std::string> featurePictures()
{
    std::vector<std::string> names = {
        // belts, tasks, links, big obstacles, sugar backgrounds, dye grooves
        "box/move_bg.png", "box/task_11.png", "box/task_12.png", "box/task_25.png", "box/task_26.png",
        "box/obstacle_61_0.png", "box/obstacle_61_1.png", "box/obstacle_61_2.png", "box/bigobs_0.png",
        "box/sugar_bg.png", "box/aocao.png", "box/box9.png",
        // machines and eggs
        "box/ball.png", "box/fangtang1.png", "lizi/r.png",
        // duel tiles
        "box/bgdi.png", "box/bgfen.png",
        // move search and reshuffle
        "wenzi/No-More-Matches.png", "wenzi/good.png", "wenzi/nice.png", "wenzi/Perfect.png",
        // tools and boosters
        "box/tool_1.png", "box/tool_2.png", "box/tool_3.png", "box/tool_bg.png", "game/add5fly.png",
        "game/step_1.png", "game/colorline.png",
    };
    // The upper bound is inclusive, so eleven names are added, lizi/1.png to lizi/11.png.
    for (int v = 1; v <= 11; ++v) {
        names.push_back("lizi/" + std::to_string(v) + ".png"); // the dye effect's textures
    }
    return names;
}

TEST_F(PackAssetsTest, EveryPictureAndFrameResolves)
{
    // The capture has to start before the first lookup: a lookup that returns something but also
    // logs a complaint still fails, at the check after both loops.
    platform::LogCapture cap;
    for (const std::string& name : featurePictures()) {
        EXPECT_NE(engine::TextureCache::getInstance().addImage(name), nullptr) << name;
    }
    // These names look like file paths but are keys of the sprite frame cache. They are only
    // looked up, not loaded here, so the fixture must have registered their sheets beforehand.
    for (const char* frame : {"game/tool_suo.png", "game/tool_add.png", "game/tool_yuan.png", "game/pk1_turn.png",
                              "game/pk2_turn.png", "play/out_tool1.png"}) {
        EXPECT_NE(engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frame), nullptr) << frame;
    }
    EXPECT_TRUE(cap.lines().empty()) << testing::PrintToString(cap.lines());
}

TEST_F(PackAssetsTest, EveryParticleFileReads)
{
    platform::LogCapture cap;
    for (const char* file : {"lizi/FX_Hero_Comet.plist", "lizi/FX_Hero_Comet2.plist", "lizi/snow.plist",
                             "lizi/shan_2.plist", "lizi/guojiang.plist", "lizi/pk_bgxinxin.plist",
                             "lizi/change.plist"}) {
        // A fresh config for each file keeps values read from one particle file from standing in
        // for values missing in the next.
        engine::ParticleConfig config;
        EXPECT_TRUE(engine::ParticleSystemQuad::loadConfig(file, config)) << file;
    }
    EXPECT_TRUE(cap.lines().empty()) << testing::PrintToString(cap.lines());
}

TEST_F(PackAssetsTest, EveryArmatureAndSkeletonHasItsAnimation)
{
    platform::LogCapture cap;
    for (const char* armature : {"sanjiaojiantou", "jiangpingzhanshi02", "yuansubiansheng", "hengshuxiao",
                                 "guojiangcaohuangse", "guojiangcaochengse", "guojiangcaohongse",
                                 "guojiangcaolanse", "guojiangcaolvse", "guojiangcaozise", "guojiangcaoqianlanse",
                                 "guojiangcaofense", "guojiangcaodaocao", "guojiangcaoniunai"}) {
        EXPECT_NE(engine::ArmatureDataManager::getInstance()->getArmatureData(armature), nullptr) << armature;
    }
    // Pairs a name in the skeleton cache with the one animation checked on it; other animations of
    // the same skeleton are not covered.
    struct Cached {
        const char* name;
        const char* animation;
    };
    const Cached cached[] = {{"paopaodiban", "animation"}, {"tool1", "hammer"},      {"color", "qiu_zhuan"},
                             {"video_boost", "animation"}, {"baoshihua", "bao8"}};
    for (const Cached& c : cached) {
        std::shared_ptr<engine::SkeletonData> data = SpinAnimation::getInstance()->getSkeletonData(c.name);
        // An assertion rather than an expectation, because the next line dereferences the data.
        // The armature loop above can go on after a miss and report every missing name in one run.
        ASSERT_NE(data, nullptr) << c.name;
        EXPECT_NE(data->findAnimation(c.animation), nullptr) << c.name << " " << c.animation;
    }
    // These two skeletons are built straight from their json and atlas files, not taken from the
    // cache that SpinAnimation holds.
    struct File {
        const char* dir;
        const char* animation;
    };
    for (const File& f : {File{"ani/shandian", "shandian"}, File{"ani/yuansu", "a1"}}) {
        // The RefPtr holds its own reference while the animation is set and gives it up at the end
        // of each pass.
        engine::RefPtr<engine::SkeletonAnimation> skeleton(engine::SkeletonAnimation::createWithJsonFile(
            std::string(f.dir) + "/skeleton.json", std::string(f.dir) + "/skeleton.atlas"));
        ASSERT_TRUE(skeleton.get()) << f.dir;
        EXPECT_NE(skeleton->setAnimation(0, f.animation, false), nullptr) << f.dir;
    }
    EXPECT_TRUE(cap.lines().empty()) << testing::PrintToString(cap.lines());
}

} // namespace

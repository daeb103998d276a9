/*
 * Runs start-up as a chain of timers and callbacks. init lays out the screen and ends its logo
 * animation by scheduling loadImage; the textures come back to loadingCallBack, the last answer
 * schedules loadAnimature, and that timer's final tick calls loadComplete. The three counters
 * carry the position from step to step and index the name tables. loadComplete then readies sound,
 * particles and skeletons before it picks one way out of the scene. The ways into a level, the map
 * or a pop-up pass JumpScene::leaveUi a callback that builds the next scene, so nothing of that
 * scene exists before the callback runs.
 */
#include "app/LoadingScene.h"

#include "app/AudioUtils.h"
#include "app/JumpScene.h"
#include "app/ParticalPool.h"
#include "app/SDKUtil.h"
#include "app/SpinAnimation.h"
#include "app/StartScene.h"
#include "app/TargetUtils.h"
#include "app/TimeRecorder.h"
#include "carnival/Carnival.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/scene/Director.h"
#include "engine/store/PlayerStore.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/readers/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "level/GameScene.h"
#include "level/PlayLayer.h"
#include "map/LevelScene.h"
#include "puzzle/PuzzleLayer.h"
#include "platform/HostControl.h"
#include "platform/Log.h"

// Static, so that startFromHost can test it without a LoadingScene at hand.
bool LoadingScene::s_loaded = false;

// Entry i belongs with entry i of plistNames, since loadingCallBack looks up both names with one
// index: number 6 is plist/game.png here and plist/game.plist there. Insert, remove or reorder in
// both tables together, and keep kImageCount in step.
const std::string imageNames[11] = {
    "plist/daily.png", "plist/life.png", "plist/lose.png", "plist/play.png", "plist/spin.png", "plist/win.png",
    "plist/game.png",  "plist/prop.png", "plist/fuhuo.png", "plist/shop.png", "plist/rate.png",
};

// Indexed by the number of answers so far and not by the texture itself, so the pairing relies on
// textures being answered in the order loadImage asked for them.
const std::string plistNames[11] = {
    "plist/daily.plist", "plist/life.plist", "plist/lose.plist", "plist/play.plist",
    "plist/spin.plist",  "plist/win.plist",  "plist/game.plist", "plist/prop.plist",
    "plist/fuhuo.plist", "plist/shop.plist", "plist/rate.plist",
};

namespace {

// Folder and file stem share the name: "ice" gives "ani/ice/ice", to which loadAnimature adds the
// file endings.
std::string aniPath(const char* name)
{
    return std::string("ani/") + name + "/" + name;
}

struct SkeletonFiles {
    // The name handed to SpinAnimation need not match the folder: "boom" is read from
    // ani/boom_zhadan and "color" from ani/qiu.
    const char* name;
    const char* atlas;
    const char* json;
};

const SkeletonFiles kSkeletons[] = {
    {"video_boost", "ani/video_boost/skeleton.atlas", "ani/video_boost/skeleton.json"},
    {"fang", "ani/fang/fang.atlas", "ani/fang/fang.json"},
    {"baoshihua", "ani/baoshihua/baoshihua.atlas", "ani/baoshihua/baoshihua.json"},
    {"jichuxiao", "ani/jichuxiao/skeleton.atlas", "ani/jichuxiao/skeleton.json"},
    {"tool1", "ani/tool1/skeleton.atlas", "ani/tool1/skeleton.json"},
    {"tool3", "ani/tool3/skeleton.atlas", "ani/tool3/skeleton.json"},
    {"lihe1", "ani/lihe1/lihe1.atlas", "ani/lihe1/lihe1.json"},
    {"lihe2", "ani/lihe2/lihe2.atlas", "ani/lihe2/lihe2.json"},
    {"lihe3", "ani/lihe3/lihe3.atlas", "ani/lihe3/lihe3.json"},
    {"kala", "ani/kala/skeleton.atlas", "ani/kala/skeleton.json"},
    {"cage", "ani/cage/skeleton.atlas", "ani/cage/skeleton.json"},
    {"boom", "ani/boom_zhadan/skeleton.atlas", "ani/boom_zhadan/skeleton.json"},
    {"dedaojuguang", "ani/dedaojuguang/dedaojuguang.atlas", "ani/dedaojuguang/dedaojuguang.json"},
    {"color", "ani/qiu/skeleton.atlas", "ani/qiu/skeleton.json"},
    {"paopaodiban", "ani/paopaodiban/skeleton.atlas", "ani/paopaodiban/skeleton.json"},
    {"yunzhongzi", "ani/yunzhongzi/skeleton.atlas", "ani/yunzhongzi/skeleton.json"},
};

// A picture the screen cannot do without still gets a node, so the layout and
// its actions stay the same (the manifest normally covers every one of them).
engine::Sprite* picture(const char* path)
{
    engine::Sprite* s = engine::Sprite::create(path);
    if (!s) {
        platform::log("LoadingScene: picture %s is missing, showing an empty sprite", path);
        // init uses the result without a null test, so the fallback has to be a real node.
        s = engine::Sprite::create();
    }
    return s;
}

// Where the map puts its pre-level pop-up.
constexpr int kPlayLayerZ = 500;
constexpr int kPlayLayerTag = 10000;

// The map with the pre-level pop-up of `level` on it, as the map's Play opens it.
void enterMapWithPlayLayer(int level)
{
    // The level is captured by value, so it stays valid however late leaveUi runs the callback.
    JumpScene::leaveUi(engine::CallFunc::create([level] {
        engine::Scene* scene = LevelScene::createScene();
        engine::Director::getInstance()->replaceScene(scene);
        LevelScene* map = nullptr;
        // createScene returns the outer scene, while the pop-up belongs on the map layer inside
        // it. The loop keeps the first child that is a LevelScene; once map is set, the cast is
        // skipped for the rest.
        for (engine::Node* child : scene->getChildren()) {
            map = map ? map : dynamic_cast<LevelScene*>(child);
        }
        // After the map's own set-up, which reads the level from the store.
        LevelScene::curLevel = level;
        // Raised before the pop-up is created and lowered again on the failure path, so the flag
        // does not stay up for a pop-up that is not there.
        LevelScene::popLayer = true;
        // Without a map layer there is no parent for the pop-up, so none is created, and the same
        // test lets the log line name which of the two was missing.
        PlayLayer* play = map ? PlayLayer::create() : nullptr;
        if (!play) {
            platform::log("LoadingScene: no %s for the pre-level pop-up of level %d, the map stays as it is",
                          map ? "PlayLayer" : "map layer", level);
            LevelScene::popLayer = false;
            return;
        }
        map->addChild(play, kPlayLayerZ, kPlayLayerTag);
    }));
}

// The map with the puzzle screen on it, as the map's puzzle button opens it.
void enterMapWithPuzzle()
{
    // Takes the same steps in the same order as enterMapWithPlayLayer, but leaves
    // LevelScene::curLevel as the map set it.
    JumpScene::leaveUi(engine::CallFunc::create([] {
        engine::Scene* scene = LevelScene::createScene();
        engine::Director::getInstance()->replaceScene(scene);
        LevelScene* map = nullptr;
        for (engine::Node* child : scene->getChildren()) {
            map = map ? map : dynamic_cast<LevelScene*>(child);
        }
        LevelScene::popLayer = true;
        PuzzleLayer* puzzle = map ? PuzzleLayer::create() : nullptr;
        if (!puzzle) {
            platform::log("LoadingScene: no %s for the puzzle screen, the map stays as it is",
                          map ? "PuzzleLayer" : "map layer");
            LevelScene::popLayer = false;
            return;
        }
        map->addChild(puzzle, PuzzleLayer::kZ, PuzzleLayer::kTag);
    }));
}

// The host's screens by the names its --open takes; each entry is false when
// the run is to start as usual instead.
struct HostScreen {
    const char* name;
    // True means that a scene change has been handed over, so loadComplete must not start another.
    // The number is optional because map, puzzle and carnival ignore it.
    bool (*open)(std::optional<int> number);
};

// The lambdas capture nothing, which is what lets them convert to the plain function pointer in
// HostScreen. A new screen needs only a new entry here.
const HostScreen kHostScreens[] = {
    {"map",
     [](std::optional<int>) {
         platform::log("LoadingScene: opening the map");
         LoadingScene::enterMap();
         return true;
     }},
    {"play",
     [](std::optional<int> number) {
         // A missing number becomes 0 and is refused by the test below, just like an explicit 0.
         const int level = number.value_or(0);
         if (level < 1) {
             platform::log("LoadingScene: no level %d for the pre-level pop-up (1-%d), starting as usual", level,
                           TargetUtils::kLevelCount);
             return false;
         }
         // Too high is not a refusal as too low is: the map counts as the requested screen, so the
         // result is true and the usual start is skipped.
         if (level > TargetUtils::kLevelCount) {
             platform::log("LoadingScene: level %d is past the last level (%d): all levels are done, opening the "
                           "map without the pre-level pop-up",
                           level, TargetUtils::kLevelCount);
             LoadingScene::enterMap();
             return true;
         }
         platform::log("LoadingScene: opening the pre-level pop-up of level %d on the map", level);
         enterMapWithPlayLayer(level);
         return true;
     }},
    {"puzzle",
     [](std::optional<int>) {
         platform::log("LoadingScene: opening the puzzle screen on the map");
         enterMapWithPuzzle();
         return true;
     }},
    {"carnival",
     [](std::optional<int>) {
         platform::log("LoadingScene: opening the carnival hub");
         JumpScene::leaveUi(engine::CallFunc::create(
             [] { engine::Director::getInstance()->replaceScene(Carnival::createScene()); }));
         return true;
     }},
    {"mission",
     [](std::optional<int> number) {
         const int mission = number.value_or(0);
         // Both ends are refused here, unlike "play", where a number past the end still opens the
         // map.
         if (mission < 1 || mission > Carnival::kMissionCount) {
             platform::log("LoadingScene: no carnival mission %d (1-%d), starting as usual", mission,
                           Carnival::kMissionCount);
             return false;
         }
         platform::log("LoadingScene: starting carnival mission %d", mission);
         // As the hub's free start after a win: the path stands at this mission today.
         engine::PlayerStore::getInstance().setIntegerForKey(Carnival::kLevelKey, mission);
         TimeRecorder::recordCurrentDate(Carnival::kDateKey);
         // These are set before leaveUi, so they are in place by the time the callback creates the
         // GameScene.
         GameScene::g_sceneType = 1;
         Carnival::g_curLevel = mission;
         Carnival::m_isPlay = true;
         Carnival::m_playNext = false;
         JumpScene::leaveUi(engine::CallFunc::create([mission] {
             SDKUtil::startLevel("carnival", mission);
             engine::Director::getInstance()->replaceScene(GameScene::createScene());
         }));
         return true;
     }},
};

} // namespace

// Must hold kArmatureCount entries. A shorter list would still compile and leave empty names at
// its end, which loadAnimature would then try to load.
const std::string aniNames[29] = {
    aniPath("zhekou"),
    aniPath("kanshipre"),
    aniPath("kanshipqiqiu"),
    aniPath("suipian1"),
    aniPath("lihe23"),
    aniPath("guojiang1"),
    aniPath("tongsexiaochu"),
    aniPath("hengshuxiao"),
    aniPath("henshuxiao12"),
    aniPath("ice"),
    aniPath("xx_complete"),
    aniPath("jiangpingzhanshi02"),
    aniPath("zhizhupadonghua"),
    aniPath("zizhuwangpiolie"),
    aniPath("sanjiaojiantou"),
    aniPath("yuansubiansheng"),
    aniPath("guojiangcaochengse"),
    aniPath("guojiangcaofense"),
    aniPath("guojiangcaohongse"),
    aniPath("guojiangcaohuangse"),
    aniPath("guojiangcaolanse"),
    aniPath("guojiangcaolvse"),
    aniPath("guojiangcaoqianlanse"),
    aniPath("guojiangcaozise"),
    aniPath("guojiangcaodaocao"),
    aniPath("guojiangcaoniunai"),
    aniPath("jelly"),
    aniPath("zuanshibaozha41"),
    aniPath("bbt"),
};

engine::Scene* LoadingScene::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(LoadingScene::create());
    return scene;
}

bool LoadingScene::init()
{
    if (!engine::Layer::init()) {
        return false;
    }
    imagesRequested = 0;
    imagesLoaded = 0;
    armaturesLoaded = 0;
    // A new loading screen takes the flag back, so a level asked for during loading is stored for
    // later and not entered over half-loaded assets.
    s_loaded = false;

    const engine::Size vis = engine::Director::getInstance()->getVisibleSize();
    const float w = vis.width;
    const float h = vis.height;

    engine::Sprite* home = picture("home.png");
    home->setPosition(w / 2, h / 2);
    addChild(home);

    engine::Sprite* bottom = picture("bottom.png");
    // Anchored at its lower edge, so the scaling below grows the picture upwards and keeps it on
    // the bottom of the screen.
    bottom->setAnchorPoint(engine::Vec2(0.5f, 0));
    bottom->setPosition(w / 2, 0);
    addChild(bottom);

    engine::Sprite* logo = picture("logo.png");
    logo->setPosition(w / 2 + 5, h + 400);
    addChild(logo);
    // The two moves are relative and add up to zero over 2 s, so the bobbing does not drift. It
    // starts now and overlaps the 1 s drop set up further down.
    logo->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveBy::create(1.0f, engine::Vec2(0, -10)), engine::MoveBy::create(1.0f, engine::Vec2(0, 10)))));

    // 720 is the width at which nothing is scaled. At 1080 the two background pictures grow to 1.5
    // and the logo keeps its size; at 540 the logo shrinks to 0.75 and the backgrounds keep
    // theirs.
    if (w > 720) {
        home->setScale(w / 720);
        bottom->setScale(w / 720);
    } else {
        logo->setScale(w / 720);
    }

    engine::Sprite* text = picture("loading_txt.png");
    text->setPosition(w / 2, 255);
    text->setOpacity(0);
    // Order 2 keeps the text in front of the bar and its underlay, which are added later with the
    // default order.
    addChild(text, 2);

    engine::Sprite* under = picture("loading_under.png");
    under->setPosition(w / 2, 250);
    under->setOpacity(0);
    addChild(under);

    progressBar = engine::ProgressTimer::create(picture("loading_top.png"));
    progressBar->setType(engine::ProgressTimer::Type::BAR);
    // Midpoint x 0 pins the fill to the left edge and the change rate lets only the width vary: 25
    // percent shows the left quarter at full height.
    progressBar->setMidpoint(engine::Vec2(0, 0.5f));
    progressBar->setBarChangeRate(engine::Vec2(1, 0));
    // An empty bar draws nothing, so it needs no fade-in like the text and the underlay.
    progressBar->setPercentage(0);
    progressBar->setPosition(w / 2, 257);
    addChild(progressBar);

    // Loading waits for this chain: 1.0 s of drop, 0.2 s of fade and a 0.1 s pause, so the timer
    // is scheduled after about 1.3 s. The raw pointers hold because the actions run on children of
    // this layer.
    logo->runAction(engine::Sequence::create(
        engine::EaseElasticOut::create(engine::MoveTo::create(1.0f, engine::Vec2(w / 2 + 5, 950)), 0.5f),
        engine::CallFunc::create([this, text, under] {
            text->runAction(engine::FadeIn::create(0.2f));
            under->runAction(engine::Sequence::create(engine::FadeIn::create(0.2f), engine::DelayTime::create(0.1f),
                                                      engine::CallFunc::create([this] {
                                                          schedule(&LoadingScene::loadImage, 0.1f);
                                                      })));
        })));
    return true;
}

void LoadingScene::setProgress(int items)
{
    // The count runs through both phases: 11 images give 27.5 percent and the first armature, item
    // 12, gives 30. Converting to float first avoids a whole-number division.
    progressBar->setPercentage(static_cast<float>(items) * 100.0f / kItemCount);
}

void LoadingScene::loadImage(float)
{
    // The bound is tested before the index is used, so the twelfth tick only stops the timer.
    // Answers may still be outstanding then; loadingCallBack counts them separately.
    if (imagesRequested >= kImageCount) {
        unschedule(&LoadingScene::loadImage);
        return;
    }
    // The layer stays alive until its answer is in, even if the scene goes first.
    engine::RefPtr<LoadingScene> self(this);
    engine::TextureCache::getInstance().addImageAsync(
        imageNames[imagesRequested], [self](engine::Texture2D* texture) { self->loadingCallBack(texture); });
    ++imagesRequested;
}

void LoadingScene::loadingCallBack(engine::Texture2D* texture)
{
    // Keeps the index inside the two name tables should an answer come after the eleventh.
    if (imagesLoaded >= kImageCount) {
        return;
    }
    const std::string& plist = plistNames[imagesLoaded];
    if (!texture) {
        // A missing page must not stall the start: its frames come from the
        // picture manifest (or are missing, which each user logs) and the bar goes on.
        ++m_imagesFailed;
        platform::log("LoadingScene: atlas texture %s did not load (%d so far); %s gets placeholder frames",
                      imageNames[imagesLoaded].c_str(), m_imagesFailed, plist.c_str());
    }
    engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(plist, texture);
    platform::log("--------loading image ----- %d ------ name: %s --------", imagesLoaded, plist.c_str());
    // Raised after the lookups and log lines above, which need the old value as index. Failed
    // textures count too, as the next phase waits for 11 answers.
    ++imagesLoaded;
    setProgress(imagesLoaded);
    // Equality makes this happen once. The request callback can keep the layer alive after its
    // scene has gone; isRunning then stops the chain, so loadComplete cannot switch scenes from a
    // layer that is no longer shown.
    if (imagesLoaded == kImageCount && isRunning()) {
        schedule(&LoadingScene::loadAnimature, 0.1f);
    }
}

void LoadingScene::loadAnimature(float)
{
    // The tick after the last armature does the finishing, so the full bar gets one interval on
    // screen. The timer is stopped before loadComplete, which must run once.
    if (armaturesLoaded >= kArmatureCount) {
        unschedule(&LoadingScene::loadAnimature);
        loadComplete();
        return;
    }
    const std::string& base = aniNames[armaturesLoaded];
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(base + "0.png", base + "0.plist",
                                                                    base + ".ExportJson");
    platform::log("--------loading armature ----- %d ------ name: %s --------", armaturesLoaded, base.c_str());
    ++armaturesLoaded;
    setProgress(kImageCount + armaturesLoaded);
}

void LoadingScene::addSkeletons()
{
    // Runs in one go once the bar is full, so skeletons have no share in kItemCount.
    for (const SkeletonFiles& s : kSkeletons) {
        SpinAnimation::getInstance()->addSkeletonData(s.name, s.atlas, s.json);
    }
}

void LoadingScene::enterLevel(int level)
{
    // The last level itself passes. There is no lower bound here, so callers must pass 1 or more.
    if (level > TargetUtils::kLevelCount) {
        // A "maxlevel" past the last level means every level is done: there is no such level to load.
        platform::log("LoadingScene: level %d is past the last level (%d): all levels are done, going to the map",
                      level, TargetUtils::kLevelCount);
        enterMap();
        return;
    }
    platform::log("LoadingScene: starting in level %d", level);
    JumpScene::leaveUi(engine::CallFunc::create([level] {
        // Set in the callback and before createScene, so the new scene is built with its level in
        // place while the old scene keeps its own value until the switch.
        LevelScene::curLevel = level;
        engine::Director::getInstance()->replaceScene(GameScene::createScene());
        SDKUtil::UnlockStage("normal", level);
        SDKUtil::startLevel("normal", level);
    }));
}

void LoadingScene::enterMap()
{
    JumpScene::leaveUi(engine::CallFunc::create(
        [] { engine::Director::getInstance()->replaceScene(LevelScene::createScene()); }));
}

bool LoadingScene::openFromHost(const std::string& screen, std::optional<int> number)
{
    for (const HostScreen& s : kHostScreens) {
        if (screen == s.name) {
            return s.open(number);
        }
    }
    // An unknown name and a number refused by its entry look the same to the caller: both give
    // false, and loadComplete tries the next choice.
    platform::log("LoadingScene: no screen \"%s\" to open, starting as usual", screen.c_str());
    return false;
}

void LoadingScene::startFromHost(int level)
{
    if (!s_loaded) {
        platform::log("LoadingScene: level %d starts once loading is done", level);
        platform::setStartLevel(level);
        // loadComplete tries the screen before the level, so an earlier screen request left in
        // place would hide this level.
        platform::setStartScreen(std::nullopt); // the later request wins
        return;
    }
    enterLevel(level);
}

void LoadingScene::loadComplete()
{
    platform::log("------- loadComplete ------");
    s_loaded = true;
    engine::PlayerStore& store = engine::PlayerStore::getInstance();
    AudioUtils::init();
    AudioUtils::music = store.getBoolForKey("music", true);
    AudioUtils::sound = store.getBoolForKey("sound", true);
    // The pool and the skeletons are filled before any way out is chosen below, so the next scene
    // finds them ready.
    ParticalPool::getInstance()->initPool();
    addSkeletons();

    // The host's level-start boosts, as if chosen before the next level.
    for (const std::string& boost : platform::startBoosters()) {
        if (boost == "free") {
            LevelScene::freeBoots = 1;
        } else if (boost == "video") {
            LevelScene::videoToos = true;
        } else if (boost == "0" || boost == "1" || boost == "2") {
            // The comparisons match the whole string, so the index can only be 0, 1 or 2; "10" or
            // an empty string ends up in the log line below.
            LevelScene::g_bringBoots[boost[0] - '0'] = true;
        } else {
            platform::log("LoadingScene: no level-start boost \"%s\", ignored", boost.c_str());
        }
    }
    // The host may ask for a level or a screen: either goes before the
    // first start's road, the first-start flag left as it is.
    const std::optional<platform::StartScreen> screen = platform::startScreen();
    const std::optional<int> asked = platform::startLevel();
    // Only logs. The chain below tests the number again, so a request for level 0 falls through to
    // the first start or the title screen.
    if (asked && *asked < 1) {
        platform::log("LoadingScene: no level %d to start in (1-%d), starting as usual", *asked,
                      TargetUtils::kLevelCount);
    }
    // The call in the condition already starts the screen change. When it refuses, a level asked
    // for at the same time still gets its turn.
    if (screen && openFromHost(screen->name, screen->number)) {
        // the host's screen is on its way
    } else if (asked && *asked >= 1) {
        enterLevel(*asked);
    } else if (store.getBoolForKey("isOneComeOn1Level", true)) {
        JumpScene::leaveUi(engine::CallFunc::create([] {
            // Cleared in the callback and not at once, so a run that ends before the switch still
            // counts as a first start next time.
            engine::PlayerStore::getInstance().setBoolForKey("isOneComeOn1Level", false);
            LevelScene::curLevel = 1;
            engine::Director::getInstance()->replaceScene(GameScene::createScene());
            SDKUtil::UnlockStage("normal", 1);
            SDKUtil::startLevel("normal", 1);
        }));
        TimeRecorder::recordCurrentDate("new-login-time");
        store.setBoolForKey("new-player", true);
    } else {
        engine::Director::getInstance()->replaceScene(StartScene::createScene());
    }
    // Reached on every branch, also while a scene change is still waiting in leaveUi.
    SDKUtil::addBannerEvent();
}

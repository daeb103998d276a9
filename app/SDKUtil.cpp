#include "app/SDKUtil.h"

#include "app/SDKInterface.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/NotificationCenter.h"
#include "engine/store/PlayerStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "map/LevelScene.h"
#include "platform/Charset.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>

namespace {
// Plain pointer so the destruction hook can tell, even while statics are being
// torn down at exit, whether the singleton still exists.
SDKUtil* g_instance = nullptr;

constexpr float kCurtainSeconds = 3.0f;
constexpr int kCurtainZ = 100;
constexpr unsigned char kCurtainOpacity = 100;
} // namespace

const char* const SDKUtil::placeNames[SDKUtil::kPlaceCount] = {
    "videoGameFree5", "videoGameStep1", "videoGameFuhuo1", "videoGameFuhuo2", "videoCarnivalRetry",
    "videoCarnivalWin", "videoCarnivalPlay", "videoDailySuccess", "videoDailyDouble1", "videoDailyDouble2",
    "videoLife", "videoFailRetry", "videoPlay", "videoGameProp", "videoSpin", "videoMap", "videoWin", "no_video",
    "interstitialSpin", "interstitialDaily", "interstitialSuccess", "interstitialFail", "interstitialPuzzle",
    "interstitialNone"};

const char* SDKUtil::videoPlace(VideoType t)
{
    int i = static_cast<int>(t);
    return i >= 0 && i <= no_video ? placeNames[i] : "";
}

const char* SDKUtil::interstitialPlace(InterstitialType t)
{
    int i = static_cast<int>(t);
    return i >= 0 && i <= interstitialNone ? placeNames[no_video + 1 + i] : "";
}

SDKUtil* SDKUtil::getInstance()
{
    static SDKUtil instance;
    return &instance;
}

SDKUtil::SDKUtil()
{
    g_instance = this;
    // Registration targets and the curtain are watched; one hook forgets them when they die.
    engine::Ref::addDestructionHook([](engine::Ref* dead) { forget(dead); });
}

SDKUtil::~SDKUtil()
{
    g_instance = nullptr;
}

void SDKUtil::forget(engine::Ref* dead)
{
    SDKUtil* s = g_instance;
    if (!s || !dead) {
        return;
    }
    if (s->rateTarget == dead) {
        s->rateTarget = nullptr;
        s->rateCallback = nullptr;
    }
    auto& questions = s->switchQuestions;
    questions.erase(std::remove_if(questions.begin(), questions.end(),
                        [dead](const SwitchQuestion& q) { return q.target == dead; }),
        questions.end());
    if (s->textTarget == dead) {
        s->textTarget = nullptr;
        s->textCallback = nullptr;
    }
    if (s->curtain && static_cast<engine::Ref*>(s->curtain) == dead) {
        // The scene went away under the curtain before its 3 s were up: its
        // timed end will never run, so end it here or the map's buttons stay dead.
        s->curtain = nullptr;
    }
    if (s->curtainHold && static_cast<engine::Ref*>(s->curtainHold) == dead) {
        s->curtainHold = nullptr;
        LevelScene::rewarding = false;
    }
}

void SDKUtil::resetForTests()
{
    SDKUtil* s = getInstance();
    s->rateTarget = nullptr;
    s->rateCallback = nullptr;
    s->hasCallback = nullptr;
    s->switchQuestions.clear();
    s->textTarget = nullptr;
    s->textCallback = nullptr;
    s->curtain = nullptr;
    s->curtainHold = nullptr;
    s->firstReviveShown = false;
    s->giftPending = false;
    s->videoType = no_video;
    s->interstitialType = interstitialNone;
}

// ---- registrations ---------------------------------------------------------

namespace {
// The switch name as isOpenCallBack hands it over: Java turns it into GB2312
// bytes, so a name outside ASCII comes back unlike the UTF-8 text asked.
std::string answerNameOf(const std::string& name)
{
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return name;
    }
    return platform::Charset::encode(name, "GB2312").value_or(name);
}
} // namespace

void SDKUtil::addSwitchQuestion(engine::Ref* target, const std::string& name,
    std::function<bool(const std::string&, int)> callback)
{
    if (!target) {
        platform::log("SDKUtil: switch question %s without an asker; its answer will be dropped", name.c_str());
        return;
    }
    SDKUtil* s = getInstance();
    if (s->switchQuestions.size() >= kMaxSwitchQuestions) {
        platform::log("SDKUtil: %zu switch questions unanswered; the oldest is forgotten", s->switchQuestions.size());
        s->switchQuestions.pop_front();
    }
    engine::Ref::watchDestruction(target);
    s->switchQuestions.push_back(SwitchQuestion{target, answerNameOf(name), std::move(callback)});
}

size_t SDKUtil::pendingSwitchQuestions(const std::string& name) const
{
    const std::string key = answerNameOf(name);
    return static_cast<size_t>(std::count_if(switchQuestions.begin(), switchQuestions.end(),
        [&key](const SwitchQuestion& q) { return q.answerName == key; }));
}

void SDKUtil::setRateSlot(engine::Ref* target, std::function<void()> callback)
{
    SDKUtil* s = getInstance();
    engine::Ref::watchDestruction(target);
    s->rateTarget = target;
    s->rateCallback = target ? std::move(callback) : nullptr;
}

void SDKUtil::setTextSlot(engine::Ref* target, std::function<void(const std::string&)> callback)
{
    SDKUtil* s = getInstance();
    engine::Ref::watchDestruction(target);
    s->textTarget = target;
    s->textCallback = target ? std::move(callback) : nullptr;
}

void SDKUtil::askSwitch(const std::string& name)
{
    SDKInterface::isOpen(name.c_str());
}

void SDKUtil::askRate()
{
    SDKInterface::gotoMarket();
}

void SDKUtil::askIconUrl()
{
    platform::log("getNativeIconAdUrl success");
    SDKInterface::getNativeIconAdUrl();
}

void SDKUtil::askVersion()
{
    SDKInterface::getVer();
}

// ---- answers (frame thread) ---------------------------------------------------

void SDKUtil::onSwitchAnswer(const std::string& name, int value)
{
    if (name.empty()) {
        platform::log("SDKUtil: switch answer without a name ignored");
        return;
    }
    // The oldest question for this name takes the answer. It leaves the list
    // before the call: the asker may ask again (or go) while it handles it.
    auto it = std::find_if(switchQuestions.begin(), switchQuestions.end(),
        [&name](const SwitchQuestion& q) { return q.answerName == name; });
    if (it == switchQuestions.end()) {
        platform::log("SDKUtil: switch answer %s=%d has no receiver; dropped", name.c_str(), value);
        return;
    }
    auto callback = std::move(it->callback);
    switchQuestions.erase(it);
    callback(name, value);
}

void SDKUtil::onTextAnswer(const std::string& text)
{
    if (text.empty()) {
        platform::log("SDKUtil: empty text answer ignored");
        return;
    }
    if (!textCallback) {
        platform::log("SDKUtil: text answer has no receiver");
        return;
    }
    // The slot is emptied before the call, so a receiver that asks again keeps its new registration.
    auto callback = std::move(textCallback);
    textCallback = nullptr;
    textTarget = nullptr;
    callback(text);
}

void SDKUtil::onRateAnswer()
{
    if (!rateCallback) {
        platform::log("SDKUtil: store page answer has no receiver");
        return;
    }
    auto callback = rateCallback;
    callback();
}

void SDKUtil::onHasAnswer(int result)
{
    if (hasCallback) {
        auto callback = hasCallback;
        callback(result);
    }
}

// ---- videos -------------------------------------------------------------------

void SDKUtil::playVideo(VideoType t)
{
    SDKUtil* s = getInstance();
    s->videoType = t;

    auto* director = engine::Director::getInstance();
    engine::Scene* scene = director->getRunningScene();
    if (!scene) {
        // Without a curtain nothing would clear LevelScene::rewarding again, so it is left alone.
        platform::log("SDKUtil: no running scene for the video curtain");
    } else {
        engine::Size size = director->getVisibleSize();
        auto* layer = engine::ui::Layout::create();
        layer->setContentSize(size);
        layer->setPosition(director->getVisibleOrigin());
        layer->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::SOLID);
        layer->setBackGroundColor(engine::Color3B::BLACK);
        layer->setBackGroundColorOpacity(kCurtainOpacity);
        layer->setTouchEnabled(true); // swallows every touch while it is up
        scene->addChild(layer, kCurtainZ);
        engine::Ref::watchDestruction(layer);
        layer->runAction(engine::Sequence::create(engine::DelayTime::create(kCurtainSeconds),
            engine::CallFunc::create([layer] { getInstance()->endCurtain(layer); })));
        // The flag is the curtain's only when the curtain raised it (a curtain
        // still up hands its hold on); one set by a prize display stays its own.
        if (!LevelScene::rewarding || s->curtainHold) {
            s->curtainHold = layer;
        }
        s->curtain = layer;
        LevelScene::rewarding = true;

        if (auto* spinner = engine::Sprite::create("loading.png")) {
            spinner->setPosition(engine::Vec2(size.width * 0.5f, size.height * 0.6f));
            layer->addChild(spinner, kCurtainZ);
            spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(kCurtainSeconds, 360.0f)));
        } else {
            platform::log("SDKUtil: curtain spinner \"loading.png\" missing");
        }
    }
    SDKInterface::showExcitationAd(videoPlace(t));
}

void SDKUtil::endCurtain(engine::ui::Layout* which)
{
    if (curtainHold == which) {
        curtainHold = nullptr;
        LevelScene::rewarding = false;
    }
    if (curtain == which) {
        curtain = nullptr;
    }
    which->removeFromParent();
}

bool SDKUtil::hasVideo(VideoType t)
{
    return SDKInterface::hasRewardAd(videoPlace(t));
}

void SDKUtil::addVideoEvent(VideoType t)
{
    SDKInterface::showExcitationAd(videoPlace(t));
}

void SDKUtil::getVideoResult()
{
    VideoType granted = videoType;
    // The video is over: the curtain lets go of the flag before the observers
    // run, so a prize display they start owns it past the curtain's end.
    if (curtainHold) {
        curtainHold = nullptr;
        LevelScene::rewarding = false;
    }
    engine::NotificationCenter::getInstance()->postNotification("VideoCallBack", nullptr);
    // Observers grant by comparing videoType with their own place; forgetting
    // the place makes a repeated result harmless. An observer that asked for
    // a new video meanwhile keeps its place.
    if (videoType == granted) {
        videoType = no_video;
    }
}

bool SDKUtil::switchWork(const std::string& name, int value)
{
    if (name != "incentive_ad") {
        return false;
    }
    platform::log("want to show inters!");
    bool shown = false;
    if (value == 1) {
        platform::log("show inters success!");
        SDKInterface::showInters(interstitialPlace(interstitialType));
        shown = true;
    } else {
        platform::log("show inters fail!");
    }
    interstitialType = interstitialNone;
    return shown;
}

// ---- ads ----------------------------------------------------------------------

void SDKUtil::addInterstitialEvent(InterstitialType)
{
    if (engine::PlayerStore::getInstance().getIntegerForKey("maxlevel", 1) >= 6) {
        SDKInterface::showInters("");
    }
}

void SDKUtil::addBannerEvent()
{
    SDKInterface::showBanner("");
}

void SDKUtil::hideBanner()
{
    SDKInterface::hideBanner(0);
}

bool SDKUtil::isIncludeAd()
{
    return SDKInterface::isIncludeAd();
}

bool SDKUtil::isNotch()
{
    return SDKInterface::isBangs();
}

void SDKUtil::showNativeIconAd(const std::string&, int x, int y, int w, int h)
{
    if (isIncludeAd()) {
        SDKInterface::showNativeIconAd("homeIcon", x, y, w, h);
    }
}

void SDKUtil::hideNativeIconAd()
{
    SDKInterface::hideNativeIconAd();
}

void SDKUtil::onNativeIconAdShow()
{
    platform::log("onNativeIconAdShow");
    SDKInterface::onNativeIconAdShow();
}

void SDKUtil::onNativeIconAdClick()
{
    SDKInterface::onNativeIconAdClick();
}

// ---- analytics ----------------------------------------------------------------

void SDKUtil::UnlockStage(const std::string& kind, int level)
{
    platform::log("Unlock Level:%s-%d", kind.c_str(), level);
    SDKInterface::UnlockStage(kind.c_str(), level);
}

void SDKUtil::startLevel(const std::string& kind, int level)
{
    platform::log("Start Level:%s-%d", kind.c_str(), level);
    SDKInterface::startLevel(kind.c_str(), level);
}

void SDKUtil::finishLevel(const std::string& kind, int level, int score)
{
    platform::log("Finish Level:%s-%d and Score Is %d", kind.c_str(), level, score);
    SDKInterface::finishLevel(kind.c_str(), level, score);
}

void SDKUtil::failLevel(const std::string& kind, int level, int score)
{
    platform::log("Fail Level:%s-%d and Score Is %d", kind.c_str(), level, score);
    SDKInterface::failLevel(kind.c_str(), level, score);
}

void SDKUtil::UMExit(const std::string& kind, int level, int score)
{
    platform::log("Exit Level:%s-%d and Score Is %d", kind.c_str(), level, score);
    SDKInterface::UMExit(kind.c_str(), level, score);
}

void SDKUtil::UMSaveProps(const std::string& propsId, int propsLeft, const std::string& reason,
    const std::string& extra)
{
    char json[100];
    int n = std::snprintf(json, sizeof json, "[{\"propsId\":\"%s\",\"propsLeft\":%d}]", propsId.c_str(), propsLeft);
    if (n < 0 || static_cast<size_t>(n) >= sizeof json) {
        // A cut text would be broken JSON for the analytics service: report nothing instead.
        platform::log("SDKUtil: item report for \"%.32s\" is %d bytes, over %zu; not sent", propsId.c_str(), n,
            sizeof json - 1);
        return;
    }
    platform::log("%s", json);
    SDKInterface::UMSaveProps(json, reason.c_str(), extra.c_str());
}

void SDKUtil::SavePlayerInfo(int a, int b)
{
    SDKInterface::SavePlayerInfo(a, b);
}

// ---- other --------------------------------------------------------------------

void SDKUtil::gameOut()
{
    SDKInterface::gameOut();
}

bool SDKUtil::isTest()
{
    return SDKInterface::isTest();
}

// The rewarded videos a level offers, and the answers of the remote switches
// the board asks.
//
// Every offer follows one protocol: the board notes which offer waits in
// videoOffer and asks "incentive_ad"; the answer shows the offer's widget
// when the switch is on and a video is ready; the player's tap plays the
// video, and "VideoCallBack" grants by the type the board asked for:
//
//   videoOffer  offer                                   video type
//   1           +1-move gift "game_step1" (a lit star)  1
//   2           +5-coins balloon "game_free5"           0
//   3           free revive of the first out-of-moves   2
//   4           +2 moves of the second out-of-moves     3
//
// Each switch answer and each video result acts once: the board counts the
// questions it asked, and forgets the video it asked for when it grants it.
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "app/MyUtils.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "level/GameScene.h"
#include "platform/Log.h"

namespace {

using engine::CallFunc;
using engine::DelayTime;
using engine::RemoveSelf;
using engine::Sequence;
using engine::Spawn;
using engine::Vec2;

// The in-level offer widgets stand over the pieces and under the top bar's pop-ups.
constexpr int kOfferWidgetZ = 19;
// The +5-coins show over everything of the board.
constexpr int kCoinShowShadeZ = 520;
constexpr int kCoinShowZ = 521;

constexpr const char* kStepGiftName = "game_step1";
constexpr const char* kBalloonName = "game_free5";

// The offers' videos.
constexpr int kOfferStepGift = 1;
constexpr int kOfferBalloon = 2;
constexpr int kOfferFreeRevive = 3;
constexpr int kOfferTwoMoves = 4;

// The second offer without its video: the +5 group stands alone in the middle.
constexpr float kAddFiveAloneX = 331.5f;

// The named armature (its animation 0 looping when `play`), or an empty node
// of its size so the offer still works with a partial pack.
engine::Node* offerArmature(const char* name, bool play)
{
    if (engine::Armature* a = engine::Armature::create(name)) {
        if (play) {
            a->getAnimation()->playWithIndex(0, -1, 1);
        }
        return a;
    }
    platform::log("GameKernel: no armature \"%s\", its offer shows without it", name);
    engine::Node* n = engine::Node::create();
    n->setContentSize(engine::Size(200, 200));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    return n;
}

// The invisible button that takes the widget's tap, laid over its middle.
engine::ui::Button* invisibleButton(engine::Node* widget, const char* picture)
{
    engine::ui::Button* b = engine::ui::Button::create(picture);
    if (!b->hasNormalPicture()) {
        platform::log("GameKernel: no picture \"%s\" for an offer's button", picture);
        b->setContentSize(widget->getContentSize());
    }
    b->setOpacity(0);
    const engine::Size s = widget->getContentSize();
    b->setPosition(Vec2(s.width / 2, s.height / 2));
    widget->addChild(b);
    return b;
}

void removeChildNamed(engine::Node* parent, const char* name)
{
    if (engine::Node* n = parent->getChildByName(name)) {
        n->removeFromParent();
    }
}

} // namespace

void GameKernel::askOfferSwitch(const char* name)
{
    if (std::string(name) == "pay_estimate") {
        ++payQuestions;
    } else {
        ++incentiveQuestions;
    }
    SDKUtil::isOpen(this, &GameKernel::switchWork, name);
}

void GameKernel::askStepGift()
{
    if (levelNumber < 16 || !SDKUtil::isIncludeAd()) {
        return;
    }
    if (levelDecided()) {
        // A star lit under the bonus phase or the end pop-ups offers nothing.
        return;
    }
    videoOffer = kOfferStepGift;
    askOfferSwitch("incentive_ad");
}

void GameKernel::initGift()
{
    if (!SDKUtil::isIncludeAd()) {
        return;
    }
    videoOffer = kOfferBalloon;
    askOfferSwitch("incentive_ad");
}

bool GameKernel::levelDecided()
{
    // No moves left with the board at work: the last move's cascade is
    // settling or the loss waits for its offer.
    const bool lastMoveSpent = levelMode == MODE_COLLECT && movesLeft < 1 && !canTouch;
    return levelEnded || bonusPhase || revive != Revive::none || lastMoveSpent || checkWin();
}

bool GameKernel::switchWork(const std::string& name, int value)
{
    if (name == "pay_estimate") {
        if (payQuestions <= 0) {
            platform::log("GameKernel: a pay_estimate answer the board did not ask for is ignored");
            return false;
        }
        --payQuestions;
        if (!GameScene::myGameScene) {
            platform::log("GameKernel: no level scene for the coin shop");
            return false;
        }
        return GameScene::myGameScene->openCoinShop(value == 1);
    }
    if (name != "incentive_ad") {
        return false;
    }
    if (incentiveQuestions <= 0) {
        platform::log("GameKernel: an incentive_ad answer the board did not ask for is ignored");
        return false;
    }
    --incentiveQuestions;

    const int offer = videoOffer;
    // The revive offers' controls exist only while their offer is up and open.
    const bool firstUp = revive == Revive::first && getChildByName("fuhuo") && offerButtons[0];
    const bool secondUp = revive == Revive::second && getChildByName("fuhuo2") && offerButtons[0] && offerButtons[1] &&
                          offerButtons[2];
    auto withdrawSecondVideo = [this] {
        offerButtons[1]->setVisible(false);
        offerButtons[2]->setPositionX(kAddFiveAloneX);
    };

    if (value != 1) {
        if (offer == kOfferFreeRevive) {
            videoOffer = -1;
            if (firstUp) {
                offerButtons[0]->setVisible(false);
            }
        } else if (offer == kOfferTwoMoves) {
            videoOffer = -1;
            if (secondUp) {
                withdrawSecondVideo();
            }
        }
        // The in-level offers simply stay away; videoOffer keeps its value.
        return false;
    }
    if (offer < kOfferStepGift || offer > kOfferTwoMoves) {
        return false;
    }
    videoOffer = -1;
    const float w = winSize.width;
    const float h = winSize.height;

    switch (offer) {
    case kOfferStepGift: {
        if (!SDKUtil::hasVideo(SDKUtil::videoGameStep1)) {
            return false;
        }
        if (levelDecided()) {
            platform::log("GameKernel: the +1-move gift comes after the level was decided and is not shown");
            return false;
        }
        removeChildNamed(this, kStepGiftName);
        engine::Node* gift = offerArmature("kanshipre", false);
        addChild(gift, kOfferWidgetZ, kStepGiftName);
        gift->setPosition(w / 2, h / 2);
        gift->setScale(0);
        engine::ui::Button* button = invisibleButton(gift, "game/free1step.png");
        button->setTouchEnabled(false);
        button->addClickEventListener([this](engine::Ref*) { onOfferWidgetTap(true); });
        AudioUtils::playSound("music/spin_1.mp3");
        engine::BezierConfig path{Vec2(w / 2, h / 2), Vec2(100, h / 2), Vec2(100, 1020)};
        gift->runAction(Sequence::create(engine::EaseBackOut::create(engine::ScaleTo::create(0.5f, 1.0f)),
                                         engine::BezierTo::create(1.0f, path), CallFunc::create([gift, button] {
                                             if (auto* a = dynamic_cast<engine::Armature*>(gift)) {
                                                 a->getAnimation()->playWithIndex(0, -1, 1);
                                             }
                                             button->setTouchEnabled(true);
                                         })));
        return true;
    }
    case kOfferBalloon: {
        if (!SDKUtil::hasVideo(SDKUtil::videoGameFree5)) {
            return false;
        }
        engine::Node* balloon = offerArmature("kanshipqiqiu", true);
        addChild(balloon, kOfferWidgetZ, kBalloonName);
        balloon->setPosition(w - 100, 1020);
        engine::ui::Button* button = invisibleButton(balloon, "game/free5shiping.png");
        button->addClickEventListener([this](engine::Ref*) { onOfferWidgetTap(false); });
        balloon->setScale(0);
        AudioUtils::playSound("music/spin_1.mp3");
        balloon->runAction(engine::EaseBackOut::create(engine::ScaleTo::create(0.5f, 1.0f)));
        return true;
    }
    case kOfferFreeRevive:
        if (!firstUp) {
            platform::log("GameKernel: the free-revive video answer came with no first offer open");
            return false;
        }
        if (!SDKUtil::hasVideo(SDKUtil::videoGameFuhuo1)) {
            offerButtons[0]->setVisible(false);
            return false;
        }
        break;
    default:
        if (!secondUp) {
            platform::log("GameKernel: the +2-moves video answer came with no second offer open");
            return false;
        }
        if (!SDKUtil::hasVideo(SDKUtil::videoGameFuhuo2)) {
            withdrawSecondVideo();
            return false;
        }
        break;
    }

    // A revive offer's video button: its glow turns, its tap plays the video.
    engine::Node* videoButton = offerButtons[0];
    if (engine::Node* glow = videoButton->getChildByName("guang")) {
        glow->runAction(engine::RepeatForever::create(engine::RotateBy::create(4.0f, 360.0f)));
    } else {
        platform::log("GameKernel: %s has no node \"guang\"",
                      offer == kOfferFreeRevive ? "csb/fuhuolayer1.csb" : "csb/fuhuolayer2.csb");
    }
    if (auto* b = dynamic_cast<engine::ui::Button*>(videoButton)) {
        const bool second = offer == kOfferTwoMoves;
        b->addTouchEventListener([this, second](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
            onReviveVideoTouch(sender, type, second);
        });
    }
    return true;
}

void GameKernel::playOfferVideo(int type)
{
    videoAsked = type;
    SDKUtil::playVideo(static_cast<SDKUtil::VideoType>(type));
}

void GameKernel::onOfferWidgetTap(bool gift)
{
    // Taps during a move or a cascade wait: the widget stays.
    if (!canTouch) {
        return;
    }
    engine::Node* widget = getChildByName(gift ? kStepGiftName : kBalloonName);
    if (!widget) {
        return;
    }
    for (engine::Node* child : widget->getChildren()) {
        if (auto* b = dynamic_cast<engine::ui::Button*>(child)) {
            b->setTouchEnabled(false);
        }
    }
    // Asking for either video withdraws the other offer.
    removeChildNamed(this, gift ? kBalloonName : kStepGiftName);
    playOfferVideo(gift ? SDKUtil::videoGameStep1 : SDKUtil::videoGameFree5);
    widget->removeFromParent();
}

void GameKernel::onReviveVideoTouch(engine::Ref* sender, engine::ui::Widget::TouchEventType type, bool second)
{
    MyUtils::TouchCallBack(sender, type);
    if (type != engine::ui::Widget::TouchEventType::ENDED) {
        return;
    }
    // Only the offer that is up and still open plays its video.
    if (revive != (second ? Revive::second : Revive::first) || sender != offerButtons[0]) {
        return;
    }
    auto* button = static_cast<engine::ui::Widget*>(sender);
    button->setTouchEnabled(false);
    removeChildNamed(this, kBalloonName);
    removeChildNamed(this, kStepGiftName);
    if (!second) {
        playOfferVideo(SDKUtil::videoGameFuhuo1);
        button->setVisible(false);
        return;
    }
    playOfferVideo(SDKUtil::videoGameFuhuo2);
    button->setVisible(false);
    if (offerButtons[1] && offerButtons[2]) {
        offerButtons[1]->setVisible(false);
        offerButtons[2]->setPositionX(kAddFiveAloneX);
    }
}

void GameKernel::videoResult(engine::Ref*)
{
    const int type = SDKUtil::getInstance()->videoType;
    if (type < SDKUtil::videoGameFree5 || type > SDKUtil::videoGameFuhuo2) {
        return; // another screen's video
    }
    if (type != videoAsked) {
        platform::log("GameKernel: a video result of type %d the board did not ask for is ignored", type);
        return;
    }
    videoAsked = -1;
    switch (type) {
    case SDKUtil::videoGameStep1: grantStepGift(); break;
    case SDKUtil::videoGameFree5: grantBalloon(); break;
    case SDKUtil::videoGameFuhuo1: grantFreeReviveButton(); break;
    default: grantTwoMoves(); break;
    }
}

void GameKernel::grantStepGift()
{
    if (levelDecided()) {
        platform::log("GameKernel: the +1-move video came after the level was decided: no move added");
        return;
    }
    movesSign(
        "game/step_1.png", false, 1.25f, 0.6f, 1,
        [this] {
            // The level may have been decided while the sign flew.
            if (levelDecided()) {
                platform::log("GameKernel: the +1-move video came after the level was decided: no move added");
                return;
            }
            movesLeft += 1;
            setMove(movesLeft);
        },
        [this] {
            // A board at work gives input back itself: only the move is added.
            if (canTouch && !levelDecided()) {
                resumeAfterMoves();
            }
        });
}

void GameKernel::grantBalloon()
{
    // The coins are paid and saved when the result arrives; the show keeps
    // its own timing, so leaving the level mid-show loses nothing.
    PropSystem* wallet = PropSystem::getInstance();
    wallet->coin += 5;
    SDKUtil::UMSaveProps("coin", wallet->coin, "reward", "");
    wallet->SaveData();

    const Vec2 centre(winSize.width / 2, winSize.height / 2);

    engine::ui::Layout* shade = engine::ui::Layout::create();
    shade->setContentSize(winSize);
    shade->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::SOLID);
    shade->setBackGroundColor(engine::Color3B(0, 0, 0));
    shade->setBackGroundColorOpacity(100);
    shade->setTouchEnabled(true);
    addChild(shade, kCoinShowShadeZ);
    shade->runAction(Sequence::create(DelayTime::create(2.3f), engine::FadeOut::create(0.2f), RemoveSelf::create()));

    engine::Node* show = offerArmature("jiangpingzhanshi02", true);
    show->setPosition(centre);
    show->setScale(0.2f);
    addChild(show, kCoinShowZ);
    show->runAction(Sequence::create(engine::ScaleTo::create(0.3f, 1.0f), DelayTime::create(2.0f),
                                     engine::FadeOut::create(0.2f), RemoveSelf::create()));

    engine::Sprite* diamonds = engine::Sprite::create("PuzzleLayer/zuan5.png");
    if (!diamonds) {
        platform::log("GameKernel: no picture \"PuzzleLayer/zuan5.png\" for the +5 coins");
        return;
    }
    diamonds->setCascadeOpacityEnabled(true);
    diamonds->setPosition(centre);
    addChild(diamonds, kCoinShowZ);
    diamonds->runAction(Sequence::create(engine::ScaleTo::create(0.2f, 1.45f), engine::ScaleTo::create(0.1f, 1.25f),
                                         DelayTime::create(1.9f), engine::FadeOut::create(0.2f), RemoveSelf::create()));
}

// The won piece's reveal and the newly reached level's unlock on the map.
//
// The reveal shows the piece over a dark curtain, waits for the claim, flies
// the piece into the puzzle button and then opens the puzzle screen so it can
// be placed (after the very first piece, won at level 6, it only points at the
// puzzle button). The unlock squashes Play while its number turns from the old
// level to the new one, and then runs the pop-up queue.
#include "map/LevelScene.h"

#include "app/MyUtils.h"
#include "app/SpinAnimation.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/animation/Skeleton.h"
#include "engine/particles/Particles.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "platform/Log.h"
#include "puzzle/PuzzleLayer.h"
#include "puzzle/PuzzleProgress.h"

#include <cstdio>
#include <string>

using engine::CallFunc;
using engine::DelayTime;
using engine::FadeIn;
using engine::FadeOut;
using engine::MoveBy;
using engine::MoveTo;
using engine::RemoveSelf;
using engine::ScaleTo;
using engine::Sequence;
using engine::Spawn;
using engine::Vec2;
using engine::ui::Widget;

namespace {

constexpr int kCurtainZ = 500;
constexpr uint8_t kCurtainOpacity = 130;
// The level the first piece (won at level 6) is revealed on: it points at the
// puzzle button instead of opening the puzzle screen.
constexpr int kFirstPieceLevel = 7;
// The last level Play can start; above it Play shows "Coming soon".
constexpr int kLastLevel = 600;
// The guide arrow stands this far above the button it points at.
constexpr float kArrowLift = 200;

const char* const kLight = "dedaojuguang";
const char* const kLightAnimation = "daojuguang";
const char* const kEffect = "suipian1";
const char* const kHalo = "level/halo.png";
const char* const kClaim = "level/btnClaim.png";
const char* const kArrow = "level/arrow.png";
const char* const kUnlockBurst = "lizi/waiwei_2.plist";
const char* const kFirstGuideKey = "firstGuidePuzzle";

engine::Sprite* pictureOrEmpty(const std::string& path)
{
    engine::Sprite* s = engine::Sprite::create(path);
    return s ? s : engine::Sprite::create();
}

// The guide arrow over target, bobbing for ever; gone after kGuideSeconds.
void pointAt(LevelScene* map, engine::Node* target)
{
    engine::Sprite* arrow = pictureOrEmpty(kArrow);
    arrow->setName("arrow");
    const engine::Size s = target->getContentSize();
    const Vec2 at = map->convertToNodeSpace(target->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)));
    arrow->setPosition(at + Vec2(0, kArrowLift));
    map->addChild(arrow, LevelScene::kGuideZ);
    arrow->runAction(engine::RepeatForever::create(
        Sequence::create(Spawn::create(MoveBy::create(0.5f, Vec2(0, -100)), ScaleTo::create(0.5f, 1.1f, 0.8f)),
                         Spawn::create(MoveBy::create(0.5f, Vec2(0, 100)), ScaleTo::create(0.5f, 1.0f)))));
    map->runAction(Sequence::create(DelayTime::create(LevelScene::kGuideSeconds), CallFunc::create([map] {
                                        if (engine::Node* still = map->getChildByName("arrow")) {
                                            still->removeFromParent();
                                        }
                                    })));
}

// Fades a reveal node out and removes it (its own entry stops first).
void fadeAway(engine::Node* node)
{
    if (!node) {
        return;
    }
    node->stopAllActions();
    node->runAction(Sequence::create(FadeOut::create(0.2f), RemoveSelf::create()));
}

// The stored pieces as the counters see them, read only: a short value counts
// its missing pieces as not won (the puzzle's own readers repair the store).
std::string pieces()
{
    const std::string stored = engine::PlayerStore::getInstance().getStringForKey(
        PuzzleProgress::kPiecesKey, std::string(PuzzleProgress::kPiecesPerPicture, PuzzleProgress::PIECE_MISSING));
    return PuzzleProgress::repairPieces(stored);
}

} // namespace

int LevelScene::checkUnfinishedPieces()
{
    return PuzzleProgress::countUnplaced(pieces());
}

int LevelScene::checkTotalPieces()
{
    return PuzzleProgress::countOwned(pieces());
}

void LevelScene::getNewPiece()
{
    if (newPiecesIndex < 1 || newPiecesIndex > PuzzleProgress::kPiecesPerPicture) {
        platform::log("LevelScene: piece %d to reveal is outside 1..%d, no reveal", newPiecesIndex,
                      PuzzleProgress::kPiecesPerPicture);
        // The queue marks the map busy right after this call: free it on the
        // next frame and let the queue go on to what else is due.
        runAction(Sequence::create(DelayTime::create(0), CallFunc::create([this] {
                                       popLayer = false;
                                       initPopLayer();
                                   })));
        return;
    }
    const engine::Size vis = engine::Director::getInstance()->getVisibleSize();
    const float w = vis.width;
    const float h = vis.height;

    revealCurtain = engine::ui::Layout::create();
    revealCurtain->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::SOLID);
    revealCurtain->setBackGroundColor(engine::Color3B(0, 0, 0));
    revealCurtain->setBackGroundColorOpacity(kCurtainOpacity);
    revealCurtain->setContentSize(vis);
    revealCurtain->setTouchEnabled(true);
    addChild(revealCurtain, kCurtainZ);

    engine::SkeletonAnimation* light = nullptr;
    if (auto data = SpinAnimation::getInstance()->getSkeletonData(kLight)) {
        light = engine::SkeletonAnimation::createWithData(data);
    }
    if (light) {
        light->setAnimation(0, kLightAnimation, true);
        revealLight = light;
    } else {
        platform::log("LevelScene: no skeleton \"%s\" for the piece reveal", kLight);
        revealLight = engine::Node::create();
    }
    revealLight->setPosition(w / 2, h / 2 + 50);
    revealLight->setScale(0.01f);
    addChild(revealLight, kRevealZ);
    revealLight->runAction(Sequence::create(ScaleTo::create(0.2f, 1.0f), ScaleTo::create(0.2f, 0.8f)));

    engine::Armature* effect = engine::Armature::create(kEffect);
    revealEffect = effect ? static_cast<engine::Node*>(effect) : engine::Node::create();
    revealEffect->setName(kEffect);
    revealEffect->setPosition(w / 2, h / 2 + 200);
    addChild(revealEffect, kRevealZ);
    if (effect) {
        effect->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([effect] {
                                               effect->getAnimation()->playWithIndex(0, -1, 0);
                                           })));
    }

    int picture = PuzzleProgress::readIndex();
    if (picture > PuzzleProgress::kPictureCount) {
        picture = PuzzleProgress::kPictureCount;
    }
    char path[64];
    std::snprintf(path, sizeof path, "PuzzleLayer/%d/unlocked/%d.png", picture, newPiecesIndex);
    revealPiece = pictureOrEmpty(path);
    revealPiece->setPosition(w / 2, h / 2 + 100);
    revealPiece->setOpacity(0);
    addChild(revealPiece, kRevealZ);
    revealPiece->runAction(Sequence::create(
        DelayTime::create(0.6f), Spawn::create(MoveBy::create(0.3f, Vec2(0, -50)), FadeIn::create(0.3f))));

    revealHalo = pictureOrEmpty(kHalo);
    revealHalo->setPosition(w / 2, h / 2 + 50);
    revealHalo->setScale(0.01f);
    revealHalo->setOpacity(0);
    addChild(revealHalo, kRevealZ);
    engine::Sprite* halo = revealHalo;
    revealHalo->runAction(Sequence::create(DelayTime::create(0.5f),
                                           Spawn::create(ScaleTo::create(0.5f, 1.2f), FadeIn::create(0.5f)),
                                           Spawn::create(ScaleTo::create(0.5f, 1.5f), FadeOut::create(0.5f)),
                                           CallFunc::create([halo] { halo->setScale(0.01f); })));

    claimButton = engine::ui::Button::create(kClaim);
    claimButton->setPosition(Vec2(w / 2, h / 2 - 200));
    claimButton->setTouchEnabled(false);
    claimButton->setScale(0.01f);
    addChild(claimButton, kClaimZ);
    engine::ui::Button* claim = claimButton;
    claimButton->runAction(Sequence::create(ScaleTo::create(0.2f, 1.0f), ScaleTo::create(0.2f, 0.8f),
                                            CallFunc::create([claim] { claim->setTouchEnabled(true); })));
    claimButton->addTouchEventListener([this](engine::Ref* sender, Widget::TouchEventType type) {
        MyUtils::TouchCallBack(sender, type);
        if (type == Widget::TouchEventType::ENDED) {
            claimPiece();
        }
    });
}

void LevelScene::claimPiece()
{
    if (!claimButton || !claimButton->isTouchEnabled()) {
        return;
    }
    claimButton->setTouchEnabled(false);
    revealCurtain->runAction(FadeOut::create(0.2f));
    fadeAway(revealLight);
    fadeAway(claimButton);
    fadeAway(revealEffect);
    fadeAway(revealHalo);
    revealLight = nullptr;
    claimButton = nullptr;
    revealEffect = nullptr;
    revealHalo = nullptr;

    // The end: the curtain goes, then the guide or the puzzle screen.
    auto finish = [this] {
        if (revealCurtain) {
            revealCurtain->removeFromParent();
            revealCurtain = nullptr;
        }
        if (curLevel == kFirstPieceLevel) {
            popLayer = false;
            engine::PlayerStore& store = engine::PlayerStore::getInstance();
            if (store.getBoolForKey(kFirstGuideKey, true) && puzzleButton) {
                store.setBoolForKey(kFirstGuideKey, false);
                pointAt(this, puzzleButton);
            }
            return;
        }
        popLayer = true;
        PuzzleLayer* puzzle = PuzzleLayer::create();
        if (!puzzle) {
            platform::log("LevelScene: the puzzle screen did not open after the reveal");
            popLayer = false;
            initPopLayer();
            return;
        }
        addChild(puzzle, kPopupZ, kTagPuzzle);
    };

    Vec2 target = revealPiece->getPosition();
    if (puzzleButton) {
        const engine::Size s = puzzleButton->getContentSize();
        target = convertToNodeSpace(puzzleButton->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)));
    } else {
        platform::log("LevelScene: no puzzle button for the won piece to fly to");
    }
    // Arrival: the puzzle button swells to take the piece, then the end.
    auto arrive = [this, finish] {
        if (!puzzleButton) {
            finish();
            return;
        }
        puzzleButton->runAction(
            Sequence::create(ScaleTo::create(0.2f, 1.2f), ScaleTo::create(0.2f, 1.0f), CallFunc::create(finish)));
    };
    revealPiece->runAction(Sequence::create(
        Spawn::create(ScaleTo::create(0.8f, 0.5f), engine::EaseBackIn::create(MoveTo::create(0.8f, target))),
        CallFunc::create(arrive), Spawn::create(FadeOut::create(0.1f), ScaleTo::create(0.1f, 0.1f)),
        DelayTime::create(0.1f), RemoveSelf::create()));
    revealPiece = nullptr;
    rewarding = false;
}

void LevelScene::changeBtnPlay()
{
    if (!playButton || !levelLabel) {
        platform::log("LevelScene: no Play button to unlock the new level on");
        popLayer = false;
        initPopLayer();
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", curLevel - 1);
    levelLabel->setString(text);

    const float halfHeight = playButton->getContentSize().height * playButton->getScaleY() / 2;
    playButton->setAnchorPoint(Vec2(0.5f, 0));
    playButton->setPositionY(playButton->getPositionY() - halfHeight);

    auto showNew = [this] {
        const engine::Size s = playButton->getContentSize();
        if (auto* burst = engine::ParticleSystemQuad::create(kUnlockBurst)) {
            burst->setPosition(s.width / 2, s.height / 2);
            burst->setAutoRemoveOnFinish(true);
            playButton->addChild(burst);
        } else {
            platform::log("LevelScene: no particles %s for the unlock", kUnlockBurst);
        }
        if (curLevel <= kLastLevel) {
            char number[16];
            std::snprintf(number, sizeof number, "%d", curLevel);
            levelLabel->setString(number);
        } else {
            levelLabel->setTTFConfig("fonts/jianti.TTF", 36);
            levelLabel->enableOutline(engine::Color4B(45, 11, 15, 255), 3);
            levelLabel->setString(MyUtils::getChinese("UI.xml", "comingSoon"));
        }
    };
    auto done = [this, halfHeight] {
        popLayer = false;
        playButton->setTouchEnabled(true);
        playButton->setAnchorPoint(Vec2(0.5f, 0.5f));
        playButton->setPositionY(playButton->getPositionY() + halfHeight);
        initPopLayer();
    };
    playButton->runAction(Sequence::create(ScaleTo::create(0.5f, 1.3f, 0.7f), ScaleTo::create(0.3f, 0.9f, 1.1f),
                                           CallFunc::create(showNew), ScaleTo::create(0.05f, 1.0f),
                                           DelayTime::create(0.1f), CallFunc::create(done)));
}

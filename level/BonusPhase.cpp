// The bonus phase: the moves left of a won level are cashed in before the
// win pop-up.
//
// A cycle: the banner (0.6 s), the shower of pictures with the skip button
// (1.8 s), one comet a move onto a random plain candy that becomes a stripe
// (+1000 each), then the end step, which spends one move more and fires the
// specials, three a pass, highest rows first. The end-of-level decision
// (board/EndLevel.cpp) comes back after every settled pass: another cycle for
// moves that found no candy, another pass while specials are left, else the
// win cover and the win pop-up. The skip ends it all at once.
//
// Every step is an action on the board layer, so a scene that goes takes the
// phase with it. Once the skip was pressed, conversions already scheduled do
// nothing and the passes stop; once the win pop-up is up nothing starts again.
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "app/MyUtils.h"
#include "board/BaseBox.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/particles/Particles.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using engine::CallFunc;
using engine::DelayTime;
using engine::RemoveSelf;
using engine::Sequence;
using engine::Spawn;
using engine::Vec2;

namespace {

// Z-orders on the board layer.
constexpr int kBannerZ = 20;
constexpr int kCometZ = 20;
constexpr int kShadeZ = 21;
constexpr int kShowerZ = 22;
constexpr int kSkipZ = 23;
// Inside the board clip, above every piece and blocker.
constexpr int kFlashZ = 100;

constexpr float kBannerDelay = 0.6f;
constexpr float kShowerDelay = 1.2f;  // after the banner
constexpr float kMoveInterval = 0.15f; // between two conversions
constexpr float kShowerStep = 0.15f;   // a shower picture waits a multiple of this
constexpr float kEndStepDelay = 1.2f;  // after the last conversion's start
constexpr float kCometFlight = 0.6f;
constexpr int kPointsPerMove = 1000;
constexpr int kPointsShownAtOnce = 800; // the label counts the other 200 up
constexpr int kPassSize = 3;            // specials fired by one bonus pass
constexpr int kShowerPictures = 20;
constexpr float kGiftInterval = 0.35f; // between two colour-bomb comets

const char* const kShower[10] = {
    "box/box1.png",    "box/box2.png",     "box/box3.png",     "box/box5.png",     "box/box6.png",
    "box/box8.png",    "box/box101.png",   "box/task_11.png",  "box/task_21.png",  "box/obstacle_23.png",
};

// A particle system, or an empty node that keeps the comet's timeline.
engine::Node* particleOrEmpty(const char* file)
{
    if (engine::ParticleSystemQuad* p = engine::ParticleSystemQuad::create(file)) {
        return p;
    }
    platform::log("GameKernel: no particles %s, the comet flies unseen", file);
    return engine::Node::create();
}

// Back to the normal z-order when it still stands on the board clip.
void untake(BaseBox* piece, const engine::Node* clip)
{
    if (piece && piece->getParent() == clip && piece->getLocalZOrder() == kTouchedZ) {
        piece->setLocalZOrder(kPieceZ);
    }
}

} // namespace

void GameKernel::levelComplete()
{
    if (bonusCycleRunning) {
        platform::log("GameKernel: a bonus cycle already runs, no second one");
        return;
    }
    bonusCycleRunning = true;
    if (engine::Node* arrow = getChildByName("jiantoufarm")) {
        arrow->runAction(engine::FadeOut::create(0.1f));
    }
    AudioUtils::playBonusMusic();
    runAction(Sequence::create(DelayTime::create(kBannerDelay), CallFunc::create([this] { bonusBanner(); })));
}

void GameKernel::bonusBanner()
{
    const float w = winSize.width;
    const float h = winSize.height;
    AudioUtils::playSound("music/harvest_time.mp3");

    if (engine::Armature* banner = engine::Armature::create("xx_complete")) {
        banner->setPosition(w / 2, h / 2);
        addChild(banner, kBannerZ);
        banner->getAnimation()->playWithIndex(0, -1, 1);
    }

    engine::ui::Button* skip = engine::ui::Button::create("win/TapToSkip.png");
    if (skip && !skip->hasNormalPicture()) {
        platform::log("GameKernel: no picture win/TapToSkip.png, the skip button is not shown");
        skip = nullptr;
    }
    if (skip) {
        skip->setPosition(w / 2, h / 2 - 200);
        skip->setVisible(false);
        skip->setTouchEnabled(false);
        addChild(skip, kSkipZ);
        skip->runAction(engine::RepeatForever::create(
            Sequence::create(Spawn::create(engine::ScaleTo::create(0.5f, 1.1f), engine::FadeTo::create(0.5f, 255)),
                             Spawn::create(engine::ScaleTo::create(0.5f, 0.9f), engine::FadeTo::create(0.5f, 150)))));
        // The tint feedback leaves the pulse's scale alone.
        skip->addTouchEventListener([this, skip](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
            MyUtils::TouchCallBack2(sender, type);
            if (type == engine::ui::Widget::TouchEventType::ENDED) {
                skipBonus(skip);
            }
        });
    }
    engine::RefPtr<engine::ui::Button> keep(skip);
    runAction(Sequence::create(DelayTime::create(kShowerDelay),
                               CallFunc::create([this, keep] { bonusShower(keep.get()); })));
}

void GameKernel::bonusShower(engine::ui::Button* skip)
{
    if (skip && skip->getParent() == this) {
        skip->setVisible(true);
        skip->setTouchEnabled(true);
    }
    AudioUtils::playSound("music/paoshuiguo.mp3");

    float longestWait = 0;
    bool missing = false;
    for (int i = 0; i < kShowerPictures; ++i) {
        // The draws in this order, six a picture.
        const long a = lrand48() % 8;
        const long d = lrand48() % 10;
        const long hop = lrand48() % 600;
        const long p = lrand48() % 10;
        const long x0 = lrand48() % 700;
        const long x1 = lrand48() % 850;
        const float wait = kShowerStep * static_cast<float>(d);
        longestWait = std::max(longestWait, wait);
        engine::Sprite* fruit = engine::Sprite::create(kShower[p]);
        if (!fruit) {
            missing = true;
            continue;
        }
        fruit->setPosition(static_cast<float>(x0), -200);
        fruit->setScale(1 + 0.12f * static_cast<float>(a));
        addChild(fruit, kShowerZ);
        // It ends below the window, where it goes.
        fruit->runAction(Sequence::create(
            DelayTime::create(wait),
            Spawn::create(engine::RotateBy::create(1.3f, 180),
                          engine::JumpTo::create(1.3f, Vec2(static_cast<float>(x1 - 100), -200),
                                                 500 + static_cast<float>(hop), 1)),
            RemoveSelf::create()));
    }
    if (missing) {
        platform::log("GameKernel: some shower pictures are missing, the shower shows fewer");
    }

    engine::LayerColor* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    addChild(shade, kShadeZ);
    shade->runAction(Sequence::create(DelayTime::create(0.1f), engine::FadeTo::create(0.1f, 100)));
    engine::RefPtr<engine::LayerColor> keep(shade);
    runAction(Sequence::create(DelayTime::create(longestWait + 1.0f), CallFunc::create([this, keep] {
                                   keep->removeFromParent();
                                   harvestTime();
                               })));
}

void GameKernel::harvestTime()
{
    const int n = movesLeft;
    bonusPhase = true;
    std::vector<BaseBox*> list = boosterCandidates();
    if (!movesLabel && n > 0) {
        platform::log("GameKernel: no moves label, the comets start from the top of the window");
    }
    for (int i = 0; i < n; ++i) {
        const long r1 = lrand48();
        if (list.empty()) {
            break;
        }
        // The second draw picks the candy and marks it taken.
        BaseBox* piece = pickBoosterCandidate(list);
        engine::RefPtr<BaseBox> keep(piece);
        const int x = piece->x;
        const int y = piece->y;
        const int kind = static_cast<int>(r1 % 2) + SPECIAL_ROW;
        auto convert = [this, keep, x, y, kind] { bonusConversion(keep.get(), x, y, kind); };
        const float wait = kMoveInterval * static_cast<float>(i);
        runAction(Sequence::create(DelayTime::create(wait), CallFunc::create(convert)));
    }
    // The end step: one move more spent (all converted leaves -1, the mark
    // that the bonus is over), then the passes.
    runAction(Sequence::create(DelayTime::create(kMoveInterval * static_cast<float>(std::max(n, 0)) + kEndStepDelay),
                               CallFunc::create([this] {
                                   bonusCycleRunning = false;
                                   movesLeft -= 1;
                                   doHarvest();
                               })));
}

void GameKernel::bonusConversion(BaseBox* piece, int x, int y, int kind)
{
    if (bonusSkipped) {
        // The skip paid for this move already.
        untake(piece, boardClip);
        return;
    }
    movesLeft -= 1;
    setMove(movesLeft);
    score += kPointsPerMove;
    shownScore += kPointsShownAtOnce;

    Vec2 from(winSize.width / 2, winSize.height);
    if (topBar && movesLabel) {
        const engine::Size bar = topBar->getContentSize();
        from = topBar->getPosition() - Vec2(bar.width / 2, bar.height) + movesLabel->getPosition();
    } else if (topBar) {
        from = topBar->getPosition();
    }
    engine::Node* comet = particleOrEmpty("lizi/FX_Hero_Comet.plist");
    comet->setPosition(getActualPoint(from).x, from.y);
    addChild(comet, kCometZ);
    engine::RefPtr<BaseBox> keep(piece);
    auto land = [this, keep, x, y, kind] { bonusLanding(keep.get(), x, y, kind); };
    comet->runAction(Sequence::create(engine::JumpTo::create(kCometFlight, getActualPoint(getPoint(x, y)), -20, 1),
                                      CallFunc::create(land), DelayTime::create(0.3f), RemoveSelf::create()));
}

void GameKernel::bonusLanding(BaseBox* piece, int x, int y, int kind)
{
    AudioUtils::playSound("music/shengcheng.mp3");
    BaseBox* there = onBoard(x, y) ? boxes[x][y] : nullptr;
    if (there != piece) {
        untake(piece, boardClip);
    }
    if (!there) {
        return; // emptied in the meantime: the move was spent all the same
    }
    there->setLocalZOrder(kPieceZ);
    there->setSpecial(kind);
    there->runAction(Sequence::create(DelayTime::create(0.1f), engine::ScaleTo::create(0.2f, 1.3f),
                                      engine::ScaleTo::create(0.1f, 1.0f)));
    if (engine::Sprite* flash = engine::Sprite::create("lizi/r.png")) {
        flash->setPosition(getPoint(x, y));
        flash->setOpacity(220);
        boardClip->addChild(flash, kFlashZ);
        flash->runAction(Sequence::create(
            engine::EaseIn::create(Sequence::create(engine::ScaleTo::create(0.2f, 2.0f),
                                                    Spawn::create(engine::ScaleTo::create(0.2f, 0.2f),
                                                                  engine::FadeOut::create(0.2f))),
                                   1.2f),
            RemoveSelf::create()));
    }
}

void GameKernel::doHarvest()
{
    if (bonusSkipped || winShown) {
        return;
    }
    bonusPhase = true;
    int marked = 0;
    for (int y = rows - 1; y >= 0 && marked < kPassSize; --y) {
        for (int x = 0; x < cols && marked < kPassSize; ++x) {
            if (boxes[x][y] && boxes[x][y]->special >= SPECIAL_ROW) {
                clearMarks[x][y] = MARK_CLEAR;
                ++marked;
            }
        }
    }
    doClear(true);
}

void GameKernel::skipBonus(engine::ui::Button* skip)
{
    if (bonusSkipped || winShown) {
        return;
    }
    if (skip) {
        skip->setTouchEnabled(false);
        skip->setVisible(false);
    }
    // After the end step the moves stand at -1 (or at what found no candy):
    // only moves still left are paid.
    score += std::max(movesLeft, 0) * kPointsPerMove;
    showFinalScore();
    bonusSkipped = true;
    movesLeft = 0;
    coverAndShowWin();
}

void GameKernel::showFinalScore()
{
    shownScore = score - 20;
    updateScore(0);
}

void GameKernel::coverAndShowWin()
{
    if (winShown) {
        return;
    }
    winShown = true;
    coverBoard();
    showWin();
}

void GameKernel::rewardGift(int n)
{
    std::vector<BaseBox*> list = boosterCandidates();
    for (int i = 0; i < n && !list.empty(); ++i) {
        BaseBox* piece = pickBoosterCandidate(list);
        engine::RefPtr<BaseBox> keep(piece);
        const int x = piece->x;
        const int y = piece->y;
        // The comet falls from above the window onto the cell.
        auto fall = [this, keep, x, y] {
            engine::Node* comet = particleOrEmpty("lizi/FX_Hero_Comet2.plist");
            const Vec2 to = getActualPoint(getPoint(x, y));
            comet->setPosition(to.x, winSize.height + 100);
            addChild(comet, kCometZ);
            auto land = [this, keep, x, y] {
                BaseBox* there = onBoard(x, y) ? boxes[x][y] : nullptr;
                if (there != keep.get()) {
                    untake(keep.get(), boardClip); // it has gone: no bomb for another piece
                    return;
                }
                there->setLocalZOrder(kPieceZ);
                there->setSpecial(SPECIAL_COLOR);
            };
            comet->runAction(Sequence::create(engine::MoveTo::create(0.4f, to), CallFunc::create(land),
                                              DelayTime::create(0.3f), RemoveSelf::create()));
        };
        runAction(Sequence::create(DelayTime::create(kGiftInterval * static_cast<float>(i)), CallFunc::create(fall)));
    }
}

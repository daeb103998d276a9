// The duel: turn banners, the opponent's move, cell ownership and the win show.
//
// The opponent plays through the same swap as a finger: after its banner and
// 1.8 s of thought it runs the move search at the grades its strength allows,
// shows the chosen swap (the rest of the board darkens, a lightning bolt
// strikes it) and swaps 1.0 s later. Every cell cleared during a side's move
// becomes that side's; the counts decide the duel (board/EndLevel.cpp).
//
// The turn's own steps run as actions on the board; the banners, the shade,
// the lightning and the win show are effects on their own nodes.
#include "board/BaseBox.h"
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "app/MyUtils.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Skeleton.h"
#include "engine/particles/Particles.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using engine::CallFunc;
using engine::DelayTime;
using engine::FadeTo;
using engine::RemoveSelf;
using engine::Sequence;
using engine::Vec2;

namespace {

// Z-orders on the board layer.
constexpr int kOpponentBannerZ = 100;
constexpr int kPlayerBannerZ = 50;
constexpr int kMoveShadeZ = 100;
constexpr int kLightningZ = 200;
constexpr int kWinFlashZ = 200;
constexpr int kFruitZ = 22;
constexpr int kWinDarkZ = 21;
constexpr int kShadeZ = 100;

constexpr float kBannerY = 900;
constexpr float kThinkTime = 1.8f;
constexpr float kSwapDelay = 1.0f;
// The dark layer over the board: as wide as the window, this high.
constexpr float kShadeHeight = 925;

constexpr int kMarkTip = 2; // a tip mark of the move's cells

const char* const kOpponentTile = "pk1";
const char* const kPlayerTile = "pk2";

// The fruit shower's pictures.
const char* const kFruits[10] = {
    "box/box1.png",   "box/box2.png",    "box/box3.png",    "box/box5.png",    "box/box6.png",
    "box/box8.png",   "box/box101.png",  "box/task_11.png", "box/task_21.png", "box/obstacle_23.png",
};
constexpr int kFruitCount = 15;

// A turn banner: the sprite frame at the top of the board, popping once.
// Returns how long its pop lasts (the same when the picture is missing).
float turnBanner(GameKernel& k, const char* frame, int z)
{
    engine::ActionInterval* pop = MyUtils::showAction();
    const float length = pop->getDuration();
    engine::Sprite* banner = engine::Sprite::createWithSpriteFrameName(frame);
    if (!banner) {
        platform::log("GameKernel: no turn banner %s", frame);
        return length;
    }
    banner->setPosition(k.winSize.width * 0.5f, kBannerY);
    banner->setScaleX(0.5f);
    banner->setScaleY(0.2f);
    k.addChild(banner, z);
    banner->runAction(Sequence::create(pop, RemoveSelf::create()));
    return length;
}

// A layout filled with solid black, the window's width and kShadeHeight high.
engine::ui::Layout* blackLayout(float width)
{
    engine::ui::Layout* l = engine::ui::Layout::create();
    l->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::SOLID);
    l->setBackGroundColor(engine::Color3B::BLACK);
    l->setBackGroundColorOpacity(255);
    l->setContentSize(engine::Size(width, kShadeHeight));
    l->setOpacity(0);
    return l;
}

} // namespace

int GameKernel::opponentSearch(int level, bool show)
{
    // A strong opponent tries the best moves first, a medium one the strong
    // ones; every other strength plays the first valid swap.
    static const int kStrong[] = {3, 2, 1};
    static const int kMedium[] = {2, 1};
    static const int kWeak[] = {1};
    const int* grades = level == 3 ? kStrong : level == 2 ? kMedium : kWeak;
    const int n = level == 3 ? 3 : level == 2 ? 2 : 1;
    for (int i = 0; i < n; ++i) {
        if (checkCanMatch(show, grades[i])) {
            return grades[i];
        }
    }
    return 0;
}

void GameKernel::doAI(int level)
{
    // A tutorial overlay left up must not stop the duel.
    guideActive = false;
    takeInput();
    turnBanner(*this, "game/pk1_turn.png", kOpponentBannerZ);
    runAction(Sequence::create(DelayTime::create(kThinkTime), CallFunc::create([this, level] {
                                   if (levelEnded) {
                                       return;
                                   }
                                   if (opponentSearch(level, true) == 0) {
                                       platform::log("level %d: the opponent finds no move, the board is reshuffled",
                                                     levelNumber);
                                       exchangeBox();
                                   }
                               })));
}

void GameKernel::showAiAction(BaseBox* a, BaseBox* b)
{
    if (!a || !b || !onBoard(a->x, a->y) || !onBoard(b->x, b->y)) {
        return;
    }
    const int ax = a->x, ay = a->y, bx = b->x, by = b->y;
    tipMarks[ax][ay] = kMarkTip;
    tipMarks[bx][by] = kMarkTip;

    // The move's cells stay lit while the rest of the board darkens.
    engine::Layer* stencil = engine::Layer::create();
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            if (tipMarks[x][y] != kMarkTip || !boxes[x][y]) {
                continue;
            }
            tipMarks[x][y] = 0;
            if (engine::Sprite* lit = engine::Sprite::create("box/bgdi.png")) {
                lit->setPosition(getActualPoint(getPoint(x, y)));
                lit->setScale(boardScale);
                stencil->addChild(lit);
            }
        }
    }
    tipMarks[ax][ay] = 0;
    tipMarks[bx][by] = 0;
    engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
    clip->setInverted(true);
    clip->setAlphaThreshold(0.5f);
    clip->setName("ai_shade");
    engine::ui::Layout* dark = blackLayout(winSize.width);
    clip->addChild(dark, 1);
    addChild(clip, kMoveShadeZ);
    dark->runAction(Sequence::create(FadeTo::create(0.2f, 150), DelayTime::create(1.0f), FadeTo::create(0.2f, 0)));
    clip->runAction(Sequence::create(DelayTime::create(1.4f), RemoveSelf::create()));

    // Lightning from the top area down to the middle of the move.
    const Vec2 pa = getPoint(ax, ay), pb = getPoint(bx, by);
    const Vec2 t(winSize.width * 0.5f + 140, winSize.height - 235);
    const Vec2 m = getActualPoint(Vec2((pa.x + pb.x) / 2, (pa.y + pb.y) / 2 - 15));
    if (engine::SkeletonAnimation* bolt = engine::SkeletonAnimation::createWithJsonFile(
            "ani/shandian/skeleton.json", "ani/shandian/skeleton.atlas", 0.85f)) {
        bolt->setName("ai_lightning");
        bolt->setPosition((t.x + m.x) / 2, (t.y + m.y) / 2);
        bolt->setAnchorPoint(Vec2(0.5f, 1.0f));
        bolt->setAnimation(0, "shandian", true);
        bolt->setRotation(static_cast<float>(std::atan2(t.x - m.x, t.y - m.y) * 180 / 3.14));
        bolt->setScaleX(boardScale);
        bolt->setScaleY(t.distance(m) / 720);
        bolt->setOpacity(0);
        addChild(bolt, kLightningZ);
        bolt->runAction(Sequence::create(
            DelayTime::create(0.6f), CallFunc::create([] { AudioUtils::playSound("music/tuzi_001.mp3"); }),
            engine::FadeIn::create(0.2f), DelayTime::create(0.6f), engine::FadeOut::create(0.3f),
            RemoveSelf::create()));
    }

    if (!isDuel) {
        return;
    }
    a->setLocalZOrder(kTouchedZ);
    opponentPieces[0] = a;
    opponentPieces[1] = b;
    runAction(Sequence::create(
        DelayTime::create(kSwapDelay), CallFunc::create([this, ax, ay, bx, by] {
            engine::RefPtr<BaseBox> ra = opponentPieces[0], rb = opponentPieces[1];
            opponentPieces[0].reset();
            opponentPieces[1].reset();
            if (levelEnded) {
                return;
            }
            if (!isOnBoard(ra.get(), ax, ay) || !isOnBoard(rb.get(), bx, by)) {
                if (ra) {
                    ra->setLocalZOrder(kPieceZ);
                }
                opponentSwapFailed("its pieces have left their cells");
                return;
            }
            swapCenter(ra.get(), rb.get());
            runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([] {
                                           AudioUtils::playSound("music/tuzi_002.mp3");
                                       })));
        })));
}

void GameKernel::opponentSwapFailed(const char* why)
{
    platform::log("level %d: the opponent's swap can not be played (%s); the player's turn starts", levelNumber, why);
    aiTurn = false;
    extraMove = false;
    yourRound();
}

void GameKernel::yourRound()
{
    // A tutorial overlay left up must not stop the duel.
    guideActive = false;
    duelStarted = true;
    const float pop = turnBanner(*this, "game/pk2_turn.png", kPlayerBannerZ);
    runAction(Sequence::create(DelayTime::create(pop), CallFunc::create([this, turn = turnHold()] {
                                   releaseInput(turn);
                                   AudioUtils::playSound("music/your_turn.mp3");
                               })));
    startTipTimer();
}

void GameKernel::placeDuelTile(int x, int y, bool opponent)
{
    if (!onBoard(x, y)) {
        return;
    }
    if (engine::Sprite* old = duelTiles[x][y]) {
        if (old->getName() == kOpponentTile) {
            --opponentCells;
        } else if (old->getName() == kPlayerTile) {
            --playerCells;
        }
        old->removeFromParent();
        duelTiles[x][y] = nullptr;
    }
    engine::Sprite* tile = engine::Sprite::create(opponent ? "box/bgfen.png" : "box/bgdi.png");
    if (!tile) {
        // The cell is owned all the same; the engine has said which picture is missing.
        tile = engine::Sprite::create();
    }
    tile->setName(opponent ? kOpponentTile : kPlayerTile);
    tile->setPosition(getPoint(x, y));
    if (engine::ParticleSystemQuad* sparkle = engine::ParticleSystemQuad::create("lizi/pk_bgxinxin.plist")) {
        sparkle->setPosition(39, 39);
        tile->addChild(sparkle);
    }
    boardClip->addChild(tile, kDuelTileZ);
    duelTiles[x][y] = tile;
    (opponent ? opponentCells : playerCells) += 1;
}

void GameKernel::setPkBackguand(int x, int y)
{
    placeDuelTile(x, y, aiTurn);
    platform::log("---------------- %d : %d ----------------", playerCells, opponentCells);
    showDuelCount();
}

void GameKernel::pkShowWin()
{
    AudioUtils::playSound("music/pk_win.mp3");
    engine::LayerColor* flash = engine::LayerColor::create(engine::Color4B(255, 255, 255, 0));
    flash->setAdditive(true);
    flash->setName("pk_flash");
    addChild(flash, kWinFlashZ);
    flash->runAction(Sequence::create(DelayTime::create(0.1f), FadeTo::create(0.2f, 220), DelayTime::create(0.1f),
                                      FadeTo::create(0.2f, 0), RemoveSelf::create()));

    // The shower starts when the flash has faded out.
    runAction(Sequence::create(DelayTime::create(0.6f), CallFunc::create([this] {
        AudioUtils::playSound("music/paoshuiguo.mp3");
        int longestWait = 0;
        for (int i = 0; i < kFruitCount; ++i) {
            const char* picture = kFruits[lrand48() % 10];
            const long r1 = lrand48() % 8;
            const long r2 = lrand48() % 700;
            const long r3 = lrand48() % 10;
            const long r4 = lrand48() % 820;
            const long r5 = lrand48() % 600;
            longestWait = std::max(longestWait, static_cast<int>(r3));
            engine::Sprite* fruit = engine::Sprite::create(picture);
            if (!fruit) {
                continue;
            }
            fruit->setScale(1 + 0.12f * r1);
            fruit->setPosition(static_cast<float>(r2), -100);
            addChild(fruit, kFruitZ);
            fruit->runAction(Sequence::create(
                DelayTime::create(0.15f * r3),
                engine::Spawn::create(engine::RotateBy::create(1.5f, 180),
                                      engine::JumpTo::create(1.5f, Vec2(static_cast<float>(r4 - 100), -100),
                                                             static_cast<float>(500 + r5), 1)),
                RemoveSelf::create()));
        }
        engine::LayerColor* dark = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
        dark->setName("pk_dark");
        addChild(dark, kWinDarkZ);
        dark->runAction(Sequence::create(DelayTime::create(0.1f), FadeTo::create(0.1f, 100)));

        runAction(Sequence::create(DelayTime::create(1.0f + 0.15f * longestWait), CallFunc::create([this] {
                                       removeChildByName("pk_dark");
                                       AudioUtils::playWinMusic();
                                       starCount = 3;
                                       openWinLayer(kDuelWinLayerZ);
                                   })));
    })));
}

void GameKernel::setMengbang()
{
    engine::ui::Layout* shade = blackLayout(winSize.width);
    addChild(shade, kShadeZ);
    shade->runAction(Sequence::create(FadeTo::create(0.3f, 80), DelayTime::create(0.4f), FadeTo::create(0.3f, 0),
                                      RemoveSelf::create()));
}

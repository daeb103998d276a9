// No more matches: when no swap can make a match, every plain candy gets a
// new colour drawn by the level's weights, in a wave from the top-left cell
// to the bottom-right, and the turn resumes.
//
// Input is off from the start to the resume. The resume clears what the new
// colours lined up, reshuffles again when there is still no move, or hands
// the turn over. A board where nothing can be recoloured, or that still has
// no move after five reshuffles in a row, ends the level as lost.
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "app/MyUtils.h"
#include "board/BaseBox.h"
#include "engine/actions/Actions.h"
#include "engine/particles/Particles.h"
#include "engine/scene/Sprite.h"
#include "platform/Log.h"

#include <algorithm>

namespace {

constexpr int kBannerZ = 200;
constexpr int kSparkZ = 20;
constexpr float kWaveStep = 0.15f;
constexpr int kMaxReshuffles = 5;

} // namespace

void GameKernel::exchangeBox()
{
    stopTipTimer();
    takeInput();
    // Counted here, so a reshuffle whose colours cascade into another dead
    // board (back through the settle step) counts towards the bound as well.
    if (reshufflesInRow >= kMaxReshuffles) {
        platform::log("level %d: no move after %d reshuffles, the level ends", levelNumber, kMaxReshuffles);
        loseSoon();
        return;
    }
    reshuffling = true;
    ++reshufflesInRow;

    auto recolourable = [this](int x, int y) {
        const BaseBox* b = boxes[x][y];
        return b && b->type < 9 && b->special == SPECIAL_NONE && !cages[x][y] && !bubbles[x][y];
    };
    bool any = false;
    for (int y = 0; y < rows && !any; ++y) {
        for (int x = 0; x < cols && !any; ++x) {
            any = recolourable(x, y);
        }
    }
    if (!any) {
        platform::log("level %d: no move and nothing to reshuffle, the level ends", levelNumber);
        reshuffling = false;
        loseSoon();
        return;
    }

    const InputHold turn = turnHold();
    auto recolour = [this, recolourable, turn] {
        AudioUtils::playSound("music/exchange.mp3");
        int last = -1;
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < cols; ++x) {
                if (!recolourable(x, y)) {
                    continue;
                }
                BaseBox* piece = boxes[x][y];
                const int d = x + (rows - 1 - y);
                last = std::max(last, d);
                // The grid takes the new colour now; the picture follows in the wave.
                const int type = piece->getRandomType();
                engine::RefPtr<BaseBox> held(piece);
                auto* rise = engine::CallFunc::create([this, held, x, y] {
                    if (!isOnBoard(held.get(), x, y)) {
                        return;
                    }
                    held->setLocalZOrder(kTouchedZ);
                    if (auto* spark = engine::ParticleSystemQuad::create("lizi/change.plist")) {
                        spark->setPosition(getActualPoint(getPoint(x, y)));
                        spark->setScale(boardScale);
                        addChild(spark, kSparkZ);
                        spark->runAction(engine::Sequence::create(engine::DelayTime::create(1.5f),
                                                                  engine::RemoveSelf::create()));
                    }
                });
                auto* pop = engine::Spawn::create(
                    engine::Sequence::create(engine::ScaleTo::create(0.15f, 1.35f), engine::ScaleTo::create(0.15f, 1.0f)),
                    engine::JumpBy::create(0.3f, engine::Vec2(0, 0), 30, 1));
                auto* settle = engine::CallFunc::create([this, held, x, y, type] {
                    if (!isOnBoard(held.get(), x, y)) {
                        return;
                    }
                    held->setLocalZOrder(kPieceZ);
                    held->setType(type);
                });
                piece->runAction(
                    engine::Sequence::create(engine::DelayTime::create(d * kWaveStep), rise, pop, settle));
            }
        }
        const float wait = last >= 0 ? last * kWaveStep + 0.8f : 0.8f;
        runAction(engine::Sequence::create(engine::DelayTime::create(wait), engine::CallFunc::create([this, turn] {
                                               reshuffling = false;
                                               resumeAfterReshuffle(turn);
                                           })));
    };

    engine::Sprite* banner = engine::Sprite::create("wenzi/No-More-Matches.png");
    if (!banner) {
        platform::log("GameKernel: the no-more-matches banner could not be made");
        runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::CallFunc::create(recolour)));
        return;
    }
    banner->setName("No-More-Matches");
    banner->setCascadeOpacityEnabled(true);
    banner->setPosition(winSize.width / 2, winSize.height / 2);
    banner->setScale(0);
    addChild(banner, kBannerZ);
    banner->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::CallFunc::create([banner] {
                                                   banner->setScaleX(0.6f);
                                                   banner->setScaleY(0.4f);
                                               }),
                                               MyUtils::showAction(), engine::CallFunc::create(recolour),
                                               engine::RemoveSelf::create()));
}

void GameKernel::resumeAfterReshuffle(const InputHold& turn)
{
    if (levelEnded) {
        return;
    }
    // What the new colours lined up clears like a cascade; the settle step follows.
    if (clearFoundMatches()) {
        return;
    }
    if (hasConveyor && conveyorPending) {
        conveyorPending = false;
        moveBoard();
        return;
    }
    if (!validateBox()) {
        exchangeBox();
        return;
    }
    reshufflesInRow = 0;
    if (checkGame()) {
        return;
    }
    // The next move scores from a fresh combo count.
    comboCount = 0;
    handOver(false, turn);
}

// The boosts a level starts with: the free boost of a level retried by video,
// the video boost of a level started by video, and the pre-level boosters
// bought from the wallet (0 three extra moves, 1 a column stripe and an area
// bomb, 2 a colour bomb).
//
// The specials arrive by comet on random plain candies. A picked candy is
// raised to z 6 at once, so no later pick of the same start takes it; its
// conversion puts it back to z 5. While a conversion is pending nothing
// turns input on (board/InputGate.cpp); the last one gives it back.
#include "board/BaseBox.h"
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "app/SpinAnimation.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Skeleton.h"
#include "engine/particles/Particles.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Sprite.h"
#include "map/LevelScene.h"
#include "platform/Log.h"

#include <cstdlib>
#include <vector>

using engine::CallFunc;
using engine::DelayTime;
using engine::RemoveSelf;
using engine::Sequence;
using engine::Spawn;
using engine::Vec2;

namespace {

// Signs and effects hang on the same node, so the higher z keeps a move sign in front of the
// banner and the comets.
constexpr int kBoosterEffectZ = 20;
constexpr int kBoosterSignZ = 25;

// Booster ids (OutToolId), also the index of LevelScene::g_bringBoots.
constexpr int OUT_TOOL_MOVES = 0;
constexpr int OUT_TOOL_STRIPE_AND_AREA = 1;
constexpr int OUT_TOOL_COLOUR_BOMB = 2;

// One row per booster. The pointer to member lets affordable() and spend() reach the right wallet
// counter through the id alone.
struct OutTool {
    int PropSystem::*count;
    const char* prop; // the analytics id
    const char* what;
};

// The rows must stay in the order of the OUT_TOOL ids, since the id is used directly as the index.
const OutTool kOutTools[3] = {
    {&PropSystem::outTool1, "outTool1", "three extra moves"},
    {&PropSystem::outTool2, "outTool2", "column stripe and area bomb"},
    {&PropSystem::outTool3, "outTool3", "colour bomb"},
};

// Booster `id` is chosen and the wallet has one; a chosen booster the wallet
// lacks is dropped, so the counter never goes below 0.
bool affordable(int id)
{
    if (!LevelScene::g_bringBoots[id]) {
        return false;
    }
    const OutTool& tool = kOutTools[id];
    const int have = PropSystem::getInstance()->*tool.count;
    if (have <= 0) {
        platform::log("GameKernel: booster %d (%s) chosen but the wallet holds %d, not applied", id, tool.what, have);
        // Dropping the choice here keeps a later start from trying the same booster again.
        LevelScene::g_bringBoots[id] = false;
        return false;
    }
    return true;
}

// One unit of booster `id` out of the wallet, reported and saved.
void spend(int id)
{
    PropSystem* wallet = PropSystem::getInstance();
    switch (id) {
    case OUT_TOOL_MOVES: wallet->addOutTool1(-1); break;
    case OUT_TOOL_STRIPE_AND_AREA: wallet->addOutTool2(-1); break;
    default: wallet->addOutTool3(-1); break;
    }
    const OutTool& tool = kOutTools[id];
    // The counter is read after the switch, so the report carries the count left rather than the
    // count before.
    SDKUtil::UMSaveProps(tool.prop, wallet->*tool.count, "stage", "");
    wallet->SaveData();
}

// A particle system, or an empty node that keeps its timeline.
engine::Node* particleOrEmpty(const char* file)
{
    if (engine::ParticleSystemQuad* p = engine::ParticleSystemQuad::create(file)) {
        return p;
    }
    // Callers hang their landing callback on this node. Returning null instead would lose the
    // callback, boosterConversions would not come back down and input would stay held.
    return engine::Node::create();
}

// The "+ moves" banner flying across the screen at y 800.
void flyBanner(engine::Node* layer, float width, float wait)
{
    engine::Sprite* banner = engine::Sprite::create("game/add5fly.png");
    if (!banner) {
        platform::log("GameKernel: no extra-moves banner picture");
        return;
    }
    const float b = banner->getContentSize().width;
    banner->setPosition(-b / 2, 800);
    layer->addChild(banner, kBoosterEffectZ);
    // The path runs from half a banner left of the screen to half a banner right of it. With a
    // width of 720 and b = 200 that is x -100 to 820.
    banner->runAction(Sequence::create(DelayTime::create(wait), engine::MoveTo::create(1.0f, Vec2(width + b / 2, 800)),
                                       RemoveSelf::create()));
}

} // namespace

// The list holds bare pointers and is a snapshot: use it within the same call and build a new one
// after any wait.
std::vector<BaseBox*> GameKernel::boosterCandidates() const
{
    std::vector<BaseBox*> list;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            BaseBox* b = boxes[x][y];
            // Marks below 2 are MARK_HELD and MARK_IDLE, so pieces about to be cleared or
            // converted are left out. The type range drops colour bombs (-1), jam (9) and items
            // (10). The z test drops candies that a pending comet has already taken.
            if (clearMarks[x][y] < 2 && b && b->type >= BOX_FIRST_COLOR && b->type <= BOX_LAST_COLOR &&
                b->special == SPECIAL_NONE && b->getLocalZOrder() != kTouchedZ) {
                list.push_back(b);
            }
        }
    }
    return list;
}

// Takes the list by reference and removes the pick, so two picks from one list differ. The raised
// z does the same job for lists built later. Returns null when the list is empty, which also
// guards the modulo below against a zero size.
BaseBox* GameKernel::pickBoosterCandidate(std::vector<BaseBox*>& list)
{
    if (list.empty()) {
        return nullptr;
    }
    // lrand48() is never negative, so the cast keeps its value. With 5 candidates a draw of 12
    // gives index 2.
    const size_t i = static_cast<size_t>(lrand48()) % list.size();
    BaseBox* piece = list[i];
    list.erase(list.begin() + static_cast<long>(i));
    piece->setLocalZOrder(kTouchedZ);
    return piece;
}

// However many boosters overlap, they share one hold. boosterHold has room for a single token, and
// taking a second would overwrite the one that releaseInput() still needs.
void GameKernel::boosterTakeInput()
{
    if (!boostersHoldInput) {
        boosterHold = holdInput();
        boostersHoldInput = true;
    } else {
        // The hold is already taken, so only the touch flag is forced off again.
        canTouch = false;
    }
}

// May be called at any time and more than once: it does nothing while a conversion is pending, and
// the flags make each release happen once per hold.
void GameKernel::boosterGiveBack()
{
    if (boosterConversions > 0) {
        return;
    }
    if (boostersHoldInput) {
        // The flag is cleared before the release, so a call that came back here from
        // releaseInput() would not release the same token twice.
        boostersHoldInput = false;
        releaseInput(boosterHold);
    }
    // A release put off under releaseDeferred goes out after the boosters' own hold, with its own
    // token.
    if (releaseDeferred) {
        releaseDeferred = false;
        releaseInput(deferredHold);
    }
}

// The comet lands delay + 0.5 s after the call, or delay + 0.4 s for the colour bomb, which skips
// the 0.1 s pause. The pair with delays 0.5 and 0.8 lands at 1.0 s and 1.3 s.
void GameKernel::boosterComet(BaseBox* piece, int special, float delay, bool colourBomb)
{
    // Counted at once and not when the comet appears, so that the boosterGiveBack() the callers
    // make right afterwards sees the conversion and leaves input held.
    ++boosterConversions;
    // The reference keeps the object alive through the flight even if the board drops it. It does
    // not keep the piece in its cell, which is why the landing checks again.
    engine::RefPtr<BaseBox> keep(piece);
    // The cell is remembered from the moment of the pick: the comet aims at it, and the landing
    // tests whether the piece is still there.
    const int x = piece->x;
    const int y = piece->y;
    runAction(Sequence::create(DelayTime::create(delay), CallFunc::create([this, keep, x, y, special, colourBomb] {
        engine::Node* comet = particleOrEmpty("lizi/FX_Hero_Comet2.plist");
        comet->setPosition(winSize.width / 2, winSize.height + (colourBomb ? 80 : 100));
        comet->setScale(boardScale);
        addChild(comet, kBoosterEffectZ);
        const Vec2 to = getActualPoint(getPoint(x, y));
        comet->runAction(Sequence::create(DelayTime::create(colourBomb ? 0.0f : 0.1f),
                                          engine::MoveTo::create(0.4f, to),
                                          CallFunc::create([this, keep, x, y, special] {
                                              landBoosterComet(keep.get(), x, y, special);
                                          }),
                                          DelayTime::create(0.3f), RemoveSelf::create()));
    })));
}

// Runs once for each counted conversion and settles it, whether the picked candy, a substitute or
// nothing gets the special.
void GameKernel::landBoosterComet(BaseBox* piece, int x, int y, int special)
{
    BaseBox* target = piece;
    // During the flight the piece may have moved, been marked for clearing or become a special, so
    // the conditions of boosterCandidates() are tested again. The z test is left out because the
    // pick itself raised it.
    const bool stillThere = isOnBoard(piece, x, y) && clearMarks[x][y] < 2 && piece->special == SPECIAL_NONE &&
                            piece->type >= BOX_FIRST_COLOR && piece->type <= BOX_LAST_COLOR;
    if (!stillThere) {
        // Lowering the z before the new list is built makes a piece that merely moved a candidate
        // again, so it can still be the one drawn.
        if (piece && piece->getParent() == boardClip) {
            piece->setLocalZOrder(kPieceZ); // moved on: no longer taken
        }
        std::vector<BaseBox*> list = boosterCandidates();
        target = pickBoosterCandidate(list);
        platform::log("GameKernel: booster piece of (%d, %d) has gone, %s", x, y,
                      target ? "another candy takes the special" : "no candy left for it");
    }
    if (target) {
        // A substitute is converted on the spot, without a second comet.
        convertBooster(target, special);
    }
    // Lowered even when no candy was found. Otherwise the count would never reach 0 and
    // boosterGiveBack() would hold input for good.
    --boosterConversions;
    boosterGiveBack();
}

void GameKernel::convertBooster(BaseBox* piece, int special)
{
    // Uses the piece's own cell and not the comet's target, because a substitute stands somewhere
    // else.
    const Vec2 at = getActualPoint(getPoint(piece->x, piece->y));
    if (engine::ParticleSystemQuad* sparks = engine::ParticleSystemQuad::create("lizi/change.plist")) {
        sparks->setPosition(at);
        sparks->setScale(boardScale);
        addChild(sparks, kBoosterEffectZ);
        sparks->runAction(Sequence::create(DelayTime::create(1.5f), RemoveSelf::create()));
    }
    // Back to the normal z, which ends the taken state that boosterCandidates() tests.
    piece->setLocalZOrder(kPieceZ);
    piece->setSpecial(special);
    if (engine::Sprite* flash = engine::Sprite::create("lizi/r.png")) {
        flash->setPosition(at);
        flash->setOpacity(200);
        flash->setScale(boardScale);
        addChild(flash, kBoosterEffectZ);
        flash->runAction(Sequence::create(
            engine::EaseIn::create(Sequence::create(engine::ScaleTo::create(0.2f, 3.5f * boardScale),
                                                    Spawn::create(engine::ScaleTo::create(0.3f, 0.0f),
                                                                  engine::FadeOut::create(0.3f))),
                                   1.5f),
            RemoveSelf::create()));
    }
}

// The shrink starts at wait + 1.4 s (0.5 slide, 0.3 rest, 0.6 jump). With wait 0 and 3 moves the
// counter rises at about 1.46, 1.52 and 1.58 s, inside the 0.3 s shrink.
void GameKernel::flyMoveSign(engine::Node* sign, float wait, int moves)
{
    const float w = winSize.width;
    const float b = sign->getContentSize().width;
    sign->setPosition(-b / 2, 800);
    sign->setScale(1.25f);
    addChild(sign, kBoosterSignZ);
    // The counter goes up 0.06 s into the shrink, once per move, 0.06 s apart.
    std::vector<engine::FiniteTimeAction*> counts;
    for (int i = 0; i < moves; ++i) {
        counts.push_back(DelayTime::create(0.06f));
        counts.push_back(CallFunc::create([this] {
            movesLeft += 1;
            setMove(movesLeft);
        }));
    }
    // The sign takes no hold of its own. The boosterGiveBack() at its end only passes on a hold
    // that still stands when no conversion is pending.
    sign->runAction(Sequence::create(
        DelayTime::create(wait), engine::MoveTo::create(0.5f, Vec2(w / 2, 800)), DelayTime::create(0.3f),
        Spawn::create(engine::JumpTo::create(0.6f, Vec2(w / 2, 1150), 200, 1), engine::ScaleTo::create(0.6f, 0.6f)),
        Spawn::create(engine::ScaleTo::create(0.3f, 0.0f), engine::FadeOut::create(0.3f), Sequence::create(counts)),
        CallFunc::create([this] { boosterGiveBack(); }), RemoveSelf::create()));
}

void GameKernel::initFreeBoots()
{
    if (LevelScene::freeBoots == 1) {
        boosterTakeInput();
        std::vector<BaseBox*> list = boosterCandidates();
        for (int k = 0; k < 2; ++k) {
            BaseBox* piece = pickBoosterCandidate(list);
            if (!piece) {
                break;
            }
            boosterComet(piece, k == 0 ? SPECIAL_COLUMN : SPECIAL_AREA, 0.5f + 0.3f * k, false);
        }
        // If no candy was found this releases input at once. With a comet under way it returns
        // early and the last landing does the release.
        boosterGiveBack();
    }
    // Reset whatever the value was, so the boost cannot carry over into another start.
    LevelScene::freeBoots = 0;
}

// initBringTools() runs once on either path: directly without the video boost, or from
// videoBoostArrives() with it.
void GameKernel::initVideoTools()
{
    if (!LevelScene::videoToos) {
        initBringTools();
        return;
    }
    LevelScene::videoToos = false;
    const Vec2 centre(winSize.width / 2, winSize.height / 2);
    if (auto data = SpinAnimation::getInstance()->getSkeletonData("video_boost")) {
        if (engine::SkeletonAnimation* s = engine::SkeletonAnimation::createWithData(data)) {
            s->setScale(0.8f);
            s->setPosition(centre);
            addChild(s, kBoosterEffectZ, "video_boost");
            s->setCompleteListener([s](engine::TrackEntry*) {
                // The removal goes through a short action, so the skeleton is not taken away
                // inside its own completion callback.
                s->runAction(Sequence::create(DelayTime::create(0.01f), RemoveSelf::create()));
            });
            s->setAnimation(0, "animation", false);
        }
    } else {
        platform::log("GameKernel: no \"video_boost\" skeleton");
    }
    // Input stays on while the skeleton plays: its timer is the effect's own,
    // not a step of the board's turn. The comet starts where the skeleton
    // stood; the skeleton is gone by then.
    engine::Node* timer = engine::Node::create();
    addChild(timer);
    timer->runAction(Sequence::create(DelayTime::create(1.5f),
                                      CallFunc::create([this, centre] { videoBoostArrives(centre); }),
                                      RemoveSelf::create()));
}

void GameKernel::videoBoostArrives(const Vec2& from)
{
    AudioUtils::playSound("music/add5move.mp3");
    flyBanner(this, winSize.width, 1.0f);
    engine::Node* sign = engine::Sprite::create("game/step_1.png");
    if (!sign) {
        platform::log("GameKernel: no one-move sign picture");
        // An empty node still runs the sign's actions, so the move is credited without the
        // picture.
        sign = engine::Node::create();
    }
    flyMoveSign(sign, 1.0f, 1);

    boosterTakeInput();
    std::vector<BaseBox*> list = boosterCandidates();
    if (BaseBox* piece = pickBoosterCandidate(list)) {
        // The same bookkeeping as in boosterComet(): count first, keep a reference, remember the
        // cell. This comet starts from the given point and jumps.
        ++boosterConversions;
        engine::RefPtr<BaseBox> keep(piece);
        const int x = piece->x;
        const int y = piece->y;
        runAction(Sequence::create(DelayTime::create(0.8f), CallFunc::create([this, keep, x, y, from] {
            engine::Node* comet = particleOrEmpty("lizi/FX_Hero_Comet.plist");
            comet->setPosition(from + Vec2(0, 50));
            comet->setScale(1.5f * boardScale);
            addChild(comet, kBoosterEffectZ);
            comet->runAction(Sequence::create(
                DelayTime::create(0.1f), engine::JumpTo::create(0.4f, getActualPoint(getPoint(x, y)), 200, 1),
                CallFunc::create([this, keep, x, y] { landBoosterComet(keep.get(), x, y, SPECIAL_ROW); }),
                DelayTime::create(0.3f), RemoveSelf::create()));
        })));
    } else {
        boosterGiveBack();
    }
    // The comet lands at 0.8 + 0.1 + 0.4 = 1.3 s, after the bought boosters start at 0.6 s. Its
    // candy is at the raised z by then, so they pass over it, and the pending count keeps their
    // boosterGiveBack() from releasing early.
    runAction(Sequence::create(DelayTime::create(0.6f), CallFunc::create([this] { initBringTools(); })));
}

void GameKernel::initBringTools()
{
    bool chosen[3];
    for (int id = 0; id < 3; ++id) {
        chosen[id] = LevelScene::g_bringBoots[id];
    }

    if (chosen[OUT_TOOL_MOVES]) {
        if (levelMode == MODE_DUEL) {
            // Moves do not count in a duel: the booster waits for a level where they do.
            platform::log("GameKernel: booster 0 (three extra moves) kept for a level with moves");
        } else if (affordable(OUT_TOOL_MOVES)) {
            LevelScene::g_bringBoots[OUT_TOOL_MOVES] = false;
            spend(OUT_TOOL_MOVES);
            AudioUtils::playSound("music/add5move.mp3");
            flyBanner(this, winSize.width, 0.0f);
            engine::Node* picture = engine::Sprite::createWithSpriteFrameName("play/out_tool1.png");
            if (!picture) {
                platform::log("GameKernel: no extra-moves booster picture");
                picture = engine::Node::create();
            }
            flyMoveSign(picture, 0.0f, 3);
        }
    }

    bool ranShort = false;
    if (chosen[OUT_TOOL_STRIPE_AND_AREA] && affordable(OUT_TOOL_STRIPE_AND_AREA)) {
        spend(OUT_TOOL_STRIPE_AND_AREA);
        LevelScene::g_bringBoots[OUT_TOOL_STRIPE_AND_AREA] = false;
        boosterTakeInput();
        std::vector<BaseBox*> list = boosterCandidates();
        for (int k = 0; k < 2; ++k) {
            BaseBox* piece = pickBoosterCandidate(list);
            if (!piece) {
                // Booster 1 may place one special or none. Setting this leaves booster 2 unpaid
                // and still chosen.
                ranShort = true;
                break;
            }
            boosterComet(piece, k == 0 ? SPECIAL_COLUMN : SPECIAL_AREA, 0.5f + 0.3f * k, false);
        }
    }

    // Booster 2 waits for the next start when booster 1 found too few candies.
    if (chosen[OUT_TOOL_COLOUR_BOMB] && !ranShort && affordable(OUT_TOOL_COLOUR_BOMB)) {
        spend(OUT_TOOL_COLOUR_BOMB);
        LevelScene::g_bringBoots[OUT_TOOL_COLOUR_BOMB] = false;
        boosterTakeInput();
        // A fresh list leaves out the candies booster 1 has just raised.
        std::vector<BaseBox*> list = boosterCandidates();
        if (BaseBox* piece = pickBoosterCandidate(list)) {
            // Lands at 0.35 + 0.4 = 0.75 s, ahead of booster 1's pair at 1.0 s and 1.3 s.
            boosterComet(piece, SPECIAL_COLOR, 0.35f, true);
        }
    }
    boosterGiveBack();
}

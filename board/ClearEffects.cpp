// What a cleared piece or a hit blocker shows and sounds like. Nothing here
// changes the game: every node made removes itself, and a missing particle
// file, armature or skeleton only leaves its effect out.
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "app/SpinAnimation.h"
#include "board/BaseBox.h"
#include "board/Cage.h"
#include "board/Floor.h"
#include "board/Obstacle.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/particles/Particles.h"
#include "engine/animation/Skeleton.h"

#include <cstdlib>

namespace {

constexpr int kEffectZ = 20;

void particle(engine::Node* parent, const char* file, const engine::Vec2& at, float scale = 1.0f)
{
    if (!parent) {
        return;
    }
    if (engine::ParticleSystemQuad* p = engine::ParticleSystemQuad::create(file)) {
        p->setName(file); // effects are named by their file
        p->setPosition(at);
        p->setScale(scale);
        // The system has no timed removal like the skeletons below, so this flag is what takes it
        // off the board.
        p->setAutoRemoveOnFinish(true);
        parent->addChild(p, kEffectZ);
    }
}

// A skeleton from the cache playing `animation` once, gone after `life` s.
// withZ false: added at the parent's default z.
void skeleton(engine::Node* parent, const char* name, const char* animation, const engine::Vec2& at, float life,
              bool withZ)
{
    std::shared_ptr<engine::SkeletonData> data = SpinAnimation::getInstance()->getSkeletonData(name);
    if (!parent || !data) {
        return;
    }
    engine::SkeletonAnimation* s = engine::SkeletonAnimation::createWithData(data);
    if (!s) {
        return;
    }
    s->setName(name);
    s->setPosition(at);
    s->setAnimation(0, animation, false);
    if (withZ) {
        parent->addChild(s, kEffectZ);
    } else {
        parent->addChild(s);
    }
    // The removal runs on its own clock and does not wait for the animation, so life has to cover
    // the part that should be seen.
    s->runAction(engine::Sequence::create(engine::DelayTime::create(life), engine::RemoveSelf::create()));
}

// The armature comes back already playing but with no removal set up: the caller must run an
// action ending in RemoveSelf on it. Null means there is no parent or no such armature, and the
// caller then skips that action.
engine::Armature* armature(engine::Node* parent, const char* name, const engine::Vec2& at)
{
    if (!parent) {
        return nullptr;
    }
    engine::Armature* a = engine::Armature::create(name);
    if (!a) {
        return nullptr;
    }
    a->setName(name);
    a->setPosition(at);
    a->getAnimation()->playWithIndex(0);
    parent->addChild(a, kEffectZ);
    return a;
}

} // namespace

// Reads the cell to choose the effect, so it should run while the piece is still in boxes. Types
// other than the candies and BOX_JAM show nothing.
void GameKernel::boxAction(int type, int x, int y)
{
    static const char* const colours[8] = {"lizi/yellow.plist", "lizi/orange.plist", "lizi/red.plist",
                                           "lizi/darkblue.plist", "lizi/green.plist", "lizi/purple.plist",
                                           "lizi/blue.plist", "lizi/pink.plist"};
    engine::Vec2 at = getPoint(x, y);
    // Outside the grid the piece counts as missing, which keeps the lookup within the array.
    const BaseBox* b = x >= 0 && y >= 0 && x < kBoardCols && y < kBoardRows ? boxes[x][y] : nullptr;
    if (type >= BOX_FIRST_COLOR && type <= BOX_LAST_COLOR) {
        // A piece credited after its own animation may find its cell emptied: only the splash then.
        if (b) {
            // Type 1 takes entry 0 (yellow) and type 8 entry 7 (pink); the range test above keeps
            // the index within the table.
            particle(boardRoot, colours[type - 1], at);
            particle(boardRoot, "lizi/xinguguang_1.plist", at);
        }
        // Added at the default z, so the splash lies beneath the particles at z 20.
        skeleton(boardRoot, "jichuxiao", "animation", at, 1.0f, false);
    } else if (type == BOX_JAM) {
        // Jam, sugar box and popcorn share type 9, so the kind decides. An emptied cell falls back
        // to the jam particles.
        bool popcorn = b && b->type == BOX_JAM && b->kind == KIND_POPCORN_ITEM;
        particle(boardRoot, popcorn ? "lizi/baomihua_1.plist" : "lizi/guojiang2.plist", at);
        particle(boardRoot, "lizi/xinguguang_1.plist", at);
        AudioUtils::playSound("music/fruit2.mp3");
    }
}

// Cells are not range-checked here: (x, y) must lie inside the grid, as kind 3 reads floors
// directly.
void GameKernel::floorAction(int kind, int x, int y)
{
    engine::Vec2 at = getPoint(x, y);
    switch (kind) {
    case 1: particle(boardRoot, "lizi/guojiang2.plist", at); break;
    case 3:
        AudioUtils::playSound("music/niba.mp3");
        // The stone particles need the floor still in place, while the sound plays either way.
        if (floors[x][y]) {
            particle(boardRoot, "lizi/dibanshitou_1.plist", at);
        }
        break;
    case 5:
        AudioUtils::playSound("music/ice.mp3");
        if (engine::Armature* a = armature(boardRoot, "ice", at)) {
            // Shown for 0.3 s, faded over 0.2 s, gone at 0.5 s.
            a->runAction(engine::Sequence::create(engine::DelayTime::create(0.3f), engine::FadeOut::create(0.2f),
                                                  engine::RemoveSelf::create()));
        }
        break;
    default: break;
    }
}

void GameKernel::obstacleAction(int type, int x, int y)
{
    engine::Vec2 at = getPoint(x, y);
    // Call this before the level is lowered or the obstacle removed, since the choice below rests
    // on the old level. An empty cell counts as level 0.
    int level = obstacles[x][y] ? obstacles[x][y]->level : 0; // before the hit
    switch (type) {
    case 1: AudioUtils::playSound("music/obstacle_1.mp3"); break;
    case 2:
        // Any level other than 2 or 3 gets the sound alone.
        if (level == 2) {
            particle(boardRoot, "lizi/tiantianquan3to2.plist", at);
        } else if (level == 3) {
            particle(boardRoot, "lizi/tiantianquan2to1.plist", at);
        }
        AudioUtils::playSound("music/obstacle_2.mp3");
        break;
    case 3: AudioUtils::playSound("music/soil.mp3"); break;
    case 5:
        AudioUtils::playSound("music/yun_2.mp3");
        particle(boardRoot, "lizi/yun.plist", at, 2.0f);
        break;
    case 21:
        AudioUtils::playSound("music/yun_2.mp3");
        particle(boardRoot, "lizi/luoboye.plist", at);
        break;
    default: break;
    }
}

// Like obstacleAction(), this depends on the level before the hit, so it must come before the cage
// is changed. Kinds other than 1 and 2 show nothing.
void GameKernel::cageAction(int kind, int x, int y)
{
    engine::Vec2 at = getPoint(x, y);
    int level = cages[x][y] ? cages[x][y]->level : 0; // before the hit
    if (kind == 2 && level == 2) {
        AudioUtils::playSound("music/cage_2.mp3");
        // The first draw gives a wait of 0 to 0.4 s, the second a run-off of 1.0 to 1.8 s, so
        // several spiders do not move in step. A second draw of 8 leaves remainder 3 and a run of
        // 1.6 s.
        long r = lrand48();
        long r2 = lrand48();
        if (engine::Armature* a = armature(boardRoot, "zhizhupadonghua", at)) {
            // The spider runs to the middle of the window, swells and runs off to the right.
            a->runAction(engine::Sequence::create(
                engine::DelayTime::create(0.1f * static_cast<float>(r % 5)),
                engine::MoveTo::create(0.5f, engine::Vec2(winSize.width / 2, winSize.height / 2)),
                engine::ScaleTo::create(0.2f, 1.45f), engine::ScaleTo::create(0.2f, 1.35f),
                engine::EaseElasticIn::create(
                    engine::MoveTo::create(1.0f + 0.2f * static_cast<float>(r2 % 5),
                                           engine::Vec2(winSize.width + 100, winSize.height / 2)),
                    0.3f),
                engine::RemoveSelf::create()));
        }
    } else if (kind == 2) {
        // Kind 2 at any level but 2, an empty cell included, ends up here.
        AudioUtils::playSound("music/obstacle_2.mp3");
        if (engine::Armature* a = armature(boardRoot, "zizhuwangpiolie", at)) {
            a->runAction(engine::Sequence::create(engine::DelayTime::create(0.6f), engine::RemoveSelf::create()));
        }
    } else if (kind == 1) {
        AudioUtils::playSound("music/obstacle_2.mp3");
        // Level 2 has its own animation; every other level, 0 for an empty cell included, plays
        // the level 1 break.
        skeleton(boardRoot, "cage", level == 2 ? "longzi_2_zha" : "longzi_1_zha", at, 1.0f, true);
    }
}

void GameKernel::paopaoAction(int kind, int x, int y)
{
    engine::Vec2 at = getPoint(x, y);
    if (kind == 2) {
        particle(boardRoot, "lizi/paopao1_1.plist", at);
    } else if (kind == 1) {
        particle(boardRoot, "lizi/paopaoxiaochu.plist", at);
    }
    // Outside the branches, so the sound plays even for a kind that has no particles.
    AudioUtils::playSound("music/fruit1.mp3");
}

void GameKernel::lightBoard(int, int) {}

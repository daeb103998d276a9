// Dye cells: they recolour or transform the candy standing on them, at the
// level start and once a move, and then end the turn themselves.
//
// A dye value names what the candy becomes: 1..8 a colour, 9 the type-9
// piece, 10 a haystack, 11 and above the special kind value - 10.
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "app/ParticalPool.h"
#include "board/BaseBox.h"
#include "engine/actions/Actions.h"
#include "engine/assets/TextureCache.h"
#include "engine/particles/Particles.h"

#include <cstdio>

namespace {

constexpr int kDyeEffectZ = 19; // on the board root
constexpr int kDyeHaystack = 10;
constexpr int kDyeFirstSpecial = 11;
constexpr float kDyeEffectLife = 1.0f;
// The recoloured candies show before the board looks for their matches.
constexpr float kContinueAfter = 0.5f;

// The pooled burst over cell (x, y) in the colours of dye value v; back in
// the pool after its life.
void dyeEffect(GameKernel& k, int x, int y, int v)
{
    engine::ParticleSystemQuad* p = ParticalPool::getInstance()->getPartical();
    if (!p || !k.boardRoot) {
        return;
    }
    char texture[24];
    std::snprintf(texture, sizeof texture, "lizi/%d.png", v < kDyeFirstSpecial ? v : kDyeFirstSpecial);
    p->setTexture(engine::TextureCache::getInstance().addImage(texture));
    p->setName(texture);
    if (p->getParent()) {
        p->removeFromParent();
    }
    p->setPosition(k.getPoint(x, y));
    k.boardRoot->addChild(p, kDyeEffectZ);
    p->resetSystem();
    // The system times itself (the engine keeps it alive until its own callback returns).
    engine::RefPtr<engine::ParticleSystemQuad> keep(p);
    p->runAction(engine::Sequence::create(engine::DelayTime::create(kDyeEffectLife), engine::CallFunc::create([keep] {
        engine::RefPtr<engine::ParticleSystemQuad> system = keep;
        system->removeFromParent();
        ParticalPool::getInstance()->recoverPartical(system.get());
    })));
}

} // namespace

void GameKernel::doRanSe()
{
    bool acted = false;
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            const int v = dyeValues[x][y];
            BaseBox* p = boxes[x][y];
            if (v < 1 || !p || p->type > BOX_LAST_COLOR || p->type == v || p->special == SPECIAL_COLOR) {
                continue;
            }
            if (v == kDyeHaystack) {
                // A special candy stays as it is; the cell still flashes.
                if (p->special == SPECIAL_NONE) {
                    p->isSugar = false; // an item box carries no coat
                    p->level = 1;
                    p->type = BOX_ITEM;
                    p->setLevel();
                }
            } else if (v >= kDyeFirstSpecial) {
                if (p->special == v - 10) {
                    continue;
                }
                p->setSpecial(v - 10);
            } else {
                if (v == BOX_JAM) {
                    p->isSugar = false; // only candies of a colour take the coat
                }
                p->setType(v);
            }
            dyeEffect(*this, x, y, v);
            acted = true;
        }
    }
    if (acted) {
        AudioUtils::playSound("music/tool_2.mp3");
    }
    takeInput();
    runAction(engine::Sequence::create(engine::DelayTime::create(kContinueAfter),
                                       engine::CallFunc::create([this] { continueDye(); })));
}

void GameKernel::continueDye()
{
    // What the dye made matches: a cascade of its own, ended by the settle step.
    if (clearFoundMatches()) {
        return;
    }
    settleTail();
}

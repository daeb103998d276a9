// Sugar background cells: they sugar-coat the plain candy standing on them,
// at set-up and once a move. The same set-up loop lays out the dye cells'
// grooves and markers (board/Dye.cpp is what the dye cells do).
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "board/BaseBox.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"

#include <cstdlib>

namespace {

// Inside the board clip.
constexpr int kDyeGrooveZ = 1;
constexpr int kSugarBgZ = 2;
constexpr int kDyeMarkerZ = 2;
// On the board root.
constexpr int kCoatEffectZ = 20;

// The marker armature of dye value v (null for 9, which shows its piece instead).
const char* dyeMarker(int v)
{
    static const char* const colours[8] = {"guojiangcaohuangse",  "guojiangcaochengse", "guojiangcaohongse",
                                           "guojiangcaolanse",    "guojiangcaolvse",    "guojiangcaozise",
                                           "guojiangcaoqianlanse", "guojiangcaofense"};
    if (v >= 1 && v <= 8) {
        return colours[v - 1];
    }
    if (v == 10) {
        return "guojiangcaodaocao";
    }
    if (v >= 11) {
        return "guojiangcaoniunai";
    }
    return nullptr;
}

void addSprite(engine::Node* parent, const char* file, const engine::Vec2& at, int z, float scale = 1.0f)
{
    if (engine::Sprite* s = engine::Sprite::create(file)) {
        s->setPosition(at);
        s->setScale(scale);
        parent->addChild(s, z);
    }
}

// The groove and the marker of a dye cell. The markers start their loops at
// different moments so that neighbouring cells do not pulse together.
void layDyeCell(GameKernel& k, int v, const engine::Vec2& at)
{
    addSprite(k.boardClip, "box/aocao.png", at, kDyeGrooveZ);
    const char* marker = dyeMarker(v);
    if (!marker) {
        addSprite(k.boardClip, "box/box9.png", at, kDyeMarkerZ, 0.5f);
        return;
    }
    const float wait = 0.1f * static_cast<float>(lrand48() % 8);
    engine::Armature* a = engine::Armature::create(marker);
    if (!a) {
        return;
    }
    a->setName(marker);
    a->setScale(0.9f);
    a->setPosition(at);
    k.boardClip->addChild(a, kDyeMarkerZ);
    a->runAction(engine::Sequence::create(engine::DelayTime::create(wait), engine::CallFunc::create([a] {
        a->getAnimation()->playWithIndex(0, -1, 1);
    })));
}

} // namespace

void GameKernel::initSugarBg()
{
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            const engine::Vec2 at = getPoint(x, y);
            if (sugarBackground[x][y]) {
                addSprite(boardClip, "box/sugar_bg.png", at, kSugarBgZ);
            }
            if (dyeValues[x][y] >= 1) {
                layDyeCell(*this, dyeValues[x][y], at);
                hasDye = true;
            }
        }
    }
    doSugarBg();
}

void GameKernel::doSugarBg()
{
    bool coated = false;
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            BaseBox* b = boxes[x][y];
            if (!sugarBackground[x][y] || !b || b->type < BOX_FIRST_COLOR || b->type > BOX_LAST_COLOR ||
                b->special != SPECIAL_NONE || b->isSugar) {
                continue;
            }
            b->setSugar(true);
            coated = true;
            if (engine::Armature* a = engine::Armature::create("yuansubiansheng")) {
                a->setName("yuansubiansheng");
                a->setPosition(getPoint(x, y));
                boardRoot->addChild(a, kCoatEffectZ);
                a->getAnimation()->playWithIndex(0);
                a->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::FadeOut::create(0.2f),
                                                      engine::RemoveSelf::create()));
            }
        }
    }
    if (coated) {
        AudioUtils::playSound("music/niba.mp3");
    }
}

// The banner that shows a level's targets once at its start.
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "engine/actions/Actions.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Text.h"
#include "level/TargetIcon.h"
#include "platform/Log.h"

#include <string>

// Besides showing the banner, this copies each target's count into targetLeft and targetShown;
// piecesMissing() and the second offer's list read targetLeft. In other modes it returns before
// touching either.
void GameKernel::showTarget(float)
{
    if (levelMode != MODE_COLLECT) {
        return;
    }
    const float w = winSize.width;
    const float h = winSize.height;
    AudioUtils::playSound("music/target_1.mp3");

    engine::LayerColor* dim = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    addChild(dim, 50);
    dim->runAction(engine::FadeTo::create(0.2f, 150));

    engine::Sprite* mascot = engine::Sprite::create("game/cat3.png");
    if (!mascot) {
        platform::log("GameKernel: no banner mascot picture, the banner is left empty");
        // An empty sprite stands in so the code below still runs and the counts are still set.
        mascot = engine::Sprite::create();
    }
    mascot->setPosition(w / 2, h + 150);
    // Panel, icons and numbers are children of the mascot, so they shrink, move and go with it;
    // their positions are in its unscaled coordinates.
    mascot->setScale(w / 720);
    addChild(mascot, 51);
    // The callback holds its own reference, so the shade object still exists when it runs 1.3 s
    // later.
    engine::RefPtr<engine::LayerColor> shade(dim);
    mascot->runAction(engine::Sequence::create(
        engine::MoveTo::create(0.3f, engine::Vec2(w / 2, h / 2)), engine::DelayTime::create(1.0f),
        engine::CallFunc::create([shade] {
            shade->runAction(engine::Sequence::create(engine::FadeOut::create(0.3f), engine::RemoveSelf::create()));
        }),
        engine::MoveTo::create(0.2f, engine::Vec2(w / 2, -150)), engine::RemoveSelf::create()));

    const engine::Size ms = mascot->getContentSize();
    if (engine::Sprite* panel = engine::Sprite::create("game/Target.png")) {
        panel->setPosition(ms.width * 2 / 3, ms.height / 2);
        mascot->addChild(panel, 51);
    }

    // Clamped because n bounds the indexing of the target arrays and also picks the icon spacing.
    const int n = targetCount < 0 ? 0 : targetCount > kMaxTargets ? kMaxTargets : targetCount;
    const float cx = ms.width / 2;
    const float cy = ms.height / 2;
    for (int i = 0; i < n; ++i) {
        const int amount = targets[i].count;
        // Set before the icon is made, so a target whose picture is missing still counts.
        targetLeft[i] = amount;
        targetShown[i] = amount;
        engine::Sprite* icon = createTargetIcon(targets[i].type);
        if (!icon) {
            continue;
        }
        // The row centres near cx + 100: three icons stand at cx - 50, cx + 100 and cx + 250.
        float x = cx + 100;
        if (n == 2) {
            x = cx + 10 + 200.0f * i;
        } else if (n == 3) {
            x = cx - 50 + 150.0f * i;
        } else if (n == 4) {
            x = cx - 70 + 120.0f * i;
        }
        icon->setPosition(x, cy - 80);
        mascot->addChild(icon, 52);

        engine::ui::Text* text = engine::ui::Text::create(std::to_string(amount), "fonts/jianti.TTF", 30);
        text->setTextColor(engine::Color4B(255, 255, 255, 255));
        text->enableShadow(engine::Color4B(140, 69, 31, 255), engine::Size(2, -2), 0);
        text->enableOutline(engine::Color4B(134, 37, 47, 255), 2);
        text->setScale(1.2f);
        // Icon coordinates: centred, just below its bottom edge.
        text->setPosition(icon->getContentSize().width / 2, -15);
        icon->addChild(text);
    }
}

// The duel's banner: a duel level starts play its own way and shows none.
void GameKernel::showPkTarget() {}

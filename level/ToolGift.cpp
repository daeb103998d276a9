// The tool gift: the first time levels 9, 12 and 25 are played, three of
// their tool are given with a show, and the tool's button opens.
//
// The grant is written and saved before the show starts, so leaving the
// level during the show loses nothing. Input stays off (and a dark layer
// takes every touch) until the tool's picture reaches its button; then the
// button is made ready and the level's first lesson follows.
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/readers/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

#include <cstdio>

using engine::CallFunc;
using engine::DelayTime;
using engine::ScaleTo;
using engine::Sequence;
using engine::Vec2;

namespace {

// The show's "x3" label in openTools is a fixed string, so a change of this number needs the same
// change there.
constexpr int kGiftCount = 3;
constexpr int kShadeZ = 200;
// Higher than the shade on the same parent, boardRoot, so the glow and the picture are drawn
// undimmed; the badge's 12 puts it under the shade.
constexpr int kShowZ = 221;
constexpr int kBadgeZ = 12;
constexpr int kCountLabelZ = 25;
constexpr uint8_t kShadeOpacity = 100;
const Vec2 kBadgeOffset(45, 45);
const engine::Color4B kOutline(134, 37, 47, 255);
const char* const kFont = "fonts/jianti.TTF";
const char* const kAnalyticsProp[3] = {"tool1", "tool2", "tool3"};

// An index other than 0 or 1 reads the third tool, so the caller must check the range first;
// openTools does so on entry.
int walletCount(const PropSystem* wallet, int tool)
{
    return tool == 0 ? wallet->tool1 : tool == 1 ? wallet->tool2 : wallet->tool3;
}

std::string toolPicture(int tool)
{
    char path[32];
    // Tools count from 0 in the code but from 1 in the picture names: tool 0 gives box/tool_1.png.
    std::snprintf(path, sizeof path, "box/tool_%d.png", tool + 1);
    return path;
}

} // namespace

// Grants first, then starts three separate action chains: the shade is gone after 2.3 s, the glow
// after 2.6 s, and the picture lands after 0.2 + 0.1 + 2.3 + 0.6 = 3.2 s. Only the picture's chain
// carries the game on. Its call to showGrade does not give the tool again, because showGrade sets
// the gift's flag before it calls here.
void GameKernel::openTools(int tool)
{
    // Checked before the hold is taken, since the matching releaseInput runs only at the end of
    // the show. The index also selects entries of kAnalyticsProp, toolCounts and toolButtons
    // below.
    if (tool < 0 || tool > 2) {
        platform::log("tutorial: no tool %d to give", tool);
        return;
    }
    toolGiftHold = holdInput();

    PropSystem* wallet = PropSystem::getInstance();
    switch (tool) {
    case 0: wallet->addTool1(kGiftCount); break;
    case 1: wallet->addTool2(kGiftCount); break;
    default: wallet->addTool3(kGiftCount); break;
    }
    SDKUtil::UMSaveProps(kAnalyticsProp[tool], walletCount(wallet, tool), "initial", "");
    // Read back from the wallet instead of being computed, so the number readyToolButton prints on
    // the badge is the one the wallet holds.
    toolCounts[tool] = walletCount(wallet, tool);
    wallet->SaveData();

    AudioUtils::playSound("music/daoju_1.mp3");

    // The shade takes every touch while it is up.
    engine::LayerColor* shade =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, kShadeOpacity), winSize.width, winSize.height);
    shade->setScale(2.0f);
    shade->setName("tool_gift_shade");
    boardRoot->addChild(shade, kShadeZ);
    auto* swallow = engine::EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    swallow->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, shade);
    // The shade is gone 0.9 s before the picture lands; from then on the input hold taken above
    // covers the rest of the show.
    shade->runAction(Sequence::create(DelayTime::create(2.1f), engine::FadeTo::create(0.2f, 0), engine::RemoveSelf::create()));

    const Vec2 centre(winSize.width / 2, winSize.height / 2);
    if (engine::Armature* glow = engine::Armature::create("jiangpingzhanshi02")) {
        glow->setPosition(centre);
        glow->setScale(0.2f);
        boardRoot->addChild(glow, kShowZ);
        glow->getAnimation()->playWithIndex(0, -1, 1);
        glow->runAction(Sequence::create(ScaleTo::create(0.3f, 1.0f), DelayTime::create(2.0f),
                                         engine::FadeTo::create(0.3f, 0), engine::RemoveSelf::create()));
    } else {
        platform::log("tutorial: no armature jiangpingzhanshi02 for the tool gift");
    }

    const std::string path = toolPicture(tool);
    engine::Sprite* gift = engine::Sprite::create(path);
    // The empty sprite is needed even with nothing to show: its action chain is what readies the
    // button, gives the input back and starts the lesson.
    if (!gift) {
        platform::log("tutorial: no picture %s, the gift shows empty", path.c_str());
        gift = engine::Sprite::create();
    }
    gift->setPosition(centre);
    gift->setCascadeOpacityEnabled(true);
    boardRoot->addChild(gift, kShowZ);
    engine::ui::Text* times = engine::ui::Text::create("x3", kFont, 30);
    times->setTextColor(engine::Color4B(255, 255, 255, 255));
    times->enableOutline(kOutline, 2);
    times->setPosition(Vec2(gift->getContentSize().width / 2, 0));
    gift->addChild(times, kCountLabelZ);

    // The callback holds its own reference, so the label can still be asked for its parent if it
    // has already left the picture.
    engine::RefPtr<engine::ui::Text> keepTimes(times);
    engine::Node* button = toolButtons[tool];
    // Read once, before the show, and used in boardRoot's space, so the button has to share that
    // space and stay where it is until the landing. With no button the picture stays in the centre
    // and the chain still runs to its end.
    const Vec2 home = button ? button->getPosition() : centre;
    gift->runAction(Sequence::create(
        ScaleTo::create(0.2f, 1.45f), ScaleTo::create(0.1f, 1.25f), DelayTime::create(2.3f),
        CallFunc::create([this, tool, keepTimes] {
            if (keepTimes->getParent()) {
                keepTimes->removeFromParent();
            }
            // readyToolButton makes a new badge and overwrites this pointer, so an old badge left
            // here would stay on the board with nothing to remove it by.
            if (toolBadges[tool]) {
                toolBadges[tool]->removeFromParent();
                toolBadges[tool] = nullptr;
            }
            AudioUtils::playSound("music/daoju_2.mp3");
        }),
        engine::MoveTo::create(0.6f, home), CallFunc::create([this, tool] {
            // The order matters: the button must be visible before a spotlight points at it, and
            // input must be back before showGrade puts up an overlay that waits for a touch. The
            // picture fades only afterwards, over a button that now wears the same texture.
            readyToolButton(tool);
            releaseInput(toolGiftHold);
            showGrade();
        }),
        engine::FadeTo::create(0.2f, 0), engine::RemoveSelf::create()));
}

void GameKernel::readyToolButton(int tool)
{
    engine::ui::Button* button = toolButtons[tool];
    // Returning here does not stop the guide: openTools still releases the input, and runGuideStep
    // then skips the lesson's tool step for the same missing button.
    if (!button) {
        platform::log("tutorial: no button for tool %d", tool);
        return;
    }
    const std::string path = toolPicture(tool);
    button->loadTextures(path, path);
    button->setVisible(true);

    engine::Sprite* badge = engine::Sprite::createWithSpriteFrameName("game/tool_yuan.png");
    if (!badge) {
        platform::log("tutorial: no frame game/tool_yuan.png, the badge shows empty");
        badge = engine::Sprite::create();
    }
    // The badge is a sibling of the button, not its child, so it does not follow when the button
    // is moved or hidden.
    badge->setPosition(button->getPosition() + kBadgeOffset);
    boardRoot->addChild(badge, kBadgeZ);
    toolBadges[tool] = badge;

    char count[16];
    std::snprintf(count, sizeof count, "%d", toolCounts[tool]);
    engine::ui::Text* label = engine::ui::Text::create(count, kFont, 20);
    label->setTextColor(engine::Color4B(255, 255, 255, 255));
    label->enableOutline(kOutline, 1);
    label->setScale(1.2f);
    const engine::Size bs = badge->getContentSize();
    label->setPosition(Vec2(bs.width / 2, bs.height / 2));
    badge->addChild(label);
    toolCountLabels[tool] = label;
    // Hidden, not removed, so the stored pointer stays usable.
    if (toolLockLabels[tool]) {
        toolLockLabels[tool]->setVisible(false);
    }
}

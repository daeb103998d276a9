// The in-level tools: the hammer (one cell), the cross (the cell's row and
// column) and the colour ball (every piece like the touched one).
//
// A button pressed on touch-began aims its tool: the board darkens around its
// cells, snow falls and the button stands raised. The next touch on a cell
// uses the tool there (TouchSwap.cpp hands it over) and any touch end puts
// the tool away. A use costs one unit of the wallet, reported and saved at
// once; the effect only writes marks and then runs the clear pass, which
// hands input back through the settle step like a move.
#include "board/BaseBox.h"
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "app/SpinAnimation.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/animation/Skeleton.h"
#include "engine/particles/Particles.h"
#include "engine/readers/SpriteFrameCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "map/PropLayer.h"
#include "platform/Log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using engine::CallFunc;
using engine::DelayTime;
using engine::FadeTo;
using engine::RemoveSelf;
using engine::ScaleTo;
using engine::Sequence;
using engine::Vec2;

namespace {

const engine::Color4B kWhite(255, 255, 255, 255);
const engine::Color4B kOutline(134, 37, 47, 255);
const char* const kFont = "fonts/jianti.TTF";

// What each tool is called in the analytics and where its lock says it opens.
const char* const kAnalyticsProp[3] = {"tool1", "tool2", "tool3"};
// The numbers are only text for the lock label. The hint in showToolTip starts one level later for
// each tool, at 10, 13 and 26, so the two sets need to change together.
const char* const kUnlockLevel[3] = {"9", "12", "25"};

// Z-orders of the tool bar on the board root.
constexpr int kToolBgZ = 10;
constexpr int kToolButtonZ = 11;
constexpr int kToolBadgeZ = 12;
// While aimed, a button jumps from 11 to 100, which takes it past its badge (12) and the shade
// (99). toolOver puts it back to kToolButtonZ.
constexpr int kRaisedButtonZ = 100;
// On the board layer: the aiming marker and the snow.
constexpr int kAimZ = 100;
// The shade sits under the raised button and over everything else on the root.
constexpr int kShadeZ = 99;
// At 101 the hammer and the ball play above the shade and the raised button. The cross beam at 20
// clears the tool bar but stays under the shade.
constexpr int kToolEffectZ = 101;
constexpr int kCrossZ = 20;

// The 4-moves hint's wiggle, so a button never wiggles twice.
constexpr int kWiggleTag = 7301;

std::string number(int n)
{
    // Sixteen bytes hold any 32-bit int: at most 11 characters with the sign, plus the terminator.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", n);
    return buf;
}

// Without a badge or without the frame in the cache nothing changes, so the badge keeps the
// picture it had.
void showFrame(engine::Sprite* badge, const char* frame)
{
    if (!badge) {
        return;
    }
    if (engine::SpriteFrame* f = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(frame)) {
        badge->setSpriteFrame(f);
    }
}

engine::ui::Text* outlinedText(const std::string& text, int size)
{
    engine::ui::Text* t = engine::ui::Text::create(text, kFont, static_cast<float>(size));
    t->setTextColor(kWhite);
    t->enableOutline(kOutline, 2);
    return t;
}

// A cached skeleton playing `anim`; null when the cache lacks it.
engine::SkeletonAnimation* toolSkeleton(const char* name, const char* anim, bool loop)
{
    auto data = SpinAnimation::getInstance()->getSkeletonData(name);
    if (!data) {
        platform::log("GameKernel: no skeleton %s for the tool", name);
        return nullptr;
    }
    engine::SkeletonAnimation* s = engine::SkeletonAnimation::createWithData(data);
    if (s) {
        s->setAnimation(0, anim, loop);
    }
    return s;
}

// The wallet counter of a tool.
int& walletCount(PropSystem* wallet, int tool)
{
    // Returns a reference into the wallet, so a later read sees the current count. Anything other
    // than hammer or cross falls through to tool3, so the caller must have checked the range of
    // `tool` first, as useTool does.
    return tool == TOOL_HAMMER ? wallet->tool1 : tool == TOOL_CROSS ? wallet->tool2 : wallet->tool3;
}

} // namespace

// ---------------------------------------------------------------------------
// The bar

void GameKernel::initTool()
{
    const float w = winSize.width;
    const float h = winSize.height;
    // The slots stand at odd eighths of the width: on a screen 640 wide they are at 80, 240 and
    // 400, and the place at 560 stays free of tools.
    const float xs[3] = {w / 8, 3 * w / 8, 5 * w / 8};
    for (int i = 0; i < 3; ++i) {
        const Vec2 slot(xs[i], h / 10);
        if (engine::Sprite* bg = engine::Sprite::create("box/tool_bg.png")) {
            bg->setPosition(slot);
            boardRoot->addChild(bg, kToolBgZ);
        } else {
            platform::log("GameKernel: no tool slot picture");
        }

        // Picture files count from 1 while the arrays count from 0, so tool 0 loads
        // box/tool_1.png.
        const std::string picture = "box/tool_" + number(i + 1) + ".png";
        engine::ui::Button* button = engine::ui::Button::create(picture, picture);
        button->setPosition(Vec2(slot.x, slot.y + 50));
        button->addTouchEventListener([this, i](engine::Ref*, engine::ui::Widget::TouchEventType type) {
            if (type == engine::ui::Widget::TouchEventType::BEGAN) {
                onToolTouch(i);
            }
        });
        boardRoot->addChild(button, kToolButtonZ);
        toolButtons[i] = button;

        engine::Sprite* badge = nullptr;
        // The count doubles as the state of the tool: negative is locked, 0 is open but used up
        // and shows the plus badge, above 0 is usable and shows the number. A locked tool gets a
        // level label and no count label, so toolCountLabels needs a null check wherever it is
        // used.
        if (toolCounts[i] < 0) {
            badge = engine::Sprite::createWithSpriteFrameName("game/tool_suo.png");
            if (badge) {
                badge->setPosition(button->getPosition());
                badge->setScale(1.2f);
            }
            button->setVisible(false);
            toolLockLabels[i] = outlinedText(kUnlockLevel[i], 30);
            toolLockLabels[i]->setPosition(slot);
            boardRoot->addChild(toolLockLabels[i], kToolBadgeZ);
        } else {
            badge = engine::Sprite::createWithSpriteFrameName(toolCounts[i] == 0 ? "game/tool_add.png"
                                                                                 : "game/tool_yuan.png");
            if (badge) {
                badge->setPosition(button->getPosition() + Vec2(45, 45));
            }
        }
        // The empty sprite stands in so that the count label below still has a parent and the tool
        // still has a badge node.
        if (!badge) {
            platform::log("GameKernel: no badge frame for tool %d, shown empty", i);
            badge = engine::Sprite::create();
            badge->setPosition(button->getPosition() + Vec2(45, 45));
        }
        boardRoot->addChild(badge, kToolBadgeZ);
        toolBadges[i] = badge;
        if (toolCounts[i] >= 0) {
            // The label is a child of the badge, so its position is in the badge's own space and
            // centres it there. At 0 it is created with no text because the plus badge says
            // enough.
            engine::ui::Text* count = outlinedText(toolCounts[i] > 0 ? number(toolCounts[i]) : "", 20);
            const engine::Size bs = badge->getContentSize();
            count->setPosition(Vec2(bs.width / 2, bs.height / 2));
            count->setScale(1.2f);
            badge->addChild(count);
            toolCountLabels[i] = count;
        }
    }
}

void GameKernel::onToolTouch(int tool)
{
    // selectedTool stays set until the callback in toolOver has run, so a press during that short
    // fade is refused and two tools can't be aimed at once.
    if (!canTouch || selectedTool != -1 || tool < 0 || tool > 2) {
        return;
    }
    AudioUtils::playClickSound();
    // This comes before the checks on the count, so the guide moves on even when the press ends at
    // a lock or in the shop.
    if (guideActive && boardRoot->getChildByName("grade_clip")) {
        guideActive = false;
        for (const char* name : {"grade_clip", "grade_hand", "grade_cicle"}) {
            if (boardRoot->getChildByName(name)) {
                boardRoot->removeChildByName(name);
            }
        }
        showGrade(); // the guide's next step: the use of the tool
    }
    if (toolCounts[tool] < 0) {
        return; // still locked: the button is hidden
    }
    // The shop opens without setting selectedTool, so nothing is aimed and the board's touches
    // keep their usual meaning.
    if (toolCounts[tool] == 0) {
        platform::log("go to buy tools");
        // The item shop sells one; it lies above the tool bar and the aiming shade.
        constexpr int kToolShopZ = 200;
        if (PropLayer* shop = PropLayer::create()) {
            addChild(shop, kToolShopZ);
            shop->setTools(tool);
        }
        return;
    }
    // Must be set before the call: perpareTool reads it to find the button and returns at once
    // when it is out of range.
    selectedTool = tool;
    perpareTool();
}

// ---------------------------------------------------------------------------
// Aiming

void GameKernel::perpareTool()
{
    if (selectedTool < 0 || selectedTool > 2) {
        return;
    }
    if (toolHighlight) {
        toolHighlight->removeFromParent();
    }
    // The marker has no picture. Its pointer is the sign that a tool is aimed, tested together
    // with selectedTool by onTouchesBegan and toolOver, and its action sequence is what finally
    // resets selectedTool.
    engine::Sprite* marker = engine::Sprite::create();
    marker->setPosition(winSize.width / 2, winSize.height / 2);
    marker->setOpacity(0);
    addChild(marker, kAimZ);
    marker->runAction(FadeTo::create(0.05f, 150));
    toolHighlight = marker;

    if (engine::Node* button = toolButtons[selectedTool]) {
        button->runAction(ScaleTo::create(0.1f, 1.25f));
        button->setLocalZOrder(kRaisedButtonZ);
    }
    if (auto* snow = engine::ParticleSystemQuad::create("lizi/snow.plist")) {
        snow->setName("tool_snow");
        snow->setPosition(winSize.width / 2, 800);
        addChild(snow, kAimZ);
    }
    // No move hint should start or go on playing while a cell is being chosen. toolOver starts the
    // timer again.
    stopTipTimer();
    stopTipAction();
    initToolBg();
    // Pausing is blocked for as long as the tool is aimed; toolOver lifts the block.
    if (pauseButton) {
        pauseButton->setTouchEnabled(false);
    }
}

void GameKernel::initToolBg()
{
    // The shade is built once and then kept: toolOver only fades it to 0, so a later aim just
    // fades the same layer back in.
    if (toolShade) {
        toolShade->runAction(FadeTo::create(0.1f, 120));
        return;
    }
    engine::ClippingNode* clip = engine::ClippingNode::create(playableStencil(95.0f));
    clip->setAlphaThreshold(0.5f);
    // Inverted clipping draws the shade outside the stencil, so the area the stencil covers stays
    // bright.
    clip->setInverted(true);
    clip->setName("tool_shade");
    boardRoot->addChild(clip, kShadeZ);
    // Starts fully transparent and fades to 120 of 255, a little under half dark.
    engine::LayerColor* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    shade->setScale(2);
    clip->addChild(shade);
    shade->runAction(FadeTo::create(0.1f, 120));
    toolShade = shade;
}

// Runs at each touch end or cancel, and directly after useTool. Without an aimed tool it only
// switches the pause button back on.
void GameKernel::toolOver()
{
    if (selectedTool != -1 && toolHighlight) {
        const int tool = selectedTool;
        // The tool number is copied into the callback because the fade ends 0.02 s later. Until
        // then selectedTool still holds the tool, which keeps onToolTouch from aiming another one.
        toolHighlight->runAction(Sequence::create(FadeTo::create(0.02f, 0), CallFunc::create([this, tool] {
                                                      if (engine::Node* button = toolButtons[tool]) {
                                                          button->setLocalZOrder(kToolButtonZ);
                                                          button->runAction(ScaleTo::create(0.1f, 1.0f));
                                                      }
                                                      selectedTool = -1;
                                                  }),
                                                  RemoveSelf::create()));
        // Cleared at once, not in the callback, so a second call during the fade skips this block
        // and board touches stop being taken for the tool. The node itself is removed by its own
        // sequence.
        toolHighlight = nullptr;
        startTipTimer();
        if (getChildByName("tool_snow")) {
            removeChildByName("tool_snow");
        }
        if (toolShade) {
            toolShade->runAction(FadeTo::create(0.1f, 0));
        }
    }
    if (pauseButton) {
        pauseButton->setTouchEnabled(true);
    }
}

// Asked by onTouchesBegan when the finger is on a piece; a refusal leaves the tool aimed and costs
// nothing. The cell must lie on the board, since no range is checked here. The hammer takes any
// cell.
bool GameKernel::toolTakes(int x, int y) const
{
    const BaseBox* b = boxes[x][y];
    if (selectedTool == TOOL_COLOR_BALL) {
        return b && b->type <= BOX_JAM;
    }
    if (selectedTool == TOOL_CROSS) {
        // A jelly stops beams; aimed at one, the cross would clear nothing.
        return !(b && b->type >= BOX_ITEM && b->kind == KIND_JELLY);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Use

void GameKernel::useTool(int x, int y)
{
    const int s = selectedTool;
    if (s < 0 || s > 2 || x < 0 || y < 0 || x >= cols || y >= rows || toolCounts[s] <= 0) {
        platform::log("GameKernel: tool %d on cell (%d, %d) not used", s, x, y);
        return;
    }
    // This is the level's own count, which drives the badge and the press on the button; the
    // wallet is charged separately below. Going from 1 to 0 empties the label and brings the plus
    // badge, and the next press opens the shop.
    toolCounts[s] -= 1;
    if (toolCountLabels[s]) {
        toolCountLabels[s]->setString(toolCounts[s] > 0 ? number(toolCounts[s]) : "");
    }
    if (toolCounts[s] == 0) {
        showFrame(toolBadges[s], "game/tool_add.png");
    }

    // The guide step that asked for this use ends here. Unlike the button press in onToolTouch, it
    // doesn't call showGrade for another step.
    if (guideActive && boardRoot->getChildByName("grade_clip")) {
        guideActive = false;
        boardRoot->removeChildByName("grade_clip");
        if (boardRoot->getChildByName("grade_hand")) {
            boardRoot->removeChildByName("grade_hand");
        }
    }

    // The effects run from delayed callbacks, after toolOver has dropped the aim, so they capture
    // the position and cell by value.
    const Vec2 at = getPoint(x, y);
    switch (s) {
    case TOOL_HAMMER:
        AudioUtils::playSound("music/tool_0.mp3");
        // spendMove sets the same flag for a swap. A tool spends no move, so the hammer sets it
        // itself.
        conveyorPending = true;
        markAvail(x, y);
        // The hammer appears at 0.2 s and the clear pass starts at 1.2 s, just as the animation's
        // second is up. The cell was already marked above, before the wait.
        runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([this, at] {
                                       if (engine::SkeletonAnimation* hammer = toolSkeleton("tool1", "hammer", false)) {
                                           hammer->setPosition(at);
                                           boardRoot->addChild(hammer, kToolEffectZ);
                                           hammer->runAction(Sequence::create(DelayTime::create(1.0f), RemoveSelf::create()));
                                       }
                                   }),
                                   DelayTime::create(1.0f), CallFunc::create([this] { doClear(true); })));
        break;
    case TOOL_CROSS:
        AudioUtils::playSound("music/tool_1.mp3");
        // The row and column are marked and cleared in one step at 1.0 s (0.2 + 0.8), while the
        // beam, shown from 0.2 s, fades out until 1.4 s.
        runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([this, at] {
                                       engine::Armature* beam = engine::Armature::create("hengshuxiao");
                                       if (!beam) {
                                           return;
                                       }
                                       beam->setPosition(at);
                                       beam->setScale(1.2f);
                                       beam->setName("hengshuxiao");
                                       boardRoot->addChild(beam, kCrossZ);
                                       beam->getAnimation()->playWithIndex(0, -1, 1);
                                       beam->runAction(Sequence::create(DelayTime::create(1.0f), FadeTo::create(0.2f, 0),
                                                                        RemoveSelf::create()));
                                   }),
                                   DelayTime::create(0.8f), CallFunc::create([this, x, y] {
                                       markColAndCol(x, y);
                                       doClear(true);
                                   })));
        break;
    default: {
        const BaseBox* b = boxes[x][y];
        // Type and kind are read at the touch, because the callback that needs them runs 1.2 s
        // later. An empty cell gives 0 for both.
        const int t = b ? b->type : 0;
        const int k = b ? b->kind : 0;
        runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([this, at] {
                                       AudioUtils::playSound("music/tool_2.mp3");
                                       if (engine::SkeletonAnimation* ball = toolSkeleton("color", "qiu_zhuan", false)) {
                                           ball->setScale(1.2f);
                                           ball->setPosition(at);
                                           boardRoot->addChild(ball, kToolEffectZ);
                                           ball->runAction(Sequence::create(DelayTime::create(1.6f), RemoveSelf::create()));
                                       }
                                   }),
                                   DelayTime::create(1.0f), CallFunc::create([this, x, y, t, k] {
                                       // On a colour bomb there is no single colour to look for,
                                       // so the whole board is marked and cleared without waiting
                                       // for rays.
                                       if (t == BOX_COLOR_BOMB) {
                                           markAllClear();
                                           doClear(true);
                                           return;
                                       }
                                       // colourBall returns how long its rays need, and the clear
                                       // pass waits for that: a wait of 0.5 s would start it 1.7 s
                                       // after the touch.
                                       const float wait = colourBall(x, y, t, k);
                                       runAction(Sequence::create(DelayTime::create(wait),
                                                                  CallFunc::create([this] { doClear(true); })));
                                   })));
        break;
    }
    }

    // The wallet: one unit less (never below none), reported and saved together.
    PropSystem* wallet = PropSystem::getInstance();
    // The sequences above are only queued, so the unit is paid before anything is cleared. The
    // level's count and the wallet are separate numbers; if the wallet is already at 0 the use
    // still goes ahead and is still reported.
    if (walletCount(wallet, s) > 0) {
        switch (s) {
        case TOOL_HAMMER: wallet->addTool1(-1); break;
        case TOOL_CROSS: wallet->addTool2(-1); break;
        default: wallet->addTool3(-1); break;
        }
    } else {
        platform::log("GameKernel: tool %d used with %d in the wallet; the wallet stays", s, walletCount(wallet, s));
    }
    // Read again after the deduction, so the report carries what is left and not what was there
    // before.
    SDKUtil::UMSaveProps(kAnalyticsProp[s], walletCount(wallet, s), "stage", "");
    wallet->SaveData();
}

float GameKernel::colourBall(int x, int y, int type, int kind)
{
    if (bubbles[x][y]) {
        // The ball bursts on the bubble; the piece inside stays.
        hitMarks[x][y] = MARK_CLEAR;
    } else {
        // With no bubble the cell itself is marked, along with any obstacle effect there. A caged
        // piece is not hidden, so it stays visible in its cage.
        clearMarks[x][y] = MARK_CLEAR;
        markObstacle(x, y);
        if (BaseBox* piece = boxes[x][y]; piece && !cages[x][y]) {
            piece->runAction(Sequence::create(ScaleTo::create(0.1f, 1.1f), ScaleTo::create(0.1f, 0.0f)));
            piece->setVisible(false);
        }
    }
    // Uses the type and kind handed in, not the cell, so the rays don't depend on what has just
    // been marked or hidden here. The result is the wait in seconds for useTool.
    return colourRays(x, y, type, kind, "color");
}

// ---------------------------------------------------------------------------
// The hint at 4 moves left

void GameKernel::showToolTip()
{
    // The test is for exactly 4, so a count that is already lower brings no hint.
    if (movesLeft != 4 || bonusPhase) {
        return;
    }
    int tool;
    // Picks only among tools whose unlock level has been passed: level 26 and up draws from all
    // three, 13 to 25 from the first two, 10 to 12 gives the hammer, and below 10 there is no
    // hint. lrand48 is never negative, so the remainder is a valid index.
    if (levelNumber >= 26) {
        tool = static_cast<int>(lrand48() % 3);
    } else if (levelNumber >= 13) {
        tool = static_cast<int>(lrand48() % 2);
    } else if (levelNumber >= 10) {
        tool = TOOL_HAMMER;
    } else {
        return;
    }
    engine::Node* button = toolButtons[tool];
    if (!button) {
        return;
    }
    gradeTip(button->getPosition(), Vec2(winSize.width / 2, winSize.height / 2), 1.6f, 1.6f);
    if (button->getActionByTag(kWiggleTag)) {
        return;
    }
    // One round takes 1.85 s (1.0 + 0.2 + 3 × 0.15 + 0.2) and ends at rotation 0 and scale 1.0, so
    // repeated rounds join without a jump.
    engine::Action* wiggle = engine::RepeatForever::create(Sequence::create(
        DelayTime::create(1.0f), ScaleTo::create(0.2f, 1.25f), engine::RotateTo::create(0.15f, 15),
        engine::RotateTo::create(0.15f, -10), engine::RotateTo::create(0.15f, 0), ScaleTo::create(0.2f, 1.0f)));
    // The tag is what the check above finds on a later call; without it each hint would stack
    // another endless wiggle.
    wiggle->setTag(kWiggleTag);
    button->runAction(wiggle);
}

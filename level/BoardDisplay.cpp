// The board's head-up display: top bar, score, moves, stars and targets.
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "app/PropSystem.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/particles/Particles.h"
#include "engine/store/PlayerStore.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/readers/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "level/GameScene.h"
#include "level/TargetIcon.h"
#include "platform/Log.h"

#include <cstdio>
#include <string>

namespace {

const engine::Color4B kWhite(255, 255, 255, 255);
const engine::Color4B kOutline(134, 37, 47, 255);
const char* const kFont = "fonts/jianti.TTF";

// Takes formats with a single int conversion; the text is cut at 63 characters.
std::string format(const char* fmt, int v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// A picture, or an empty sprite standing in for it so the display's other
// parts still have their parent.
engine::Sprite* pictureOrEmpty(engine::Sprite* sprite, const char* what)
{
    if (sprite) {
        return sprite;
    }
    platform::log("GameKernel: no %s picture, shown empty", what);
    return engine::Sprite::create();
}

// The opening step 3 s after the display is built.
void scheduleOpening(GameKernel& k)
{
    // The capture calls turnHold() now, not after the delay, so the closure carries the hold
    // through the wait and hands it to startPlay().
    k.runAction(engine::Sequence::create(engine::DelayTime::create(3.0f),
                                         engine::CallFunc::create([&k, opening = k.turnHold()] { k.startPlay(opening); })));
}

} // namespace

std::string targetIconFile(int code)
{
    const int d = code % 10;
    if (code >= 10 && code <= 19) {
        return format("box/box%d.png", d);
    }
    if (code >= 20 && code <= 29) {
        return "box/box101.png";
    }
    if (code >= 30 && code <= 39) {
        return d == 3 ? "box/floor_30.png" : format("box/floor_%d1.png", d);
    }
    if (code >= 40 && code <= 49) {
        return d == 1 ? "box/obstacle_10.png" : format("box/obstacle_%d1.png", d);
    }
    if (code >= 50 && code <= 59) {
        return format("box/shikuai%d.png", d);
    }
    if (code >= 60 && code <= 69) {
        return d == 1 ? "box/kala.png" : "box/milk.png";
    }
    // These families have no range: 71 or 85, for example, falls through to the empty string.
    switch (code) {
    case 70: return "box/sugar_target.png";
    case 81: return "box/popcorn.png";
    case 82: return "box/tiao.png";
    case 83: return "box/bigobs_0.png";
    case 84: return "box/jelly_1.png";
    default: break;
    }
    if (code >= 90 && code <= 99) {
        return format("box/cookie%d.png", d);
    }
    return "";
}

// Null means either an unknown code or a missing picture, each with its own log line, so callers
// have to check the result.
engine::Sprite* createTargetIcon(int code)
{
    const std::string file = targetIconFile(code);
    if (file.empty()) {
        platform::log("GameKernel: target %d has no icon", code);
        return nullptr;
    }
    engine::Sprite* icon = engine::Sprite::create(file);
    if (!icon) {
        platform::log("GameKernel: target %d icon %s missing", code, file.c_str());
    }
    return icon;
}

void GameKernel::initUi()
{
    const int puzzle = engine::PlayerStore::getInstance().getIntegerForKey("PuzzleIndex", 1);
    engine::Sprite* back = engine::Sprite::create(format("BG/bg/%d.png", puzzle));
    if (!back && puzzle != 1) {
        platform::log("GameKernel: no background for puzzle %d, using the first", puzzle);
        back = engine::Sprite::create("BG/bg/1.png");
    }
    // Comes before the other parts, which measure themselves against topBar and become its
    // children.
    showTopBar("game/game_top.png", back);
    showScore(28, 0.45f);

    // This branch returns before movesLabel, scoreBar, the stars and the target icons are made.
    // The update methods therefore test those pointers before using them.
    if (levelMode != MODE_COLLECT) {
        // A duel shows the owned cells where a target level has its moves,
        // and opens like one.
        const engine::Size top = topBar->getContentSize();
        duelScoreLabel = engine::Label::createWithTTF("", kFont, 56);
        duelScoreLabel->setName("duel_score");
        duelScoreLabel->enableShadow(engine::Color4B(0, 0, 0, 255), engine::Size(2, -2), 0);
        duelScoreLabel->setPosition(top.width * 0.5f, top.height * 0.52f);
        topBar->addChild(duelScoreLabel, 0);
        duelGoalLabel = engine::Label::createWithTTF(format("%d", duelGoal), kFont, 28);
        duelGoalLabel->setName("duel_goal");
        duelGoalLabel->setPosition(top.width * 0.5f, top.height * 0.3f);
        topBar->addChild(duelGoalLabel, 0);
        // Fills in the score label, which was created empty.
        showDuelCount();
        // Target levels get their opening from initTarget(), which a duel does not reach.
        scheduleOpening(*this);
        return;
    }
    showMovesAndStars(0.48f);
}

void GameKernel::showTopBar(const char* picture, engine::Sprite* back)
{
    const float w = winSize.width;
    const float h = winSize.height;

    engine::Sprite* bar = pictureOrEmpty(engine::Sprite::create(picture), "top bar");
    addChild(bar, -1);
    // Anchored at the middle of its top edge, the bar keeps that edge 60 below the top of the
    // window even when it is scaled down.
    bar->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    bar->setPosition(w / 2, h - 60);
    // The bar is laid out for a width of 720: a 640 wide window scales it to about 0.89, and a
    // wider one leaves it at full size.
    if (w < 720) {
        bar->setScale(w / 720);
    }
    topBar = bar;

    background = back;
    if (background) {
        addChild(background, -10);
        background->setPosition(w / 2, h / 2);
        // The picture is shown at twice its size up to a width of 720 and grows with the window
        // beyond that: at 1080 the scale is 3.
        background->setScale(w > 720 ? w / 720 * 2 : 2.0f);
    } else {
        platform::log("GameKernel: no background picture");
    }

    // When initUi() builds the display, this comes well before the opening, which waits 3 s.
    scheduleOnce(&GameKernel::showTarget, 1.2f);
}

// y is a fraction of the bar's height. The label is placed in the bar's own unscaled space, so it
// shrinks along with the bar.
void GameKernel::showScore(int size, float y)
{
    const engine::Size top = topBar->getContentSize();
    scoreLabel = engine::ui::Text::create("0", kFont, static_cast<float>(size));
    scoreLabel->setTextColor(kWhite);
    scoreLabel->enableOutline(kOutline, 2);
    // Anchored at its left edge, so the number grows to the right as digits are added.
    scoreLabel->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    scoreLabel->setPosition(top.width * 0.2f, top.height * y);
    topBar->addChild(scoreLabel, 1);
}

void GameKernel::showMovesAndStars(float movesY)
{
    const engine::Size top = topBar->getContentSize();
    movesLabel = engine::Label::createWithTTF(format("%d", movesLeft), kFont, 72);
    movesLabel->enableShadow(engine::Color4B(0, 0, 0, 255), engine::Size(2, -2), 0);
    movesLabel->setPosition(top.width * 0.5f, top.height * movesY);
    topBar->addChild(movesLabel, 0);

    engine::Sprite* frame = engine::Sprite::create("game/jingdutiao1.png");
    if (frame) {
        frame->setPosition(top.width * 0.22f, top.height * 0.68f);
        topBar->addChild(frame);
    }
    scoreBar = engine::ProgressTimer::create(pictureOrEmpty(engine::Sprite::create("game/jingdutiao2.png"), "score bar"));
    scoreBar->setType(engine::ProgressTimer::Type::BAR);
    // Midpoint x 0 with a change rate of (1, 0) fills the bar from its left edge to the right at
    // full height.
    scoreBar->setMidpoint(engine::Vec2(0, 0));
    scoreBar->setBarChangeRate(engine::Vec2(1, 0));
    scoreBar->setPercentage(0);
    scoreBar->setPosition(top.width * 0.22f, top.height * 0.68f);
    topBar->addChild(scoreBar);

    // The stars are placed by the bar's content size, so the bar has to exist first.
    initStar(scoreBar);
    initTarget();
}

void GameKernel::initStar(engine::Node* bar)
{
    if (!bar) {
        return;
    }
    const engine::Size size = bar->getContentSize();
    const float xs[3] = {0.25f, 0.5f, 0.75f};
    for (int i = 0; i < 3; ++i) {
        engine::Sprite* star = pictureOrEmpty(engine::Sprite::createWithSpriteFrameName("game/game_star02.png"), "star");
        // The marks sit at 25, 50 and 75 percent, matching the steps at which updateScore() fills
        // the bar to each threshold.
        star->setPosition(size.width * xs[i], size.height * 0.85f);
        // Tag 0 means not lit yet; updateScore() sets it to 1, so a star lights only once.
        star->setTag(0);
        bar->addChild(star);
        starMarkers[i] = star;
    }
}

void GameKernel::initTarget()
{
    // Keeps the slot index within kMaxTargets; a negative count gives no targets.
    const int n = targetCount < 0 ? 0 : targetCount > kMaxTargets ? kMaxTargets : targetCount;
    for (int i = 0; i < n; ++i) {
        const int code = targets[i].type;
        const int amount = targets[i].count;
        // Two counters start at the same amount. targetArrived() lowers targetShown as pieces
        // land, while targetLeft decides when the tick may appear.
        targetLeft[i] = amount;
        targetShown[i] = amount;

        engine::Sprite* icon = createTargetIcon(code);
        if (!icon || !topBar) {
            continue; // counted, nothing shown
        }
        // A single target sits at 560. Two are at 510 and 600, three at 495, 570 and 645, four at
        // 475, 535, 595 and 655.
        float x = 560;
        if (n == 2) {
            x = 510 + 90.0f * i;
        } else if (n == 3) {
            x = 495 + 75.0f * i;
        } else if (n == 4) {
            x = 475 + 60.0f * i;
        }
        icon->setPosition(x, 130);
        icon->setScale(0.8f);
        topBar->addChild(icon, 52);
        targetIcons[i] = icon;

        const engine::Size is = icon->getContentSize();
        engine::ui::Text* label = engine::ui::Text::create(format("%d", amount), kFont, 36);
        label->setTextColor(kWhite);
        label->enableOutline(kOutline, 2);
        // The position is in the icon's space: for an icon 80 high, y is 80 / 1.6 - 60 = -10, just
        // below its lower edge.
        label->setPosition(is.width * 0.5f, is.height / 1.6f - 60);
        icon->addChild(label);
        targetLabels[i] = label;
    }
    // Outside the loop, so the level opens once, even with no targets or with icons that failed to
    // load.
    scheduleOpening(*this);
}

void GameKernel::showDuelCount()
{
    if (duelScoreLabel) {
        char text[32];
        std::snprintf(text, sizeof text, "%d : %d", playerCells, opponentCells);
        duelScoreLabel->setString(text);
    }
    if (duelGoalLabel) {
        duelGoalLabel->setString(format("%d", duelGoal));
    }
}

void GameKernel::startPlay(const InputHold& opening)
{
    // With dye cells the end of their turn hands the board over (or
    // reshuffles it when it has no move); without, a first board without a
    // move reshuffles instead of handing input over.
    const bool movable = hasDye || validateBox();
    // Where a target level turns input on, a duel starts the player's turn.
    if (movable && !hasDye) {
        if (isDuel) {
            yourRound();
        } else {
            // Gives back the hold that scheduleOpening() took when the display was built.
            releaseInput(opening);
        }
    }
    if (pauseButton) {
        pauseButton->setVisible(true);
        // In a window of 720 by 1280 this is (630, 163) before getActualPoint() converts it. The
        // button slides there from wherever it was placed.
        engine::Vec2 to = getActualPoint(engine::Vec2(0.875f * winSize.width, 0.1f * winSize.height + 35));
        pauseButton->runAction(engine::EaseBackOut::create(engine::MoveTo::create(0.3f, to)));
    }
    showGrade();
    startTipTimer();
    if (!movable) {
        // Reached only without dye cells, since hasDye alone makes the board count as movable. The
        // reshuffling flag afterwards tells whether a reshuffle really began.
        exchangeBox();
        if (!reshuffling) {
            return; // nothing could be recoloured: the level ends, and no booster is spent on it
        }
    }
    initFreeBoots();
    initVideoTools();
    if (hasDye) {
        // Set before the call, so code that runs inside doRanSe() already sees it.
        dyeDone = true;
        doRanSe();
    }
}

// The shown score chases the real one by 20 a call, and the bar and stars follow the shown value,
// so a star lights when the number on screen passes its threshold. Once it has caught up, only the
// tool counts are brought up to date.
void GameKernel::updateScore(float)
{
    if (shownScore < score) {
        shownScore += 20; // may end up to 19 above the score
        if (scoreLabel) {
            scoreLabel->setString(format("%d", shownScore));
        }
        // This return also skips syncTools(), so here a bought tool appears only after the shown
        // score has caught up.
        if (levelMode == MODE_DUEL || !scoreBar) {
            return;
        }
        const float s = static_cast<float>(shownScore);
        const float t1 = starScores[0];
        const float t2 = starScores[1];
        const float t3 = starScores[2];
        float percent;
        // Thresholds rise strictly in every record; a flat segment counts as passed.
        if (s < t1) {
            // With thresholds 1000, 2000 and 3000, a score of 500 gives 10 percent, 1500 gives
            // 37.5, 2500 gives 62.5 and 3000 gives 79. The bar jumps from just under 20 to 25 at
            // the first threshold.
            percent = 20 * s / t1;
        } else if (s < t2) {
            // s is at least t1 and below t2 here, so the divisor cannot be zero.
            percent = 25 + 25 * (s - t1) / (t2 - t1);
        } else {
            // Reaching this branch says nothing about t3, so the division needs its own check.
            const float part = t3 > t2 ? 25 * (s - t2) / (t3 - t2) : 25;
            // The larger offset from t3 on pushes the bar clearly past the third star instead of
            // stopping on it.
            percent = part + (s < t3 ? 50 : 54);
        }
        scoreBar->setPercentage(percent);

        for (int k = 0; k < 3; ++k) {
            engine::Node* star = starMarkers[k];
            if (!star || star->getTag() != 0 || s < starScores[k]) {
                continue;
            }
            star->setTag(1);
            // One step of 20 can pass several thresholds; going upwards leaves starCount at the
            // highest star lit.
            starCount = k + 1;
            if (auto* sprite = dynamic_cast<engine::Sprite*>(star)) {
                if (engine::SpriteFrame* lit =
                        engine::SpriteFrameCache::getInstance().getSpriteFrameByName("game/game_star01.png")) {
                    sprite->setSpriteFrame(lit);
                }
            }
            if (auto* burst = engine::ParticleSystemQuad::create("lizi/stat1.plist")) {
                burst->setScale(0.5f);
                // The star's position can be used as it is because the burst is added to the same
                // parent, the score bar.
                burst->setPosition(star->getPosition());
                burst->setAutoRemoveOnFinish(true);
                scoreBar->addChild(burst, 1);
            }
            // the extra-move video offer for a lit star is asked here
            askStepGift();
        }
    }
    syncTools();
}

void GameKernel::syncTools()
{
    // A tool bought during the level arrives one unit a frame, and with no
    // tool aimed the bought one is aimed at once.
    const PropSystem* wallet = PropSystem::getInstance();
    const int owned[3] = {wallet->tool1, wallet->tool2, wallet->tool3};
    for (int j = 0; j < 3; ++j) {
        // Counts are only raised here, never lowered, and a slot holding -1 is left alone. With 3
        // owned and 1 shown, two calls are needed to catch up.
        if (owned[j] <= toolCounts[j] || toolCounts[j] == -1) {
            continue;
        }
        toolCounts[j] += 1;
        if (toolCountLabels[j]) {
            toolCountLabels[j]->setString(format("%d", toolCounts[j]));
        }
        if (toolBadges[j]) {
            if (engine::SpriteFrame* f = engine::SpriteFrameCache::getInstance().getSpriteFrameByName("game/tool_yuan.png")) {
                toolBadges[j]->setSpriteFrame(f);
            }
        }
        // -1 means no tool is aimed; a tool already aimed stays selected while the count still
        // rises.
        if (selectedTool == -1) {
            selectedTool = j;
            perpareTool();
        }
        // Leaving after one unit makes the tools take turns: a later slot waits until the earlier
        // ones have caught up.
        return;
    }
}

// n decides only the banner and the gift; the label is written from movesLeft, so that has to hold
// the new count before this is called.
void GameKernel::setMove(int n)
{
    if (movesLabel) {
        if (n == 5 && !bonusPhase) {
            const float w = winSize.width;
            if (engine::Sprite* banner = engine::Sprite::createWithSpriteFrameName("game/5moves.png")) {
                // Starts 100 beyond the right edge, slides to 100 inside it, stays 2 s, slides
                // back out and removes itself.
                banner->setPosition(w + 100, 900);
                boardRoot->addChild(banner, 200);
                banner->runAction(engine::Sequence::create(
                    engine::EaseIn::create(engine::MoveTo::create(0.5f, engine::Vec2(w - 100, 900)), 2),
                    engine::DelayTime::create(2.0f),
                    engine::EaseOut::create(engine::MoveTo::create(0.5f, engine::Vec2(w + 100, 900)), 2),
                    engine::RemoveSelf::create()));
            } else {
                platform::log("GameKernel: no five-moves banner picture");
            }
            AudioUtils::playSound("music/5left.mp3");
        }
        movesLabel->setString(format("%d", movesLeft));
    }
    // the coin-gift video offer five moves in is asked here
    if ((GameScene::g_sceneType == 1 || levelNumber >= 16) && !bonusPhase && !isDuel && n == initialMoves - 5) {
        // An exact match: with 20 initial moves this runs when n is 15, not at each lower count.
        initGift();
    }
}

// Called when a collected piece reaches its counter. It lowers only the number on screen;
// targetLeft is read here but not changed.
void GameKernel::targetArrived(int slot, int target, const engine::Vec2& end)
{
    // slot indexes the target arrays directly, so a bad one is logged and dropped before anything
    // is touched.
    if (slot < 0 || slot >= kMaxTargets) {
        platform::log("GameKernel: arrival for target slot %d ignored", slot);
        return;
    }
    targetShown[slot] -= 1;
    engine::ui::Text* label = targetLabels[slot];
    engine::Node* icon = targetIcons[slot];
    if (label) {
        label->setString(format("%d", targetShown[slot]));
    }
    if (icon) {
        // The pulse ends at 0.8, the scale initTarget() gave the icon, so repeated arrivals do not
        // leave it larger.
        icon->runAction(engine::EaseElasticInOut::create(
            engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.0f), engine::ScaleTo::create(0.1f, 0.8f)), 0.3f));
    }
    const bool fruit = target == TARGET_JAM_FLOOR || (target >= 50 && target <= 59);
    AudioUtils::playSound(fruit ? "music/fruit1.mp3" : "music/CollectTarget.mp3");

    // The label is a child of the icon, so this point is in the icon's space and fits the jam
    // burst and the tick, which are added to the icon too.
    const engine::Vec2 counter = label ? label->getPosition() : engine::Vec2();
    if (target == TARGET_JAM_FLOOR && icon) {
        if (auto* burst = engine::ParticleSystemQuad::create("lizi/guojiang2.plist")) {
            burst->setPosition(counter.x, counter.y + 20);
            burst->setAutoRemoveOnFinish(true);
            icon->addChild(burst, 20);
        }
    } else if (target == TARGET_MILK) {
        // Unlike the jam burst, this one is added to the board itself and plays where the piece
        // landed, so it needs no icon.
        if (auto* burst = engine::ParticleSystemQuad::create("lizi/guojiang.plist")) {
            burst->setTexture(engine::TextureCache::getInstance().addImage("box/milk_ball.png"));
            burst->setPosition(getActualPoint(end).x, end.y + 30);
            burst->setAutoRemoveOnFinish(true);
            addChild(burst, 20);
        }
    }
    // Tests targetLeft, not the shown number: once that is 0, the next arrival brings the tick
    // even if the counter has not reached 0. The child name "gou" keeps later arrivals from adding
    // a second one.
    if (targetLeft[slot] == 0 && icon && label && !icon->getChildByName("gou")) {
        label->setVisible(false);
        if (engine::Sprite* tick = engine::Sprite::createWithSpriteFrameName("game/gou.png")) {
            tick->setPosition(counter.x, counter.y + 10);
            icon->addChild(tick, 10, "gou");
        }
    }
}

/*
 * Builds a board piece, dresses it as its type or special kind changes, and plays its movements.
 * The picture and its effects are children of the piece, so a fall moves the piece while squashes
 * act on the picture alone. A refill fills `path`, and move() turns it into one action sequence
 * and empties it. Effects asked for before the piece is in a running scene wait in a queue that
 * onEnter() plays. The jam piece has an armature and no sprite, which is why the methods test
 * `sprite` before they touch it.
 */
#include "board/BaseBox.h"

#include "app/AudioUtils.h"
#include "board/GameKernel.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/particles/Particles.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The picture, or an empty sprite when it cannot be loaded (the loader logs
// it), so the rules can always reach a piece's picture.
engine::Sprite* pictureOrEmpty(const std::string& path)
{
    engine::Sprite* s = engine::Sprite::create(path);
    return s ? s : engine::Sprite::create();
}

std::string format(const char* pattern, int a)
{
    char name[48];
    std::snprintf(name, sizeof name, pattern, a);
    return name;
}

std::string format(const char* pattern, int a, int b)
{
    char name[48];
    std::snprintf(name, sizeof name, pattern, a, b);
    return name;
}

// Types from 10 up carry their level as a last digit, and a new piece starts at 1: type 3 gives
// box/box3.png, type 10 gives box/box101.png. setLevel() builds the same name with the current
// level.
std::string candyPicture(int type)
{
    return format(type < 10 ? "box/box%d.png" : "box/box%d1.png", type);
}

// A spawn weight as the level file gives it: 1000 and more, and negative
// values, count as nothing.
int usableWeight(int w)
{
    return w >= 1000 || w < 0 ? 0 : w;
}

// Draws index i with probability weights[i] / sum. With every weight 0 the
// first six colours share the draw evenly; `warned` keeps that to one log
// line for each run of empty weights.
int drawIndex(const int* weights, int n, bool& warned, const char* who)
{
    int sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += weights[i];
    }
    if (sum <= 0) {
        if (!warned) {
            platform::log("%s: every spawn weight is 0, using colours 1..6", who);
            warned = true;
        }
        // The callers add 1 to the index, so 0..5 become the colours 1..6.
        return static_cast<int>(lrand48() % 6);
    }
    warned = false;
    // With weights 20, 0, 30 the sum is 50 and r runs from 0 to 49: r = 19 gives index 0, r = 20
    // gives index 2. The strict comparison below keeps an entry of weight 0 from being drawn.
    long r = lrand48() % sum;
    int running = 0;
    for (int i = 0; i < n; ++i) {
        running += weights[i];
        if (running > r) {
            return i;
        }
    }
    return n - 1;
}

// One flag for each caller of drawIndex(), so a warning from one draw does not silence the other.
bool g_randomBoxWarned = false;
bool g_randomTypeWarned = false;

// Plays the landing sound unless one played within the last 0.06 s.
void landingSound()
{
    if (AudioUtils::isBuzy) {
        return;
    }
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    AudioUtils::playSound("music/itemFall.mp3");
    if (!scene) {
        return; // nothing would ever open the gate again
    }
    AudioUtils::isBuzy = true;
    // Runs on the scene, not the piece: the piece may be cleared first. A scene
    // torn down before this runs opens the gate through the sound front's watch.
    scene->runAction(engine::Sequence::create(engine::DelayTime::create(0.06f),
                                              engine::CallFunc::create([] { AudioUtils::isBuzy = false; })));
}

// A rate above 1 makes the move start slowly and speed up, as a falling piece should.
engine::ActionInterval* easedMove(float seconds, const engine::Vec2& by)
{
    return engine::EaseIn::create(engine::MoveBy::create(seconds, by), 1.3f);
}

} // namespace

BaseBox* BaseBox::create(int type, int x, int y)
{
    return engine::createWithInit<BaseBox>(type, x, y);
}

BaseBox* BaseBox::createRandomBox(int x, int y)
{
    int weights[10];
    for (int i = 0; i < 10; ++i) {
        weights[i] = usableWeight(GameKernel::ProbType[i]);
    }
    // The haystack's entry carries its level in the hundreds.
    int level = weights[9] < 100 ? 1 : weights[9] / 100;
    // An entry of 325 means level 3 with weight 25, and 40 means level 1 with weight 40.
    // usableWeight() has already turned 1000 and above into 0, so the level stays within 1..9.
    // Without the remainder the level would swell the weight in the draw.
    weights[9] %= 100;
    int type = drawIndex(weights, 10, g_randomBoxWarned, "createRandomBox") + 1;
    BaseBox* box = create(type, x, y);
    if (box) {
        // init() sets the level to 1, so the drawn one has to go in after create(). Only the field
        // changes here; setLevel() is what matches the picture to it.
        box->level = level;
    }
    return box;
}

bool BaseBox::init(int t, int cx, int cy)
{
    if (!engine::Node::init()) {
        return false;
    }
    // Lets a fade of the piece carry over to its picture and effects.
    setCascadeOpacityEnabled(true);
    x = cx;
    y = cy;
    type = t;
    special = SPECIAL_NONE;
    level = 1;
    if (type == BOX_JAM) {
        armature = engine::Armature::create("guojiang1");
        if (armature) {
            armature->getAnimation()->playWithIndex(0, -1, 1);
            armature->setAnchorPoint(engine::Vec2(0.5f, 0));
            armature->setPosition(0, -42);
            armature->setScale(0.95f);
            addChild(armature);
        }
        // The jam piece leaves here with `sprite` null and `imagePath` empty. A missing armature
        // does not fail the piece: it still takes its cell, just with nothing to show.
        return true;
    }
    imagePath = candyPicture(type);
    sprite = pictureOrEmpty(imagePath);
    // Anchored at its bottom middle and set half a cell (39 of 78) below the centre, the picture
    // keeps its foot in place while it is squashed or stretched. 0.98 is the resting scale, and
    // the bounces in jump() and setSpecial() end on it.
    sprite->setAnchorPoint(engine::Vec2(0.5f, 0));
    sprite->setPosition(0, -39);
    sprite->setScale(0.98f);
    addChild(sprite);
    return true;
}

engine::Rect BaseBox::getBoxRect()
{
    // The square is in the parent's coordinates, so a touch has to be converted to the parent's
    // space before it is tested against it.
    const engine::Vec2& p = getPosition();
    return engine::Rect(p.x - kCellSize / 2.0f, p.y - kCellSize / 2.0f, kCellSize, kCellSize);
}

void BaseBox::setLevel()
{
    if (type < BOX_ITEM || !sprite) {
        return;
    }
    imagePath = format("box/box%d%d.png", type, level);
    sprite->setTexture(imagePath);
}

void BaseBox::click()
{
    runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.1f), engine::ScaleTo::create(0.1f, 1.0f)));
}

// Only the first eight weights take part, so neither the jam nor an item box can come out. The
// picture is left alone; setType() changes both together.
int BaseBox::getRandomType()
{
    int weights[8];
    for (int i = 0; i < 8; ++i) {
        weights[i] = usableWeight(GameKernel::ProbType[i]);
    }
    type = drawIndex(weights, 8, g_randomTypeWarned, "getRandomType") + 1;
    return type;
}

void BaseBox::setType(int t)
{
    type = t;
    if (sprite) {
        imagePath = format(isSugar ? "box/sugar_%d.png" : "box/box%d.png", t);
        sprite->setTexture(imagePath);
    }
    if (isSugar) {
        return;
    }
    // An area bomb's animation shows its colour; a colour it has no movement
    // for (the jam's 9, a colour bomb's -1) leaves it as it is.
    if (auto* boom = dynamic_cast<engine::Armature*>(getChildByName("boom"))) {
        if (t - 1 >= 0 && t - 1 < boom->getAnimation()->getMovementCount()) {
            boom->getAnimation()->playWithIndex(t - 1, -1, 1);
        }
    }
}

void BaseBox::setSpecial(int k)
{
    // Stripes are children of the picture, so this takes off an earlier one before the new kind is
    // put on.
    if (sprite) {
        sprite->removeAllChildren();
    }
    special = k;
    if (k == SPECIAL_NONE) {
        return;
    }
    // A special piece loses its sugar and gets the plain picture back. This has to come before the
    // switch: SPECIAL_COLOR overwrites `type`, and the file name needs the old colour.
    if (isSugar) {
        isSugar = false;
        if (sprite) {
            imagePath = format("box/box%d.png", type);
            sprite->setTexture(imagePath);
        }
    }
    // Without this, setting a kind on an area bomb would leave the old animation under the new
    // look.
    if (engine::Node* boom = getChildByName("boom")) {
        boom->removeFromParent();
    }
    // A child's position counts from the lower left corner of its parent, so half the content size
    // centres the stripe on the picture. As a child it also follows the picture's bounces.
    auto stripe = [this](const char* picture) {
        if (!sprite) {
            return;
        }
        if (engine::Sprite* s = engine::Sprite::create(picture)) {
            const engine::Size& size = sprite->getContentSize();
            s->setPosition(size.width / 2, size.height / 2);
            sprite->addChild(s);
        }
    };
    // `last` is the scale the animation rests at. The action goes through runWhenPlaced() because
    // a piece may get its kind before it is on the board.
    auto grow = [this](engine::Node* n, float last) {
        runWhenPlaced(n, engine::Sequence::create(engine::ScaleTo::create(0.3f, 1.5f),
                                                  engine::ScaleTo::create(0.2f, 0.85f, 1.2f),
                                                  engine::ScaleTo::create(0.2f, last)));
    };
    switch (k) {
    case SPECIAL_ROW:
        stripe("box/hengxiao.png");
        break;
    case SPECIAL_COLUMN:
        stripe("box/shuxiao.png");
        break;
    case SPECIAL_AREA:
        if (sprite) {
            // Hidden, not removed: the bounce after the switch and later texture changes still use
            // the sprite.
            sprite->setVisible(false);
        }
        if (type >= BOX_FIRST_COLOR && type <= BOX_LAST_COLOR) {
            if (engine::Armature* a = engine::Armature::create("zuanshibaozha41")) {
                a->setPosition(0, 0);
                addChild(a, 20, "boom");
                // Movement type - 1 shows the colour, so colour 3 plays index 2.
                if (type - 1 < a->getAnimation()->getMovementCount()) {
                    a->getAnimation()->playWithIndex(type - 1, -1, 1);
                }
                grow(a, 1.0f);
            }
        }
        break;
    case SPECIAL_COLOR:
        if (sprite) {
            sprite->setVisible(false);
        }
        if (engine::Armature* a = engine::Armature::create("tongsexiaochu")) {
            a->setPosition(0, 0);
            addChild(a, 20, "tongsexiaochu");
            a->getAnimation()->playWithIndex(0, -1, 1);
            grow(a, 0.98f);
        }
        // The colour is lost from here on; a caller that still needs it must read `type` before
        // the call.
        type = BOX_COLOR_BOMB;
        break;
    default:
        break;
    }
    if (sprite) {
        runWhenPlaced(sprite, engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.3f),
                                                       engine::ScaleTo::create(0.2f, 0.9f, 1.1f),
                                                       engine::ScaleTo::create(0.2f, 0.98f)));
    }
}

void BaseBox::runWhenPlaced(engine::Node* node, engine::Action* action)
{
    if (isRunning()) {
        node->runAction(action);
    } else {
        // The queue holds references to both, so the node and the action stay alive until
        // onEnter(), however many frames later that is.
        m_startOnEnter.emplace_back(node, action);
    }
}

void BaseBox::onEnter()
{
    // The base call comes first because it sets the piece and its children running, which the
    // check in the loop relies on.
    engine::Node::onEnter();
    // In the order they were asked for; a child removed meanwhile (a special
    // set again) is no longer running and its action is dropped.
    auto waiting = std::move(m_startOnEnter);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    m_startOnEnter.clear();
    for (auto& [node, action] : waiting) {
        if (node->isRunning()) {
            node->runAction(action.get());
        }
    }
}

// Coats the piece whichever value is passed; setSpecial() with a kind other than SPECIAL_NONE
// takes the coat off. Types outside 0..8, such as the jam's 9 or a colour bomb's -1, are left as
// they are.
void BaseBox::setSugar(bool)
{
    if (type < 0 || type > 8) {
        return;
    }
    isSugar = true;
    imagePath = format("box/sugar_%d.png", type);
    if (sprite) {
        sprite->setTexture(imagePath);
    }
}

void BaseBox::willBomb()
{
    // Set even when there is no animation to pulse. The pulse below takes 1.4 s a round and goes
    // on until it is stopped or the animation is removed.
    bombArmed = true;
    if (engine::Node* boom = getChildByName("boom")) {
        boom->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::ScaleTo::create(0.2f, 1.2f), engine::ScaleTo::create(0.2f, 1.05f), engine::ScaleTo::create(0.3f, 1.2f),
            engine::ScaleTo::create(0.2f, 1.05f), engine::DelayTime::create(0.5f))));
    }
}

// Three steps of (0,-1) take 0.12, 0.105 and 0.09 s: one move of 234 down in 0.315 s. The hop adds
// 0.18 s, and the returned 0.535 s leaves 0.04 s to spare. An empty path returns 0 with no sound
// and no hop.
float BaseBox::move()
{
    if (path.empty()) {
        return 0;
    }
    std::vector<engine::FiniteTimeAction*> steps;
    float t = 0.12f;
    float total = 0;
    // A straight fall gathers its cells into one move, so it speeds up smoothly.
    engine::Vec2 fall(0, 0);
    float fallTime = 0;
    bool falling = false;
    auto flush = [&] {
        if (!falling) {
            return;
        }
        // The growth is what brings a new piece (made at scale 0) into view.
        steps.push_back(engine::EaseIn::create(
            engine::Spawn::create(engine::MoveBy::create(fallTime, fall), engine::ScaleTo::create(0.08f, 1.0f)), 1.3f));
        fall = engine::Vec2(0, 0);
        fallTime = 0;
        falling = false;
    };
    for (const engine::Vec2& p : path) {
        int dx = static_cast<int>(p.x);
        int dy = static_cast<int>(p.y);
        total += t;
        if (dx == 0 && dy == 0) {
            steps.push_back(engine::DelayTime::create(t));
        } else if (dx == 0) {
            fall.y += static_cast<float>(dy * kCellSize);
            fallTime += t * static_cast<float>(std::abs(dy));
            falling = true;
            // Each straight step is 0.015 s shorter than the one before, so a long fall gathers
            // speed. After about eight steps the time reaches 0, and the max keeps it from going
            // negative.
            t = std::max(0.0f, t - 0.015f);
        } else if (std::abs(dx) <= 1 && dy == -1) {
            // The fall gathered so far has to be queued first, or the piece would slide before it
            // had dropped.
            flush();
            steps.push_back(easedMove(0.12f, engine::Vec2(static_cast<float>(dx * kCellSize), -kCellSize)));
        } else {
            // Through a portal: down into the entry, across to just above the
            // exit, down into the exit.
            flush();
            steps.push_back(easedMove(0.12f, engine::Vec2(0, -kCellSize)));
            // A jump of (2,-5) is one cell down, an instant move of 2 across and 3 down, then one
            // more down: -1 - 3 - 1 = -5. The zero duration keeps the piece from being seen
            // crossing the board.
            steps.push_back(engine::MoveBy::create(
                0, engine::Vec2(static_cast<float>(dx * kCellSize), static_cast<float>((dy + 2) * kCellSize))));
            steps.push_back(easedMove(0.12f, engine::Vec2(0, -kCellSize)));
            // Time for the second eased drop; the first is covered by the `t` added at the top of
            // the loop. Steps after the portal then start from 0.1 s.
            total += 0.12f;
            t = 0.1f;
        }
    }
    // A path that ends in a straight fall still has it gathered here; without this call it would
    // never play.
    flush();
    steps.push_back(engine::CallFunc::create(landingSound));
    // Up 15 and down 15 cancel out, so the hop leaves the piece exactly in its cell.
    steps.push_back(engine::MoveBy::create(0.09f, engine::Vec2(0, 15)));
    steps.push_back(engine::MoveBy::create(0.09f, engine::Vec2(0, -15)));
    engine::Sequence* all = engine::Sequence::create(steps);
    // The tag lets other code find or stop the fall without touching the piece's other actions.
    all->setTag(kMoveActionTag);
    runAction(all);
    // The steps are already built into the sequence; emptying the path keeps the next call from
    // playing them again.
    path.clear();
    return total + 0.22f;
}

// The clip and its glow are made on the first flash and reused afterwards. If either picture fails
// to load, `shineClip` stays null and the next call tries again.
void BaseBox::light()
{
    if (!shineClip && !imagePath.empty()) {
        engine::Sprite* stencil = engine::Sprite::create(imagePath);
        engine::Sprite* glow = engine::Sprite::create("grade/guang_4.png");
        if (stencil && glow) {
            stencil->setScale(0.9f);
            shineClip = engine::ClippingNode::create(stencil);
            // Only where the picture's alpha is above one half does the glow show, which gives the
            // flash the outline of the piece.
            shineClip->setAlphaThreshold(0.5f);
            shineClip->setInverted(false);
            addChild(shineClip);
            glow->setPosition(0, 0);
            glow->setAdditive(true);
            glow->setOpacity(0);
            shineClip->addChild(glow, 1, "guang");
        }
    }
    if (!shineClip) {
        return; // the jam piece has no picture to shine through
    }
    if (engine::Node* glow = shineClip->getChildByName("guang")) {
        // A flash asked for during another replaces it. The fade starts from the opacity the glow
        // has at that moment, so there is no jump.
        glow->stopAllActions();
        glow->runAction(engine::Sequence::create(engine::FadeTo::create(0.1f, 150), engine::DelayTime::create(0.2f),
                                                 engine::FadeTo::create(0.1f, 0)));
    }
}

void BaseBox::hudiefei()
{
    if (engine::ParticleSystemQuad* p = engine::ParticleSystemQuad::create("lizi/hudiefei.plist")) {
        // Each call adds its own particle system, which removes itself once it has finished, so
        // repeated calls do not pile up.
        p->setAutoRemoveOnFinish(true);
        addChild(p, 20);
    }
}

void BaseBox::jump()
{
    if (!sprite) {
        return;
    }
    // Runs on the picture, not the piece, so it can play during a fall without disturbing the
    // scale that move() grows.
    sprite->runAction(engine::Sequence::create(engine::ScaleTo::create(0.15f, 1.2f, 0.8f),
                                               engine::ScaleTo::create(0.15f, 0.9f, 1.1f),
                                               engine::ScaleTo::create(0.1f, 0.98f)));
}

// Firing special candies and combining two of them. Effects only write marks
// (clearMarks 3 for pieces, hitMarks 3 for blockers) and animate; the clear
// pass scores, credits and removes — except the pieces an effect takes itself
// (tagged kTakenTag), which it has already scored and credited.
//
// Anything that lands later (a ray's credit, a stripe conversion, a comet)
// keeps a reference to the piece it was aimed at and acts only while that
// very piece is still in its cell on the board: between the aim and the
// landing a clear pass may have removed it and a refill put another piece there.
#include "board/BaseBox.h"
#include "board/Cage.h"
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "app/SpinAnimation.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/particles/Particles.h"
#include "engine/scene/Ref.h"
#include "engine/animation/Skeleton.h"
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using engine::CallFunc;
using engine::DelayTime;
using engine::FadeIn;
using engine::FadeOut;
using engine::MoveBy;
using engine::MoveTo;
using engine::RemoveSelf;
using engine::ScaleTo;
using engine::Sequence;
using engine::Spawn;
using engine::Vec2;

namespace {

// Accepts null, so callers can pass an empty cell, and a true result also proves the pointer may
// be dereferenced.
bool isJelly(const BaseBox* b) { return b && b->type >= BOX_ITEM && b->kind == KIND_JELLY; }

// The push away from an effect's centre: f = (2/dx or 0, 2/dy or 0).
Vec2 pushUnit(int dx, int dy)
{
    // The push weakens with distance: dx = 1 gives 2, dx = 2 gives 1, dx = -4 gives -0.5. A zero
    // offset is tested first to avoid dividing by zero, so the centre piece is not pushed.
    return Vec2(dx ? 2.0f / dx : 0.0f, dy ? 2.0f / dy : 0.0f);
}

// A skeleton from the cache, playing `anim`; null when the cache lacks it.
engine::SkeletonAnimation* cachedSkeleton(const char* name, const char* anim, bool loop)
{
    auto data = SpinAnimation::getInstance()->getSkeletonData(name);
    if (!data) {
        return nullptr;
    }
    engine::SkeletonAnimation* s = engine::SkeletonAnimation::createWithData(data);
    if (s) {
        s->setAnimation(0, anim, loop);
    }
    return s;
}

// Seconds on the director's clock, the scale on which nextPassNotBefore is kept.
double now() { return engine::Director::getInstance()->getTotalTime(); }

// A conversion's target list: the pieces of one colour in the order a
// combination visits them (rows top down, columns left to right).
struct Aim {
    // The reference keeps the piece alive while its turn to fire is pending, so a later pointer
    // comparison in isOnBoard cannot be fooled by a new piece allocated at the same address.
    engine::RefPtr<BaseBox> box;
    int x, y;
};

} // namespace

// ---------------------------------------------------------------------------
// Hits and single specials

void GameKernel::markAvail(int x, int y)
{
    // The range tests must stay in front of the mark test, which indexes the grid. A cell already
    // marked is left alone, so overlapping effects do not mark it afresh.
    if (x < 0 || y < 0 || x >= cols || y >= rows || clearMarks[x][y] != MARK_IDLE) {
        return;
    }
    const BaseBox* b = boxes[x][y];
    // An obstacle, a bubble or a piece of type above 9 takes a hit and its clear mark stays idle.
    // Everything else, an empty cell included, gets the clear mark.
    if (obstacles[x][y] || bubbles[x][y] || (b && b->type > 9)) {
        hitMarks[x][y] = MARK_CLEAR;
    } else {
        clearMarks[x][y] = MARK_CLEAR;
    }
}

// Fires the special of the piece at (x, y) and returns the seconds its effect needs, or -1 when
// the cell is empty or the piece has no special handled here. Marks are written at once for
// stripes and area blasts, but a colour bomb writes its marks 0.1 s later from a scheduled call.
float GameKernel::matchSpecial(int x, int y, int type)
{
    BaseBox* b = boxes[x][y];
    if (!b) {
        return -1;
    }
    switch (b->special) {
    case SPECIAL_ROW:
    case SPECIAL_COLUMN:
        score += 200;
        // The direction is read here, before the special is reset below.
        if (b->special == SPECIAL_ROW) {
            matchRow(x, y, type, true);
        } else {
            matchCol(x, y, type, true);
        }
        AudioUtils::playSound("music/hengshu.mp3");
        // With the special gone, a second call for this piece falls to the default case and
        // returns -1, so a stripe fires once.
        b->special = SPECIAL_NONE;
        return 0.3f;
    case SPECIAL_AREA: {
        score += 200;
        matchArea(x, y, type);
        AudioUtils::playSound("music/bomb.mp3");
        if (engine::SkeletonAnimation* boom = cachedSkeleton("boom", "xiaozha", false)) {
            boom->setPosition(getPoint(x, y));
            boardRoot->addChild(boom, 15);
            boom->runAction(Sequence::create(DelayTime::create(1.0f), RemoveSelf::create()));
        }
        // An unarmed bomb keeps SPECIAL_AREA after its first blast, so a later call can fire it
        // again. One that is already armed loses the special and is finished.
        if (b->bombArmed) {
            b->special = SPECIAL_NONE; // its second and last blast
        } else {
            b->willBomb();
        }
        return 0.2f;
    }
    case SPECIAL_COLOR: {
        score += 200;
        // Its rays land well after this pass; the next one waits for them.
        nextPassNotBefore = std::max(nextPassNotBefore, now() + 1.5);
        // The call captures the cell and not the piece, because the bomb may be gone when it runs.
        // colourRays then pushes nextPassNotBefore further out if its rays need longer than the
        // 1.5 s reserved above.
        runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this, x, y] {
            // Draw until a colour present on the board comes up, or all eight were drawn.
            bool drawn[9] = {};
            // Counts different colours, not draws: drawing 3, 3, 5 leaves it at 2. This bounds the
            // loop when no piece of the eight colours is on the board; matchColor then runs with
            // the last draw and finds no target.
            int distinct = 0;
            int c = 0;
            do {
                // Draws 1 to 8, which is why drawn has nine entries and index 0 stays unused.
                c = static_cast<int>(lrand48() % 8) + 1;
                if (!drawn[c]) {
                    drawn[c] = true;
                    ++distinct;
                }
            } while (!hasBoxType(c) && distinct < 8);
            matchColor(x, y, c, 0);
        })));
        b->special = SPECIAL_NONE;
        return 1.5f;
    }
    default:
        return -1;
    }
}

// Marks the row outwards from (x, y) in both directions, each side ending at the board edge or in
// front of a jelly. type only colours the flyer, so it has no effect when fly is false, as in the
// combinations, where matchSuper sends the flyers.
void GameKernel::matchRow(int x, int y, int type, bool fly)
{
    if (fly) {
        BaseBox* flyer = BaseBox::create(type, x, y);
        if (flyer) {
            flyer->setSpecial(SPECIAL_ROW);
            flyer->setPosition(getPoint(x, y));
        }
        // Runs even when no flyer could be made, so the stripe is still reported to setTarget,
        // with a null flyer.
        setTarget(x, y, TARGET_STRIPE, flyer);
    }
    for (int side = -1; side <= 1; side += 2) {
        // Both sides start at x itself. The second visit changes nothing, but a jelly in the
        // starting cell stops both sides at once. From x = 3 with a jelly at 6, cells 3 to 0 are
        // marked and then 4 and 5.
        for (int cx = x; cx >= 0 && cx < cols; cx += side) {
            BaseBox* b = boxes[cx][y];
            // The jelly is tested before markAvail and the loop is left, so neither it nor the
            // cells behind it are marked. Its two moves of 15 cancel out and its scale returns to
            // 1, leaving it where it was.
            if (isJelly(b)) {
                // The jelly squashes sideways and stops the beam on this side.
                b->runAction(Sequence::create(
                    Spawn::create(DelayTime::create(0.1f), ScaleTo::create(0.2f, 0.75f, 1.0f),
                                  MoveBy::create(0.2f, Vec2(15.0f * side, 0))),
                    DelayTime::create(0.1f),
                    Spawn::create(ScaleTo::create(0.2f, 1.0f, 1.0f), MoveBy::create(0.2f, Vec2(-15.0f * side, 0)))));
                break;
            }
            markAvail(cx, y);
        }
    }
    if (engine::Armature* beam = engine::Armature::create("henshuxiao12")) {
        beam->setPosition(getPoint(x, y));
        boardRoot->addChild(beam, 21);
        beam->getAnimation()->playWithIndex(0);
        beam->runAction(Sequence::create(DelayTime::create(0.5f), FadeOut::create(0.2f), RemoveSelf::create()));
    }
}

// The column counterpart of matchRow, with the same rules for fly, type, the doubly visited
// starting cell and the jelly that ends a side. Here y must be stepped while x stays fixed, and x
// must already be on the board.
void GameKernel::matchCol(int x, int y, int type, bool fly)
{
    if (fly) {
        BaseBox* flyer = BaseBox::create(type, x, y);
        if (flyer) {
            flyer->setSpecial(SPECIAL_COLUMN);
            flyer->setPosition(getPoint(x, y));
        }
        setTarget(x, y, TARGET_STRIPE, flyer);
    }
    for (int side = -1; side <= 1; side += 2) {
        for (int cy = y; cy >= 0 && cy < rows; cy += side) {
            BaseBox* b = boxes[x][cy];
            if (isJelly(b)) {
                b->runAction(Sequence::create(
                    Spawn::create(DelayTime::create(0.1f), ScaleTo::create(0.2f, 1.0f, 0.75f),
                                  MoveBy::create(0.2f, Vec2(0, 15.0f * side))),
                    DelayTime::create(0.1f),
                    Spawn::create(ScaleTo::create(0.2f, 1.0f, 1.0f), MoveBy::create(0.2f, Vec2(0, -15.0f * side)))));
                break;
            }
            markAvail(x, cy);
        }
    }
    if (engine::Armature* beam = engine::Armature::create("henshuxiao12")) {
        beam->setPosition(getPoint(x, y));
        // The beam armature is the one matchRow uses, so it is turned a quarter to lie along the
        // column.
        beam->setRotation(90);
        boardRoot->addChild(beam, 21);
        beam->getAnimation()->playWithIndex(0);
        beam->runAction(Sequence::create(DelayTime::create(0.5f), FadeOut::create(0.2f), RemoveSelf::create()));
    }
}

// Blasts the 3x3 square around (x, y), clipped at the board edge. Beyond marking, it takes most
// pieces itself: it tags them, scores them and reports them to setTarget now, so the clear pass
// must not credit them again.
void GameKernel::matchArea(int x, int y, int)
{
    for (int cy = y - 1; cy <= y + 1; ++cy) {
        for (int cx = x - 1; cx <= x + 1; ++cx) {
            // Cells that already carry a clear mark are skipped whole, which keeps a piece claimed
            // by an earlier effect from being scored here a second time.
            if (cx < 0 || cy < 0 || cx >= cols || cy >= rows || clearMarks[cx][cy] != MARK_IDLE) {
                continue;
            }
            const int dx = cx - x, dy = cy - y;
            BaseBox* b = boxes[cx][cy];
            // A jelly only recoils away from the centre and comes back; it gets no mark and does
            // not shield the cells around it, unlike in a row or column.
            if (isJelly(b)) {
                const float sx = dx == 0 ? 1.0f : 0.8f, sy = dy == 0 ? 1.0f : 0.8f;
                const Vec2 d(15.0f * dx, 15.0f * dy);
                b->runAction(Sequence::create(
                    Spawn::create(DelayTime::create(0.1f), ScaleTo::create(0.2f, sx, sy), MoveBy::create(0.2f, d)),
                    DelayTime::create(0.1f),
                    Spawn::create(ScaleTo::create(0.2f, 1.0f, 1.0f), MoveBy::create(0.2f, Vec2(-d.x, -d.y)))));
                continue;
            }
            markAvail(cx, cy);
            // A cell with an area bomb or a cage has had its mark set just above, but its piece is
            // not taken. An area bomb must stay untagged and uncredited because it may still have
            // a blast of its own to fire.
            if (!b || b->special == SPECIAL_AREA || cages[cx][cy]) {
                continue;
            }
            // Taken: pushed away, scored and credited here; the pass only removes it.
            b->setTag(kTakenTag);
            // The three moves add up to zero, so the piece ends at its cell: for dx = 1 they are
            // -20, +40 and -20. The peak scale falls from 1.35 at the centre to 1.25 beside it and
            // 1.15 at the corners.
            const Vec2 f = pushUnit(dx, dy);
            b->runAction(Sequence::create(
                Spawn::create(ScaleTo::create(0.1f, 1.1f), MoveBy::create(0.15f, Vec2(-10 * f.x, -10 * f.y))),
                Spawn::create(ScaleTo::create(0.1f, 1.35f - 0.1f * (std::abs(dx) + std::abs(dy))),
                              MoveBy::create(0.15f, Vec2(20 * f.x, 20 * f.y))),
                Spawn::create(ScaleTo::create(0.1f, 1.0f), MoveBy::create(0.1f, Vec2(-10 * f.x, -10 * f.y)))));
            // Type and flags are copied before setTarget and boxAction run, so the later reports
            // describe the piece as it was when hit.
            const int t = b->type;
            const bool popcorn = t == BOX_JAM && b->kind == KIND_POPCORN_ITEM;
            const bool sugar = b->isSugar;
            setTarget(cx, cy, t, nullptr);
            // Each cascade round raises the value: 20 points at comboCount 0, 60 at comboCount 2.
            score += 20 + 20 * comboCount;
            boxAction(t, cx, cy);
            if (popcorn) {
                setTarget(cx, cy, TARGET_POPCORN, nullptr);
            }
            if (sugar) {
                setTarget(cx, cy, TARGET_SUGAR + t, nullptr);
            }
        }
    }
}

// Animation only: no marks, score or special change here. Every piece whose special is not the
// colour bomb is pulled towards (x, y), thrown outwards and brought back.
void GameKernel::shakeAll(int x, int y)
{
    for (int cx = 0; cx < cols; ++cx) {
        for (int cy = 0; cy < rows; ++cy) {
            BaseBox* b = boxes[cx][cy];
            if (!b || b->special == SPECIAL_COLOR) {
                continue;
            }
            const int dx = cx - x, dy = cy - y;
            const Vec2 f = pushUnit(dx, dy);
            // The moves of -25, +30 and -5 cancel out, so a piece returns to its cell position.
            // One step from the centre the peak scale is 1.4, and it shrinks by 0.1 for each
            // further step.
            b->runAction(Sequence::create(
                Spawn::create(ScaleTo::create(0.2f, 1.1f), MoveBy::create(0.2f, Vec2(-25 * f.x, -25 * f.y))),
                DelayTime::create(0.05f),
                Spawn::create(ScaleTo::create(0.2f, 1.5f - 0.1f * (std::abs(dx) + std::abs(dy))),
                              MoveBy::create(0.2f, Vec2(30 * f.x, 30 * f.y))),
                Spawn::create(ScaleTo::create(0.1f, 1.0f), MoveBy::create(0.1f, Vec2(-5 * f.x, -5 * f.y)))));
        }
    }
}

// ---------------------------------------------------------------------------
// Combinations

bool GameKernel::matchSuper(BaseBox* a, BaseBox* b)
{
    // Decides whether two pieces combine and, if so, starts the joint effect and sets comboDelay.
    // When it returns false, the specials, marks and score are untouched.
    if (!a || !b) {
        return false;
    }
    // Both specials are copied because the pieces' own fields are reset before the effects run,
    // while the flyers still need to know row from column.
    const int sa = a->special, sb = b->special;
    auto stripe = [](int s) { return s == SPECIAL_ROW || s == SPECIAL_COLUMN; };
    // A colour bomb combines with a plain candy but not with items above type 9, which fall
    // through to NONE.
    auto plainPiece = [](const BaseBox* p) { return p->special == SPECIAL_NONE && p->type <= 9; };
    const bool colourA = sa == SPECIAL_COLOR, colourB = sb == SPECIAL_COLOR;
    const bool areaA = sa == SPECIAL_AREA, areaB = sb == SPECIAL_AREA;

    // The first letter stands for a and the second for b: C colour bomb, S stripe, A area bomb, P
    // plain piece. Order is kept apart because the effect has to start from the bomb's cell and
    // take its colour from the other piece.
    enum { NONE, CC, C_S, C_A, C_P, S_C, A_C, P_C, A_S, S_A, A_A, S_S } row = NONE;
    if (colourA && colourB) {
        row = CC;
    } else if (colourA && stripe(sb)) {
        row = C_S;
    } else if (colourA && areaB) {
        row = C_A;
    } else if (colourA && plainPiece(b)) {
        row = C_P;
    } else if (stripe(sa) && colourB) {
        row = S_C;
    } else if (areaA && colourB) {
        row = A_C;
    } else if (plainPiece(a) && colourB) {
        row = P_C;
    } else if (areaA && stripe(sb)) {
        row = A_S;
    } else if (stripe(sa) && areaB) {
        row = S_A;
    } else if (areaA && areaB) {
        row = A_A;
    } else if (stripe(sa) && stripe(sb)) {
        row = S_S;
    }
    if (row == NONE) {
        return false;
    }
    // Both lose their special before anything is marked; otherwise matchSpecial could fire each of
    // them on its own on top of the joint effect.
    a->special = SPECIAL_NONE;
    b->special = SPECIAL_NONE;

    // The fired-stripe flyer of a stripe taking part (its kind from before the reset).
    auto flyer = [this](const BaseBox* p, int kind) {
        BaseBox* f = BaseBox::create(p->type, p->x, p->y);
        if (f) {
            f->setSpecial(kind);
            f->setPosition(getPoint(p->x, p->y));
        }
        // The target is reported even if the flyer could not be created, as in matchRow.
        setTarget(p->x, p->y, TARGET_STRIPE, f);
    };

    switch (row) {
    case CC: {
        const Vec2 pa = getPoint(a->x, a->y), pb = getPoint(b->x, b->y);
        // The midpoint is raised by 20 because both pieces first float up by 20 and then meet
        // there.
        const Vec2 m((pa.x + pb.x) / 2, (pa.y + pb.y) / 2 + 20);
        for (BaseBox* p : {a, b}) {
            p->setLocalZOrder(kTouchedZ);
            p->runAction(Sequence::create(Spawn::create(MoveBy::create(0.5f, Vec2(0, 20)), ScaleTo::create(0.5f, 1.25f)),
                                          DelayTime::create(0.3f), MoveTo::create(0.2f, m), FadeOut::create(0.1f)));
        }
        // Copied out because the blast runs 1.8 s later, when the two pieces may already have been
        // removed.
        const int ax = a->x, ay = a->y;
        auto blast = [this, ax, ay] {
            if (engine::SkeletonAnimation* boom = cachedSkeleton("boom", "dazha", false)) {
                boom->setPosition(winSize.width / 2, winSize.height / 2 - 105);
                addChild(boom, 20);
                boom->runAction(Sequence::create(ScaleTo::create(0.5f, 4.0f), DelayTime::create(0.8f), RemoveSelf::create()));
            }
            shakeAll(ax, ay);
        };
        if (engine::SkeletonAnimation* ball = cachedSkeleton("tool3", "qiu_zhuan", true)) {
            ball->setTimeScale(4);
            ball->setPosition(m);
            ball->setScale(0);
            boardRoot->addChild(ball, 10);
            ball->runAction(Sequence::create(DelayTime::create(0.8f), ScaleTo::create(0.2f, 2.0f), DelayTime::create(0.6f),
                                             ScaleTo::create(0.2f, 1.0f), CallFunc::create(blast),
                                             Spawn::create(ScaleTo::create(0.3f, 3.0f), FadeOut::create(0.3f)),
                                             RemoveSelf::create()));
        } else {
            // Keeps the blast on time without the ball: 1.8 s is the sum of the ball's steps
            // before its blast, 0.8 + 0.2 + 0.6 + 0.2.
            runAction(Sequence::create(DelayTime::create(1.8f), CallFunc::create(blast)));
        }
        markAllClear();
        comboDelay = 1.6f;
        break;
    }
    // comboDelay is -1 and not a waiting time because convertColour schedules the doClear calls
    // itself once the conversions have landed.
    case C_S: markColorAndCol(a->x, a->y, b->type); comboDelay = -1; break;
    case C_A: markColorAndArea(a->x, a->y, b->type); comboDelay = -1; break;
    // The plain piece supplies both colour and kind, so rays reach only pieces that agree with it
    // in both. The origin is the bomb's cell.
    case C_P: comboDelay = matchColor(a->x, a->y, b->type, b->kind); break;
    case S_C: markColorAndCol(b->x, b->y, a->type); comboDelay = -1; break;
    case A_C: markColorAndArea(b->x, b->y, a->type); comboDelay = -1; break;
    case P_C:
        comboDelay = matchColor(b->x, b->y, a->type, a->kind);
        score += 200;
        break;
    case A_S:
        // The cross is centred on a whichever of the two is the bomb. markAreaAndCol fires its
        // lines without flyers, so the stripe's own flyer is sent below with its saved direction.
        markAreaAndCol(a->x, a->y, b->type, a->type);
        comboDelay = 0.2f;
        score += 400;
        flyer(b, sb);
        break;
    case S_A:
        markAreaAndCol(a->x, a->y, a->type, b->type);
        comboDelay = 0.2f;
        score += 400;
        flyer(a, sa);
        break;
    case A_A:
        markAreaAndArea(a->x, a->y);
        // Just past the 0.5 s after which markAreaAndArea shows its explosion.
        comboDelay = 0.55f;
        score += 400;
        break;
    case S_S:
        markColAndCol(a->x, a->y);
        comboDelay = 0.2f;
        score += 400;
        // One flyer for each stripe, each with the direction it had before the reset.
        flyer(b, sb);
        flyer(a, sa);
        break;
    case NONE: break;
    }
    return true;
}

void GameKernel::markAllClear()
{
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            // Walls, holes and other cells that are not playable keep their marks as they were.
            if (cellTypes[x][y] != CELL_PLAYABLE) {
                continue;
            }
            // Written without looking at the old mark, and jellies are not spared, unlike in the
            // row, column and area effects.
            clearMarks[x][y] = MARK_CLEAR;
            const BaseBox* b = boxes[x][y];
            // Blockers get the hit mark in addition to the clear mark, whereas markAvail gives
            // them the hit mark alone.
            if (obstacles[x][y] || bubbles[x][y] || (b && b->type == BOX_ITEM)) {
                hitMarks[x][y] = MARK_CLEAR;
            }
        }
    }
    AudioUtils::playSound("music/matchbonus2.mp3");
}

// One ray from the colour bomb at (x, y) to the cell (tx, ty): waits `delay`,
// grows towards the target, runs `middle`, and `credit` 0.3 s later.
static void sendRay(GameKernel* k, int x, int y, int tx, int ty, float delay, std::function<void()> middle,
                    std::function<void()> credit)
{
    // Positions are fixed when the ray is sent, so it does not follow a target that moves during
    // the delay.
    const Vec2 p = k->getPoint(x, y), q = k->getPoint(tx, ty);
    const float dx = q.x - p.x, dy = q.y - p.y;
    engine::Node* ray = engine::Sprite::create("game/colorline.png");
    if (ray) {
        static_cast<engine::Sprite*>(ray)->setAdditive(true);
    } else {
        ray = engine::Node::create(); // the picture is missing: keep the timing
    }
    ray->setPosition(p);
    // The anchor near the picture's lower end keeps that end on the bomb while the Y scale grows,
    // so the ray stretches towards the target.
    ray->setAnchorPoint(Vec2(0.5f, 0.02f));
    // The arguments are swapped on purpose: atan2(dx, dy) measures from straight up, clockwise, as
    // node rotation does. A target directly to the right gives about 90 and one directly above
    // gives 0.
    ray->setRotation(std::atan2(dx, dy) * 180 / 3.14f);
    ray->setOpacity(0);
    ray->setScaleY(0);
    k->boardRoot->addChild(ray, 20);
    // After the delay come 0.05 s of fading in and 0.25 s of growing, so middle runs at delay +
    // 0.3 s and credit at delay + 0.6 s. The final length is the distance divided by 280, so 560
    // gives a Y scale of 2.
    std::vector<engine::FiniteTimeAction*> steps{DelayTime::create(delay), FadeIn::create(0.05f),
                                                 ScaleTo::create(0.25f, 1.0f, std::sqrt(dx * dx + dy * dy) / 280),
                                                 CallFunc::create(std::move(middle)), DelayTime::create(0.3f)};
    // An empty function is left out of the sequence, because calling an empty std::function
    // throws.
    if (credit) {
        steps.push_back(CallFunc::create(std::move(credit)));
    }
    steps.push_back(FadeOut::create(0.2f));
    steps.push_back(RemoveSelf::create());
    ray->runAction(Sequence::create(steps));
}

// The butterfly burst a ray shows on its target.
static std::function<void()> butterflyAt(GameKernel* k, int tx, int ty)
{
    // Captures the cell, not the piece: the burst is decoration and plays even if the target has
    // gone by then.
    return [k, tx, ty] {
        engine::SkeletonAnimation* s =
            engine::SkeletonAnimation::createWithJsonFile("ani/yuansu/skeleton.json", "ani/yuansu/skeleton.atlas");
        if (!s) {
            return;
        }
        s->setAnimation(0, "a1", false);
        s->setPosition(k->getPoint(tx, ty));
        k->boardRoot->addChild(s, 21);
        s->runAction(Sequence::create(DelayTime::create(0.4f), RemoveSelf::create()));
    };
}

bool GameKernel::isOnBoard(const BaseBox* piece, int x, int y) const
{
    // The null test matters because an empty cell would otherwise equal a null piece. The parent
    // test rejects a piece that has left the board layer. There is no range check, so (x, y) must
    // be a valid cell.
    return piece && boxes[x][y] == piece && piece->getParent() == boardClip;
}

// Turns every reachable plain-kind piece of one colour into a stripe or area bomb and then fires
// them one after another. It runs in three stages: rays and delayed conversions, a scan that
// collects the converted pieces, and staggered doClear calls, the last of which ends the move.
void GameKernel::convertColour(int x, int y, int colour, int special)
{
    const bool area = special == SPECIAL_AREA;
    clearMarks[x][y] = MARK_CLEAR;
    if (BaseBox* bomb = boxes[x][y]) {
        // The tag tells the clear pass to remove the colour bomb without crediting it.
        bomb->setTag(kTakenTag);
        bomb->runAction(Sequence::create(ScaleTo::create(0.2f, 1.15f), ScaleTo::create(0.2f, 0.0f)));
    }
    // Held by reference because the ball is used again at the end of the method, when its removal
    // time is known from the number of targets.
    engine::RefPtr<engine::Node> ball = cachedSkeleton("tool3", "qiu_zhuan", true);
    if (ball) {
        ball->setPosition(getPoint(x, y));
        boardRoot->addChild(ball.get(), 21);
    }
    AudioUtils::playSound("music/butterfly.mp3");

    int n = 0, caged = 0;
    for (int ty = rows - 1; ty >= 0; --ty) {
        for (int tx = 0; tx < cols; ++tx) {
            BaseBox* t = boxes[tx][ty];
            // A colour of 10 or more matches no piece at all, and pieces under a bubble are passed
            // over. With no target the later stages still run, so the move is finished all the
            // same.
            if (!t || t->type != colour || colour >= 10 || t->kind != KIND_PLAIN || bubbles[tx][ty]) {
                continue;
            }
            ++n;
            // Targets are hit in turn: the first ray waits 0.06 s, the tenth 0.6 s.
            const float at = n * 0.06f;
            // Drawn at aiming time and carried into the delayed call, so each stripe's direction
            // is settled in scan order. Area bombs need no direction and draw nothing.
            const long r = area ? 0 : lrand48();
            sendRay(this, x, y, tx, ty, at, area ? std::function<void()>([] {}) : butterflyAt(this, tx, ty), nullptr);
            engine::RefPtr<BaseBox> keep(t);
            if (!cages[tx][ty]) {
                // The ray reaches its target at + 0.3 s, and the change of form follows 0.1 s
                // later.
                runAction(Sequence::create(DelayTime::create(at + 0.4f), CallFunc::create([this, keep, tx, ty, r, area] {
                    if (!isOnBoard(keep.get(), tx, ty)) {
                        return;
                    }
                    // Marks the piece for the firing scan below, which must leave alone specials
                    // that were already on the board.
                    keep->comboConverted = true;
                    if (area) {
                        keep->setSpecial(SPECIAL_AREA);
                        keep->willBomb(); // made armed: it blasts once
                    } else {
                        // Gives 1 or 2, so about half the stripes run each way.
                        keep->setSpecial(static_cast<int>(r % 2) + 1);
                    }
                })));
            } else {
                ++caged;
                // A caged piece is not converted. It is marked for clearing at once, and again
                // when the ray lands, together with opening its cage.
                clearMarks[tx][ty] = MARK_CLEAR;
                runAction(Sequence::create(DelayTime::create(at + 0.6f), CallFunc::create([this, keep, tx, ty] {
                    if (!isOnBoard(keep.get(), tx, ty)) {
                        return;
                    }
                    clearMarks[tx][ty] = MARK_CLEAR;
                    clearCage(tx, ty);
                })));
            }
        }
    }

    // Fire the converted pieces, one pass chain each, 0.06 s apart.
    runAction(Sequence::create(DelayTime::create(n * 0.06f + 0.8f), CallFunc::create([this, area] {
        // The scan waits until every ray has landed. With ten targets the last conversion comes at
        // 1.0 s, the last cage opens at 1.2 s and this runs at 1.4 s. The whole list is built
        // before any firing, so clears cannot alter it halfway.
        std::vector<Aim> fire;
        for (int ty = rows - 1; ty >= 0; --ty) {
            for (int tx = 0; tx < cols; ++tx) {
                BaseBox* t = boxes[tx][ty];
                const bool kindFits = area ? t && t->special == SPECIAL_AREA
                                           : t && (t->special == SPECIAL_ROW || t->special == SPECIAL_COLUMN);
                if (kindFits && t->comboConverted) {
                    fire.push_back({engine::RefPtr<BaseBox>(t), tx, ty});
                }
            }
        }
        // Each doClear below starts a chain of its own (the clear pass counts it
        // in liveChains until it fires nothing); only the last one asks for the
        // reset and refill, which then wait for every chain still running. With
        // nothing left to fire (all caged, or gone) one pass still ends the move.
        if (fire.empty()) {
            runAction(Sequence::create(DelayTime::create(0.06f), CallFunc::create([this] { doClear(true); })));
            return;
        }
        // Counting from 1 puts the first shot 0.06 s after the scan and makes j == fire.size() the
        // last one.
        for (size_t j = 1; j <= fire.size(); ++j) {
            Aim aim = fire[j - 1];
            const bool last = j == fire.size();
            runAction(Sequence::create(DelayTime::create(j * 0.06f), CallFunc::create([this, aim, last] {
                // An earlier shot may have removed this piece already, in which case nothing is
                // marked. doClear must still be called, since the last call carries the request
                // that ends the move.
                if (isOnBoard(aim.box.get(), aim.x, aim.y)) {
                    clearMarks[aim.x][aim.y] = MARK_CLEAR;
                }
                doClear(last);
            })));
        }
    })));
    if (ball) {
        ball->runAction(Sequence::create(DelayTime::create(n * 0.06f + 0.9f), RemoveSelf::create()));
    }
}

void GameKernel::markColorAndCol(int x, int y, int colour)
{
    convertColour(x, y, colour, SPECIAL_ROW);
}

void GameKernel::markColorAndArea(int x, int y, int colour)
{
    convertColour(x, y, colour, SPECIAL_AREA);
}

// Uses up the colour bomb at (x, y) and sends rays to all pieces of the given colour and kind.
// Returns the seconds until the rays are done, which matchSuper stores as comboDelay.
float GameKernel::matchColor(int x, int y, int colour, int kind)
{
    clearMarks[x][y] = MARK_CLEAR;
    markObstacle(x, y);
    // A caged bomb stays visible, although its cell is marked like the others.
    if (BaseBox* bomb = boxes[x][y]; bomb && !cages[x][y]) {
        bomb->runAction(Sequence::create(ScaleTo::create(0.1f, 1.1f), ScaleTo::create(0.1f, 0.0f)));
        bomb->setVisible(false);
    }
    return colourRays(x, y, colour, kind, "tool3");
}

// Marks every target immediately but scores each one only when its ray lands. nextPassNotBefore
// holds the next pass back over that gap, so pieces are not removed before they are credited.
// Returns a waiting time slightly longer than that limit.
float GameKernel::colourRays(int x, int y, int colour, int kind, const char* ballSkeleton)
{
    engine::SkeletonAnimation* ball = cachedSkeleton(ballSkeleton, "qiu_zhuan", true);
    if (ball) {
        ball->setTimeScale(4);
        ball->setPosition(getPoint(x, y));
        boardRoot->addChild(ball, 21);
        ball->runAction(engine::RepeatForever::create(
            Sequence::create(ScaleTo::create(0.2f, 1.2f), ScaleTo::create(0.2f, 1.0f))));
    }
    AudioUtils::playSound("music/butterfly.mp3");

    int m = 0;
    for (int ty = 0; ty < rows; ++ty) {
        for (int tx = 0; tx < cols; ++tx) {
            BaseBox* t = boxes[tx][ty];
            // A piece whose mark already clears it belongs to another effect, and skipping it
            // prevents a second credit. Kind has to match as well as colour, and a colour of 10 or
            // more sends no rays.
            if (!t || t->type != colour || colour >= 10 || t->kind != kind || bubbles[tx][ty] ||
                clearsPiece(clearMarks[tx][ty])) {
                continue;
            }
            ++m;
            // Set at aiming time so that effects fired while the ray is on its way see the cell as
            // claimed.
            clearMarks[tx][ty] = MARK_CLEAR;
            markObstacle(tx, ty);
            engine::RefPtr<BaseBox> keep(t);
            sendRay(this, x, y, tx, ty, m * 0.06f + 0.2f, butterflyAt(this, tx, ty), [this, keep, tx, ty] {
                // The sound comes before the check, so it is heard for each ray even if its target
                // has gone. comboCount is read here and below at landing time, not when the ray
                // was sent.
                AudioUtils::playClearSound(comboCount + 1);
                BaseBox* p = keep.get();
                // Area bombs and caged pieces keep their clear mark but are neither credited nor
                // tagged here, so the clear pass deals with them.
                if (!isOnBoard(p, tx, ty) || p->special == SPECIAL_AREA || cages[tx][ty]) {
                    return;
                }
                const int type = p->type;
                score += 20 + 20 * comboCount;
                setTarget(tx, ty, type, nullptr);
                // From here on the clear pass only removes the piece, because its score and target
                // have just been counted.
                p->setTag(kTakenTag);
                p->light();
                p->runAction(Sequence::create(ScaleTo::create(0.15f, 1.15f), ScaleTo::create(0.1f, 0.0f)));
                boxAction(type, tx, ty);
                if (type == BOX_JAM && p->kind == KIND_POPCORN_ITEM) {
                    setTarget(tx, ty, TARGET_POPCORN, nullptr);
                }
                if (p->isSugar) {
                    setTarget(tx, ty, TARGET_SUGAR + type, nullptr);
                }
            });
        }
    }
    // The start offset of the last ray. With five targets t is 0.3, the last credit lands at 1.1
    // s, the next pass waits until 1.2 s and the method returns 1.3.
    const float t = m * 0.06f;
    if (ball) {
        ball->runAction(Sequence::create(DelayTime::create(t + 1.2f), RemoveSelf::create()));
    }
    // The last ray credits at t + 0.8 s: no pass before it has landed.
    nextPassNotBefore = std::max(nextPassNotBefore, now() + t + 0.9);
    return t + 1.0f;
}

// The blast of two area bombs over the 5x5 square around (x, y), clipped at the edge. Unlike
// matchArea it neither tags nor scores the pieces; it only marks and animates them, so the clear
// pass credits them.
void GameKernel::markAreaAndArea(int x, int y)
{
    AudioUtils::playSound("music/matchbonus1.mp3");
    for (int cy = y - 2; cy <= y + 2; ++cy) {
        for (int cx = x - 2; cx <= x + 2; ++cx) {
            // Range first, since the mark test indexes the grid; cells claimed by another effect
            // are passed over.
            if (cx < 0 || cy < 0 || cx >= cols || cy >= rows || clearMarks[cx][cy] != MARK_IDLE) {
                continue;
            }
            const int dx = cx - x, dy = cy - y;
            BaseBox* b = boxes[cx][cy];
            if (isJelly(b)) {
                const float sx = dx == 0 ? 1.0f : 0.8f, sy = dy == 0 ? 1.0f : 0.8f;
                const Vec2 d(10.0f * dx, 10.0f * dy);
                b->runAction(Sequence::create(
                    DelayTime::create(0.5f), Spawn::create(ScaleTo::create(0.2f, sx, sy), MoveBy::create(0.2f, d)),
                    DelayTime::create(0.1f),
                    Spawn::create(ScaleTo::create(0.2f, 1.0f, 1.0f), MoveBy::create(0.2f, Vec2(-d.x, -d.y)))));
                // Leaves the jelly unmarked after its recoil, which is delayed by 0.5 s to
                // coincide with the explosion.
                continue;
            }
            clearMarks[cx][cy] = MARK_CLEAR;
            if (b) {
                b->light();
                const Vec2 f = pushUnit(dx, dy);
                // The three moves cancel out (-20, +30, -10), so the piece is back on its cell
                // when the sequence ends. At a corner, four steps away, the peak scale is 1.5 -
                // 0.4 = 1.1.
                b->runAction(Sequence::create(
                    Spawn::create(ScaleTo::create(0.2f, 1.1f), MoveBy::create(0.2f, Vec2(-20 * f.x, -20 * f.y))),
                    Spawn::create(ScaleTo::create(0.2f, 1.5f - 0.1f * (std::abs(dx) + std::abs(dy))),
                                  MoveBy::create(0.2f, Vec2(30 * f.x, 30 * f.y))),
                    Spawn::create(ScaleTo::create(0.15f, 1.1f), MoveBy::create(0.15f, Vec2(-10 * f.x, -10 * f.y)))));
                if (b->type == BOX_ITEM) {
                    hitMarks[cx][cy] = MARK_CLEAR;
                }
            }
            // Covered cells carry both marks, so the blocker is hit even though the clear mark is
            // set too. markAvail would have set the hit mark alone.
            if (obstacles[cx][cy] || bubbles[cx][cy]) {
                hitMarks[cx][cy] = MARK_CLEAR;
            }
        }
    }
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this, x, y] {
        if (engine::SkeletonAnimation* boom = cachedSkeleton("boom", "dazha", false)) {
            boom->setPosition(getPoint(x, y));
            boardRoot->addChild(boom, 20);
            boom->runAction(Sequence::create(DelayTime::create(1.0f), RemoveSelf::create()));
        }
    })));
}

// Fires three neighbouring rows and three neighbouring columns through (x, y) without flyers.
// Cells in the shared 3x3 square are reached by both, and the idle test in markAvail makes the
// second visit harmless.
void GameKernel::markAreaAndCol(int x, int y, int type1, int type2)
{
    AudioUtils::playSound("music/bombAndCol.mp3");
    for (int r = y - 1; r <= y + 1; ++r) {
        // Rows off the board must be dropped here, because matchRow checks only the column it
        // steps through before indexing the grid.
        if (r >= 0 && r < rows) {
            matchRow(x, r, type1, false);
        }
    }
    for (int c = x - 1; c <= x + 1; ++c) {
        if (c >= 0 && c < cols) {
            matchCol(c, y, type2, false);
        }
    }
}

void GameKernel::markColAndCol(int x, int y)
{
    // One row and one column cross at (x, y), whatever directions the two stripes had. fly is
    // false because matchSuper sends both flyers itself.
    matchRow(x, y, static_cast<int>(lrand48() % 8) + 1, false);
    matchCol(x, y, static_cast<int>(lrand48() % 8) + 1, false);
}

// ---------------------------------------------------------------------------
// The square special's comet

void GameKernel::buildSquare(int x, int y, int type)
{
    const int kind = static_cast<int>(lrand48() % 2) + 1;
    engine::ParticleSystemQuad* comet = engine::ParticleSystemQuad::create("lizi/FX_Hero_Comet.plist");
    // Without the particle file an empty node flies instead, so the conversion at the end of its
    // sequence still happens.
    engine::Node* node = comet ? static_cast<engine::Node*>(comet) : engine::Node::create();
    const Vec2 p = getPoint(x, y);
    node->setPosition(p);
    boardRoot->addChild(node, 100, "fly_sp");

    // Idle pieces without a special: of the same type first, else any.
    auto candidate = [&](int cx, int cy, bool sameType) {
        const BaseBox* b = boxes[cx][cy];
        return !clearsPiece(clearMarks[cx][cy]) && b && b->special == SPECIAL_NONE && (!sameType || b->type == type);
    };
    int count = 0;
    bool sameType = true;
    // The second pass runs only if the first counted nothing. sameType keeps the value of the pass
    // that succeeded, and the selection below relies on it to walk the same candidates.
    for (int pass = 0; pass < 2 && count == 0; ++pass) {
        sameType = pass == 0;
        for (int cy = 0; cy < rows; ++cy) {
            for (int cx = 0; cx < cols; ++cx) {
                count += candidate(cx, cy, sameType);
            }
        }
    }
    if (count == 0) {
        // Must leave before the draw below, where a count of zero would be a division by zero.
        node->removeFromParent();
        return;
    }
    int pick = static_cast<int>(lrand48() % count);
    int tx = 0, ty = 0;
    for (int cy = 0; cy < rows; ++cy) {
        for (int cx = 0; cx < cols; ++cx) {
            // pick drops only on candidates, since && stops before it elsewhere. With count 4 and
            // pick 2 the third candidate is chosen; afterwards pick is negative, so no later cell
            // can match.
            if (candidate(cx, cy, sameType) && pick-- == 0) {
                tx = cx;
                ty = cy;
            }
        }
    }
    const Vec2 q = getPoint(tx, ty);
    engine::BezierConfig path;
    // The two control points lie on opposite sides of the straight line when the flight is level,
    // which bends it into an S: from (0, 0) to (300, 0) they are (200, 50) and (150, -50).
    path.controlPoint_1 = Vec2((p.x + q.x) / 2 + 50, (p.y + q.y) / 2 + 50);
    path.controlPoint_2 = Vec2(2 * (p.x + q.x) / 3 - 50, 2 * (p.y + q.y) / 3 - 50);
    path.endPosition = q;
    // The target is not marked during the flight, so it can be cleared meanwhile; the kept
    // reference lets the landing recognise whether it is still the same piece.
    engine::RefPtr<BaseBox> keep(boxes[tx][ty]);
    node->runAction(Sequence::create(engine::BezierTo::create(0.3f, path), FadeOut::create(0.05f),
                                     CallFunc::create([this, keep, tx, ty, kind] {
                                         BaseBox* b = keep.get();
                                         // The type is tested at landing because the fallback pass
                                         // accepts pieces of any type, and those outside 0 to 8
                                         // must not become stripes.
                                         if (isOnBoard(b, tx, ty) && b->type >= 0 && b->type <= 8) {
                                             AudioUtils::playSound("music/build.mp3");
                                             b->setSpecial(kind);
                                         }
                                     }),
                                     RemoveSelf::create()));
}

// Counts pieces under cages and bubbles too, so a true result does not promise that colourRays
// will find a target.
bool GameKernel::hasBoxType(int type)
{
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            if (boxes[x][y] && boxes[x][y]->type == type) {
                return true;
            }
        }
    }
    return false;
}

bool GameKernel::hasBoxTypeAndKind(int type, int kind)
{
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            // Both conditions must hold for the same piece; a matching type in one cell and a
            // matching kind in another do not count.
            if (boxes[x][y] && boxes[x][y]->type == type && boxes[x][y]->kind == kind) {
                return true;
            }
        }
    }
    return false;
}

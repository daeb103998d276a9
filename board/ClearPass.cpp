// The clear pass and the damage blockers take.
//
// The scans, the specials and the tools only write marks; the pass alone
// scores, credits, damages and removes. A cascade is a chain of passes: a pass
// in which a special fired runs again after the effect's delay, the first pass
// that fires nothing ends the chain. Several chains may run at once (a colour
// combination fires its converted specials as passes of their own), so the
// end-of-cascade reset and refill wait until the last live chain has ended.
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "app/ParticalPool.h"
#include "board/BaseBox.h"
#include "board/Cage.h"
#include "board/Floor.h"
#include "board/Obstacle.h"
#include "board/PaoPao.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/particles/Particles.h"
#include "engine/assets/TextureCache.h"
#include "platform/Log.h"

#include <algorithm>

namespace {

// A self-removing particle burst on `parent`.
engine::ParticleSystemQuad* burst(engine::Node* parent, const char* file, const engine::Vec2& at, int z,
                                  float scale = 1.0f)
{
    // Returns null when the system can't be created or there is no parent, so a caller that goes
    // on to configure the burst has to test the result first.
    engine::ParticleSystemQuad* p = engine::ParticleSystemQuad::create(file);
    if (!p || !parent) {
        return nullptr;
    }
    p->setName(file); // effects are named by their file
    p->setPosition(at);
    p->setScale(scale);
    p->setAutoRemoveOnFinish(true);
    parent->addChild(p, z);
    return p;
}

} // namespace

// ---------------------------------------------------------------------------
// The pass

bool GameKernel::clearFoundMatches()
{
    // The first matchAll call only decides whether there is anything to clear. On false no chain
    // starts and the caller learns that nothing happened.
    if (!matchAll(false)) {
        return false;
    }
    matchAll(true);
    // The hits on neighbouring blockers have to be written before doClear, because doPaoPao and
    // doObstacle act on hitMarks and do nothing for a cell without one.
    markObstacle();
    AudioUtils::playClearSound(comboCount + 1);
    doClear(true);
    return true;
}

void GameKernel::doClear(bool last)
{
    // Counted once per chain, not per pass: the reruns go straight to clearPassStep, and endChain
    // takes the one count back. Starting a chain through clearPassStep directly would upset that
    // balance.
    ++liveChains;
    clearPassStep(last);
}

void GameKernel::clearPassStep(bool last)
{
    // A fired colour bomb's rays credit their pieces late: no pass before they land.
    double now = engine::Director::getInstance()->getTotalTime();
    // The small tolerance keeps a rounding remainder from scheduling another, nearly empty wait.
    // With now at 12.2 and the limit at 12.5 the step comes back after 0.3 s and tests again, as
    // the limit may have moved meanwhile. The chain stays counted as live during the wait.
    if (now + 1e-6 < nextPassNotBefore) {
        float rest = static_cast<float>(nextPassNotBefore - now);
        runAction(engine::Sequence::create(engine::DelayTime::create(rest),
                                           engine::CallFunc::create([this, last] { clearPassStep(last); })));
        return;
    }

    // 1. Marked specials fire.
    float d = doSpecial();

    // 2. The blockers the marks hit.
    doPaoPao();
    // The order of these steps matters. Bubbles come first and drop the mark of their cell, so the
    // floor below is spared in this pass. Floors come before obstacles, which also drop marks, and
    // before cages, so a cage that loses its last layer in this pass has still shielded its floor.
    doFloor();
    doObstacle();
    // Must run before step 3: it drops the clear mark of a caged piece, and without that the loop
    // below would remove the piece together with the cage layer.
    doCage();
    doOrange();
    doSugar();

    // 3. Score, credit and remove the cleared pieces; build the new specials.
    float g = 0.3f;
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            BaseBox* b = boxes[x][y];
            if (!b) {
                // Nothing is left to score here. The mark has already served doFloor, which
                // damages floors under empty cells too, and it is dropped so that a later pass
                // doesn't damage the floor again.
                clearMarks[x][y] = MARK_IDLE;
                continue;
            }
            int mark = clearMarks[x][y];
            if (mark < MARK_CLEAR) {
                continue;
            }
            if (isDuel) {
                setPkBackguand(x, y);
            }
            int type = b->type;
            // A piece with this tag gets no score, target credit or boxAction here, but it still
            // goes through the removal below.
            if (b->getTag() != kTakenTag) {
                lightBoard(x, y);
                // Each combo step adds 20 per piece: 20 points at comboCount 0, 80 points at
                // comboCount 3.
                score += 20 + 20 * comboCount;
                setTarget(x, y, type, nullptr);
                boxAction(type, x, y);
                // A popcorn item is credited twice, once under its box type above and once under
                // the popcorn target. A sugared piece below is likewise credited for its colour
                // and for the sugar target of that colour.
                if (type == BOX_JAM && b->kind == KIND_POPCORN_ITEM) {
                    setTarget(x, y, TARGET_POPCORN, nullptr);
                }
                if (b->isSugar) {
                    setTarget(x, y, TARGET_SUGAR + type, nullptr);
                }
            }
            bool special = b->special != SPECIAL_NONE;
            if (mark == MARK_CLEAR) {
                if (special) {
                    // An armed area bomb waits for the end of the cascade; any
                    // other special fires in the next pass.
                    if (b->bombArmed) {
                        clearMarks[x][y] = MARK_HELD;
                    }
                    // Piece and mark both stay on the board, because doSpecial finds the specials
                    // to fire by exactly this pair.
                    continue;
                }
                if (b->getTag() == kTakenTag) {
                    b->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::RemoveSelf::create()));
                } else {
                    b->light();
                    b->runAction(engine::Sequence::create(engine::ScaleTo::create(0.15f, 1.15f),
                                                          engine::ScaleTo::create(0.15f, 0.0f),
                                                          engine::RemoveSelf::create()));
                }
                // The slot is freed at once while the node plays out its own removal. The normal
                // shrink takes 0.15 + 0.15 = 0.3 s, the same as the starting value of g, so the
                // refill doesn't start before it is over.
                boxes[x][y] = nullptr;
                clearMarks[x][y] = MARK_IDLE;
                continue;
            }
            if (special) {
                continue; // keeps its special mark until the end of the cascade
            }
            if (mark == MARK_SQUARE) {
                b->runAction(engine::Sequence::create(
                    engine::Spawn::create(engine::FadeTo::create(0.2f, 0), engine::ScaleTo::create(0.2f, 0.0f)),
                    engine::RemoveSelf::create()));
                // Built while the old piece still occupies its slot, which is emptied only
                // afterwards. The type is the copy taken at the top of the loop.
                buildSquare(x, y, type);
                boxes[x][y] = nullptr;
                // Each square built lengthens the pause before the refill: two of them give 0.3 +
                // 0.1 + 0.1 = 0.5 s. g is local to the pass, so only squares from the pass that
                // ends the chain count.
                g += 0.1f;
                clearMarks[x][y] = MARK_IDLE;
                continue;
            }
            makeCombine(x, y, mark);
            // The piece stays on the board as a special. Its mark has to go, or the next pass of
            // this chain would take the new special for a marked one and fire it immediately.
            clearMarks[x][y] = MARK_IDLE;
        }
    }

    // 4. Again after the effects, or the end of this chain.
    if (d > 0) {
        // doSpecial returns -1 when it found nothing to ask, so only a positive delay leads to
        // another pass. The same `last` travels through the whole chain, and liveChains is left
        // alone.
        runAction(engine::Sequence::create(engine::DelayTime::create(d),
                                           engine::CallFunc::create([this, last] { clearPassStep(last); })));
    } else {
        endChain(last, g);
    }
}

// The request to refill outlives the chain that made it. With two chains live, one ending with
// last = true takes the count from 2 to 1 and only sets refillWanted; the other then reaches 0
// with last = false and still schedules the refill, using its own wait.
void GameKernel::endChain(bool last, float wait)
{
    liveChains = std::max(0, liveChains - 1);
    if (last) {
        refillWanted = true;
    }
    if (liveChains > 0 || !refillWanted) {
        return;
    }
    // The request is used up here. A chain that starts and ends with last = false during the wait
    // therefore schedules no second refill.
    refillWanted = false;
    runAction(engine::Sequence::create(engine::DelayTime::create(wait),
                                       engine::CallFunc::create([this] { finishCascade(); })));
}

void GameKernel::finishCascade()
{
    if (liveChains > 0) {
        // A chain started while we waited: it owns the reset now.
        refillWanted = true;
        return;
    }
    // Runs over the full arrays rather than cols and rows. This is also where the marks of held
    // bombs and of unfired specials are finally dropped.
    for (int x = 0; x < kBoardCols; ++x) {
        for (int y = 0; y < kBoardRows; ++y) {
            clearMarks[x][y] = MARK_IDLE;
            hitMarks[x][y] = MARK_IDLE; // a hit nobody took (its item box went earlier) must not score again
        }
    }
    ++cascadesEnded;
    // Comes after the reset, so that pieces filling the board don't land on cells that still carry
    // a clear mark from this cascade.
    fillBox();
}

// Returns the longest delay reported by matchSpecial, or -1 if no marked, uncaged piece was found.
// Reports of 0.3 and 0.5 give 0.5, so the next pass waits for the slower effect. A caged piece
// can't fire.
float GameKernel::doSpecial()
{
    float longest = -1;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            BaseBox* b = boxes[x][y];
            if (clearMarks[x][y] >= MARK_CLEAR && b && !cages[x][y]) {
                longest = std::max(longest, matchSpecial(x, y, b->type));
            }
        }
    }
    return longest;
}

void GameKernel::makeCombine(int x, int y, int mark)
{
    if (x < 0 || y < 0 || x >= kBoardCols || y >= kBoardRows) {
        return;
    }
    BaseBox* b = boxes[x][y];
    if (!b) {
        return;
    }
    switch (mark) {
    case MARK_COLUMN: b->setSpecial(SPECIAL_COLUMN); break;
    case MARK_ROW: b->setSpecial(SPECIAL_ROW); break;
    case MARK_AREA: b->setSpecial(SPECIAL_AREA); break;
    case MARK_COLOR:
        b->setSpecial(SPECIAL_COLOR);
        // Of the four specials, only the colour one also sets the extra move.
        extraMove = true;
        break;
    default: break;
    }
    AudioUtils::playSound("music/build.mp3");
}

void GameKernel::markObstacle()
{
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            // A caged piece doesn't leave the board, so it passes no hit on to its neighbours.
            if (clearsPiece(clearMarks[x][y]) && !cages[x][y]) {
                markObstacle(x, y);
            }
        }
    }
}

void GameKernel::markObstacle(int x, int y)
{
    if (x < 0 || y < 0 || x >= cols || y >= rows) {
        return;
    }
    // An empty cell (a beam over empty floor) hits its neighbours like any other.
    if (boxes[x][y] && boxes[x][y]->bombArmed) {
        return;
    }
    static const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : dirs) {
        int nx = x + d[0];
        int ny = y + d[1];
        // A neighbour that carries a mark of its own is skipped: it is dealt with through
        // clearMarks and needs no hit from the side.
        if (nx < 0 || ny < 0 || nx >= cols || ny >= rows || clearMarks[nx][ny] != MARK_IDLE) {
            continue;
        }
        if (obstacles[nx][ny] || bubbles[nx][ny] || (boxes[nx][ny] && boxes[nx][ny]->type > BOX_JAM)) {
            // A hit is a flag, not a count. A blocker between two cleared pieces is marked twice
            // but loses one layer in the pass.
            hitMarks[nx][ny] = MARK_CLEAR;
        }
    }
}

// ---------------------------------------------------------------------------
// Bubbles

void GameKernel::doPaoPao()
{
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            clearPaoPao(x, y);
        }
    }
}

void GameKernel::clearPaoPao(int x, int y)
{
    PaoPao* p = bubbles[x][y];
    // A hit on a cell without a bubble is left in place for clearObstacle, which runs later in the
    // same pass.
    if (hitMarks[x][y] != MARK_CLEAR || !p) {
        return;
    }
    score += 50;
    int kind = p->kind;
    // A bubble at level 2 drops to 1 and stays; at level 1 it bursts and its slot is emptied at
    // once, while the node shrinks on its own.
    if (p->level > 1) {
        --p->level;
        p->setLevel();
    } else {
        p->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f), engine::ScaleTo::create(0.2f, 1.1f),
                                              engine::ScaleTo::create(0.2f, 0.0f), engine::RemoveSelf::create()));
        bubbles[x][y] = nullptr;
    }
    // Using up the hit here keeps clearObstacle from spending the same one on whatever the bubble
    // covers.
    hitMarks[x][y] = MARK_IDLE;
    clearMarks[x][y] = MARK_IDLE; // the piece inside stays
    paopaoAction(kind, x, y);
}

// ---------------------------------------------------------------------------
// Floors

void GameKernel::doFloor()
{
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            clearFloor(x, y);
        }
    }
}

void GameKernel::clearFloor(int x, int y)
{
    // No piece is required, so a marked empty cell damages its floor as well. A cage shields the
    // floor completely.
    if (clearMarks[x][y] < MARK_CLEAR || cages[x][y]) {
        return;
    }
    BaseBox* b = boxes[x][y];
    Floor* f = floors[x][y];
    bool jam = b && b->type == BOX_JAM && b->kind == KIND_JAM;
    if (f && jam && f->kind == 1) {
        // Jam on its own floor: nothing to damage, the floor counts again.
        setTarget(x, y, TARGET_JAM_FLOOR, nullptr);
    } else if (f) {
        floorAction(f->kind, x, y);
        // The level before the hit decides: 3 becomes 2 and the floor is redrawn, while 1 becomes
        // 0, is credited under its kind and leaves the board.
        int was = f->level;
        f->level = was - 1;
        if (was >= 2) {
            f->setLevel();
        } else {
            setTarget(x, y, TARGET_FLOOR + f->kind, nullptr);
            f->runAction(engine::Sequence::create(engine::FadeOut::create(0.3f), engine::RemoveSelf::create()));
            floors[x][y] = nullptr;
        }
    }
    // The slot is read again on purpose. Jam on a level 1 floor of another kind first finishes
    // that floor above and then lays its own in the same call; if the old floor still has layers,
    // nothing is laid.
    if (jam && !floors[x][y] && boardClip) {
        // Jam spreads its floor where it is cleared.
        Floor* laid = Floor::create(1, 1);
        if (laid) {
            laid->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            laid->setPosition(getPoint(x, y));
            laid->setScale(0);
            boardClip->addChild(laid, kFloorZ);
            laid->runAction(engine::ScaleTo::create(0.3f, 1.0f));
            floors[x][y] = laid;
        }
    }
}

// ---------------------------------------------------------------------------
// Cages

void GameKernel::doCage()
{
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            clearCage(x, y);
        }
    }
}

void GameKernel::clearCage(int x, int y)
{
    Cage* c = cages[x][y];
    // The cage takes its damage from the clear mark of its own cell, not from a neighbour's hit as
    // bubbles and obstacles do.
    if (!c || !clearsPiece(clearMarks[x][y])) {
        return;
    }
    score += 50;
    cageAction(c->type, x, y);
    int was = c->level;
    c->level = was - 1;
    if (was <= 1) {
        c->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 0.0f), engine::RemoveSelf::create()));
        cages[x][y] = nullptr;
    } else {
        c->setLevel();
    }
    // Only the plain clear mark is dropped. A mark that builds a special stays, so step 3 still
    // turns the caged piece into that special.
    if (clearMarks[x][y] == MARK_CLEAR) {
        clearMarks[x][y] = MARK_IDLE; // the caged piece survives
    }
}

// ---------------------------------------------------------------------------
// Obstacles and item boxes

void GameKernel::doObstacle()
{
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            clearObstacle(x, y);
        }
    }
}

void GameKernel::clearObstacle(int x, int y)
{
    if (hitMarks[x][y] != MARK_CLEAR) {
        return;
    }
    score += 50;
    engine::Vec2 at = getPoint(x, y);
    Obstacle* o = obstacles[x][y];
    // An obstacle takes the hit before an item box in the same cell; the box is looked at only
    // when there is no obstacle.
    if (!o) {
        BaseBox* b = boxes[x][y];
        if (!b || b->type < BOX_ITEM) {
            return; // the hit went nowhere (the end-of-cascade reset clears it)
        }
        int was = b->level;
        if (b->kind == KIND_JELLY) {
            if (engine::ParticleSystemQuad* p = ParticalPool::getInstance()->getPartical()) {
                p->setTexture(engine::TextureCache::getInstance().addImage("lizi/jelly111.png"));
                p->setName("lizi/jelly111.png");
                p->setPosition(at);
                // A system from the pool may still hang on an earlier parent, and a node can have
                // only one, so it is detached before being added here.
                if (p->getParent()) {
                    p->removeFromParent();
                }
                addChild(p, 20);
                p->resetSystem();
                // The board layer times it, so the system is never removed from inside its own action.
                engine::RefPtr<engine::ParticleSystemQuad> keep(p);
                // Raised while the effect runs and lowered in the callback one second later. The
                // captured reference keeps the system alive until it has been handed back to the
                // pool.
                ++boardEffects;
                runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::CallFunc::create([this, keep] {
                    --boardEffects;
                    engine::RefPtr<engine::ParticleSystemQuad> system = keep;
                    system->removeFromParent();
                    ParticalPool::getInstance()->recoverPartical(system.get());
                })));
            }
        } else if (b->kind == KIND_HAYSTACK) {
            AudioUtils::playSound("music/daocao1.mp3");
            if (was == 3) {
                burst(boardRoot, "lizi/dingdang.plist", at - engine::Vec2(0, 5), 20, 0.5f);
            } else if (was == 2) {
                if (engine::Armature* a = engine::Armature::create("bbt")) {
                    a->setName("bbt");
                    a->setPosition(at);
                    a->getAnimation()->playWithIndex(0);
                    if (boardRoot) {
                        boardRoot->addChild(a, 20);
                    }
                    // The callback gets the root by value and doesn't touch the kernel. The
                    // armature plays for 0.3 + 0.6 = 0.9 s, with the burst after the first 0.3 s.
                    engine::Node* root = boardRoot;
                    a->runAction(engine::Sequence::create(
                        engine::DelayTime::create(0.3f), engine::CallFunc::create([root, at] {
                            burst(root, "lizi/dingdang.plist", at, 20, 0.5f);
                        }),
                        engine::DelayTime::create(0.6f), engine::RemoveSelf::create()));
                }
            } else if (was == 1) {
                burst(boardRoot, "lizi/dingdang.plist", at, 20, 0.5f);
            }
        } else if (b->kind == KIND_EGG) {
            AudioUtils::playSound("music/dan1.mp3");
        }
        b->level = was - 1;
        // Haystacks and jellies leave the board with their last level. Other kinds stay in their
        // slot even at 0 and are only redrawn.
        if (was <= 1 && (b->kind == KIND_HAYSTACK || b->kind == KIND_JELLY)) {
            int code = b->kind == KIND_HAYSTACK ? TARGET_HAYSTACK : TARGET_JELLY;
            // The credit comes 0.1 s later, when the slot is already empty, so the target code is
            // worked out beforehand and captured by value.
            b->runAction(engine::Sequence::create(
                engine::DelayTime::create(0.1f), engine::CallFunc::create([this, x, y, code] { setTarget(x, y, code, nullptr); }),
                engine::ScaleTo::create(0.2f, 0.0f), engine::RemoveSelf::create()));
            boxes[x][y] = nullptr;
        } else {
            b->setLevel(); // an egg at 0 is about to hatch
        }
    } else {
        switch (o->kind) {
        case OBSTACLE_KALA:
            o->collectLuobo();
            // The level is read after collectLuobo. Type 1 is credited only if it then stands at
            // 1; any other type is credited with milk on every hit, 0.2 s later.
            if (o->type == 1) {
                if (o->level == 1) {
                    setTarget(x, y, TARGET_KALA, nullptr);
                }
            } else {
                runAction(engine::Sequence::create(
                    engine::DelayTime::create(0.2f), engine::CallFunc::create([this, x, y, at] {
                        setTarget(x, y, TARGET_MILK, nullptr);
                        AudioUtils::playSound("music/fruit1.mp3");
                        if (engine::ParticleSystemQuad* p = burst(this, "lizi/guojiang.plist", at + engine::Vec2(0, 30), 20)) {
                            p->setTexture(engine::TextureCache::getInstance().addImage("box/milk_ball.png"));
                        }
                    })));
            }
            break;
        case OBSTACLE_POPCORN:
        case OBSTACLE_BOTTLE:
        case OBSTACLE_SUGAR_BOTTLE:
            AudioUtils::playSound(o->kind == OBSTACLE_POPCORN ? "music/fruit2.mp3" : "music/Boost2.mp3");
            if (o->level < 3) {
                if (engine::ParticleSystemQuad* p = burst(boardRoot, "lizi/change.plist", at, 20, 0.6f)) {
                    // The action below removes the burst after 1.2 s, so the automatic removal is
                    // switched off and only one of the two takes the node away.
                    p->setAutoRemoveOnFinish(false);
                    p->runAction(engine::Sequence::create(engine::DelayTime::create(1.2f), engine::RemoveSelf::create()));
                }
                if (o->kind == OBSTACLE_POPCORN) {
                    o->doPopcorn();
                } else if (o->kind == OBSTACLE_BOTTLE) {
                    o->doBottle();
                } else {
                    o->doSugarBottle();
                }
            } else {
                o->readying();
            }
            break;
        case OBSTACLE_GIFT_BOX:
            // A box at level 0 is already open and waits for the rest of its group. The group is
            // checked after doGiftBox, because the check reads the new level.
            if (o->level >= 1) {
                AudioUtils::playSound("music/soil.mp3");
                o->doGiftBox();
                checkGiftBox(o->type);
            }
            break;
        case OBSTACLE_BIG:
            platform::log("big obstacle");
            if (BigObstacle* big = dynamic_cast<BigObstacle*>(o); big && big->collectable) {
                big->collect();
            }
            break;
        default: {
            int t = o->type;
            int level = o->level;
            if (grow && t >= 5 && level >= 1) {
                spreadArmed = false; // a hit cloud stops spreading this move
            }
            if (t >= 5 && level >= 1) {
                removeObstacleUi(x, y);
            }
            obstacleAction(t, x, y);
            if (level >= 2) {
                o->level = level - 1;
                o->setLevel();
            } else if (level == 1) {
                // The cell is free at once, while the credit comes from the node's action: after
                // 0.4 s for type 1, 0.3 + 0.2 = 0.5 s for type 3 and 0.1 + 0.2 = 0.3 s for the
                // others. Types 1 and 3 are also redrawn at level 0 before they go.
                obstacles[x][y] = nullptr;
                if (t == 1) {
                    o->level = 0;
                    o->setLevel();
                    o->runAction(engine::Sequence::create(
                        engine::DelayTime::create(0.4f),
                        engine::CallFunc::create([this, x, y] { setTarget(x, y, TARGET_OBSTACLE + 1, nullptr); }),
                        engine::ScaleTo::create(0.1f, 0.0f), engine::RemoveSelf::create()));
                } else if (t == 3) {
                    o->level = 0;
                    o->setLevel();
                    o->runAction(engine::Sequence::create(
                        engine::DelayTime::create(0.3f), engine::ScaleTo::create(0.2f, 1.1f),
                        engine::CallFunc::create([this, x, y] { setTarget(x, y, TARGET_OBSTACLE + 3, nullptr); }),
                        engine::ScaleTo::create(0.2f, 0.0f), engine::RemoveSelf::create()));
                } else {
                    o->runAction(engine::Sequence::create(
                        engine::DelayTime::create(0.1f), engine::ScaleTo::create(0.2f, 1.1f),
                        engine::CallFunc::create([this, x, y, t] { setTarget(x, y, TARGET_OBSTACLE + t, nullptr); }),
                        engine::ScaleTo::create(0.2f, 0.0f), engine::RemoveSelf::create()));
                }
            }
            break;
        }
        }
    }
    hitMarks[x][y] = MARK_IDLE;
    clearMarks[x][y] = MARK_IDLE;
}

// The first scan stops as soon as one box of the group is still closed, so nothing is removed
// until all of them are at level 0. The second scan removes and credits them.
void GameKernel::checkGiftBox(int group)
{
    bool any = false;
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            Obstacle* o = obstacles[x][y];
            if (o && o->kind == OBSTACLE_GIFT_BOX && o->type == group) {
                if (o->level > 0) {
                    return; // the group opens with its last box
                }
                any = true;
            }
        }
    }
    if (!any) {
        return;
    }
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            Obstacle* o = obstacles[x][y];
            if (!o || o->kind != OBSTACLE_GIFT_BOX || o->type != group) {
                continue;
            }
            // One node may stand in several cells: every cell lets go of it, it leaves once.
            for (int cx = 0; cx < cols; ++cx) {
                for (int cy = 0; cy < rows; ++cy) {
                    // For a node in (2, 3) and (2, 4), the visit to (2, 3) empties both cells. The
                    // outer scan then finds (2, 4) empty, so the node gets one removal action and
                    // one credit.
                    if (obstacles[cx][cy] == o) {
                        obstacles[cx][cy] = nullptr;
                    }
                }
            }
            int code = TARGET_GIFT_BOX + group;
            o->runAction(engine::Sequence::create(
                engine::DelayTime::create(0.1f), engine::ScaleTo::create(0.2f, 1.1f),
                engine::CallFunc::create([this, x, y, code] { setTarget(x, y, code, nullptr); }),
                engine::ScaleTo::create(0.2f, 0.0f), engine::RemoveSelf::create()));
        }
    }
}

void GameKernel::removeObstacleUi(int x, int y)
{
    // The link sprites touching the cell, by the slots they are laid in.
    const int slots[][3] = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, -1, 0}, {-1, 0, 1},
                            {-1, -1, 2}, {-1, 0, 2}, {0, -1, 2}};
    for (const auto& s : slots) {
        // Each entry is a cell offset and a slot index. For cell (3, 2), {0, -1, 0} means slot 0
        // of cell (3, 1): a link is stored at one cell only, so the neighbours have to be searched
        // as well.
        int cx = x + s[0];
        int cy = y + s[1];
        if (cx < 0 || cy < 0 || cx >= cols || cy >= rows) {
            continue;
        }
        // A reference to the array entry, so that setting it to null below really empties the
        // slot. A later call for a neighbouring cell then doesn't start a second removal on the
        // same sprite.
        engine::Node*& link = linkSprites[cx][cy][s[2]];
        if (!link) {
            continue;
        }
        link->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f), engine::ScaleTo::create(0.2f, 1.1f),
                                                 engine::RemoveSelf::create()));
        link = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Sugar boxes

void GameKernel::doSugar()
{
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            BaseBox* b = boxes[x][y];
            // Has to run before step 3, which takes the marked sugar box off the board.
            if (clearMarks[x][y] == MARK_CLEAR && b && b->type == BOX_JAM && b->kind == KIND_SUGAR_BOX) {
                doSugar(x, y);
            }
        }
    }
}

void GameKernel::doSugar(int x, int y)
{
    static const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : dirs) {
        int nx = x + d[0];
        int ny = y + d[1];
        // Only pieces that stay get sugar; one with a mark is about to be cleared or changed. A
        // caged piece whose plain mark doCage has just dropped counts as staying.
        if (nx < 0 || ny < 0 || nx >= cols || ny >= rows || clearMarks[nx][ny] != MARK_IDLE) {
            continue;
        }
        BaseBox* b = boxes[nx][ny];
        // Limited to plain colour pieces. One that is sugared already is skipped, so two sugar
        // boxes beside the same piece don't start the effect twice.
        if (b && b->type <= BOX_LAST_COLOR && b->special == SPECIAL_NONE && !b->isSugar) {
            b->setSugar(true);
            sugarLizi(nx, ny);
        }
    }
}

void GameKernel::sugarLizi(int x, int y)
{
    burst(this, "lizi/shuangtang_1.plist", getPoint(x, y), 20);
}

// Portal marks and the links of linked obstacles: the three link pictures in
// their slots, never drawn twice, the links a destroyed obstacle takes with
// it (the clear pass reads the same slots), and the links drawn around one
// new obstacle.
#include "support/BoardHarness.h"

#include "engine/animation/Armature.h"
#include "engine/scene/Sprite.h"

#include <set>

namespace {

class BoardMarksTest : public BoardTest {
protected:
    // "x,y:slot=picture" for every filled link slot, columns from the left.
    std::set<std::string> links() const
    {
        std::set<std::string> out;
        for (int x = 0; x < kernel->cols; ++x) {
            for (int y = 0; y < kernel->rows; ++y) {
                for (int s = 0; s < 3; ++s) {
                    auto* l = dynamic_cast<engine::Sprite*>(kernel->linkSprites[x][y][s]);
                    if (!l) {
                        continue;
                    }
                    const engine::Vec2 offsets[] = {{0, 43}, {42, 0}, {42, 43}};
                    EXPECT_EQ(l->getPosition(), kernel->getPoint(x, y) + offsets[s]) << x << "," << y << ":" << s;
                    EXPECT_EQ(l->getParent(), kernel->boardClip);
                    EXPECT_EQ(l->getLocalZOrder(), 7);
                    out.insert(std::to_string(x) + "," + std::to_string(y) + ":" + std::to_string(s) + "=" +
                               l->getPictureName().substr(4));
                }
            }
        }
        return out;
    }
    int linkPicturesOnClip() const
    {
        int n = 0;
        for (const engine::Node* c : kernel->boardClip->getChildren()) {
            if (auto* s = dynamic_cast<const engine::Sprite*>(c)) {
                n += s->getPictureName().rfind("box/obstacle_61_", 0) == 0;
            }
        }
        return n;
    }
    void destroy(int x, int y)
    {
        kernel->hitMarks[x][y] = MARK_CLEAR;
        kernel->clearObstacle(x, y);
        step(24); // the links' 0.3 s removal
    }
};

// A 2 x 2 block at the bottom left, a line of three on the right, a plain
// obstacle of another type beside the block (never linked).
const Rows kLinked = {
    "1 2 3 o61 2",
    "o61 o61 o12 o61 1",
    "o61 o61 3 o61 2",
};

TEST_F(BoardMarksTest, EachPairOfLinkedNeighboursAndEachBlockGetsItsPicture)
{
    makeBoard(kLinked);
    kernel->obstacleUi();
    const std::set<std::string> expected = {
        "0,0:0=obstacle_61_0.png", "0,0:1=obstacle_61_1.png", "0,0:2=obstacle_61_2.png", "0,1:1=obstacle_61_1.png",
        "1,0:0=obstacle_61_0.png", "3,0:0=obstacle_61_0.png", "3,1:0=obstacle_61_0.png",
    };
    EXPECT_EQ(links(), expected);
    // A filled slot is never drawn again.
    kernel->obstacleUi();
    EXPECT_EQ(links(), expected);
    EXPECT_EQ(linkPicturesOnClip(), 7);
}

TEST_F(BoardMarksTest, ADestroyedObstacleTakesTheLinksTouchingItAndNoOthers)
{
    makeBoard(kLinked);
    kernel->obstacleUi();
    destroy(0, 0); // its own three slots
    EXPECT_EQ(links(), (std::set<std::string>{"0,1:1=obstacle_61_1.png", "1,0:0=obstacle_61_0.png",
                                              "3,0:0=obstacle_61_0.png", "3,1:0=obstacle_61_0.png"}));
    destroy(1, 1); // the slots of the cells below and left of it
    EXPECT_EQ(links(), (std::set<std::string>{"3,0:0=obstacle_61_0.png", "3,1:0=obstacle_61_0.png"}));
    destroy(3, 1); // the middle of the line: both of its links
    EXPECT_EQ(links(), (std::set<std::string>{}));
    EXPECT_EQ(linkPicturesOnClip(), 0);
}

TEST_F(BoardMarksTest, ANewLinkedObstacleGetsTheLinksAroundItsCell)
{
    makeBoard(kLinked);
    kernel->obstacleUi();
    // A linked obstacle grows on (2, 2), beside the top of the line and
    // above the plain obstacle.
    kernel->boxes[2][2]->removeFromParent();
    kernel->boxes[2][2] = nullptr;
    Obstacle* o = Obstacle::create(6, 1);
    o->setPosition(kernel->getPoint(2, 2));
    kernel->boardClip->addChild(o, kObstacleZ);
    kernel->obstacles[2][2] = o;
    kernel->extendObstacleUi(2, 2);
    EXPECT_EQ(links().count("2,2:1=obstacle_61_1.png"), 1u);
    EXPECT_EQ(links().size(), 8u);
}

TEST_F(BoardMarksTest, PortalMarksShowAboveTheFedCellAndBelowTheEntryAfterTwoSeconds)
{
    makeBoard({"1 2 3", "2 3 1", "3 1 2"});
    kernel->portalExits[0][0] = 1;
    kernel->portalEntries[1] = engine::Vec2(2, 2);
    kernel->initTpHole();
    std::vector<engine::Armature*> marks;
    for (engine::Node* c : kernel->boardRoot->getChildren()) {
        if (auto* a = dynamic_cast<engine::Armature*>(c)) {
            marks.push_back(a);
        }
    }
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0]->getPosition(), kernel->getPoint(0, 1) + engine::Vec2(0, -20));
    EXPECT_EQ(marks[1]->getPosition(), kernel->getPoint(2, 1) + engine::Vec2(0, 20));
    for (engine::Armature* a : marks) {
        EXPECT_EQ(a->getLocalZOrder(), 20);
        EXPECT_EQ(a->getOpacity(), 0);
    }
    step(96); // 2.0 s
    EXPECT_LT(marks[0]->getOpacity(), 60);
    step(20); // the 0.3 s fade-in is over
    EXPECT_EQ(marks[0]->getOpacity(), 255);
    EXPECT_EQ(marks[1]->getOpacity(), 255);
}

} // namespace

// Task pictures: a picture lies under the floor tiles of its cells and is
// completed, and counted, by the first clear pass that finds none of those
// tiles left.
//
// A task's picture on the board root is the proof that it is still open:
// completing it removes the picture, so no task completes twice.
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "engine/actions/Actions.h"
#include "engine/animation/Armature.h"
#include "engine/scene/Sprite.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int kTaskPictureZ = 3;        // on the board root
constexpr int kCompletedPictureZ = 100; // on the board layer
constexpr int kCompletedShineZ = 80;    // on the board root

// Completed pictures of these image numbers lie on their side, of these upside down.
constexpr int kQuarterTurnFirst = 23;
constexpr int kQuarterTurnLast = 32;
constexpr int kHalfTurnFirst = 33;
constexpr int kHalfTurnLast = 39;

std::string taskNodeName(int n)
{
    char name[24];
    std::snprintf(name, sizeof name, "orange_%d", n);
    return name;
}

// The picture of image `image`; an empty sprite when it is missing, so the
// task still shows its place and completes.
engine::Sprite* taskPicture(int image)
{
    char file[32];
    std::snprintf(file, sizeof file, "box/task_%d.png", image);
    if (engine::Sprite* s = engine::Sprite::create(file)) {
        return s;
    }
    return engine::Sprite::create();
}

bool hasCells(const GameKernel& k, int n)
{
    for (int y = 0; y < k.rows; ++y) {
        for (int x = 0; x < k.cols; ++x) {
            if (k.taskNumbers[x][y] == n) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

void GameKernel::initOrange()
{
    taskCount = 0;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            taskCount = std::max(taskCount, taskNumbers[x][y]);
        }
    }
    for (int n = 1; n <= taskCount; ++n) {
        // A number the map skipped has nothing to uncover.
        if (!hasCells(*this, n)) {
            platform::log("level %d: task %d has no cells, no picture", levelNumber, n);
            continue;
        }
        engine::Sprite* picture = taskPicture(orangeIndex(n));
        picture->setName(taskNodeName(n));
        picture->setPosition(getOrangePoint(n));
        picture->setOpacity(0);
        boardRoot->addChild(picture, kTaskPictureZ);
        picture->runAction(engine::Sequence::create(engine::DelayTime::create(2.0f), engine::FadeIn::create(0.3f)));
    }
}

void GameKernel::doOrange()
{
    for (int i = 0; i < taskCount && i < kMaxTasks; ++i) {
        checkOrange(i);
    }
}

void GameKernel::checkOrange(int i)
{
    if (i < 0 || i >= kMaxTasks) {
        return;
    }
    const int n = i + 1;
    taskUncovered[i] = true;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            if (taskNumbers[x][y] == n && floors[x][y]) {
                taskUncovered[i] = false;
            }
        }
    }
    if (!taskUncovered[i]) {
        taskUncovered[i] = true;
        return;
    }
    engine::Node* open = boardRoot->getChildByName(taskNodeName(n));
    if (!open) {
        return;
    }

    AudioUtils::playSound("music/task_1.mp3");
    const int k = orangeIndex(n);
    const engine::Vec2 at = open->getPosition();

    // The completed picture stands on the board layer over the task's place.
    engine::Sprite* done = taskPicture(k % 2 == 1 ? k + 1 : k);
    done->setPosition(getActualPoint(at));
    done->setScale(boardScale);
    done->setOpacity(0);
    addChild(done, kCompletedPictureZ);
    if (k >= kQuarterTurnFirst && k <= kQuarterTurnLast) {
        done->runAction(engine::RotateBy::create(0.3f, -90));
    } else if (k >= kHalfTurnFirst && k <= kHalfTurnLast) {
        done->runAction(engine::RotateBy::create(0.3f, -180));
    }

    if (engine::Armature* shine = engine::Armature::create("jiangpingzhanshi02")) {
        shine->setName("jiangpingzhanshi02");
        shine->setPosition(at);
        shine->setScale(0.2f);
        shine->setOpacity(180);
        boardRoot->addChild(shine, kCompletedShineZ);
        shine->getAnimation()->playWithIndex(0);
        shine->runAction(engine::Sequence::create(engine::ScaleTo::create(0.3f, 0.85f), engine::DelayTime::create(0.7f),
                                                  engine::FadeOut::create(0.1f), engine::RemoveSelf::create()));
    }

    const size_t before = done->getNumberOfRunningActions();
    setTarget(0, 0, TARGET_TASK_PICTURE + k / 10, done);
    // No target flies it away: the unseen picture goes once it has turned.
    if (done->getNumberOfRunningActions() == before) {
        done->runAction(engine::Sequence::create(engine::DelayTime::create(0.3f), engine::RemoveSelf::create()));
    }
    open->removeFromParent();
}

int GameKernel::orangeIndex(int n)
{
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            if (taskNumbers[x][y] == n) {
                return taskImages[x][y];
            }
        }
    }
    return 0;
}

engine::Vec2 GameKernel::getOrangePoint(int n)
{
    engine::Vec2 sum(0, 0);
    int cells = 0;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            if (taskNumbers[x][y] == n) {
                sum += getPoint(x, y);
                ++cells;
            }
        }
    }
    if (cells == 0) {
        return engine::Vec2(0, 0);
    }
    return sum / static_cast<float>(cells);
}

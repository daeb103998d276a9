// The completion stories of the eight pictures and their way out.
//
// The leave runs on the cover 0.7 s after the tap; the screen may have been
// removed by then (the map's back key), so the leave checks the screen's gone
// flag and, when it has gone, only replaces the scene: its destructor has
// already saved.
#include "puzzle/CompletionStory.h"

#include "app/JumpScene.h"
#include "app/MyUtils.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "map/LevelScene.h"
#include "platform/Log.h"
#include "puzzle/PuzzleLayer.h"
#include "puzzle/StoryLayer.h"

#include <cstdio>
#include <memory>
#include <string>

using engine::ui::Widget;

namespace CompletionStory {

namespace {

constexpr const char* kPlot = "PLOT.xml";
constexpr float kShortWait = 0.4f;
constexpr float kLongWait = 0.8f;
constexpr float kFirstLine = 0.4f;
constexpr float kAsideDelay = 0.1f;
constexpr int kLastPicture = 8;

std::string lineKey(int picture, int line)
{
    char key[24];
    std::snprintf(key, sizeof key, "puzzle_%d_%d", picture, line);
    return key;
}

std::string line(int picture, int n) { return MyUtils::getChinese(kPlot, lineKey(picture, n)); }

// Both buttons of a story stop at its first leave; later taps find them off.
void leaveOnce(StoryLayer* story, PuzzleLayer* screen)
{
    if (!story->btnSkip->isTouchEnabled() && !story->btnContinue->isTouchEnabled()) {
        return;
    }
    story->btnSkip->setTouchEnabled(false);
    story->btnContinue->setTouchEnabled(false);
    leave(screen);
}

} // namespace

float waitOf(int picture) { return picture >= 7 ? kLongWait : kShortWait; }

const char* backgroundOf(int picture)
{
    static const char* const kBackgrounds[kLastPicture] = {"BG/2.jpg", "BG/3.jpg", "BG/4.jpg", "BG/5.jpg",
                                                           "BG/6.jpg", "BG/7.jpg", "BG/8.jpg", "BG/8.jpg"};
    return picture >= 1 && picture <= kLastPicture ? kBackgrounds[picture - 1] : kBackgrounds[kLastPicture - 1];
}

void leave(PuzzleLayer* screen)
{
    std::shared_ptr<const bool> gone = screen->goneFlag();
    JumpScene::leaveUi(engine::CallFunc::create([screen, gone] {
        if (!*gone) {
            screen->saveData();
        }
        engine::Director::getInstance()->replaceScene(LevelScene::createScene());
    }));
}

void attachSkip(StoryLayer* story, PuzzleLayer* screen)
{
    story->btnSkip->addTouchEventListener([story, screen](engine::Ref* sender, Widget::TouchEventType type) {
        MyUtils::TouchCallBack(sender, type);
        if (type == Widget::TouchEventType::ENDED) {
            leaveOnce(story, screen);
        }
    });
}

void start(StoryLayer* story, int picture, PuzzleLayer* screen)
{
    story->setVisible(false);
    story->runAction(engine::Sequence::create(
        engine::CallFunc::create([] { JumpScene::leaveAndEnter(); }), engine::DelayTime::create(waitOf(picture)),
        engine::CallFunc::create([story, picture] {
            story->setVisible(true);
            story->setBg(backgroundOf(picture));
        }),
        engine::DelayTime::create(kFirstLine), engine::CallFunc::create([story, picture] {
            if (picture == kLastPicture) {
                story->grandpaSays(line(picture, 1));
            } else {
                story->catSays(line(picture, 1));
            }
        })));

    story->btnContinue->addTouchEventListener([story, picture, screen](engine::Ref*, Widget::TouchEventType type) {
        if (type != Widget::TouchEventType::ENDED) {
            return;
        }
        const int s = story->step++;
        if (picture != kLastPicture) {
            if (s == 0) {
                leaveOnce(story, screen);
            }
            return;
        }
        if (s == 0) {
            story->catSays(line(picture, 2));
        } else if (s == 1) {
            screen->runAction(engine::Sequence::create(
                engine::DelayTime::create(kAsideDelay),
                engine::CallFunc::create([story, picture] { story->asideSays(line(picture, 3)); })));
        } else if (s == 2) {
            leaveOnce(story, screen);
        }
    });
}

} // namespace CompletionStory

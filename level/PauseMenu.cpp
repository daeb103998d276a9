// The in-level pause menu: music, sound and quit, fanned out from the pause
// button over a dark shade. Opening it stops nothing on the board; the shade
// only swallows the board's touches. While the column fans out or folds away
// the input gate is held; its end gives input back only when the board was
// waiting for input and nothing has started since.
#include "board/GameKernel.h"

#include "app/AudioUtils.h"
#include "app/JumpScene.h"
#include "app/MyUtils.h"
#include "carnival/Carnival.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "level/GameScene.h"
#include "map/LevelScene.h"
#include "platform/Log.h"

using engine::ui::Widget;

namespace {

// Closed, the column lies at -2, just behind the pause button at -1. Open, 21 and 22 put both
// above the shade, which initPause_old adds at 20; keep that order or the shade covers the buttons
// it belongs to.
constexpr int kColumnZ = -2;
constexpr int kPauseZ = -1;
constexpr int kOpenColumnZ = 21;
constexpr int kOpenPauseZ = 22;

// Logs and returns null when the button cannot be made. Members filled from here may therefore be
// null for good, which is why each use of the four buttons tests them first.
engine::ui::Button* menuButton(const char* frame)
{
    engine::ui::Button* b = engine::ui::Button::create(frame, "", "", engine::ui::TextureResType::PLIST);
    if (!b) {
        platform::log("GameKernel: pause menu button %s missing", frame);
    }
    return b;
}

// The move is absolute, so a button ends exactly on the point whatever relative hops came before
// it. Each call builds a fresh action because one action instance serves one node.
engine::FiniteTimeAction* toAnchor(const engine::Vec2& p, float scale)
{
    return engine::Spawn::create(engine::MoveTo::create(0.2f, p), engine::ScaleTo::create(0.2f, scale));
}

} // namespace

// Builds the menu in its closed state. The stored settings are read last because they may swap the
// pictures of buttons that must exist by then.
void GameKernel::initPause_old()
{
    const float w = winSize.width;
    const float h = winSize.height;
    // For a 720 x 1280 window the point handed to getActualPoint is (630, 195). The result is the
    // spot the column fans out from and folds back to.
    pauseAnchor = getActualPoint(engine::Vec2(0.875f * w, 0.125f * h + 35));

    musicButton = menuButton("game/btn_music.png");
    soundButton = menuButton("game/btn_sound.png");
    quitButton = menuButton("game/btn_quit.png");
    engine::ui::Button* column[3] = {musicButton, soundButton, quitButton};
    for (engine::ui::Button* b : column) {
        if (!b) {
            continue;
        }
        addChild(b, kColumnZ);
        b->setPosition(pauseAnchor);
        // Half size is also the scale both closing folds return to, so the first opening and later
        // ones grow from the same size.
        b->setScale(0.5f);
        b->setTouchEnabled(false);
        b->setVisible(false);
    }
    if (musicButton) {
        musicButton->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onMusicTouch(s, t); });
    }
    if (soundButton) {
        soundButton->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onSoundTouch(s, t); });
    }
    if (quitButton) {
        quitButton->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onQuitTouch(s, t); });
    }

    pauseButton = menuButton("game/game_pause.png");
    if (pauseButton) {
        addChild(pauseButton, kPauseZ);
        pauseButton->setPosition(pauseAnchor.x + 200, pauseAnchor.y);
        pauseButton->setVisible(false);
        pauseButton->setScale(0.8f);
        pauseButton->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onPauseTouch(s, t); });
    }

    pausePanel = engine::ui::Layout::create();
    // Twice the window each way, because the shade is left at this node's origin instead of being
    // fitted to the screen.
    pausePanel->setContentSize(engine::Size(2 * w, 2 * h));
    pausePanel->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::SOLID);
    pausePanel->setBackGroundColor(engine::Color3B(0, 0, 0));
    pausePanel->setBackGroundColorOpacity(200);
    pausePanel->setVisible(false);
    pausePanel->setTouchEnabled(false);
    pausePanel->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onShadeTouch(s, t); });
    addChild(pausePanel, 20);

    engine::PlayerStore& store = engine::PlayerStore::getInstance();
    // With nothing stored both count as on. The buttons were created with their "on" pictures, so
    // only an off setting needs a swap below.
    soundOn = store.getBoolForKey("sound", true);
    musicOn = store.getBoolForKey("music", true);
    if (!musicOn && musicButton) {
        musicButton->loadTextureNormal("game/btn_music_x.png", engine::ui::TextureResType::PLIST);
    }
    if (!soundOn && soundButton) {
        soundButton->loadTextureNormal("game/btn_sound_x.png", engine::ui::TextureResType::PLIST);
    }
}

void GameKernel::initPause()
{
    initPause_old();
}

// Folds the column back to the anchor at `scale`; `last` runs at the end of
// the music button's move, the last to finish (0.5 s).
static void foldColumn(engine::Node* music, engine::Node* sound, engine::Node* quit, const engine::Vec2& p, float scale,
                       engine::FiniteTimeAction* last)
{
    // The buttons leave in turn, each with a small hop outwards before flying home: quit arrives
    // after 0.1 + 0.2 = 0.3 s, sound after 0.4 s, music after 0.5 s.
    if (quit) {
        quit->runAction(engine::Sequence::create(engine::MoveBy::create(0.1f, engine::Vec2(0, 20)), toAnchor(p, scale)));
    }
    if (sound) {
        sound->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f),
                                                  engine::MoveBy::create(0.1f, engine::Vec2(-15, 15)),
                                                  toAnchor(p, scale)));
    }
    std::vector<engine::FiniteTimeAction*> steps{engine::DelayTime::create(0.2f),
                                                 engine::MoveBy::create(0.1f, engine::Vec2(-20, 0)), toAnchor(p, scale)};
    if (last) {
        steps.push_back(last);
    }
    if (music) {
        music->runAction(engine::Sequence::create(steps));
    } else if (last) {
        // Without its button the column's end still comes after the same 0.5 s.
        if (engine::Node* host = quit ? quit : sound) {
            // This waits beside the host's own fold, which is over after 0.3 s for quit or 0.4 s
            // for sound, so the end still comes after the buttons have arrived.
            host->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), last));
        }
    }
}

// Toggles the menu on a finished tap. Each direction takes a hold on the input and must hand that
// same hold back in the last step of its animation; an exit added in between would leave the gate
// closed.
void GameKernel::onPauseTouch(engine::Ref* sender, Widget::TouchEventType type)
{
    MyUtils::TouchCallBack(sender, type);
    if (type != Widget::TouchEventType::ENDED || !canTouch) {
        return;
    }
    // The hold is copied into the closing action, so the animation's end gives back this hold and
    // no other.
    const InputHold hold = holdInput();
    pauseOpen = !pauseOpen;
    engine::ui::Button* column[3] = {musicButton, soundButton, quitButton};
    if (pauseOpen) {
        pausePanel->setVisible(true);
        pausePanel->setTouchEnabled(true);
        for (engine::ui::Button* b : column) {
            if (b) {
                b->setVisible(true);
                b->setTouchEnabled(true);
                b->setLocalZOrder(kOpenColumnZ);
            }
        }
        if (pauseButton) {
            pauseButton->setLocalZOrder(kOpenPauseZ);
        }
        if (musicButton) {
            // The moves are relative and rely on the column standing on the anchor. Each
            // overshoots and springs back, which leaves the buttons on an arc about 160 away:
            // music at (-160, 0), sound at (-115, 115), quit at (0, 160).
            musicButton->runAction(engine::Sequence::create(
                engine::Spawn::create(engine::ScaleTo::create(0.2f, 0.8f), engine::MoveBy::create(0.2f, engine::Vec2(-180, 0))),
                engine::MoveBy::create(0.1f, engine::Vec2(20, 0))));
        }
        if (soundButton) {
            soundButton->runAction(engine::Sequence::create(
                engine::DelayTime::create(0.1f),
                engine::Spawn::create(engine::ScaleTo::create(0.2f, 0.8f),
                                      engine::MoveBy::create(0.2f, engine::Vec2(-130, 130))),
                engine::MoveBy::create(0.1f, engine::Vec2(15, -15))));
        }
        // The release rides on the quit button because it finishes last: 0.2 + 0.2 + 0.1 = 0.5 s,
        // against 0.3 s for music and 0.4 s for sound.
        engine::FiniteTimeAction* done = engine::CallFunc::create([this, hold] { releaseInput(hold); });
        if (quitButton) {
            quitButton->runAction(engine::Sequence::create(
                engine::DelayTime::create(0.2f),
                engine::Spawn::create(engine::ScaleTo::create(0.2f, 0.8f), engine::MoveBy::create(0.2f, engine::Vec2(0, 180))),
                engine::MoveBy::create(0.1f, engine::Vec2(0, -20)), done));
        } else {
            // Without a quit button this node itself waits the same 0.5 s, so the input is still
            // given back.
            runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), done));
        }
        return;
    }
    pausePanel->setVisible(false);
    pausePanel->setTouchEnabled(false);
    // Touch goes off at once, so a button cannot be pressed while it flies home.
    for (engine::ui::Button* b : column) {
        if (b) {
            b->setTouchEnabled(false);
        }
    }
    foldColumn(musicButton, soundButton, quitButton, pauseAnchor, 0.5f, engine::CallFunc::create([this, hold] {
                   releaseInput(hold);
                   engine::ui::Button* col[3] = {musicButton, soundButton, quitButton};
                   for (engine::ui::Button* b : col) {
                       if (b) {
                           // The z order drops only after the fold. Dropped earlier, the buttons
                           // would travel home underneath whatever is drawn at -1 or above.
                           b->setLocalZOrder(kColumnZ);
                       }
                   }
                   if (pauseButton) {
                       pauseButton->setLocalZOrder(kPauseZ);
                   }
               }));
}

void GameKernel::onShadeTouch(engine::Ref*, Widget::TouchEventType type)
{
    // A tap on the shade while the column is still fanning out is dropped, because the gate is
    // closed until that animation ends.
    if (type != Widget::TouchEventType::ENDED || !canTouch || !pauseOpen) {
        return;
    }
    // The gate stays closed while the column folds: a touch meanwhile must
    // not start a move that the fold's end would then run over.
    const InputHold hold = holdInput();
    // The menu counts as closed from the start of the fold, so the next accepted tap on the pause
    // button opens it again.
    pauseOpen = false;
    pausePanel->setVisible(false);
    pausePanel->setTouchEnabled(false);
    engine::ui::Button* column[3] = {musicButton, soundButton, quitButton};
    for (engine::ui::Button* b : column) {
        if (b) {
            b->setTouchEnabled(false);
        }
    }
    foldColumn(musicButton, soundButton, quitButton, pauseAnchor, 0.5f,
               engine::CallFunc::create([this, hold] { releaseInput(hold); }));
}

// Does not look at canTouch, so the setting can be switched whatever the state of the input gate.
void GameKernel::onMusicTouch(engine::Ref*, Widget::TouchEventType type)
{
    if (type != Widget::TouchEventType::ENDED) {
        return;
    }
    AudioUtils::playClickSound();
    if (musicButton) {
        // The picture is picked from the old value, before the flip below: music on now means the
        // crossed picture is loaded.
        musicButton->loadTextureNormal(musicOn ? "game/btn_music_x.png" : "game/btn_music.png",
                                       engine::ui::TextureResType::PLIST);
    }
    musicOn = !musicOn;
    // The shared flag must hold the new value before playGameMusic is called.
    AudioUtils::music = musicOn;
    AudioUtils::playGameMusic();
    engine::PlayerStore::getInstance().setBoolForKey("music", musicOn);
}

void GameKernel::onSoundTouch(engine::Ref*, Widget::TouchEventType type)
{
    if (type != Widget::TouchEventType::ENDED) {
        return;
    }
    // The click is requested before the flag changes, so it is played under the old setting.
    AudioUtils::playClickSound();
    if (soundButton) {
        soundButton->loadTextureNormal(soundOn ? "game/btn_sound_x.png" : "game/btn_sound.png",
                                       engine::ui::TextureResType::PLIST);
    }
    soundOn = !soundOn;
    AudioUtils::sound = soundOn;
    engine::PlayerStore::getInstance().setBoolForKey("sound", soundOn);
}

// Unlike the two switches this one obeys the gate, so a second tap during the fold cannot start
// leaving twice.
void GameKernel::onQuitTouch(engine::Ref* sender, Widget::TouchEventType type)
{
    MyUtils::TouchCallBack(sender, type);
    if (type != Widget::TouchEventType::ENDED || !canTouch) {
        return;
    }
    // Leaving the level: nothing gives input back any more.
    takeInput();
    // The shade stays up while the cover closes.
    foldColumn(musicButton, soundButton, quitButton, pauseAnchor, 0.6f, engine::CallFunc::create([] {
                   // The flags are set once the fold ends and before the cover starts, so they are
                   // in place when the next scene is created. Only the way to the map also sets
                   // gameLose; the carnival hub, scene type 1, gets gameExit alone.
                   LevelScene::gameExit = true;
                   if (GameScene::g_sceneType == 1) {
                       JumpScene::leaveUi(engine::CallFunc::create(
                           [] { engine::Director::getInstance()->replaceScene(Carnival::createScene()); }));
                   } else {
                       LevelScene::gameLose = true;
                       JumpScene::leaveUi(engine::CallFunc::create(
                           [] { engine::Director::getInstance()->replaceScene(LevelScene::createScene()); }));
                   }
               }));
}

// The settings menus' shared nodes, switches and fold animations.
#include "app/SettingFold.h"

#include "app/AudioUtils.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Node.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"

namespace SettingFold {
namespace {

using engine::CallFunc;
using engine::DelayTime;
using engine::MoveBy;
using engine::MoveTo;
using engine::ScaleTo;
using engine::Sequence;
using engine::Spawn;
using engine::Vec2;

// Wraps the caller's callback as the last step of an action sequence. An empty done is accepted:
// the check inside the lambda skips it, since calling an empty std::function would throw.
engine::FiniteTimeAction* finish(std::function<void()> done)
{
    return CallFunc::create([done = std::move(done)] {
        if (done) {
            done();
        }
    });
}

using engine::ui::Button;
using engine::ui::TextureResType;

// Same frame for normal and pressed, no disabled picture.
Button* frameButton(const char* frame)
{
    return Button::create(frame, frame, "", TextureResType::PLIST);
}

// Replaces both the normal and the pressed picture; changing one alone would make the button flash
// its old state while held down.
void showFrame(Button* button, const char* frame)
{
    button->loadTextureNormal(frame, TextureResType::PLIST);
    button->loadTexturePressed(frame, TextureResType::PLIST);
}

// Makes a button in its folded state: at the shared place, small and deaf to touches until
// setTouches turns it on.
Button* foldedButton(engine::Node* parent, const char* frame, const Vec2& place)
{
    Button* b = frameButton(frame);
    b->setPosition(place);
    b->setScale(kFoldedScale);
    b->setTouchEnabled(false);
    parent->addChild(b, kMenuZ);
    return b;
}

} // namespace

// Hands back plain pointers to the nodes it adds to parent, and overwrites musicOn and soundOn
// with the stored settings. The caller keeps those two and passes them as wasOn to the switch
// functions.
Nodes build(engine::Node* parent, const Vec2& place, const engine::Size& maskSize, bool& musicOn, bool& soundOn)
{
    Nodes n;
    n.music = foldedButton(parent, kMusicOn, place);
    n.sound = foldedButton(parent, kSoundOn, place);
    n.quit = foldedButton(parent, kQuit, place);

    // Added after the three at the same place and z, so it covers them.
    n.gear = frameButton(kGear);
    n.gear->setPosition(place);
    n.gear->setScale(kGearScale);
    parent->addChild(n.gear, kMenuZ);

    n.mask = engine::ui::Layout::create();
    n.mask->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::SOLID);
    n.mask->setBackGroundColor(engine::Color3B(0, 0, 0));
    n.mask->setBackGroundColorOpacity(200);
    n.mask->setContentSize(maskSize);
    // The mask starts hidden and untouchable, the same state setTouches gives with on = false.
    n.mask->setPosition(0, 0);
    n.mask->setVisible(false);
    n.mask->setTouchEnabled(false);
    parent->addChild(n.mask, kMaskZ);

    const engine::PlayerStore& store = engine::PlayerStore::getInstance();
    // These are the keys switchSound and switchMusic write, read with true as the default. The
    // buttons were made with their "on" frames, so only a setting that is off needs a new picture.
    soundOn = store.getBoolForKey("sound", true);
    musicOn = store.getBoolForKey("music", true);
    if (!musicOn) {
        showFrame(n.music, kMusicOff);
    }
    if (!soundOn) {
        showFrame(n.sound, kSoundOff);
    }
    return n;
}

// Flips from wasOn, not from the store, and returns the new state, which the caller must keep for
// the next press. With wasOn true it shows kMusicOff, stores false and returns false.
bool switchMusic(Button* music, bool wasOn)
{
    AudioUtils::playClickSound();
    showFrame(music, wasOn ? kMusicOff : kMusicOn);
    AudioUtils::music = !wasOn;
    // Must follow the assignment above, so that the music call runs with the new flag.
    AudioUtils::playLevelMusic();
    engine::PlayerStore::getInstance().setBoolForKey("music", !wasOn);
    return !wasOn;
}

bool switchSound(Button* sound, bool wasOn)
{
    // Asked for while AudioUtils::sound still holds the old setting.
    AudioUtils::playClickSound();
    showFrame(sound, wasOn ? kSoundOff : kSoundOn);
    AudioUtils::sound = !wasOn;
    engine::PlayerStore::getInstance().setBoolForKey("sound", !wasOn);
    return !wasOn;
}

// Mask and buttons change together. The gear is not touched here, so its touch state is the
// caller's to manage.
void setTouches(engine::ui::Layout* mask, Button* music, Button* sound, Button* quit, bool on)
{
    mask->setVisible(on);
    mask->setTouchEnabled(on);
    music->setTouchEnabled(on);
    sound->setTouchEnabled(on);
    quit->setTouchEnabled(on);
}

// Each button overshoots and settles back, starting 0.1 s after the one before. Music nets (180 -
// 20, 0) = (160, 0), sound (115, 115) and quit (0, 160).
void foldOut(engine::Node* music, engine::Node* sound, engine::Node* quit, std::function<void()> done)
{
    music->runAction(Sequence::create(Spawn::create(MoveBy::create(0.2f, Vec2(180, 0)), ScaleTo::create(0.2f, 0.8f)),
                                      MoveBy::create(0.1f, Vec2(-20, 0))));
    sound->runAction(Sequence::create(DelayTime::create(0.1f),
                                      Spawn::create(MoveBy::create(0.2f, Vec2(130, 130)), ScaleTo::create(0.2f, 0.8f)),
                                      MoveBy::create(0.1f, Vec2(-15, -15))));
    // Quit finishes last, at 0.2 + 0.2 + 0.1 = 0.5 s, so done hangs on its sequence.
    quit->runAction(Sequence::create(DelayTime::create(0.2f),
                                     Spawn::create(MoveBy::create(0.2f, Vec2(0, 180)), ScaleTo::create(0.2f, 0.8f)),
                                     MoveBy::create(0.1f, Vec2(0, -20)), finish(std::move(done))));
}

// Moves by the exact opposite of foldOut's net offsets, so it lands on the start place only if
// foldOut has run to its end. Quit ends last, at 0.4 s, and carries done.
void foldBack(engine::Node* music, engine::Node* sound, engine::Node* quit, std::function<void()> done)
{
    music->runAction(Spawn::create(MoveBy::create(0.2f, Vec2(-160, 0)), ScaleTo::create(0.2f, 0.5f)));
    sound->runAction(Sequence::create(DelayTime::create(0.1f), Spawn::create(MoveBy::create(0.2f, Vec2(-115, -115)),
                                                                             ScaleTo::create(0.2f, 0.5f))));
    quit->runAction(Sequence::create(DelayTime::create(0.2f),
                                     Spawn::create(MoveBy::create(0.2f, Vec2(0, -160)), ScaleTo::create(0.2f, 0.5f)),
                                     finish(std::move(done))));
}

// Folds in reverse order, quit first, each button stepping outwards before it goes in. MoveTo aims
// at place itself, so the buttons meet there wherever they started, unlike with foldBack.
void foldHome(engine::Node* music, engine::Node* sound, engine::Node* quit, const engine::Vec2& place,
              std::function<void()> done)
{
    quit->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(0, 20)),
                                     Spawn::create(MoveTo::create(0.2f, place), ScaleTo::create(0.2f, 0.6f))));
    sound->runAction(Sequence::create(DelayTime::create(0.1f), MoveBy::create(0.1f, Vec2(15, 15)),
                                      Spawn::create(MoveTo::create(0.2f, place), ScaleTo::create(0.2f, 0.6f))));
    // Music starts last here and ends at 0.2 + 0.1 + 0.2 = 0.5 s, so it carries done instead of
    // quit.
    music->runAction(Sequence::create(DelayTime::create(0.2f), MoveBy::create(0.1f, Vec2(20, 0)),
                                      Spawn::create(MoveTo::create(0.2f, place), ScaleTo::create(0.2f, 0.6f)),
                                      finish(std::move(done))));
}

} // namespace SettingFold

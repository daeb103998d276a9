#pragma once
// The small settings menus of the title and the map: a gear that folds out
// the music switch, the sound switch and quit along a quarter circle over a
// dark backdrop. What both menus share lives here: their five nodes, the two
// switches, the fold animations and the gear's and backdrop's toggling. Each
// scene keeps the menu's members under the same names (musicButton,
// soundButton, quitButton, settingMask, settingOpen, settingBusy, musicOn,
// soundOn) and decides itself when the gear acts and what quit does.
//
// Offsets are relative, so a menu runs one fold at a time (its busy flag).
#include "engine/scene/Types.h"

#include <functional>

namespace engine {
class Node;
namespace ui {
class Button;
class Layout;
} // namespace ui
} // namespace engine

namespace SettingFold {

// Sprite frames of the menu's buttons.
inline constexpr const char* kMusicOn = "game/btn_music.png";
inline constexpr const char* kMusicOff = "game/btn_music_x.png";
inline constexpr const char* kSoundOn = "game/btn_sound.png";
inline constexpr const char* kSoundOff = "game/btn_sound_x.png";
inline constexpr const char* kQuit = "game/btn_quit.png";
inline constexpr const char* kGear = "game/game_pause.png";

constexpr int kMenuZ = 210;
constexpr int kMaskZ = 209;
constexpr float kFoldedScale = 0.5f;
constexpr float kGearScale = 0.8f;

constexpr float kFoldOutSeconds = 0.5f;
constexpr float kFoldBackSeconds = 0.4f;

struct Nodes {
    engine::ui::Button* music = nullptr;
    engine::ui::Button* sound = nullptr;
    engine::ui::Button* quit = nullptr;
    engine::ui::Button* gear = nullptr;
    engine::ui::Layout* mask = nullptr;
};

// Adds the menu to parent: the three buttons folded at place (touches off),
// the gear over them, the hidden backdrop of maskSize at the origin. The
// switches show the stored "music" and "sound" (both default on), which
// musicOn and soundOn receive.
Nodes build(engine::Node* parent, const engine::Vec2& place, const engine::Size& maskSize, bool& musicOn,
            bool& soundOn);

// The switches' taps: the click first (so switching sound off is still heard,
// on is silent), the other picture, the audio flag (music restarts the level
// loop), the key. Return the new state.
bool switchMusic(engine::ui::Button* music, bool wasOn);
bool switchSound(engine::ui::Button* sound, bool wasOn);

// The backdrop shows and takes touches, and the three buttons take touches,
// only while the menu is open.
void setTouches(engine::ui::Layout* mask, engine::ui::Button* music, engine::ui::Button* sound,
                engine::ui::Button* quit, bool on);

// 0.5 s: each button travels out, overshooting, and springs back, 0.1 s apart.
void foldOut(engine::Node* music, engine::Node* sound, engine::Node* quit, std::function<void()> done);
// 0.4 s: back under the gear, to the folded scale.
void foldBack(engine::Node* music, engine::Node* sound, engine::Node* quit, std::function<void()> done);
// 0.5 s: the quit order folds from the quit button down to the music switch,
// each kicked outwards first, then homed onto `place`.
void foldHome(engine::Node* music, engine::Node* sound, engine::Node* quit, const engine::Vec2& place,
              std::function<void()> done);

// The gear's tap once the scene let it act: folds a closed menu out, an open
// one back, busy until the last button settles.
template <class Menu>
void toggle(Menu* m)
{
    m->settingBusy = true;
    m->settingOpen = !m->settingOpen;
    setTouches(m->settingMask, m->musicButton, m->soundButton, m->quitButton, m->settingOpen);
    auto idle = [m] { m->settingBusy = false; };
    if (m->settingOpen) {
        foldOut(m->musicButton, m->soundButton, m->quitButton, idle);
    } else {
        foldBack(m->musicButton, m->soundButton, m->quitButton, idle);
    }
}

// The backdrop's tap: an open menu that is not folding folds back.
template <class Menu>
void closeByBackdrop(Menu* m)
{
    if (!m->settingOpen || m->settingBusy) {
        return;
    }
    toggle(m);
}

} // namespace SettingFold

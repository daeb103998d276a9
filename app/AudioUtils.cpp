/*
 * Every sound ends in one of two funnels, playMusic or playSound, which first make sure the scene
 * watch is installed and only then look at the player's switch. The named play functions just
 * choose a file and hand it on. The watch is a destruction hook plus a frame hook; together they
 * reopen the shared isBuzy gate once the scene that was running is gone.
 */
#include "app/AudioUtils.h"

#include "engine/audio/AudioEngine.h"
#include "engine/scene/Director.h"
#include "level/GameScene.h"
#include "map/LevelScene.h"

#include <cstdio>
#include <cstdlib>

bool AudioUtils::music = true;
bool AudioUtils::sound = true;
bool AudioUtils::isBuzy = false;

void AudioUtils::watchSceneChanges()
{
    // Every play call comes through here, so the flag keeps the destruction hook from being added
    // again with each sound.
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    // The running scene is watched; when it is destroyed (replaced, or the
    // director reset) the gate opens before the next scene enters. The frame
    // hook moves the watch onto each new running scene.
    static const engine::Ref* watched = nullptr;
    engine::Ref::addDestructionHook([](engine::Ref* gone) {
        if (gone == watched) {
            // Clearing the pointer matters beyond this scene: a new scene may be allocated at the
            // same address, and follow would then take it for the one already watched.
            watched = nullptr;
            isBuzy = false;
        }
    });
    auto follow = [] {
        engine::Scene* now = engine::Director::getInstance()->getRunningScene();
        // Between scenes there may be none running, and on most frames the scene is unchanged;
        // both cases leave the watch alone.
        if (now && now != watched) {
            watched = now;
            engine::Ref::watchDestruction(now);
        }
    };
    // The first call covers a scene that is already running, without waiting for the next frame.
    follow();
    engine::Director::getInstance()->setFrameStartHook(follow);
}

void AudioUtils::init()
{
    watchSceneChanges();
    auto* audio = engine::AudioEngine::getInstance();
    // The audio engine has no separate music preload; warming the files as
    // effects loads the same data.
    for (const char* track : {"music/game_bg.mp3", "music/level_bg.mp3", "music/win_bg.mp3", "music/lose_bg.mp3"}) {
        audio->preloadEffect(track);
    }
    for (const char* effect : {"music/clear.mp3", "music/bomb.mp3", "music/ice.mp3", "music/tool_2.mp3",
                               "music/build.mp3", "music/hengshu.mp3", "music/tuzi_tiao.mp3",
                               "music/shengcheng.mp3", "music/task_1.mp3", "music/changeFailed.mp3"}) {
        audio->preloadEffect(effect);
    }
}

void AudioUtils::playMusic(const char* file, bool loop)
{
    watchSceneChanges();
    auto* audio = engine::AudioEngine::getInstance();
    audio->stopBackgroundMusic();
    if (music) {
        audio->playBackgroundMusic(file, loop);
    }
}

void AudioUtils::playLevelMusic() { playMusic("music/level_bg.mp3", true); }

void AudioUtils::playGameMusic()
{
    // The scene type is tested first and wins over the mode: type 1 with gameMode 2 still plays
    // bg_jnh. Modes outside 1 to 3, such as 0 or 4, fall through to the ordinary track.
    if (GameScene::g_sceneType == 1) {
        playMusic("music/bg_jnh.mp3", true);
    } else if (LevelScene::gameMode >= 1 && LevelScene::gameMode <= 3) {
        playMusic("music/game_bg2.mp3", true);
    } else {
        playMusic("music/game_bg.mp3", true);
    }
}

void AudioUtils::playWinMusic() { playMusic("music/win_bg.mp3", false); }

void AudioUtils::playLoseMusic() { playMusic("music/lose_bg.mp3", false); }

void AudioUtils::playBonusMusic() { playMusic("music/GameWin_Bg.mp3", true); }

void AudioUtils::playSound(const std::string& file)
{
    watchSceneChanges();
    if (sound) {
        engine::AudioEngine::getInstance()->playEffect(file, false);
    }
}

void AudioUtils::playClickSound() { playSound("music/click.mp3"); }

void AudioUtils::playClearSound(int kind)
{
    // Every clear plays the same sound whatever its kind.
    (void)kind;
    char file[32];
    std::snprintf(file, sizeof file, "music/clear0%d.mp3", 2);
    playSound(file);
}

void AudioUtils::playSwingSound()
{
    char file[32];
    // The remainder is 0 to 3, so the number is 1 to 4: a draw of 7 leaves 3 and plays
    // music/swing4.mp3.
    std::snprintf(file, sizeof file, "music/swing%ld.mp3", lrand48() % 4 + 1);
    playSound(file);
}

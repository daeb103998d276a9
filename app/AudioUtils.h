#pragma once
// The game's sound front: one background track at a time and short effects,
// behind the player's two switches. Every sound of the game goes through here
// so the switches hold everywhere.
#include <string>

class AudioUtils {
public:
    static bool music;  // music switch ("music" key, loaded at start-up)
    static bool sound;  // sound-effect switch ("sound" key)
    // Landing-sound gate of the candy pieces: at most one landing sound at a
    // time. Cleared when the running scene is destroyed, so a scene torn down
    // between set and clear cannot mute landings for the rest of the run.
    static bool isBuzy;

    static void init();

    // Music: each stops the current track first, then starts its own only
    // while the music switch is on.
    static void playLevelMusic();
    static void playGameMusic();
    static void playWinMusic();
    static void playLoseMusic();
    static void playBonusMusic();

    // Effects: once, only while the sound switch is on.
    static void playClickSound();
    static void playClearSound(int kind);
    static void playSwingSound();
    static void playSound(const std::string& file);

    // Installs the scene watch that clears isBuzy (init and every play call do).
    static void watchSceneChanges();

private:
    static void playMusic(const char* file, bool loop);
};

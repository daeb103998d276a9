#pragma once
// The engine's sound through SDL_mixer: music streams and effect chunks, read
// from the asset pack. A sound the pack does not have is silence (one log line
// per file); nothing else changes for the game.
#include "engine/audio/AudioEngine.h"

#include <map>
#include <set>
#include <string>

struct _Mix_Music;
struct Mix_Chunk;

namespace host {

class SdlAudio : public engine::AudioBackend {
public:
    // Opens the audio device. Null (logged) when there is none; the game then runs silent.
    static std::unique_ptr<SdlAudio> open();
    ~SdlAudio() override;

    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float v) override;
    void playEffect(int id, const std::string& path, bool loop) override;
    void stopEffect(int id) override;
    void stopAllEffects() override;
    void setEffectsVolume(float v) override;
    void preloadEffect(const std::string& path) override;

private:
    SdlAudio() = default;
    // The file for an asset path, "" when the pack has none (logged once per path).
    std::string fileFor(const std::string& path);
    Mix_Chunk* chunk(const std::string& path);

    _Mix_Music* m_music = nullptr;
    std::map<std::string, Mix_Chunk*> m_chunks; // null: known to be missing or unreadable
    std::map<int, int> m_channelOf;            // effect id -> channel
    std::set<std::string> m_reported;
    int m_effectsVolume = 128;
};

} // namespace host

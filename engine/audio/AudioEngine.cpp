/*
 * Each call updates the engine's state where it has any, then passes the request to the backend if
 * one is attached, so the state reads the same with or without sound. Playback calls are also
 * noted in the journal; volume changes are not.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>

namespace engine {

AudioEngine* AudioEngine::getInstance()
{
    static AudioEngine* a = new AudioEngine();
    return a;
}

void AudioEngine::note(std::string entry)
{
    m_journal.add(std::move(entry));
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop)
{
    m_music = path;
    m_musicPlaying = true;
    // New music starts unpaused, even if the previous piece was paused.
    m_musicPaused = false;
    note("music " + path + (loop ? " loop" : " once"));
    if (m_backend) {
        m_backend->playMusic(path, loop);
    }
}

void AudioEngine::stopBackgroundMusic()
{
    // The path in m_music stays, so getBackgroundMusic() still names the last piece after a stop.
    m_musicPlaying = false;
    m_musicPaused = false;
    note("stop");
    if (m_backend) {
        m_backend->stopMusic();
    }
}

void AudioEngine::pauseBackgroundMusic()
{
    m_musicPaused = true;
    note("pause");
    if (m_backend) {
        m_backend->pauseMusic();
    }
}

void AudioEngine::resumeBackgroundMusic()
{
    m_musicPaused = false;
    note("resume");
    if (m_backend) {
        m_backend->resumeMusic();
    }
}

void AudioEngine::setBackgroundMusicVolume(float v)
{
    // Values outside 0 to 1 are pulled to the nearer end: 1.5 is stored and sent as 1.
    m_musicVolume = std::clamp(v, 0.0f, 1.0f);
    if (m_backend) {
        m_backend->setMusicVolume(m_musicVolume);
    }
}

int AudioEngine::playEffect(const std::string& path, bool loop)
{
    // The engine hands out the ids, so a caller gets a distinct one even without a backend.
    int id = m_nextEffect++;
    note("effect " + path + (loop ? " loop" : ""));
    if (m_backend) {
        m_backend->playEffect(id, path, loop);
    }
    return id;
}

void AudioEngine::stopEffect(int id)
{
    note("stopEffect " + std::to_string(id));
    if (m_backend) {
        m_backend->stopEffect(id);
    }
}

void AudioEngine::stopAllEffects()
{
    note("stopAllEffects");
    if (m_backend) {
        m_backend->stopAllEffects();
    }
}

void AudioEngine::preloadEffect(const std::string& path)
{
    note("preload " + path);
    if (m_backend) {
        m_backend->preloadEffect(path);
    }
}

void AudioEngine::setEffectsVolume(float v)
{
    m_effectsVolume = std::clamp(v, 0.0f, 1.0f);
    if (m_backend) {
        m_backend->setEffectsVolume(m_effectsVolume);
    }
}

void AudioEngine::reset()
{
    // The backend stays attached and is told nothing; effect ids start again at 1.
    clearJournal();
    m_music.clear();
    m_musicPlaying = false;
    m_musicPaused = false;
    m_musicVolume = 1;
    m_effectsVolume = 1;
    m_nextEffect = 1;
}

} // namespace engine

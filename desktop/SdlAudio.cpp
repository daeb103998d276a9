/*
 * Plays music and effects for the engine through SDL_mixer. There is one music stream at a time,
 * while effects are loaded once per path, kept until the object goes, and played on whichever
 * channel is free. A map from effect id to channel lets the engine stop an effect later. An object
 * exists only once the device is open, so the other methods need no check for it.
 */
#include "desktop/SdlAudio.h"

#include "engine/assets/FileUtils.h"
#include "platform/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace host {

std::unique_ptr<SdlAudio> SdlAudio::open()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        platform::log("sound: no audio device (%s), the game runs silent", SDL_GetError());
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        platform::log("sound: cannot open the audio device (%s), the game runs silent", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(32);
    platform::log("sound: SDL_mixer on the %s audio driver", SDL_GetCurrentAudioDriver());
    // make_unique cannot reach the private constructor.
    return std::unique_ptr<SdlAudio>(new SdlAudio());
}

SdlAudio::~SdlAudio()
{
    // Playback ends before its data is freed, and the data goes before the mixer closes.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (m_music) {
        Mix_FreeMusic(m_music);
    }
    for (auto& [path, c] : m_chunks) {
        if (c) {
            Mix_FreeChunk(c);
        }
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudio::fileFor(const std::string& path)
{
    auto& files = engine::FileUtils::getInstance();
    if (!path.empty() && files.isFileExist(path)) {
        return files.fullPathForFilename(path);
    }
    // insert tells whether the path is new to the set; load failures share it, so a path is logged
    // once.
    if (m_reported.insert(path).second) {
        platform::log("sound: the asset pack has no \"%s\", silent", path.c_str());
    }
    return "";
}

void SdlAudio::playMusic(const std::string& path, bool loop)
{
    // The old track ends even when the new file turns out to be missing.
    stopMusic();
    std::string file = fileFor(path);
    if (file.empty()) {
        return;
    }
    m_music = Mix_LoadMUS(file.c_str());
    if (!m_music) {
        if (m_reported.insert(path).second) {
            platform::log("sound: cannot read \"%s\" (%s), silent", path.c_str(), Mix_GetError());
        }
        return;
    }
    Mix_PlayMusic(m_music, loop ? -1 : 1);
}

void SdlAudio::stopMusic()
{
    Mix_HaltMusic();
    if (m_music) {
        Mix_FreeMusic(m_music);
        m_music = nullptr;
    }
}

void SdlAudio::pauseMusic()
{
    Mix_PauseMusic();
}

void SdlAudio::resumeMusic()
{
    Mix_ResumeMusic();
}

void SdlAudio::setMusicVolume(float v)
{
    // For example, 0.5 becomes 64 of the mixer's 128.
    Mix_VolumeMusic(static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

Mix_Chunk* SdlAudio::chunk(const std::string& path)
{
    // A null entry counts as found, so a bad file is not tried again.
    auto it = m_chunks.find(path);
    if (it != m_chunks.end()) {
        return it->second;
    }
    Mix_Chunk* c = nullptr;
    std::string file = fileFor(path);
    if (!file.empty()) {
        c = Mix_LoadWAV(file.c_str());
        if (!c && m_reported.insert(path).second) {
            platform::log("sound: cannot read \"%s\" (%s), silent", path.c_str(), Mix_GetError());
        }
    }
    m_chunks[path] = c;
    return c;
}

void SdlAudio::playEffect(int id, const std::string& path, bool loop)
{
    Mix_Chunk* c = chunk(path);
    if (!c) {
        return;
    }
    // The count here is of repeats, so 0 plays once; Mix_PlayMusic takes the number of plays.
    int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0) {
        return; // every channel busy: this one is dropped, as phones do
    }
    Mix_Volume(channel, m_effectsVolume);
    // A channel reused by a newer effect no longer belongs to the old id.
    for (auto it = m_channelOf.begin(); it != m_channelOf.end();) {
        it = it->second == channel ? m_channelOf.erase(it) : std::next(it);
    }
    // Say id 7 has ended on channel 3 and id 9 now gets it: without the erase above, stopEffect(7)
    // would cut off id 9.
    m_channelOf[id] = channel;
}

void SdlAudio::stopEffect(int id)
{
    auto it = m_channelOf.find(id);
    if (it != m_channelOf.end()) {
        Mix_HaltChannel(it->second);
        m_channelOf.erase(it);
    }
}

void SdlAudio::stopAllEffects()
{
    Mix_HaltChannel(-1);
    m_channelOf.clear();
}

void SdlAudio::setEffectsVolume(float v)
{
    // Kept in mixer units for effects still to come; channel -1 applies it to all channels now.
    m_effectsVolume = static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    Mix_Volume(-1, m_effectsVolume);
}

void SdlAudio::preloadEffect(const std::string& path)
{
    chunk(path);
}

} // namespace host

#pragma once
// Music and sound effects. Headless it only keeps state and a journal of the
// calls (tests read it); the desktop window attaches a backend that plays the
// files through SDL_mixer.
#include "platform/LatestList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float v) = 0;
    virtual void playEffect(int id, const std::string& path, bool loop) = 0;
    virtual void stopEffect(int id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float v) = 0;
    virtual void preloadEffect(const std::string& path) = 0;
};

class AudioEngine {
public:
    static AudioEngine* getInstance();

    void playBackgroundMusic(const std::string& path, bool loop = false);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const { return m_musicPlaying && !m_musicPaused; }
    const std::string& getBackgroundMusic() const { return m_music; }
    void setBackgroundMusicVolume(float v);
    float getBackgroundMusicVolume() const { return m_musicVolume; }

    // Returns an effect id (> 0).
    int playEffect(const std::string& path, bool loop = false);
    void stopEffect(int id);
    void stopAllEffects();
    void preloadEffect(const std::string& path);
    void setEffectsVolume(float v);
    float getEffectsVolume() const { return m_effectsVolume; }

    void setBackend(std::unique_ptr<AudioBackend> backend) { m_backend = std::move(backend); }

    // Journal of calls: "music <path> loop|once", "stop", "pause", "resume", "effect <path>", ...
    // A game plays about 250 of them a level and never clears it, so only the
    // latest calls are kept: at least kJournalKeep (all since the last clear
    // when there were fewer), at most twice that. journalTotal() counts every
    // call since the last clear.
    static constexpr size_t kJournalKeep = 512;
    const std::vector<std::string>& journal() const { return m_journal.items(); }
    size_t journalTotal() const { return m_journal.total(); }
    void clearJournal() { m_journal.clear(); }
    // Back to the state of a fresh process (tests).
    void reset();

private:
    void note(std::string entry);

    std::unique_ptr<AudioBackend> m_backend;
    platform::LatestList<std::string, kJournalKeep> m_journal;
    std::string m_music;
    bool m_musicPlaying = false;
    bool m_musicPaused = false;
    float m_musicVolume = 1;
    float m_effectsVolume = 1;
    int m_nextEffect = 1;
};

} // namespace engine

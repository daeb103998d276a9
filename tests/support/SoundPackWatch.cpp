/*
 * Puts a silent backend into the audio engine that, instead of playing, looks up each path it is
 * given on disk. Music, effects and preloads share one check, which adds a test failure without
 * stopping the test. Lookup results last for the whole process, while the list of sounds already
 * reported starts empty with each test's new backend.
 */
#include "SoundPackWatch.h"

#include "engine/audio/AudioEngine.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace soundpack {

namespace {

constexpr const char* kSoundFolder = "music/";

class CheckingBackend : public engine::AudioBackend {
public:
    void playMusic(const std::string& path, bool) override { check(path, "music"); }
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void setMusicVolume(float) override {}
    void playEffect(int, const std::string& path, bool) override { check(path, "effect"); }
    void stopEffect(int) override {}
    void stopAllEffects() override {}
    void setEffectsVolume(float) override {}
    void preloadEffect(const std::string& path) override { check(path, "preloaded sound"); }

private:
    // Sounds outside the game's sound folder are the engine tests' own made-up names.
    void check(const std::string& path, const char* as)
    {
        // The path goes into m_reported last, once it is known to be absent, so a sound played ten
        // times fails the test once.
        if (path.rfind(kSoundFolder, 0) == 0 && !packHas(path) && m_reported.insert(path).second) {
            ADD_FAILURE() << "the sound pack has no \"" << path << "\" (played as " << as
                          << "): add it to tools/make_sound_pack.py and run it";
        }
    }
    std::set<std::string> m_reported;
};

} // namespace

bool packHas(const std::string& path)
{
    static std::map<std::string, bool> known;
    auto it = known.find(path);
    // Absence is remembered too.
    if (it == known.end()) {
        it = known.emplace(path, std::filesystem::is_regular_file(std::string(PRALINOR_SOURCE_DIR "/assets/") + path))
                 .first;
    }
    return it->second;
}

void Watch::OnTestStart(const ::testing::TestInfo&)
{
    engine::AudioEngine::getInstance()->setBackend(std::make_unique<CheckingBackend>());
}

} // namespace soundpack

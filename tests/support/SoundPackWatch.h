#pragma once
// Every test hears the game through a backend that checks each sound it asks
// for against the committed pack (assets/music/): a path under "music/" that
// the pack lacks fails the test that played it. So the screen, play and soak
// tests together check that the pack covers every sound their flows reach.
#include <gtest/gtest.h>

#include <string>

namespace soundpack {

// Whether the committed pack has the sound at this asset path.
bool packHas(const std::string& path);

// Installs the checking backend before each test (a test may have replaced it).
class Watch : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& info) override;
};

} // namespace soundpack

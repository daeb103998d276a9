#pragma once
// A player store on disk for the puzzle progress tests, so a test sees what a
// flush left there (what a kill keeps), with a fresh wallet and map flags.
#include "PlayerStateFixture.h"
#include "StoreFile.h"
#include "TempDir.h"

#include "app/PropSystem.h"
#include "map/LevelScene.h"
#include "puzzle/PuzzleProgress.h"

#include <filesystem>
#include <string>

class PuzzleStoreTest : public PlayerStateTest {
protected:
    void SetUp() override
    {
        PlayerStateTest::SetUp();
        m_dir = makeTempDir("puzzle-store");
        m_db = (m_dir / "store.db").string();
        store().open(m_db);
        PropSystem::resetInstance();
        LevelScene::newPiecesIndex = -1;
        LevelScene::popPuzzle = false;
        LevelScene::playNext = false;
    }
    void TearDown() override
    {
        PropSystem::resetInstance();
        PlayerStateTest::TearDown();
        std::filesystem::remove_all(m_dir);
    }

    static PuzzleProgress opened()
    {
        PuzzleProgress p;
        p.initData();
        return p;
    }
    std::string onDisk(const std::string& key) const { return storedValue(m_db, key); }

    std::filesystem::path m_dir;
    std::string m_db;
};


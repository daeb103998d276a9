#pragma once
// A level played in this process with the Java side in manual delivery, for
// the board's offers: the level started from its scene and handed to the
// player, switch answers and video results released on demand, taps on
// nodes by their world centre, and the Java journal read back.
//
//   class MyTest : public OfferTest {};
//   TEST_F(MyTest, ...) {
//       GameKernel* k = startLevel(20);
//       k->videoOffer = 1; k->askOfferSwitch("incentive_ad");
//       answer();                      // the switch answer arrives
//       tap(k->getChildByName(...));
//       videoDone();                   // the video is watched
//   }
#include "BoardPlay.h"
#include "LevelPlayFixture.h"
#include "StoreFile.h"
#include "TempDir.h"

#include "app/PropSystem.h"
#include "app/SDKUtil.h"
#include "board/GameKernel.h"
#include "engine/scene/Director.h"
#include "engine/store/PlayerStore.h"
#include "engine/ui/Widget.h"
#include "level/GameScene.h"
#include "platform/JavaSide.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

class OfferTest : public JavaLevelPlayTest<> {
protected:
    // The player's store is a file, so a test reads what a flush wrote.
    void SetUp() override
    {
        JavaLevelPlayTest<>::SetUp();
        m_dir = makeTempDir("pralinor-offers");
        m_store = (m_dir / "store.db").string();
        engine::PlayerStore::getInstance().open(m_store);
        PropSystem::resetInstance();
    }
    void TearDown() override
    {
        m_level = {};
        JavaLevelPlayTest<>::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    // The integer the store file holds under `key` (-1000 when none was flushed).
    int flushed(const std::string& key) const { return storedInt(m_store, key); }

    // The level scene of `level`, once its board takes input (null when it did not start).
    GameKernel* startLevel(int level)
    {
        m_level = boardplay::startLevel(level);
        GameKernel* k = m_level.kernel.get();
        if (!k) {
            ADD_FAILURE() << "level " << level << " did not start";
            return nullptr;
        }
        if (!boardplay::waitForInput(k, m_level.scene.get())) {
            ADD_FAILURE() << "level " << level << " never took input";
            return nullptr;
        }
        platform::JavaSide::clearJournal();
        return k;
    }
    engine::Scene* levelScene() const { return m_level.scene.get(); }

    static void setConfig(const std::function<void(platform::JavaSideConfig&)>& change)
    {
        platform::JavaSideConfig c = platform::JavaSide::config();
        change(c);
        platform::JavaSide::setConfig(c);
    }

    static void wait(double seconds) { director()->stepSeconds(seconds); }
    static void frame() { director()->stepFrame(); }
    // Every queued switch answer and video result arrives, then one frame.
    static void answer()
    {
        platform::JavaSide::deliverPending();
        frame();
    }
    // The video asked for ends: its result arrives (after the curtain).
    static void videoDone()
    {
        wait(1.0);
        answer();
    }

    static engine::Vec2 centreOf(const engine::Node* n)
    {
        const engine::Size s = n->getContentSize();
        return n->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    }
    // A finger on the node's centre: down one frame, up the next.
    static void tap(const engine::Node* n)
    {
        ASSERT_TRUE(n);
        const engine::Vec2 p = centreOf(n);
        director()->queueTouchBegan(3, p);
        frame();
        director()->queueTouchEnded(3, p);
        frame();
    }

    // Java calls named `method` since the journal was last cleared.
    static std::vector<platform::JournalEntry> calls(const std::string& method)
    {
        std::vector<platform::JournalEntry> out;
        for (const platform::JournalEntry& e : platform::JavaSide::journal()) {
            if (e.name == method) {
                out.push_back(e);
            }
        }
        return out;
    }
    // Switch questions asked for `name`.
    static int asked(const std::string& name)
    {
        int n = 0;
        for (const platform::JournalEntry& e : calls("isOpen")) {
            n += e.text(0) == name;
        }
        return n;
    }
    // Videos started at place `place`.
    static int videosPlayed(const char* place)
    {
        int n = 0;
        for (const platform::JournalEntry& e : calls("showExcitation")) {
            n += e.text(0) == place;
        }
        return n;
    }

    static PropSystem* wallet() { return PropSystem::getInstance(); }
    static engine::PlayerStore& store() { return engine::PlayerStore::getInstance(); }

    static engine::Node* find(engine::Node* parent, const std::string& path)
    {
        engine::Node* n = parent;
        size_t from = 0;
        while (n && from <= path.size()) {
            const size_t slash = path.find('/', from);
            const std::string part = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
            n = n->getChildByName(part);
            if (slash == std::string::npos) {
                break;
            }
            from = slash + 1;
        }
        return n;
    }
    static bool touchable(engine::Node* n)
    {
        auto* w = dynamic_cast<engine::ui::Widget*>(n);
        return w && w->isTouchEnabled() && w->isVisible();
    }

private:
    boardplay::StartedLevel m_level;
    std::filesystem::path m_dir;
    std::string m_store;
};

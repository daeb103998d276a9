/*
 * SetUp brings the process-wide store, director, clock and TZ variable to a known start, and
 * TearDown puts TZ and real time back and closes the store. Tests derive from the class and move
 * time with setClock, whose strings read as UTC because the zone is changed first.
 */
#pragma once
// A fresh memory store, a wall clock fixed in UTC and a fresh director, for
// the player-state services (wallet, lives, dates, play-time counter).
#include "engine/scene/Director.h"
#include "engine/store/PlayerStore.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

class PlayerStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The zone is copied because setenv may invalidate getenv's pointer; m_hadTz tells an
        // unset TZ from an empty one.
        const char* tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        if (tz) {
            m_tz = tz;
        }
        setenv("TZ", "UTC", 1);
        tzset();
        engine::PlayerStore::getInstance().open(":memory:");
        engine::Director::getInstance()->reset();
        engine::Director::getInstance()->setAnimationInterval(1.0 / 48);
        setClock("2025-03-10 12:00:00");
    }
    void TearDown() override
    {
        engine::Director::getInstance()->reset();
        engine::PlayerStore::getInstance().close();
        platform::Clock::useRealTime();
        if (m_hadTz) {
            setenv("TZ", m_tz.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // localtime_r need not reread TZ by itself, so the restored zone is applied here.
        tzset();
    }

    // "YYYY-MM-DD HH:MM:SS", UTC.
    static void setClock(const std::string& when)
    {
        time_t t = 0;
        ASSERT_TRUE(platform::Clock::parse(when, t)) << when;
        platform::Clock::setNow(t);
    }
    static engine::PlayerStore& store() { return engine::PlayerStore::getInstance(); }
    static engine::Director* director() { return engine::Director::getInstance(); }

private:
    bool m_hadTz = false;
    std::string m_tz;
};

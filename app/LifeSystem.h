#pragma once
// The player's lives: at most maxLife, one more every lifeInterval seconds
// while below it, and unlimited-lives periods during which a level costs
// nothing. The count itself lives only in the store ("life"); this object
// keeps the regeneration counter and mode, ticks once a second on the
// director's scheduler, and catches up with the wall clock (platform::Clock)
// on creation and on every return to the foreground.
//
// Screens read isTimeOne / timeNow / lifeInterval / timeOver for their
// countdowns: next life in lifeInterval - timeNow (normal mode), unlimited
// time left timeOver - timeNow (period).
#include "engine/scene/Node.h"

#include <ctime>

class LifeSystem : public engine::Node {
public:
    // Created (and initialised, which runs the catch-up and starts the tick) on
    // the first call; kept for the rest of the run.
    static LifeSystem* getInstance();
    static LifeSystem* _instance;
    // Stops the tick and drops the instance (tests; the store is left as is).
    static void resetForTests();

    int maxLife;      // "maxlife"
    bool isTimeOne;   // true: normal regeneration; false: an unlimited period runs
    int timeNow;      // seconds toward the next life, or used of the period
    int lifeInterval; // seconds per life
    int timeOver;     // length of the current or last period

    bool init() override;
    void initTime();

    // Credits the time since the stored clock, then stores the clock.
    void timeAndTime();
    // The per-second tick; stores nothing.
    void updata(float dt);

    // "life" := stored + n, clamped to 0..maxLife.
    void addLife(int n);
    int getLife();
    // Starts an unlimited period of `seconds`, or lengthens the running one.
    void setTwoHour(int seconds);

    // Stores the clock and counter now (so a later catch-up adds only the time since).
    void setEndTime();
    void setTimeNow();
    int getMaxLife();
    void setMaxLife(int value);

    const char* getKind() const override { return "LifeSystem"; }

protected:
    LifeSystem();
    ~LifeSystem() override;

private:
    void resetToFull();
    void storeClock(const std::tm& now);
};

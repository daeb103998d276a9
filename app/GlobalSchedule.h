#pragma once
// The play-time counter: one tick a second on the director's scheduler (not
// on a scene, so it runs on every screen), summed over all runs under
// "Spin_Times". It does not tick while the frame loop is stopped, so the key
// counts foreground seconds only.
#include "engine/scene/Ref.h"

class GlobalSchedule : public engine::Ref {
public:
    int playSeconds = 0;

    // The running counter, or null before start() and after stop().
    static GlobalSchedule* m_pSchedule;

    // Creates the counter and starts ticking (a second start keeps the running one).
    static void start(float interval, float delay);
    // Stores the count and deletes the counter. Without a running counter
    // (shutdown before launch) it only logs.
    static void stop();

    void globalUpdate(float dt);

    void pause();
    void resume();
    // Reloads playSeconds from the store.
    void initData();
    // Seconds counted so far: the running counter's, else the stored ones.
    static int getPlayTimes();
    // Stores 0 and reloads the running counter from it.
    static void reset();

private:
    GlobalSchedule();
    ~GlobalSchedule() override;
};

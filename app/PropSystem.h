#pragma once
// The player's wallet: coins and the six item counters, an in-memory copy of
// seven store keys. Screens change the fields directly (coins) or through the
// add functions (items), report each change and then save:
//
//     auto* w = PropSystem::getInstance();
//     w->coin -= 60;
//     w->addTool1(1);
//     w->commit("other");   // reports "coin" and "tool1", then SaveData()
//
// A tool counter at -1 means "never had one"; adding to it starts from 0.
// SaveData() is the one place that flushes the store.
#include <string>

class PropSystem {
public:
    static PropSystem* getInstance();
    // Drops the instance; the next getInstance() reads the store again (tests,
    // or after the store was reopened).
    static void resetInstance();

    int coin;     // "coin", 0
    int tool1;    // "tool_0", -1: the hammer
    int tool2;    // "tool_1", -1: the cross
    int tool3;    // "tool_2", -1: the colour ball
    int outTool1; // "out_tool_1", 0: three extra moves
    int outTool2; // "out_tool_2", 0: stripe and area bomb
    int outTool3; // "out_tool_3", 0: colour bomb

    void addTool1(int n);
    void addTool2(int n);
    void addTool3(int n);
    void addOutTool1(int n);
    void addOutTool2(int n);
    void addOutTool3(int n);

    // Writes the seven counters to their keys, then flushes the store.
    void SaveData();

    // Reports every counter that differs from what was last loaded or saved
    // (analytics id, new value, reason, empty extra), then SaveData().
    // Reasons: "stage", "other", "reward", "sign", "recharge", "task",
    // "activity", "initial".
    void commit(const std::string& reason);

    PropSystem(const PropSystem&) = delete;
    PropSystem& operator=(const PropSystem&) = delete;

private:
    PropSystem();
    static void add(int& counter, int n);
    void snapshot();

    int m_saved[7];
};

/*
 * Loads seven counters from the store into fields, lets callers change them in memory, and writes
 * them back on request. The kCounters table ties each field to its key, default and analytics id,
 * and loading, saving and reporting all walk it. m_saved holds the values last loaded or saved, in
 * table order, and commit() compares against it to find what changed.
 */
#include "app/PropSystem.h"

#include "app/SDKUtil.h"
#include "engine/store/PlayerStore.h"

#include <memory>

namespace {

struct Counter {
    int PropSystem::*field;
    const char* key;
    int def;
    const char* analyticsId;
};

// Store order of the keys; SaveData writes them in this order.
const Counter kCounters[7] = {
    {&PropSystem::coin, "coin", 0, "coin"},
    {&PropSystem::tool1, "tool_0", -1, "tool1"},
    {&PropSystem::tool2, "tool_1", -1, "tool2"},
    {&PropSystem::tool3, "tool_2", -1, "tool3"},
    {&PropSystem::outTool1, "out_tool_1", 0, "outTool1"},
    {&PropSystem::outTool2, "out_tool_2", 0, "outTool2"},
    {&PropSystem::outTool3, "out_tool_3", 0, "outTool3"},
};

std::unique_ptr<PropSystem>& holder()
{
    // Lives until the process ends; only resetInstance() drops it early.
    static std::unique_ptr<PropSystem>* instance = new std::unique_ptr<PropSystem>();
    return *instance;
}

} // namespace

PropSystem::PropSystem()
{
    auto& store = engine::PlayerStore::getInstance();
    for (const Counter& c : kCounters) {
        this->*c.field = store.getIntegerForKey(c.key, c.def);
    }
    snapshot();
}

PropSystem* PropSystem::getInstance()
{
    auto& p = holder();
    if (!p) {
        p.reset(new PropSystem());
    }
    return p.get();
}

// Unsaved changes are lost, and pointers obtained earlier from getInstance() dangle; fetch the
// instance again afterwards.
void PropSystem::resetInstance()
{
    holder().reset();
}

// Adding 3 turns -1 into 3, not 2, while 5 becomes 8.
void PropSystem::add(int& counter, int n)
{
    counter = counter == -1 ? n : counter + n;
}

void PropSystem::addTool1(int n) { add(tool1, n); }
void PropSystem::addTool2(int n) { add(tool2, n); }
void PropSystem::addTool3(int n) { add(tool3, n); }
void PropSystem::addOutTool1(int n) { add(outTool1, n); }
void PropSystem::addOutTool2(int n) { add(outTool2, n); }
void PropSystem::addOutTool3(int n) { add(outTool3, n); }

void PropSystem::snapshot()
{
    for (int i = 0; i < 7; ++i) {
        m_saved[i] = this->*kCounters[i].field;
    }
}

void PropSystem::SaveData()
{
    auto& store = engine::PlayerStore::getInstance();
    for (const Counter& c : kCounters) {
        store.setIntegerForKey(c.key, this->*c.field);
    }
    store.flush();
    snapshot();
}

void PropSystem::commit(const std::string& reason)
{
    // Reporting has to come before SaveData(), whose snapshot() wipes out the differences. For the
    // same reason a change saved by a direct SaveData() is not reported by a later commit().
    for (int i = 0; i < 7; ++i) {
        const int now = this->*kCounters[i].field;
        if (now != m_saved[i]) {
            SDKUtil::UMSaveProps(kCounters[i].analyticsId, now, reason, "");
        }
    }
    SaveData();
}

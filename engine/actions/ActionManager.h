#pragma once
// Runs every node's actions once per frame, in the order they were started.
//
// A target is retained while it has actions that are not paused, and an
// action is retained while it runs, so a node removed by its own action
// (RemoveSelf, a callback) lives until that step returns. Paused actions do
// not hold their node: a node outside the running scene that nobody keeps is
// freed, and its destructor lets go of its queued actions (forgetTarget).
//
// Only running actions are walked each frame: paused ones wait in their
// target's list and rejoin the running list at the place their start gave
// them when the target resumes.
#include "engine/actions/Action.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace engine {

class Node;

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void removeAllActions();
    // The node is being destroyed: its actions are released without being
    // stopped (stopping would touch a node that is half gone).
    void forgetTarget(Node* target);

    void update(float dt);

private:
    struct Entry {
        Action* action = nullptr;
        Node* target = nullptr;
        uint64_t order = 0;        // when it was added: the running list is kept in this order
        Entry* nextOfTarget = nullptr;
        uint32_t addedInUpdate = 0; // the update it was added in (0: outside an update)
        float carry = 0;           // time to step in the update it was added in (the frame remainder then)
        bool paused = false;
        bool dead = false;
        bool listed = false;       // in m_running
        bool released = false;     // its action is let go; freed once no list holds it
    };
    // A target's live entries, in the order they were added, linked through them.
    class EntryList {
    public:
        struct Iterator {
            using iterator_category = std::forward_iterator_tag;
            using value_type = Entry*;
            using difference_type = std::ptrdiff_t;
            using pointer = Entry**;
            using reference = Entry*;
            Entry* at;
            Entry* operator*() const { return at; }
            Iterator& operator++()
            {
                at = at->nextOfTarget;
                return *this;
            }
            bool operator==(const Iterator& o) const { return at == o.at; }
        };
        Iterator begin() const { return {m_first}; }
        Iterator end() const { return {nullptr}; }
        size_t size() const { return m_count; }
        bool empty() const { return m_count == 0; }
        void push_back(Entry* e);
        void erase(Entry* e);

    private:
        Entry* m_first = nullptr;
        Entry* m_last = nullptr;
        size_t m_count = 0;
    };
    struct Target {
        EntryList entries;
        bool held = false;           // the manager retains the node
    };

    Entry* newEntry(); // from the pool
    void freeEntry(Entry* e);
    // Marks the entry dead, takes it off its target and stops its action; flush() lets go.
    void kill(Entry* e);
    // Releases the actions of dropped entries and settles the touched targets (not while updating).
    void flush();
    // Retains or releases the node after its entries changed.
    void settle(Node* target, bool releaseLater);
    void list(Entry* e); // into the running list at its place in order
    void compactRunning(); // drops dead and paused entries from m_running
    void stepEntry(Entry& e, float dt);

    // Entries live in a pool: the walk over the running list reads them almost in a row.
    std::deque<Entry> m_pool;
    std::vector<Entry*> m_free;
    std::unordered_map<const Node*, Target> m_targets;
    std::vector<Entry*> m_running; // in order; may hold dead or paused entries until compacted
    std::vector<Entry*> m_dropped; // dead, action not let go yet
    std::vector<Node*> m_touched;  // targets whose hold may change
    size_t m_live = 0;
    size_t m_cursor = 0;       // index in m_running of the entry being stepped
    uint64_t m_nextOrder = 1;
    uint32_t m_updateNo = 0;   // counts updates
    size_t m_stale = 0;        // entries of m_running that became dead or paused (one may count twice)
    bool m_updating = false;
};

} // namespace engine

#pragma once
// Runs every node's actions once per frame. A target is retained while it has
// actions, and an action is retained while it runs, so a node removed by its
// own action (RemoveSelf, a callback) lives until that step returns.
#include "engine/actions/Action.h"

#include <memory>
#include <vector>

namespace engine {

class Node;

class ActionManager {
public:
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

    void update(float dt);

private:
    struct Entry {
        Action* action = nullptr;
        Node* target = nullptr;
        bool paused = false;
        bool dead = false;
        bool fresh = false;
        float carry = 0; // time to step in the frame it was added (see currentActionCarry)
    };
    void kill(Entry& e);
    void stepEntry(Entry& e, float dt);

    std::vector<std::unique_ptr<Entry>> m_entries;
    bool m_updating = false;
};

} // namespace engine

#pragma once
// Runs the actions of all nodes once a frame (after the scheduler). It retains each running action until
// it is done or removed; adding and removing actions (of any node) from inside an action is safe.
#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/base/SmallObjectPool.h"

namespace engine {

class Action;
class Node;

class ActionManager {
  public:
    ActionManager();
    ~ActionManager();

    /// Starts `action` on `target`; a paused action waits until its target is resumed.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    /// Removes the first action of `target` with this tag.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    /// Steps every running action by `dt` seconds; finished actions are stopped and dropped.
    void update(float dt);

  private:
    struct Entry {
        Action* action;  // retained
        Node* target;
        bool removed;
        bool fresh;  // added during the current update
    };
    bool isTargetPaused(const Node* target) const;
    void markRemoved(Entry& entry);
    void sweep();

    std::vector<Entry> entries_;
    // Its entries come from the pool: a node's entry is made when its first action starts and dropped
    // with its actions, a banner's labels each time.
    std::unordered_map<const Node*, bool, std::hash<const Node*>, std::equal_to<const Node*>,
                       PoolAllocator<std::pair<const Node* const, bool>>>
        paused_;
    bool updating_ = false;
};

}  // namespace engine

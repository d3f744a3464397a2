/*
 * Keeps one flat list of retained actions with their targets and steps them in update(). Removal
 * has two stages: markRemoved() stops and releases the action at once, and sweep() erases its
 * entry later, waiting while an update runs so that the loop's indices stay valid. Pausing is
 * recorded per target, apart from the entries, so it covers every action of that node.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/node/Node.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    // Marked entries have already given up their reference. The others are released without a call
    // to stop().
    for (Entry& entry : entries_)
        if (!entry.removed) entry.action->release();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    // The argument counts only for a target with no record yet; otherwise the recorded state wins,
    // so an action added to a paused node waits as well.
    if (paused_.find(target) == paused_.end()) paused_[target] = paused;
    action->retain();
    entries_.push_back({action, target, false, updating_});
    action->startWithTarget(target);
}

void ActionManager::markRemoved(Entry& entry) {
    if (entry.removed) return;
    // Set before stop() and release(), so a removal reached from inside them skips this entry and
    // the action is not released twice. The entry is not touched after stop(), since the list
    // could have been reallocated by then.
    entry.removed = true;
    Action* action = entry.action;
    action->stop();
    action->release();
}

void ActionManager::removeAction(Action* action) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].removed && entries_[i].action == action) {
            markRemoved(entries_[i]);
            break;
        }
    sweep();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].removed && entries_[i].target == target && entries_[i].action->getTag() == tag) {
            markRemoved(entries_[i]);
            break;
        }
    sweep();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].removed && entries_[i].target == target && entries_[i].action->getTag() == tag)
            markRemoved(entries_[i]);
    sweep();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].removed && entries_[i].target == target) markRemoved(entries_[i]);
    // Dropping the record lets the next action added to this node set the paused state afresh.
    paused_.erase(target);
    sweep();
}

void ActionManager::removeAllActions() {
    for (size_t i = 0; i < entries_.size(); ++i) markRemoved(entries_[i]);
    paused_.clear();
    sweep();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const Entry& entry : entries_)
        if (!entry.removed && entry.target == target && entry.action->getTag() == tag) return entry.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return size_t(std::count_if(entries_.begin(), entries_.end(),
                                [&](const Entry& e) { return !e.removed && e.target == target; }));
}

size_t ActionManager::getNumberOfRunningActions() const {
    return size_t(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.removed; }));
}

void ActionManager::pauseTarget(Node* target) {
    // Creates a record even for a node without actions, so those added later start out paused.
    paused_[target] = true;
}

void ActionManager::resumeTarget(Node* target) {
    auto it = paused_.find(target);
    if (it != paused_.end()) it->second = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    auto it = paused_.find(target);
    return it != paused_.end() && it->second;
}

void ActionManager::sweep() {
    if (updating_) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.removed; }),
                   entries_.end());
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Entries are only marked while updating; indices stay valid, new entries are appended.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].removed || entries_[i].fresh || isTargetPaused(entries_[i].target)) continue;
        Action* action = entries_[i].action;
        action->retain();  // the step may remove the action (and its target)
        action->step(dt);
        // The entry is looked up by index again because the step may have added actions and moved
        // the list. An action removed during its own step is already marked.
        if (!entries_[i].removed && action->isDone()) markRemoved(entries_[i]);
        action->release();
    }
    // Actions added during this pass become eligible now and take their first step in the next
    // update().
    for (Entry& entry : entries_) entry.fresh = false;
    updating_ = false;
    sweep();
}

}  // namespace engine

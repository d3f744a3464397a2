/*
 * Implements the scene graph element: a tree of reference-counted nodes that is entered, drawn,
 * left and torn down from the top. Adding a child retains it, stamps its arrival number and, under
 * a running parent, enters it at once; sorting waits until something needs the order. Setters that
 * alter the picture call markContentChanged() only when a value differs, and opacity and colour
 * are pushed down the tree when set, so drawing need not look upward. Actions, callbacks and
 * listeners live in the director's services, keyed by the node, and running_ decides whether new
 * actions and callbacks start paused.
 */
#include "engine/node/Node.h"

#include <algorithm>
#include <cassert>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/node/ContentChange.h"
#include "engine/node/Director.h"
#include "engine/node/Scene.h"
#include "engine/node/Scheduler.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
// Shared by all nodes and only ever increased, so no two siblings carry the same number and equal
// z orders always have a definite order.
uint64_t nextArrival = 1;
}

Node::Node() = default;

Node* Node::create() {
    Node* node = new Node();
    // init() is virtual, so it has to run after construction, when overrides are reachable. A node
    // that fails is deleted directly, as it has not yet been handed to the autorelease pool.
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool Node::init() {
    return true;
}

Node::~Node() {
    // A child may outlive this node if someone else retains it, so its parent pointer is cleared
    // before the release; otherwise it would point at freed memory.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    // Asks for an existing director only: a node destroyed after the director is gone must not
    // build a new one. The services know the node by its address, so their entries have to go
    // before the memory does.
    if (Director* director = Director::getInstanceIfExists()) {
        director->getActionManager()->removeAllActionsFromTarget(this);
        director->getScheduler()->unscheduleAllForTarget(this);
        director->getEventDispatcher()->removeEventListenersForTarget(this);
    }
}

// --- place, size and look ---------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    // The comparison must come before the assignment, or no change would ever be seen.
    // transformChanged() runs even for an equal value, so overrides have to tolerate repeated
    // calls.
    if (position_.x != position.x || position_.y != position.y) markContentChanged();
    position_ = position;
    transformChanged();
}

void Node::getPosition(float* x, float* y) const {
    if (x) *x = position_.x;
    if (y) *y = position_.y;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchorPoint_.x != anchor.x || anchorPoint_.y != anchor.y) markContentChanged();
    anchorPoint_ = anchor;
    transformChanged();
}

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height);
}

void Node::setContentSize(const Size& size) {
    if (contentSize_.width != size.width || contentSize_.height != size.height) markContentChanged();
    contentSize_ = size;
    // Size counts as a transform property because the anchor in points is a fraction of it: a new
    // size shifts the picture unless the anchor is (0,0).
    transformChanged();
}

void Node::setScale(float scale) {
    if (scaleX_ != scale || scaleY_ != scale) markContentChanged();
    scaleX_ = scaleY_ = scale;
    transformChanged();
}

void Node::setScale(float scaleX, float scaleY) {
    if (scaleX_ != scaleX || scaleY_ != scaleY) markContentChanged();
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    transformChanged();
}

void Node::setScaleX(float scaleX) {
    if (scaleX_ != scaleX) markContentChanged();
    scaleX_ = scaleX;
    transformChanged();
}

void Node::setScaleY(float scaleY) {
    if (scaleY_ != scaleY) markContentChanged();
    scaleY_ = scaleY;
    transformChanged();
}

void Node::setRotation(float degrees) {
    if (rotation_ != degrees) markContentChanged();
    rotation_ = degrees;
    transformChanged();
}

void Node::setVisible(bool visible) {
    if (visible_ != visible) markContentChanged();
    visible_ = visible;
}

void Node::setOpacity(uint8_t opacity) {
    if (opacity != opacity_) markContentChanged();
    opacity_ = opacity;
    // 255 is the neutral factor, used when there is no parent or the parent does not cascade.
    uint8_t parentOpacity = (parent_ && parent_->cascadeOpacity_) ? parent_->displayedOpacity_ : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Adding 127 before dividing rounds to the nearest value: 128 under a parent at 129 gives
    // (16512 + 127) / 255 = 65, where plain division would give 64. A parent at 255 leaves the
    // opacity exact.
    const uint8_t displayed = uint8_t((unsigned(opacity_) * unsigned(parentOpacity) + 127) / 255);
    if (displayed != displayedOpacity_) markContentChanged();
    displayedOpacity_ = displayed;
    // Without cascading, the children's displayed values do not depend on this node, so the walk
    // stops here.
    if (cascadeOpacity_)
        for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (cascadeOpacity_ == enabled) return;
    markContentChanged();
    cascadeOpacity_ = enabled;
    // The children still hold values worked out under the old setting. Switching off passes 255,
    // which brings each back to its own opacity.
    for (Node* child : children_) child->updateDisplayedOpacity(enabled ? displayedOpacity_ : 255);
}

void Node::setColor(const Color3B& color) {
    if (color.r != color_.r || color.g != color_.g || color.b != color_.b) markContentChanged();
    color_ = color;
    Color3B parentColor = (parent_ && parent_->cascadeColor_) ? parent_->displayedColor_ : Color3B::WHITE;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Each channel is multiplied and rounded as opacity is, so a white parent leaves the colour
    // unchanged.
    const Color3B displayed(uint8_t((unsigned(color_.r) * parentColor.r + 127) / 255),
                            uint8_t((unsigned(color_.g) * parentColor.g + 127) / 255),
                            uint8_t((unsigned(color_.b) * parentColor.b + 127) / 255));
    if (displayed.r != displayedColor_.r || displayed.g != displayedColor_.g ||
        displayed.b != displayedColor_.b)
        markContentChanged();
    displayedColor_ = displayed;
    if (cascadeColor_)
        for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (cascadeColor_ == enabled) return;
    markContentChanged();
    cascadeColor_ = enabled;
    for (Node* child : children_) child->updateDisplayedColor(enabled ? displayedColor_ : Color3B::WHITE);
}

// Needed when a node gains a parent: its displayed values were computed without one, and both
// updates carry the result on to cascading descendants.
void Node::refreshDisplayedFromParent() {
    updateDisplayedOpacity((parent_ && parent_->cascadeOpacity_) ? parent_->displayedOpacity_ : 255);
    updateDisplayedColor((parent_ && parent_->cascadeColor_) ? parent_->displayedColor_ : Color3B::WHITE);
}

void Node::setLocalZOrder(int z) {
    if (z != localZOrder_) markContentChanged();
    if (parent_) {
        // The parent has to do this, since its list becomes unsorted. Even an unchanged z gives
        // the child a new arrival number and so moves it after its siblings of equal z.
        parent_->reorderChild(this, z);
    } else {
        localZOrder_ = z;
    }
}

// --- tree -----------------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    // Null is tested before the fields are read and then passed on, so that the three-argument
    // overload alone deals with it.
    addChild(child, child ? child->localZOrder_ : 0, child ? child->tag_ : INVALID_TAG);
}

void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child ? child->tag_ : INVALID_TAG);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    assert(child && "addChild of null");
    assert((!child || !child->parent_) && "child already has a parent");
    // Where asserts are compiled out, a bad call is ignored here and leaves the child and the tree
    // unchanged.
    if (!child || child->parent_ || child == this) return;
    child->tag_ = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    assert(child && "addChild of null");
    assert((!child || !child->parent_) && "child already has a parent");
    if (!child || child->parent_ || child == this) return;
    // The child keeps the tag it had; this overload sets only the name.
    child->name_ = name;
    insertChild(child, localZOrder);
}

void Node::insertChild(Node* child, int z) {
    markContentChanged();
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = z;
    child->orderOfArrival_ = nextArrival++;
    children_.push_back(child);
    childrenSorted_ = false;
    // Comes after parent_ is set, which it reads, and before onEnter(), so that the handlers
    // already see the final displayed opacity and colour.
    child->refreshDisplayedFromParent();
    // A running parent has already had its own enter calls, so the child gets both here. Otherwise
    // it waits for the parent's onEnter().
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    markContentChanged();
    // The child is still in the list with parent_ set while these handlers run, so they can reach
    // the parent and the scene.
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // onExit may have removed the child already.
    auto it = std::find(children_.begin(), children_.end(), child);
    // The release below balances the retain in insertChild(), so it must happen once only; a
    // nested removal that got there first has already done it. Erasing keeps the remaining order,
    // so childrenSorted_ can stay as it is.
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    // Removes one child at most: the first match in drawing order.
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

// The list is read afresh on each pass instead of being iterated, because exit handlers may change
// it while a child is detached.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!children_.empty()) detachChild(children_.back(), cleanup);
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    markContentChanged();
    child->localZOrder_ = localZOrder;
    // A fresh number places the child after the siblings that already have this z, as if it had
    // just been added.
    child->orderOfArrival_ = nextArrival++;
    childrenSorted_ = false;
}

void Node::sortAllChildren() const {
    if (childrenSorted_) return;
    // Sorted in place by insertion, stable like std::stable_sort but without its scratch buffer (one
    // heap allocation every time a child comes): the children are nearly in order, one or a few added
    // or moved since the last sort.
    auto before = [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    };
    // Takes each child and shifts larger ones right until it fits. With z orders 0, 0, 5 and a
    // newcomer at 0, only the 5 moves, giving 0, 0, 0, 5 with the newcomer third.
    for (size_t i = 1; i < children_.size(); ++i) {
        Node* child = children_[i];
        size_t j = i;
        for (; j > 0 && before(child, children_[j - 1]); --j) children_[j] = children_[j - 1];
        children_[j] = child;
    }
    childrenSorted_ = true;
}

Node* Node::getChildByTag(int tag) const {
    // Sorting first makes "first child" mean first in drawing order, whatever the list looked like
    // before.
    sortAllChildren();
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    sortAllChildren();
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

const std::vector<Node*>& Node::getChildren() const {
    sortAllChildren();
    // This is the live list, not a copy: adding or removing children while iterating over it
    // invalidates the iteration.
    return children_;
}

Scene* Node::getScene() const {
    const Node* node = this;
    while (node->parent_) node = node->parent_;
    // The topmost ancestor need not be a scene; for a detached subtree the cast yields null.
    return dynamic_cast<Scene*>(const_cast<Node*>(node));
}

// --- space conversion -------------------------------------------------------------------------------

AffineTransform Node::getNodeToParentTransform() const {
    // The rightmost transform applies first: anchor shift, scale, rotation, then position. For
    // position (100,50), size 40x20, anchor (0.5,0.5) and scale 2, the corner (0,0) goes to
    // (-20,-10), (-40,-20) and finally (60,30). The rotation is negated because degrees count
    // clockwise while y points up. The draw offset is left out on purpose of placement; visit()
    // adds it.
    Vec2 anchor = getAnchorPointInPoints();
    AffineTransform t = AffineTransform::translation(position_.x, position_.y);
    if (rotation_ != 0.0f) t = t.concat(AffineTransform::rotation(-degreesToRadians(rotation_)));
    t = t.concat(AffineTransform::scaling(scaleX_, scaleY_));
    return t.concat(AffineTransform::translation(-anchor.x, -anchor.y));
}

AffineTransform Node::getParentToNodeTransform() const {
    return getNodeToParentTransform().invert();
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor's transform goes in front, so the node's own applies first. Nothing is cached:
    // every call walks up to the root.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().invert();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // For a 40x20 node anchored at its centre, the node-space point (20,10) becomes (0,0).
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

bool Node::boundingBoxInWorldContains(const Vec2& at) const {
    const Rect box = getBoundingBox();
    const Vec2 far = box.origin + Vec2(box.size.width, box.size.height);
    const Vec2 a = parent_ ? parent_->convertToWorldSpace(box.origin) : box.origin;
    const Vec2 b = parent_ ? parent_->convertToWorldSpace(far) : far;
    // A mirrored parent swaps the corners, hence min and max: a box from x 10 to 30 under an x
    // scale of -1 at the origin spans -30 to -10.
    return std::min(a.x, b.x) <= at.x && at.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= at.y &&
           at.y <= std::max(a.y, b.y);
}

// --- actions --------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // An action given to a node outside the running scene is added paused; resume() in onEnter()
    // sets it going.
    getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAction(Action* action) {
    // Only the action is passed, not this node, unlike the calls by tag below.
    getActionManager()->removeAction(action);
}
void Node::stopActionByTag(int tag) {
    getActionManager()->removeActionByTag(tag, this);
}
void Node::stopAllActionsByTag(int tag) {
    getActionManager()->removeAllActionsByTag(tag, this);
}
void Node::stopAllActions() {
    getActionManager()->removeAllActionsFromTarget(this);
}
Action* Node::getActionByTag(int tag) const {
    return getActionManager()->getActionByTag(tag, this);
}
size_t Node::getNumberOfRunningActions() const {
    return getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- scheduled callbacks ----------------------------------------------------------------------------

void Node::schedule(const Callback& callback, const std::string& key) {
    // An interval of 0 means every frame. As with actions, the callback starts paused while the
    // node is not running.
    getScheduler()->schedule(callback, this, 0.0f, Scheduler::REPEAT_FOREVER, 0.0f, !running_, key);
}

void Node::schedule(const Callback& callback, float interval, const std::string& key) {
    getScheduler()->schedule(callback, this, interval, Scheduler::REPEAT_FOREVER, 0.0f, !running_, key);
}

void Node::schedule(const Callback& callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    getScheduler()->schedule(callback, this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(const Callback& callback, float delay, const std::string& key) {
    // A repeat count of 0 means no extra calls after the first.
    getScheduler()->schedule(callback, this, 0.0f, 0, delay, !running_, key);
}

void Node::unschedule(const std::string& key) {
    getScheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return getScheduler()->isScheduled(key, const_cast<Node*>(this));
}

void Node::unscheduleAllCallbacks() {
    getScheduler()->unscheduleAllForTarget(this);
}

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    // The lambda holds a plain pointer, which does not keep the node alive; the destructor's
    // unscheduling is what stops later calls. It calls update() virtually, so overrides are
    // reached.
    getScheduler()->scheduleUpdate(this, priority, !running_, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    getScheduler()->unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::pause() {
    // Affects this node alone. Children are paused by their own onExit().
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
    getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    // onEnter() calls this, so a node paused by hand before entering the scene runs again once it
    // enters.
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
    getEventDispatcher()->resumeEventListenersForTarget(this);
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    // Iterates over a copy because cleanup() is virtual and an override may change the list. Event
    // listeners are not removed here; the destructor does that.
    std::vector<Node*> children = children_;
    for (Node* child : children) child->cleanup();
}

// --- life cycle -----------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter, so that a child added by one of their handlers is entered by
    // insertChild(). The check on running_ below then keeps it from entering twice.
    running_ = true;
    resume();
    sortAllChildren();
    std::vector<Node*> children = children_;
    // Handlers may remove siblings. The extra retain keeps every pointer in the copy valid until
    // its turn, when the parent check skips those that have left.
    for (Node* child : children) child->retain();
    for (Node* child : children) {
        if (child->parent_ == this && !child->running_) child->onEnter();
        child->release();
    }
}

void Node::onEnterTransitionDidFinish() {
    std::vector<Node*> children = children_;
    for (Node* child : children) child->retain();
    for (Node* child : children) {
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
        child->release();
    }
}

void Node::onExitTransitionDidStart() {
    std::vector<Node*> children = children_;
    for (Node* child : children) child->retain();
    for (Node* child : children) {
        if (child->parent_ == this) child->onExitTransitionDidStart();
        child->release();
    }
}

void Node::onExit() {
    std::vector<Node*> children = children_;
    for (Node* child : children) child->retain();
    for (Node* child : children) {
        if (child->parent_ == this && child->running_) child->onExit();
        child->release();
    }
    // Follows the children's exit, so they leave while this node is still running. Clearing
    // running_ makes actions and callbacks added from now on start paused.
    pause();
    running_ = false;
}

// --- drawing --------------------------------------------------------------------------------------

void Node::draw(Renderer&, const AffineTransform&) {}

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    // Hides the whole subtree, but only from drawing: actions and callbacks go on.
    if (!visible_) return;
    AffineTransform transform = parentTransform;
    // Applied outside the node's own transform, so the offset is in the parent's units and is not
    // scaled or rotated by this node. Children inherit it through the transform passed to them.
    if (drawOffset_.x != 0.0f || drawOffset_.y != 0.0f)
        transform = transform.concat(AffineTransform::translation(drawOffset_.x, drawOffset_.y));
    transform = transform.concat(getNodeToParentTransform());
    // The loop below stops at the first z that is not negative, so it relies on sorted children.
    // With z orders -1, 0 and 3, the order is -1, this node, 0, 3.
    sortAllChildren();
    size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i)
        children_[i]->visit(renderer, transform);
    draw(renderer, transform);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, transform);
}

// --- engine services --------------------------------------------------------------------------------

Scheduler* Node::getScheduler() const {
    // Unlike the lookup in the destructor, this creates the director if there is none yet.
    return Director::getInstance()->getScheduler();
}
ActionManager* Node::getActionManager() const {
    return Director::getInstance()->getActionManager();
}
EventDispatcher* Node::getEventDispatcher() const {
    return Director::getInstance()->getEventDispatcher();
}

}  // namespace engine

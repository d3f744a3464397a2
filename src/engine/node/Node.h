#pragma once
// The element of the scene graph. A node has a place in its parent (position of its anchor point, in the
// parent's space, points), a content size, scale (a negative factor mirrors), rotation (degrees, positive
// clockwise), opacity and colour, a local z order among its siblings (equal z keeps insertion order) and a
// tag and name. A node owns (retains) its children. Actions, scheduled callbacks and event listeners
// bound to a node run only while it is in the running scene, pause when it leaves and end when it is
// cleaned up or destroyed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class Touch;

class Node : public Ref {
  public:
    /// Tag of a node or action that has none.
    static constexpr int INVALID_TAG = -1;

    /// A new, initialised, autoreleased node; null if init() fails.
    static Node* create();
    /// Second construction step; derived classes call the base version first. Returns false on failure.
    virtual bool init();
    ~Node() override;

    // --- place, size and look -------------------------------------------------------------------------
    /// Position of the anchor point in the parent's space (points).
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void getPosition(float* x, float* y) const;
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    /// Where the node's picture and its children are drawn, relative to its position (points). Only the
    /// drawing moves: position, bounding box, touches and node-space conversions keep the position.
    void setDrawOffset(const Vec2& offset) { drawOffset_ = offset; }
    const Vec2& getDrawOffset() const { return drawOffset_; }

    /// Anchor as a fraction of the content size: (0,0) bottom-left, (0.5,0.5) centre. Plain nodes, layers
    /// and scenes default to (0,0); sprites, labels and buttons to (0.5,0.5).
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    /// The anchor in the node's own space (points).
    Vec2 getAnchorPointInPoints() const;

    /// Untransformed size of the node's content (points).
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    /// Uniform scale.
    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    /// The x scale (the uniform scale when both are equal).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    /// Rotation in degrees, positive clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }

    /// Opacity 0 (transparent) .. 255 (opaque).
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    /// Opacity actually drawn: the own opacity times the parent's displayed opacity when the parent
    /// cascades its opacity.
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    /// When enabled, the children's displayed opacity is multiplied by this node's.
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }

    /// Tint multiplied into what the node draws (white leaves it unchanged).
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return color_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    /// Opaque pointer for the owner's use; never touched by the engine.
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

    /// Local z order among siblings: higher is drawn later (in front); equal z keeps insertion order.
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }

    // --- tree ---------------------------------------------------------------------------------------
    /// Adds and retains `child` with its current local z order (or `z`) and tag (or `tag`). A child that
    /// already has a parent is not added.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    /// Detaches and releases `child`; with `cleanup` its actions and callbacks (and its subtree's) end.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);
    /// Changes a child's local z order (it goes behind the siblings that share the new z).
    virtual void reorderChild(Node* child, int localZOrder);

    /// First child with this tag, or null.
    Node* getChildByTag(int tag) const;
    /// First child with this name, or null.
    Node* getChildByName(const std::string& name) const;
    /// The children sorted by local z order (stable): the order they are drawn in.
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    /// The scene this node belongs to, or null.
    Scene* getScene() const;
    /// True between onEnter and onExit: the node is part of the running scene.
    bool isRunning() const { return running_; }

    // --- space conversion -----------------------------------------------------------------------------
    /// From the node's space to its parent's (points).
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    /// From the node's space to the scene's (world) space.
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    /// A world point in this node's space (origin at the node's bottom-left corner).
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    /// As above, but relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    /// The touch's location in this node's space.
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    /// The transformed content rectangle in the parent's space (points).
    virtual Rect getBoundingBox() const;
    /// True when the world point lies inside or on the bounding box carried into world space (its two
    /// opposite corners through the parent's transform).
    bool boundingBoxInWorldContains(const Vec2& worldPoint) const;

    // --- actions --------------------------------------------------------------------------------------
    /// Starts `action` on this node (the action manager retains it). Returns the action.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    void stopAllActions();
    /// A running action with this tag, or null.
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- scheduled callbacks (seconds) ----------------------------------------------------------------
    using Callback = std::function<void(float dt)>;
    /// Calls `callback` every frame with the frame's delta time, under `key`.
    void schedule(const Callback& callback, const std::string& key);
    /// Calls `callback` every `interval` seconds (time accumulates across frames), under `key`.
    void schedule(const Callback& callback, float interval, const std::string& key);
    /// `repeat` extra calls after the first (REPEAT_FOREVER for no end), the first after `delay`.
    void schedule(const Callback& callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    /// Calls `callback` once after `delay` seconds (0: on the next frame).
    void scheduleOnce(const Callback& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    /// Ends every callback of this node, update() included.
    void unscheduleAllCallbacks();
    /// Calls the virtual update(dt) every frame.
    void scheduleUpdate();
    /// Lower priorities run first; the default is 0.
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    /// Per-frame hook enabled by scheduleUpdate(); `dt` in seconds.
    virtual void update(float dt);

    /// Pauses (resumes) this node's actions, callbacks and event listeners.
    virtual void pause();
    virtual void resume();
    /// Stops this node's and its subtree's actions and callbacks for good.
    virtual void cleanup();

    // --- life cycle -----------------------------------------------------------------------------------
    /// The node entered the running scene (children follow after it).
    virtual void onEnter();
    /// Called after onEnter once the node is fully on screen.
    virtual void onEnterTransitionDidFinish();
    /// Called before onExit when the node is about to leave the screen.
    virtual void onExitTransitionDidStart();
    /// The node left the running scene (children first).
    virtual void onExit();

    // --- drawing --------------------------------------------------------------------------------------
    /// Draws this node's own content; `transform` maps the node's space to the screen (points, y up).
    virtual void draw(Renderer& renderer, const AffineTransform& transform);
    /// Draws the node and its children in z order: children with negative z, the node, then the rest.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform);

    // --- engine services -----------------------------------------------------------------------------
    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;
    EventDispatcher* getEventDispatcher() const;

  protected:
    Node();
    /// Recomputes displayed opacity and colour from the parent's and spreads them to cascading children.
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    /// Sorts the children by z order if a change left them unsorted.
    void sortAllChildren() const;
    /// Called when the transform-related properties change (position, scale, rotation, anchor, size).
    virtual void transformChanged() {}

  private:
    void insertChild(Node* child, int z);
    void detachChild(Node* child, bool cleanup);
    void refreshDisplayedFromParent();

    Vec2 position_;
    Vec2 drawOffset_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    uint8_t displayedOpacity_ = 255;
    bool cascadeOpacity_ = false;
    Color3B color_;
    Color3B displayedColor_;
    bool cascadeColor_ = false;
    int tag_ = INVALID_TAG;
    std::string name_;
    void* userData_ = nullptr;
    int localZOrder_ = 0;
    uint64_t orderOfArrival_ = 0;
    mutable std::vector<Node*> children_;
    mutable bool childrenSorted_ = true;
    Node* parent_ = nullptr;
    bool running_ = false;
};

}  // namespace engine

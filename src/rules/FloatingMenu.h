#pragma once
// One on-screen action button (kick, confirm, help) that can be tapped or dragged around. A tap
// announces its telegram kind as the game mode requires; a drag of more than a third of its width moves
// it instead.
#include "engine/base/Types.h"
#include "engine/input/Menu.h"
#include "framework/MessageDispatcher.h"
#include "framework/Telegram.h"

class BaseLayer;
class Field;

namespace engine {
class Event;
class Touch;
}  // namespace engine

class FloatingMenu : public engine::Menu {
  public:
    /// Scale of the pressed button relative to its base scale.
    static constexpr float SCALE_FACTOR_CLICK = 0.95f;

    /// Stores the arguments, enables touch and autoreleases the menu.
    FloatingMenu(Telegram::MESSAGE_TYPE type, int tag, BaseLayer* layer, Field* field);
    ~FloatingMenu() override;
    /// Allocates and constructs one (autoreleased).
    static FloatingMenu* create(Telegram::MESSAGE_TYPE type, int tag, BaseLayer* layer, Field* field);

    /// Swallowing single-touch listener with this node's scene-graph priority.
    void enableTouch();
    /// The visible button's bounding box contains the point (x through the layer in connected modes).
    bool isTouchingMe(float x, float y);
    /// Button drawn at baseScale × SCALE_FACTOR_CLICK.
    void scaleIn();
    /// Button back at baseScale.
    void scaleOut();

    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    /// A tap announces `type`: onMenuButtonClick in training, host message and broadcast in connected
    /// modes, a broadcast otherwise. A drag announces nothing.
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual void onTouchCancelled(engine::Touch* touch, engine::Event* event);

    Telegram::MESSAGE_TYPE type;                   ///< what a tap announces
    int tag;                                       ///< tag of the button child
    bool dragging = false;                         ///< the current touch has become a drag
    float baseScale = 1.0f;                        ///< set by BaseLayer::addButton
    engine::Vec2 touchStart;                       ///< layer node space, points
    engine::Vec2 touchPosition;                    ///< layer node space, points
    engine::Vec2 dragDelta;                        ///< touchStart − touchPosition before the drag started
    float dragDistance = 0;                        ///< length of dragDelta
    float minX = 0, maxX = 0, minY = 0, maxY = 0;  ///< clamping bounds of the button's centre
    engine::Node* button = nullptr;                ///< the child with `tag`, looked up at each touch start
    BaseLayer* layer;                              ///< not owned
    MessageDispatcher* dispatcher = nullptr;       ///< the layer's; set by BaseLayer::addButton; not owned
    Field* field;                                  ///< not owned
};

#pragma once
// A full-screen container of menu items at the origin (position (0,0), anchor (0,0), content size =
// window size; opacity cascades to the items). While enabled it claims touches that begin on a visible,
// enabled item (swallowing them), selects it while the touch stays on it and activates it when the touch
// ends there. Subclasses may replace this handling with their own listener (setEnabled(false)).
#include <vector>

#include "engine/node/Node.h"

namespace engine {

class Event;
class EventListenerTouchOneByOne;
class MenuItem;
class Touch;

class Menu : public Node {
  public:
    static Menu* create();
    static Menu* createWithItem(MenuItem* item);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool init() override;
    ~Menu() override;

    /// Adds an item (any node may be added; only MenuItems react).
    void addChild(Node* child, int localZOrder, int tag) override;
    using Node::addChild;
    /// Enables (disables) the built-in touch handling.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    /// Places the items in a row (column) centred on the menu's centre, `padding` points apart.
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVerticallyWithPadding(float padding);

    void onEnter() override;
    void onExit() override;

  protected:
    Menu() = default;

  private:
    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchMoved(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);
    void onTouchCancelled(Touch* touch, Event* event);
    MenuItem* itemForTouch(Touch* touch) const;

    EventListenerTouchOneByOne* listener_ = nullptr;
    MenuItem* selectedItem_ = nullptr;
    bool enabled_ = true;
};

}  // namespace engine

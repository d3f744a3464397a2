/*
 * Turns single touches into selecting and activating menu items, and lays items out in rows or
 * columns. init() registers one swallowing touch listener whose callbacks lead to the four touch
 * handlers. These share selectedItem_: a beginning touch sets it, moves change it, and an end or
 * cancellation clears it. Leaving the scene clears it too, so no item stays highlighted.
 */
#include "engine/input/Menu.h"

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/MenuItem.h"
#include "engine/input/Touch.h"
#include "engine/node/Director.h"

namespace engine {

Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::createWithItem(MenuItem* item) {
    return createWithArray({item});
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    Menu* menu = new Menu();
    if (!menu->init()) {
        delete menu;
        return nullptr;
    }
    // Null entries are skipped, so createWithItem(nullptr) gives an empty menu.
    for (MenuItem* item : items)
        if (item) menu->addChild(item);
    menu->autorelease();
    return menu;
}

bool Menu::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ZERO);
    setPosition(Vec2::ZERO);
    setContentSize(Director::getInstance()->getWinSize());
    setCascadeOpacityEnabled(true);
    listener_ = EventListenerTouchOneByOne::create();
    // The menu holds its own reference besides the dispatcher's, and the destructor releases it.
    // The lambdas below capture a plain this, which doesn't retain the menu, so no ownership cycle
    // arises.
    listener_->retain();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
    return true;
}

Menu::~Menu() {
    // listener_ is still null when Node::init() failed and createWithArray() deletes the menu.
    if (listener_) listener_->release();
}

void Menu::addChild(Node* child, int localZOrder, int tag) {
    Node::addChild(child, localZOrder, tag);
}

// Starting at -padding cancels the padding added after the last item. Widths 100 and 50 with
// padding 10 give 160; in a menu 960 wide, x starts at 400 and the centres land at 450 and 535.
// Positions are item centres, which relies on the middle anchor set by MenuItem.
void Menu::alignItemsHorizontallyWithPadding(float padding) {
    float width = -padding;
    for (Node* child : getChildren()) width += child->getContentSize().width * child->getScaleX() + padding;
    float x = getContentSize().width * 0.5f - width * 0.5f;
    for (Node* child : getChildren()) {
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + w * 0.5f, getContentSize().height * 0.5f);
        x += w + padding;
    }
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    float height = -padding;
    for (Node* child : getChildren()) height += child->getContentSize().height * child->getScaleY() + padding;
    // Starts at the top edge and works down because y points up, so the first child ends up
    // highest.
    float y = getContentSize().height * 0.5f + height * 0.5f;
    for (Node* child : getChildren()) {
        float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(getContentSize().width * 0.5f, y - h * 0.5f);
        y -= h + padding;
    }
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    Vec2 local = convertToNodeSpace(touch->getLocation());
    const std::vector<Node*>& children = getChildren();
    // Goes from the last child to the first, so where items overlap the later child wins.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->getBoundingBox().containsPoint(local))
            return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    // While an item is selected, a further touch is refused and left for other listeners.
    if (!enabled_ || selectedItem_) return false;
    // A hidden ancestor hides the menu as well, so the whole parent chain is checked, not just
    // this node's own flag.
    for (const Node* node = this; node; node = node->getParent())
        if (!node->isVisible()) return false;
    selectedItem_ = itemForTouch(touch);
    if (!selectedItem_) return false;
    selectedItem_->selected();
    return true;
}

// Sliding off the item leaves selectedItem_ null while the touch stays claimed; sliding back, or
// onto another item, selects again.
void Menu::onTouchMoved(Touch* touch, Event*) {
    MenuItem* item = itemForTouch(touch);
    if (item == selectedItem_) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = item;
    if (selectedItem_) selectedItem_->selected();
}

void Menu::onTouchEnded(Touch*, Event*) {
    // The item's callback may remove the menu or the item, so both are held until this handler
    // returns. selectedItem_ is cleared before activation, so an onExit() triggered by the
    // callback finds nothing left to unselect.
    RefPtr<Menu> keep(this);
    MenuItem* item = selectedItem_;
    selectedItem_ = nullptr;
    if (item) {
        RefPtr<MenuItem> keepItem(item);
        item->unselected();
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch*, Event*) {
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
}

void Menu::onEnter() {
    Node::onEnter();
}

void Menu::onExit() {
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
    Node::onExit();
}

}  // namespace engine

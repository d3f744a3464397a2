/*
 * Shows a menu item as one of up to three child sprites stacked in the same place. Each state
 * change first updates the flags in MenuItem and then calls refresh(), which reads them to choose
 * the one visible sprite.
 */
#include "engine/input/MenuItemImage.h"

#include "engine/render/Sprite.h"

namespace engine {

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const Callback& callback) {
    return create(normalImage, selectedImage, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const Callback& callback) {
    Sprite* normal = Sprite::create(normalImage);
    // Checked before the item is allocated, so nothing needs cleaning up on this path.
    if (!normal) return nullptr;
    MenuItemImage* item = new MenuItemImage();
    if (!item->init()) {
        delete item;
        return nullptr;
    }
    item->normal_ = normal;
    item->selectedImage_ = selectedImage.empty() ? nullptr : Sprite::create(selectedImage);
    item->disabled_ = disabledImage.empty() ? nullptr : Sprite::create(disabledImage);
    item->setContentSize(normal->getContentSize());
    for (Sprite* sprite : {item->normal_, item->selectedImage_, item->disabled_}) {
        if (!sprite) continue;
        // The item's size is that of the normal picture, and a bottom-left anchor lines up every
        // picture with the same corner, even when their sizes differ.
        sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        item->addChild(sprite);
    }
    item->callback_ = callback;
    // Without this first call, all the loaded pictures would stay visible together until the next
    // state change.
    item->refresh();
    item->autorelease();
    return item;
}

// Disabled takes precedence over selected: a disabled item without a disabled picture shows the
// normal one, even while selected_ is true.
void MenuItemImage::refresh() {
    Sprite* shown = normal_;
    if (!enabled_ && disabled_)
        shown = disabled_;
    else if (enabled_ && selected_ && selectedImage_)
        shown = selectedImage_;
    for (Sprite* sprite : {normal_, selectedImage_, disabled_})
        if (sprite) sprite->setVisible(sprite == shown);
}

void MenuItemImage::selected() {
    MenuItem::selected();
    refresh();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    refresh();
}

void MenuItemImage::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    refresh();
}

}  // namespace engine

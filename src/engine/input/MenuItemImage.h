#pragma once
// A menu item shown as a picture: the normal one, the selected one while pressed, the disabled one when
// disabled. Content size = the normal picture.
#include <string>

#include "engine/input/MenuItem.h"

namespace engine {

class Sprite;

class MenuItemImage : public MenuItem {
  public:
    /// Null when the normal picture cannot be loaded; a missing selected (disabled) picture falls back to
    /// the normal one.
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const Callback& callback = nullptr);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, const Callback& callback);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    Sprite* getNormalImage() const { return normal_; }
    Sprite* getSelectedImage() const { return selectedImage_; }

  protected:
    MenuItemImage() = default;

  private:
    void refresh();
    Sprite* normal_ = nullptr;         // child
    Sprite* selectedImage_ = nullptr;  // child
    Sprite* disabled_ = nullptr;       // child
};

}  // namespace engine

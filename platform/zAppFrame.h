#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Window.h"

// The menu bar of a frame, built from a MENU resource.
class zMenu {
  public:
    zMenu() = default;
    explicit zMenu(const MenuTemplate& templ);

    bool has(int commandId) const;
    // on: enabled and not gray; off: disabled and gray.
    void enable(int commandId, bool on);
    bool isEnabled(int commandId) const;
    void check(int commandId, bool on);
    bool isChecked(int commandId) const;
    const std::vector<MenuItemState>& items() const { return items_; }
    // Called after every change of an item's state (the frame tells the display).
    void onChange(std::function<void()> handler) { onChange_ = std::move(handler); }

  private:
    void changed() const {
        if (onChange_) onChange_();
    }
    std::function<void()> onChange_;
    MenuItemState* find(int commandId);
    const MenuItemState* find(int commandId) const;
    std::vector<MenuItemState> items_;
};

// The application frame: title, menu, command dispatch, menu-select notifications and
// bands (panes) along its edges, such as the status line.
class zAppFrame : public Window {
  public:
    // menuId 0: no menu.
    zAppFrame(std::string title, int menuId);
    ~zAppFrame() override;

    zMenu& menu() { return menu_; }
    const zMenu& menu() const { return menu_; }

    // A menu command or accelerator; answers true when handled. Only enabled items
    // arrive here.
    virtual bool command(int commandId);
    // Menu-select notifications: the highlighted item's id, or closed = true when the menu
    // has closed (id 0 then). Several handlers may listen.
    void onMenuSelect(std::function<void(int commandId, bool closed)> handler);
    void menuSelected(int commandId, bool closed);

    // A band of fixed height along the bottom of the client area.
    zPane& addBottomBand(int paneId, int height);
    Size clientSize() const;
    // Fills a screen of the given size; the bands keep to the bottom.
    void fitScreen(Size screen);

    bool handleInput(const InputEvent& event, std::string* reason) override;
    WindowState describe() const override;
    void closeRequested() override;

  private:
    void layoutBands();
    zMenu menu_;
    std::vector<std::function<void(int, bool)>> menuSelect_;
    std::vector<std::pair<int, int>> bands_;  // pane id, height
};

// A top-level modeless window with one drawing pane filling it (text viewers). The user may
// size it and maximize it; the pane follows.
class zPopupFrame : public Window {
  public:
    zPopupFrame(Window* owner, WindowKind kind, std::string title, Rect rect);
    ~zPopupFrame() override { hide(); }
    zPane& pane() { return *pane_; }
    // Called when the user closes the window, before the layer destroys it.
    void onClose(std::function<void()> handler) { onClose_ = std::move(handler); }
    void closeRequested() override;

  protected:
    void sizeChanged() override;

  private:
    zPane* pane_;
    std::function<void()> onClose_;
};

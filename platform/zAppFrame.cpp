/*
 * The main frame turns a menu template into live item states and uses them as the gate for menu
 * commands: an event's command is delivered only if its item exists and is enabled. Bands are
 * stacked upward from the bottom edge and laid out again when one is added or the screen changes
 * size. The popup frame keeps a single pane as large as itself and leaves its destruction to the
 * application object.
 */
#include "platform/zAppFrame.h"

#include "platform/zApp.h"

namespace {

MenuItemState fromTemplate(const MenuItemTemplate& t) {
    MenuItemState s;
    s.id = t.id;
    s.text = t.text;
    s.separator = t.separator;
    s.enabled = !t.grayed;
    s.checked = t.checked;
    for (const auto& child : t.items) s.items.push_back(fromTemplate(child));
    return s;
}

MenuItemState* findIn(std::vector<MenuItemState>& items, int id) {
    for (auto& item : items) {
        // Only leaves match: an item with a submenu is searched through but is never the result,
        // even if it carries the id. With duplicate ids the first in depth-first order is taken.
        if (!item.separator && item.id == id && item.items.empty()) return &item;
        if (MenuItemState* found = findIn(item.items, id)) return found;
    }
    return nullptr;
}

Rect screenRect() {
    const Size s = zApp::exists() ? zApp::instance().screenSize() : Size{1024, 768};
    return Rect{0, 0, s.w, s.h};
}

}  // namespace

zMenu::zMenu(const MenuTemplate& templ) {
    for (const auto& item : templ.items) items_.push_back(fromTemplate(item));
}

MenuItemState* zMenu::find(int commandId) {
    // Id 0 finds nothing even if an item carries it, so has(0) is false and enabling it has no
    // effect.
    return commandId == 0 ? nullptr : findIn(items_, commandId);
}

const MenuItemState* zMenu::find(int commandId) const {
    return const_cast<zMenu*>(this)->find(commandId);
}

bool zMenu::has(int commandId) const {
    return find(commandId) != nullptr;
}

void zMenu::enable(int commandId, bool on) {
    MenuItemState* item = find(commandId);
    // Setting the state an item already has ends here, so repeated calls cause no display updates.
    if (!item || item->enabled == on) return;
    item->enabled = on;
    changed();
}

// An unknown id answers false just like a gray item; a caller that must tell them apart asks has()
// first, as translateAccelerator() does.
bool zMenu::isEnabled(int commandId) const {
    const MenuItemState* item = find(commandId);
    return item != nullptr && item->enabled;
}

void zMenu::check(int commandId, bool on) {
    MenuItemState* item = find(commandId);
    if (!item || item->checked == on) return;
    item->checked = on;
    changed();
}

bool zMenu::isChecked(int commandId) const {
    const MenuItemState* item = find(commandId);
    return item != nullptr && item->checked;
}

zAppFrame::zAppFrame(std::string title, int menuId)
    : Window(WindowKind::MainFrame, nullptr, std::move(title), screenRect()) {
    if (menuId != 0 && zApp::exists()) {
        if (const MenuTemplate* m = zApp::instance().resources().menu(menuId)) menu_ = zMenu(*m);
    }
    // The first frame built becomes the main window; later frames do not replace it.
    if (zApp::exists() && zApp::instance().mainWindow() == nullptr)
        zApp::instance().setMainWindow(this);
    // Set after the menu is assigned, because the assignment replaces the whole object, its
    // handler included.
    menu_.onChange([this] { notifyChanged(); });
}

zAppFrame::~zAppFrame() {
    // Hidden here while the menu still exists and describe() still resolves to this class, so the
    // closing report can include the menu.
    hide();
}

bool zAppFrame::command(int commandId) {
    (void)commandId;
    return false;
}

void zAppFrame::onMenuSelect(std::function<void(int, bool)> handler) {
    menuSelect_.push_back(std::move(handler));
}

void zAppFrame::menuSelected(int commandId, bool closed) {
    for (auto& h : menuSelect_) h(commandId, closed);
}

Size zAppFrame::clientSize() const {
    return Size{rect().w, rect().h};
}

zPane& zAppFrame::addBottomBand(int paneId, int height) {
    // The newest band goes last in the list and so lies lowest. Its pane starts with an empty
    // rectangle until layoutBands() places it.
    bands_.emplace_back(paneId, height);
    zPane& p = addPane(paneId, Rect{});
    layoutBands();
    return p;
}

void zAppFrame::fitScreen(Size screen) {
    // Moving comes first, since layoutBands() reads the new size through clientSize().
    move(Rect{0, 0, screen.w, screen.h});
    layoutBands();
}

void zAppFrame::layoutBands() {
    int bottom = clientSize().h;
    // Walks from the last band up. In a client area 400 high, bands of 20 and then 30 give the
    // second a top of 370 and the first a top of 350.
    for (auto it = bands_.rbegin(); it != bands_.rend(); ++it) {
        bottom -= it->second;
        if (zPane* p = pane(it->first)) p->setRect(Rect{0, bottom, clientSize().w, it->second});
    }
}

bool zAppFrame::handleInput(const InputEvent& event, std::string* reason) {
    using T = InputEvent::Type;
    if (event.type == T::MenuSelect) {
        // Highlighting a gray item is accepted, and command 0 reports that the menu has closed.
        if (event.command != 0 && !menu_.has(event.command)) {
            *reason = "there is no menu item " + std::to_string(event.command);
            return false;
        }
        menuSelected(event.command, event.command == 0);
        return true;
    }
    if (event.type == T::MenuCommand) {
        if (!menu_.has(event.command)) {
            *reason = "there is no menu item " + std::to_string(event.command);
            return false;
        }
        // Graying is what guards rights: a gray item's command is never delivered.
        if (!menu_.isEnabled(event.command)) {
            *reason = "menu item " + std::to_string(event.command) + " is gray";
            return false;
        }
        // The answer of command() is not passed on: an enabled item's event counts as handled
        // either way.
        command(event.command);
        return true;
    }
    return Window::handleInput(event, reason);
}

WindowState zAppFrame::describe() const {
    WindowState s = Window::describe();
    s.menu = menu_.items();
    return s;
}

// Does not hide the frame; it only asks the loops to end.
void zAppFrame::closeRequested() {
    if (zApp::exists()) zApp::instance().postQuit(0);
}

zPopupFrame::zPopupFrame(Window* owner, WindowKind kind, std::string title, Rect rect)
    : Window(kind, owner, std::move(title), rect) {
    pane_ = &addPane(1, Rect{0, 0, rect.w, rect.h});
    pane_->setBackground(Color::of(SysColor::Window));
    setSizable(true);
}

void zPopupFrame::sizeChanged() {
    pane_->setRect(Rect{0, 0, rect().w, rect().h});
}

void zPopupFrame::closeRequested() {
    // The handler runs while the window is still shown. destroyLater() then hides it, and an
    // adopted window is freed later, not inside this method.
    if (onClose_) onClose_();
    if (zApp::exists()) {
        zApp::instance().destroyLater(*this);
    } else {
        hide();
    }
}

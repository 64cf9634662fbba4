/*
 * Input events are taken from the display one at a time and routed to the window they name, or to
 * the last element of the stack, which is the active window. Modal runs nest another loop inside
 * the first, and all loops watch the same quit flag. Windows report being created, shown, hidden
 * and destroyed, which keeps the stack and the list of living windows in step. Closing an owned
 * window only hides and marks it; the object is freed when a later step of event dispatch collects
 * the marked ones.
 */
#include "platform/zApp.h"

#include <algorithm>

#include "platform/Spawn.h"
#include "platform/Window.h"
#include "platform/zAppFrame.h"

std::int16_t currentHelpContext = 0;

namespace {
zApp* theApp = nullptr;

bool isDialogKind(WindowKind kind) {
    return kind == WindowKind::Dialog || kind == WindowKind::Message ||
           kind == WindowKind::Progress;
}
}  // namespace

zApp::zApp(Display& display, ResourceSet resources)
    : display_(display), resources_(std::move(resources)), screen_(display.screenSize()) {
    theApp = this;
    currentHelpContext = 0;
    // Attached last, because the display may call describe() on its source once it has one, and
    // that reads the members set above.
    display_.attach(this);
}

zApp::~zApp() {
    // Windows the layer owns go first, while the stack still exists.
    for (auto& w : owned_) w->hide();
    owned_.clear();
    doomed_.clear();
    display_.attach(nullptr);
    // A second application object built meanwhile has taken the pointer over, and then it must
    // stay.
    if (theApp == this) theApp = nullptr;
}

zApp& zApp::instance() {
    return *theApp;
}

bool zApp::exists() {
    return theApp != nullptr;
}

// A failed load also drops the table loaded before: the pointer becomes null and
// translateAccelerator() lets each key through.
bool zApp::loadAccelerators(int tableId) {
    accelerators_ = resources_.accelerators(tableId);
    return accelerators_ != nullptr;
}

int zApp::runMessageLoop() {
    ++loopDepth_;
    while (!quit_) {
        const auto event = display_.nextEvent(true);
        if (!event) continue;
        dispatch(*event);
        // The loops in runModal() and pumpPending() do not make this call, so it waits until a
        // nested run has ended.
        reapFinishedPrograms();
    }
    --loopDepth_;
    return exitCode_;
}

void zApp::postQuit(int code) {
    // The first quit wins: after postQuit(3), the postQuit(0) sent at the end of input leaves the
    // exit code at 3.
    if (quit_) return;
    quit_ = true;
    exitCode_ = code;
}

void zApp::runModal(Window& window, const std::function<bool()>& ended) {
    // Disable the owner and the main window; enable again only what this run disabled.
    std::vector<Window*> disabled;
    for (Window* w : {window.owner(), static_cast<Window*>(main_)}) {
        // With a dialog opened from a dialog, the main window is already disabled, so the inner
        // run disables only the outer dialog. When the inner run ends, the main window stays
        // disabled for the outer one. The search keeps a main window that is also the owner from
        // being listed twice.
        if (w && w != &window && w->enabled() &&
            std::find(disabled.begin(), disabled.end(), w) == disabled.end()) {
            w->disable();
            disabled.push_back(w);
        }
    }
    ++loopDepth_;
    while (!quit_ && !ended()) {
        const auto event = display_.nextEvent(true);
        if (!event) continue;
        dispatch(*event);
    }
    --loopDepth_;
    for (Window* w : disabled) {
        if (isAlive(w)) w->enable();  // it may have been closed meanwhile
    }
    // The owner is read again after the loop, since windowDestroyed() may have given the window
    // another one. A window still disabled by an outer modal run is not activated.
    Window* back = window.owner() ? window.owner() : main_;
    if (back && back->isShown() && back->enabled()) activate(*back);
}

void zApp::pumpPending() {
    while (!quit_) {
        const auto event = display_.nextEvent(false);
        if (!event) break;
        dispatch(*event);
    }
}

void zApp::resizeScreen(Size size) {
    // Each side is raised on its own: 500 by 900 becomes 640 by 900.
    screen_ = Size{std::max(size.w, kMinScreen.w), std::max(size.h, kMinScreen.h)};
    if (main_) main_->fitScreen(screen_);
    // Dialogs, message boxes and progress windows stay centred on the screen they are shown on.
    for (Window* w : stack_) {
        const WindowKind kind = w->kind();
        if (kind == WindowKind::Dialog || kind == WindowKind::Message ||
            kind == WindowKind::Progress)
            w->centre();
    }
}

// True means the key is used up, even when a gray item made it do nothing, and dispatch() sends it
// no further. The main window gets the command even if a modeless window that is no dialog is
// active.
bool zApp::translateAccelerator(const InputEvent& event) {
    if (event.type != InputEvent::Type::KeyDown || !accelerators_ || !main_) return false;
    if (activeDialog() != nullptr || !main_->enabled()) return false;
    const int command = accelerators_->commandFor(event.key);
    if (command == 0) return false;
    // A gray menu item's accelerator does nothing.
    if (main_->menu().has(command) && !main_->menu().isEnabled(command)) return true;
    main_->command(command);
    return true;
}

void zApp::dispatch(const InputEvent& event) {
    if (event.type == InputEvent::Type::EndOfInput) {
        postQuit(0);
        return;
    }
    // The screen's size is no window's input: it holds while a dialog is up too.
    if (event.type == InputEvent::Type::Resize) {
        resizeScreen(event.size);
        return;
    }
    // Handle 0 stands for whichever window is active now. Hidden windows are not on the stack, so
    // their handles find nothing.
    Window* target = event.window == 0 ? activeWindow() : findWindow(event.window);
    if (!target && event.type == InputEvent::Type::KeyUp) return;  // its press closed the window
    if (!target) {
        display_.inputRefused(event,
                              event.window == 0 ? "no window is open" : "there is no such window");
        return;
    }
    // Tested before any activation, so a click on a window disabled by runModal() cannot raise it
    // above the dialog.
    if (!target->enabled()) {
        display_.inputRefused(event, "the window \"" + target->caption() + "\" is disabled");
        return;
    }
    if (target != activeWindow()) {
        // Keys go to the active window only; the release of a key whose press moved the
        // activation elsewhere is dropped.
        using T = InputEvent::Type;
        if (event.type == T::KeyUp) return;
        if (event.type == T::KeyDown || event.type == T::Char) {
            display_.inputRefused(event, "the window \"" + target->caption() + "\" is not active");
            return;
        }
        // Input other than keys, such as a mouse press, first brings its window to the top and is
        // then delivered to it.
        activate(*target);
    }
    // The command may have closed windows, so the target is not touched again on this path.
    if (translateAccelerator(event)) {
        collectGarbage();
        return;
    }
    // Help opens on the release of F1, and the release still goes on to the target window
    // afterwards.
    if (event.type == InputEvent::Type::KeyUp && event.key == KeyStroke{Key::F1, ModNone} &&
        activeDialog() != nullptr) {
        help(activeDialog(), currentHelpContext);
    }
    std::string reason;
    if (!target->handleInput(event, &reason)) display_.inputRefused(event, reason);
    collectGarbage();
}

Window& zApp::adopt(std::unique_ptr<Window> window) {
    owned_.push_back(std::move(window));
    // The reference is to the window itself, not to its slot in the vector, so it stays valid if
    // show() leads to another adoption and the vector grows.
    Window& w = *owned_.back();
    w.show();
    return w;
}

// The caller may be a method of this very window, as in zPopupFrame::closeRequested(), so the
// object has to survive the call. A window that is not in owned_ is only hidden, and a second
// request does not list it twice.
void zApp::destroyLater(Window& window) {
    window.hide();
    const bool owned = std::any_of(owned_.begin(), owned_.end(),
                                   [&](const auto& p) { return p.get() == &window; });
    if (owned && std::find(doomed_.begin(), doomed_.end(), &window) == doomed_.end())
        doomed_.push_back(&window);
}

void zApp::collectGarbage() {
    if (doomed_.empty()) return;
    std::vector<Window*> doomed;
    // windowDestroyed() erases from doomed_, so the loop walks a list of its own. Windows marked
    // during the loop wait for the next collection.
    doomed.swap(doomed_);
    for (Window* w : doomed) {
        std::erase_if(owned_, [w](const auto& p) { return p.get() == w; });
    }
}

Window* zApp::activeWindow() const {
    return stack_.empty() ? nullptr : stack_.back();
}

Window* zApp::findWindow(int handle) const {
    for (Window* w : stack_) {
        if (w->handle() == handle) return w;
    }
    return nullptr;
}

// Compares addresses without reading through the pointer, so runModal() can ask about a window
// that has since been destroyed.
bool zApp::isAlive(const Window* window) const {
    return std::find(known_.begin(), known_.end(), window) != known_.end();
}

Window* zApp::activeDialog() const {
    Window* w = activeWindow();
    return w && isDialogKind(w->kind()) ? w : nullptr;
}

void zApp::activate(Window& window) {
    if (!window.isShown()) return;
    const auto it = std::find(stack_.begin(), stack_.end(), &window);
    if (it == stack_.end()) return;
    // A window already on top keeps its place but still gets focusGained() and the display is
    // still told.
    if (it + 1 != stack_.end()) {
        stack_.erase(it);
        stack_.push_back(&window);
    }
    window.focusGained();
    changed();
}

void zApp::setWaitCursor(bool on) {
    const bool before = waitCount_ > 0;
    // Nested use counts 1, 2, 1, 0 and the display hears only of the first and last step. The
    // floor at 0 keeps a surplus off from cancelling a later on.
    waitCount_ = std::max(0, waitCount_ + (on ? 1 : -1));
    if (before != (waitCount_ > 0)) display_.waitCursorChanged(waitCount_ > 0);
}

std::string zApp::loadString(int id, std::size_t maxLength) const {
    return resources_.string(id, maxLength).value_or(std::string());
}

ScreenState zApp::describe() const {
    ScreenState s;
    s.screen = screen_;
    s.waitCursor = waitCursor();
    for (Window* w : stack_) {
        s.windows.push_back(w->describe());
        s.windows.back().active = w == stack_.back();
    }
    s.activeWindow = stack_.empty() ? 0 : stack_.back()->handle();
    return s;
}

void zApp::windowCreated(Window& window) {
    known_.push_back(&window);
}

void zApp::windowShown(Window& window) {
    stack_.push_back(&window);
    WindowState state = window.describe();
    state.active = true;
    display_.windowOpened(state);
    window.focusGained();
}

// Hiding a window that is not on the stack does nothing. The window below gets the focus only if
// it is enabled; the owner of a modal dialog is not yet, so runModal() activates it after enabling
// it.
void zApp::windowHidden(Window& window) {
    const auto it = std::find(stack_.begin(), stack_.end(), &window);
    if (it == stack_.end()) return;
    const bool wasActive = it + 1 == stack_.end();
    stack_.erase(it);
    display_.windowClosed(window.describe());
    if (wasActive && !stack_.empty() && stack_.back()->enabled()) stack_.back()->focusGained();
}

void zApp::windowDestroyed(Window& window) {
    // Destructors that call hide() themselves have already left the stack by now; this catches a
    // window still shown.
    if (window.isShown()) {
        const auto it = std::find(stack_.begin(), stack_.end(), &window);
        if (it != stack_.end()) {
            stack_.erase(it);
            display_.windowClosed(window.describe());
        }
    }
    std::erase(known_, &window);
    std::erase(doomed_, &window);
    // A window it owned (the help window of a dialog, say) outlives it: its owner becomes
    // the closing window's own.
    for (Window* w : known_) {
        if (w->owner() == &window) w->setOwner(window.owner());
    }
    // Accelerators, modal runs and resizing test this pointer for null, so it must not outlive the
    // frame.
    if (main_ == &window) main_ = nullptr;
}

void zApp::changed() {
    display_.stateChanged();
}

/*
 * Implements a tree of elements drawn inside one pane. The pane hands input and painting to its
 * root Compound, which passes them to its children in list order. A child that accepts a press is
 * remembered in active_ and gets the following moves and the release directly, wherever the
 * pointer is.
 */
#include "shell/Visual.h"

#include <algorithm>
#include <utility>

VisualDisplay* Visual::display() const {
    return pane_ ? &pane_->display() : nullptr;
}

bool Visual::intersects(int left, int top, int right, int bottom) const {
    // The comparison is strict, so rectangles that only touch do not intersect: 0 to 10 against 10
    // to 20 gives 10 < 10. An empty rectangle intersects nothing.
    return std::max(area_.x, left) < std::min(right, area_.x + area_.w) &&
           std::max(area_.y, top) < std::min(bottom, area_.y + area_.h);
}

bool Visual::contains(VisPoint p) const {
    return area_.x <= p.x && p.x <= area_.x + area_.w && area_.y <= p.y && p.y <= area_.y + area_.h;
}

void Visual::applyAspects() {
    if (VisualDisplay* d = display())
        for (const auto& aspect : aspects_) aspect->apply(*d);
}

bool Compound::intersects(int left, int top, int right, int bottom) const {
    return coversEverything_ || Visual::intersects(left, top, right, bottom);
}

bool Compound::contains(VisPoint p) const {
    return coversEverything_ || Visual::contains(p);
}

int16_t Compound::mouseUp(VisPoint p) {
    if (!active_) return 0;
    // active_ is cleared before the call, so the press is over whatever the child does or returns.
    Visual* child = std::exchange(active_, nullptr);
    return child->mouseUp(p);
}

int16_t Compound::mouseDown(VisPoint p) {
    for (const auto& child : children_) {
        if (!child->contains(p) || !child->hitTest(p)) continue;
        // Set before the call; if the child refuses the press, the next candidate replaces it, and
        // if none accepts, active_ ends up null.
        active_ = child.get();
        if (child->mouseDown(p)) return 1;
    }
    active_ = nullptr;
    return 0;
}

int16_t Compound::mouseMove(VisPoint p, bool leftButtonDown) {
    if (active_) return active_->mouseMove(p, leftButtonDown);
    if (!leftButtonDown) return 0;
    for (const auto& child : children_)
        if (child->contains(p) && child->hitTest(p) && child->mouseMove(p, leftButtonDown))
            return 1;
    return 0;
}

int16_t Compound::character(char c) {
    for (const auto& child : children_)
        if (child->character(c)) return 1;
    return 0;
}

void Compound::draw(const VisRect& rect) {
    applyAspects();
    // Later children are drawn over earlier ones.
    for (const auto& child : children_)
        if (child->needsRedraw(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h)) child->draw(rect);
}

Visual& Compound::add(std::unique_ptr<Visual> child) {
    child->setPane(pane());
    children_.push_back(std::move(child));
    return *children_.back();
}

Visual& Compound::prepend(std::unique_ptr<Visual> child) {
    child->setPane(pane());
    children_.insert(children_.begin(), std::move(child));
    return *children_.front();
}

std::unique_ptr<Visual> Compound::remove(Visual& child) {
    const auto it = std::find_if(children_.begin(), children_.end(),
                                 [&](const auto& c) { return c.get() == &child; });
    if (it == children_.end()) return nullptr;
    // Without this, a later move or release would go to a child the caller may have destroyed.
    if (active_ == &child) active_ = nullptr;
    std::unique_ptr<Visual> unlinked = std::move(*it);
    children_.erase(it);
    return unlinked;
}

VisualPane::VisualPane(VisualDisplay& display, VisRect area) : display_(display), root_(area) {
    // add copies the root's pane into each new child, so the root needs it before anything is
    // added.
    root_.setPane(this);
}

int16_t VisualPane::mouseMove(VisPoint p, bool leftButtonDown) {
    return root_.mouseMove({p.x + display_.originX(), p.y + display_.originY()}, leftButtonDown);
}

int16_t VisualPane::mouseDown(VisPoint p) {
    return root_.mouseDown({p.x + display_.originX(), p.y + display_.originY()});
}

void VisualPane::paint() {
    DisplayLock lock(display_);
    root_.draw(display_.updateRect());
}

Visual& VisualPane::add(std::unique_ptr<Visual> element) {
    Visual& added = root_.add(std::move(element));
    DisplayLock lock(display_);
    // Called directly, because an empty rectangle would fail the usual needsRedraw test in
    // Compound::draw.
    added.draw(VisRect{});
    return added;
}

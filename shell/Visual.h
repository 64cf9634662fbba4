/*
 * Defines the parts of a drawn element tree: a pane holds a root Compound, a Compound owns its
 * children, and each element refers back to its pane to reach the display. Input handlers return
 * nonzero when they have used the event, which stops the search through the siblings. Aspects set
 * drawing attributes and run when applyAspects is called.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "shell/VisualDisplay.h"

class VisualPane;

struct VisPoint {
    int x = 0, y = 0;
};

// A drawing attribute applied to the pane's display before an element draws.
class Aspect {
  public:
    virtual ~Aspect() = default;
    virtual void apply(VisualDisplay& display) = 0;
};

class PenAspect : public Aspect {
  public:
    PenAspect(VisColor color, int width) : color_(color), width_(width) {}
    void apply(VisualDisplay& display) override { display.pushPen(color_, width_); }

  private:
    VisColor color_;
    int width_;
};

class TextBackcolorAspect : public Aspect {
  public:
    explicit TextBackcolorAspect(VisColor color) : color_(color) {}
    void apply(VisualDisplay& display) override { display.setBackground(color_); }

  private:
    VisColor color_;
};

class FontAspect : public Aspect {
  public:
    explicit FontAspect(FontSpec font) : font_(std::move(font)) {}
    void apply(VisualDisplay& display) override { display.pushFont(font_); }

  private:
    FontSpec font_;
};

// A drawn element without a window of its own; its area is its layout rectangle in pane
// coordinates.
class Visual {
  public:
    explicit Visual(VisRect area = {}) : area_(area) {}
    virtual ~Visual() = default;
    // Not copyable: a Compound knows its children by address, both in active_ and in remove.
    Visual(const Visual&) = delete;
    Visual& operator=(const Visual&) = delete;

    virtual bool intersects(int left, int top, int right, int bottom) const;
    // The right and bottom edges count as inside.
    virtual bool contains(VisPoint p) const;
    // Takes edges, not a width and height; callers convert with x + w and y + h. Override it to
    // redraw under a condition other than overlap.
    virtual bool needsRedraw(int left, int top, int right, int bottom) const {
        return intersects(left, top, right, bottom);
    }
    // Asked only after contains has succeeded, so an override can narrow the rectangle to a
    // smaller shape but cannot widen it.
    virtual bool hitTest(VisPoint p) const { return contains(p); }
    virtual int16_t mouseUp(VisPoint) { return 0; }
    virtual int16_t mouseDown(VisPoint) { return 0; }
    virtual int16_t mouseMove(VisPoint, bool /*leftButtonDown*/) { return 0; }
    virtual int16_t character(char) { return 0; }
    virtual void applyAspects();
    // The base draws nothing and applies no aspects. An override that wants its aspects must call
    // applyAspects itself, as Compound::draw does.
    virtual void draw(const VisRect&) {}

    void addAspect(std::unique_ptr<Aspect> aspect) { aspects_.push_back(std::move(aspect)); }
    const VisRect& area() const { return area_; }
    // Only stores the rectangle; it neither redraws the element nor moves any children.
    void setArea(VisRect area) { area_ = area; }
    VisualPane* pane() const { return pane_; }
    // Does not reach the children of a Compound, so attach a Compound to its parent before filling
    // it.
    void setPane(VisualPane* pane) { pane_ = pane; }

  protected:
    // Null until the element has been given a pane.
    VisualDisplay* display() const;

  private:
    VisRect area_;
    VisualPane* pane_ = nullptr;
    std::vector<std::unique_ptr<Aspect>> aspects_;
};

// An element made of elements; routes mouse and keyboard input to them.
class Compound : public Visual {
  public:
    using Visual::Visual;

    bool intersects(int left, int top, int right, int bottom) const override;
    bool contains(VisPoint p) const override;
    int16_t mouseUp(VisPoint p) override;
    int16_t mouseDown(VisPoint p) override;
    int16_t mouseMove(VisPoint p, bool leftButtonDown) override;
    int16_t character(char c) override;
    void draw(const VisRect& rect) override;

    Visual& add(std::unique_ptr<Visual> child);
    Visual& prepend(std::unique_ptr<Visual> child);
    Visual* first() const { return children_.empty() ? nullptr : children_.front().get(); }
    // Unlinks child without destroying it.
    std::unique_ptr<Visual> remove(Visual& child);

    void setCoversEverything(bool on) { coversEverything_ = on; }

  private:
    // List order is both the drawing order and the order in which input is offered.
    std::vector<std::unique_ptr<Visual>> children_;
    // When set, intersects and contains succeed for any argument and the stored area is ignored.
    bool coversEverything_ = false;
    // Not owned; points into children_ or is null.
    Visual* active_ = nullptr;
};

// A pane whose content is one root Compound covering the pane.
class VisualPane {
  public:
    VisualPane(VisualDisplay& display, VisRect area);
    virtual ~VisualPane() = default;
    VisualPane(const VisualPane&) = delete;
    VisualPane& operator=(const VisualPane&) = delete;

    VisualDisplay& display() const { return display_; }
    Compound& root() { return root_; }
    const VisRect& area() const { return root_.area(); }
    // Changes only the root's area. A pane whose elements must follow its size overrides this, as
    // StatusLine does.
    virtual void resize(VisRect area) { root_.setArea(area); }

    int16_t mouseMove(VisPoint p, bool leftButtonDown);
    int16_t mouseUp(VisPoint p) { return root_.mouseUp(p); }
    int16_t mouseDown(VisPoint p);
    int16_t character(char c) { return root_.character(c); }
    virtual void paint();
    // Appends element to the root and draws it at once.
    Visual& add(std::unique_ptr<Visual> element);

  private:
    // Not owned; the display must outlive the pane.
    VisualDisplay& display_;
    Compound root_;
};

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/DisplayState.h"
#include "platform/Picture.h"
#include "platform/ResourceScript.h"

class Window;

// One control of a window, attached by id. A single class serves every kind; what does
// not apply to a kind is ignored (a list's check state, a button's lines).
class Control {
  public:
    Control(Window& window, const ControlTemplate& templ, Rect pixels);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Window& window() const { return window_; }
    int id() const { return templ_.id; }
    ControlKind kind() const { return templ_.kind; }
    const ControlTemplate& templ() const { return templ_; }
    bool isMultiLine() const { return templ_.has(EsMultiLine); }
    Rect rect() const { return pixels_; }
    void setRect(Rect pixels);

    // Text: statics, buttons, edits; for lists the selected line (read only).
    std::string text() const;
    // Sets the text as the program does: no picture filtering, but the length limit holds; a
    // changed text leaves the caret at its end. A list (or a combo without typing) selects the
    // line equal to text, or none.
    void setText(std::string_view text);
    // Puts text in as if the user typed it, replacing the whole text or after it: the picture
    // and the upper-case style apply. Returns the text the field then holds.
    std::string typeText(std::string_view text, bool replace);

    // The selection of an edit, in bytes of its text: start == end is the caret.
    std::size_t selectionStart() const { return selStart_; }
    std::size_t selectionEnd() const { return selEnd_; }
    void setSelection(std::size_t start, std::size_t end);
    void selectAll() { setSelection(0, text_.size()); }
    // The selection the edit takes when the dialog gives it the focus (Tab, a mnemonic, a new
    // dialog): the whole text, so that typing replaces it. The page is told it beforehand.
    std::pair<std::size_t, std::size_t> dialogFocusSelection() const { return {0, text_.size()}; }
    // Typing at the selection, as Picture::typeAt says; false when nothing changed.
    bool replaceSelection(std::string_view typed);
    // Backspace and Delete: the selection, or the character before or after the caret.
    bool deleteBackward();
    bool deleteForward();

    // Edits, and combos with an edit part: they take typed text.
    bool takesTyping() const;

    bool enabled() const { return enabled_; }
    void enable(bool on = true);
    void disable() { enable(false); }
    bool visible() const { return visible_; }
    void show(bool on = true);

    bool checked() const { return checked_; }
    void setCheck(bool on);

    // Edits.
    void setPicture(const Picture& picture);
    const Picture& picture() const { return picture_; }
    // At most n characters may be typed or set; 0 lifts the limit.
    void limitText(std::size_t n);
    std::size_t textLimit() const;
    bool upperCase() const;
    EditFilter filter() const;

    // Lists and combos. Lines of a sorted list stay in case-sensitive order.
    void clear();
    // Adds a line with a caller's value; returns its index.
    int addLine(std::string_view text, long data = 0);
    void deleteLine(int index);
    int count() const { return static_cast<int>(lines_.size()); }
    const std::string& line(int index) const;
    long lineData(int index) const;
    const std::vector<std::string>& lines() const { return lines_; }
    // The first line that starts with prefix (from `from` on); -1 when none.
    int findLine(std::string_view prefix, int from = 0) const;
    // Single selection: the index, or -1.
    int selectedIndex() const;
    // Selects one line (clearing others); -1 clears the selection.
    void select(int index);
    // Multiple-selection lists.
    void setSelected(int index, bool on);
    bool isSelected(int index) const;
    std::vector<int> selectedIndexes() const;
    bool multipleSelection() const;

    void setFocus();
    bool focused() const;

    ControlState describe() const;

  private:
    void changed() const;
    Window& window_;
    ControlTemplate templ_;
    Rect pixels_;
    std::string text_;
    std::size_t selStart_ = 0, selEnd_ = 0;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
    Picture picture_;
    std::size_t limit_ = 0;
    std::vector<std::string> lines_;
    std::vector<long> data_;
    std::vector<bool> selected_;
};

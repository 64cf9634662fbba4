/*
 * Keeps the state of one dialog control, such as its text, lines, selection and flags, without
 * drawing it. Changes end in changed(), which notifies the window, and describe() then gives a
 * full snapshot of the state for display. Typing and deleting both pass through replaceSelection,
 * where the picture may refuse them, while setText checks only the length. For lists, lines_,
 * data_ and selected_ run in parallel and must be changed together.
 */
#include "platform/Control.h"

#include <algorithm>
#include <cctype>
#include <tuple>

#include "platform/Window.h"

namespace {

std::string upperText(std::string_view s) {
    std::string out(s);
    // toupper is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast.
    for (auto& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}

}  // namespace

Control::Control(Window& window, const ControlTemplate& templ, Rect pixels)
    : window_(window), templ_(templ), pixels_(pixels) {
    enabled_ = !templ.has(WsDisabled);
    visible_ = !templ.has(WsHidden);
    // These three kinds start empty; the others show the template's text as their caption.
    if (templ.kind != ControlKind::Edit && templ.kind != ControlKind::ListBox &&
        templ.kind != ControlKind::ComboBox)
        text_ = templ.text;
}

std::string Control::text() const {
    if (kind() == ControlKind::ListBox || (kind() == ControlKind::ComboBox && !takesTyping())) {
        const int i = selectedIndex();
        return i < 0 ? std::string() : lines_[static_cast<std::size_t>(i)];
    }
    return text_;
}

void Control::setText(std::string_view text) {
    if (kind() == ControlKind::ListBox || (kind() == ControlKind::ComboBox && !takesTyping())) {
        // A list shows a text by selecting the line that holds it.
        const auto it = std::find(lines_.begin(), lines_.end(), text);
        // No matching line means -1, which clears the selection. The match is on the whole line,
        // and text_ is not touched.
        select(it == lines_.end() ? -1 : static_cast<int>(it - lines_.begin()));
        return;
    }
    std::string t(text);
    if (const std::size_t limit = textLimit(); limit > 0 && t.size() > limit) t.resize(limit);
    // Setting the same text again neither notifies the window nor moves the caret.
    if (t == text_) return;
    text_ = std::move(t);
    selStart_ = selEnd_ = text_.size();
    changed();
}

// Behaves like a user typing, so the picture may change or refuse the input. The resulting text is
// returned for the caller to compare.
std::string Control::typeText(std::string_view text, bool replace) {
    if (replace) {
        selectAll();
    } else {
        setSelection(text_.size(), text_.size());
    }
    replaceSelection(text);
    return text_;
}

void Control::setSelection(std::size_t start, std::size_t end) {
    // Positions past the end are pulled in, and an end before the start collapses onto it: with
    // "ABC", 5 and 1 become 3 and 3.
    start = std::min(start, text_.size());
    end = std::clamp(end, start, text_.size());
    // Never inside a character of a UTF-8 text.
    auto whole = [this](std::size_t at) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the position steps back to its
        // first byte. In a two-byte character at the start of the text, 1 becomes 0.
        while (at > 0 && at < text_.size() &&
               (static_cast<unsigned char>(text_[at]) & 0xC0) == 0x80)
            --at;
        return at;
    };
    start = whole(start);
    end = whole(end);
    if (start == selStart_ && end == selEnd_) return;
    selStart_ = start;
    selEnd_ = end;
    changed();
}

// Capitals are made before the picture sees the input. False means either that it was refused or
// that the text came out the same.
bool Control::replaceSelection(std::string_view typed) {
    const std::string upper = upperCase() ? upperText(typed) : std::string(typed);
    Picture::Typing t = picture_.typeAt(text_, selStart_, selEnd_, upper, limit_);
    if (t.refused) return false;
    const bool textChanged = t.text != text_;
    text_ = std::move(t.text);
    selStart_ = selEnd_ = std::min(t.caret, text_.size());
    changed();
    return textChanged;
}

bool Control::deleteBackward() {
    if (selStart_ == selEnd_) {
        if (selStart_ == 0) return false;
        // Without a selection, the character before the caret is selected first, with all its
        // bytes: a two-byte character ending at 3 gives a start of 1. Removing it through
        // replaceSelection lets the picture judge deletions too.
        std::size_t at = selStart_ - 1;
        while (at > 0 && (static_cast<unsigned char>(text_[at]) & 0xC0) == 0x80) --at;
        selStart_ = at;
    }
    return replaceSelection({});
}

bool Control::deleteForward() {
    if (selStart_ == selEnd_) {
        if (selEnd_ >= text_.size()) return false;
        // Mirror image of deleteBackward: the end moves forward past the continuation bytes, so no
        // partial character is left behind.
        std::size_t at = selEnd_ + 1;
        while (at < text_.size() && (static_cast<unsigned char>(text_[at]) & 0xC0) == 0x80) ++at;
        selEnd_ = at;
    }
    return replaceSelection({});
}

void Control::setRect(Rect pixels) {
    if (pixels == pixels_) return;
    pixels_ = pixels;
    changed();
}

bool Control::takesTyping() const {
    return kind() == ControlKind::Edit ||
           (kind() == ControlKind::ComboBox && !templ().has(CbsDropDownList));
}

void Control::enable(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    changed();
}

void Control::show(bool on) {
    if (visible_ == on) return;
    visible_ = on;
    changed();
}

void Control::setCheck(bool on) {
    if (checked_ == on) return;
    checked_ = on;
    changed();
}

// Text already in the control is not checked against the new picture; it applies from the next
// typing on.
void Control::setPicture(const Picture& picture) {
    picture_ = picture;
    changed();
}

void Control::limitText(std::size_t n) {
    limit_ = n;
    if (n > 0 && text_.size() > n) text_.resize(n);
    // The text may just have become shorter, so the selection is clamped again: with "ABCDE", the
    // caret at 5 and a limit of 3, it moves to 3.
    setSelection(selStart_, selEnd_);
    changed();
}

// Zero means no limit on either side, so it must be ruled out before taking the minimum. A limit
// of 10 with a picture of 16 gives 10; a limit of 0 gives 16.
std::size_t Control::textLimit() const {
    const std::size_t p = picture_.maxLength();
    if (limit_ == 0) return p;
    if (p == 0) return limit_;
    return std::min(limit_, p);
}

bool Control::upperCase() const {
    return templ_.has(EsUpperCase) || picture_.upperCase();
}

EditFilter Control::filter() const {
    EditFilter f;
    f.maxLength = static_cast<int>(textLimit());
    f.upperCase = upperCase();
    f.allowedChars = picture_.allowedChars();
    f.picture = picture_.source();
    f.plain = picture_.isPlain();
    return f;
}

// Empties the list only; text typed into a combo box stays.
void Control::clear() {
    lines_.clear();
    data_.clear();
    selected_.clear();
    changed();
}

int Control::addLine(std::string_view text, long data) {
    auto pos = lines_.end();
    // In a sorted list, a line equal to existing ones goes after them. The order is by byte value,
    // so capitals come before small letters.
    if (templ_.has(LbsSort)) pos = std::upper_bound(lines_.begin(), lines_.end(), text);
    // Taken before the insert, which invalidates pos. The same index keeps the data and the
    // selection mark beside their line.
    const auto index = pos - lines_.begin();
    lines_.insert(pos, std::string(text));
    data_.insert(data_.begin() + index, data);
    selected_.insert(selected_.begin() + index, false);
    changed();
    return static_cast<int>(index);
}

void Control::deleteLine(int index) {
    if (index < 0 || index >= count()) return;
    lines_.erase(lines_.begin() + index);
    data_.erase(data_.begin() + index);
    selected_.erase(selected_.begin() + index);
    changed();
}

const std::string& Control::line(int index) const {
    // The function returns a reference, so the empty result needs an object that outlives the
    // call.
    static const std::string empty;
    if (index < 0 || index >= count()) return empty;
    return lines_[static_cast<std::size_t>(index)];
}

long Control::lineData(int index) const {
    if (index < 0 || index >= count()) return 0;
    return data_[static_cast<std::size_t>(index)];
}

// Case matters, and the search does not wrap round to the lines before from.
int Control::findLine(std::string_view prefix, int from) const {
    for (int i = std::max(from, 0); i < count(); ++i) {
        if (std::string_view(lines_[static_cast<std::size_t>(i)]).starts_with(prefix)) return i;
    }
    return -1;
}

int Control::selectedIndex() const {
    for (int i = 0; i < count(); ++i) {
        if (selected_[static_cast<std::size_t>(i)]) return i;
    }
    return -1;
}

// An index out of range, such as -1, just clears the selection.
void Control::select(int index) {
    std::fill(selected_.begin(), selected_.end(), false);
    if (index >= 0 && index < count()) {
        selected_[static_cast<std::size_t>(index)] = true;
        if (takesTyping()) {
            text_ = lines_[static_cast<std::size_t>(index)];
            // In a combo box that takes typing, the line is also copied to the edit text and fully
            // selected, so the next key typed replaces it.
            selStart_ = 0;
            selEnd_ = text_.size();
        }
    }
    changed();
}

void Control::setSelected(int index, bool on) {
    if (index < 0 || index >= count()) return;
    // With single selection, turning a line on must turn the others off, which select does.
    // Turning one off needs no such care.
    if (!multipleSelection() && on) {
        select(index);
        return;
    }
    selected_[static_cast<std::size_t>(index)] = on;
    changed();
}

bool Control::isSelected(int index) const {
    return index >= 0 && index < count() && selected_[static_cast<std::size_t>(index)];
}

std::vector<int> Control::selectedIndexes() const {
    std::vector<int> out;
    for (int i = 0; i < count(); ++i) {
        if (selected_[static_cast<std::size_t>(i)]) out.push_back(i);
    }
    return out;
}

bool Control::multipleSelection() const {
    return kind() == ControlKind::ListBox &&
           (templ_.has(LbsMultipleSel) || templ_.has(LbsExtendedSel));
}

void Control::setFocus() {
    window_.setFocus(id());
}

bool Control::focused() const {
    // A control with id 0 never counts as focused, even when the window's focusId() is 0.
    return window_.focusId() == id() && id() != 0;
}

ControlState Control::describe() const {
    ControlState s;
    s.id = id();
    s.kind = kind();
    s.text = text();
    // A password never leaves the layer: displays and transcripts get one '*' per character.
    if (kind() == ControlKind::Edit && templ_.has(EsPassword)) s.text.assign(text_.size(), '*');
    s.rect = pixels_;
    s.style = templ_.style;
    s.enabled = enabled_;
    s.visible = visible_;
    s.focused = focused();
    s.checked = checked_;
    s.defaultButton = kind() == ControlKind::PushButton && templ_.has(BsDefPushButton);
    s.lines = lines_;
    s.selection = selectedIndexes();
    s.multipleSelection = multipleSelection();
    // Filter and caret positions are filled in only for controls that take typing; the others keep
    // the defaults of ControlState.
    if (takesTyping()) {
        s.filter = filter();
        s.selectionStart = selStart_;
        s.selectionEnd = selEnd_;
        std::tie(s.focusSelectionStart, s.focusSelectionEnd) = dialogFocusSelection();
    }
    return s;
}

void Control::changed() const {
    window_.notifyChanged();
}

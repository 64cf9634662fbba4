#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "inventory/CodeDialogs.h"
#include "platform/Control.h"

class LIDCollection;
class TLineItem;
class Window;

// The text a document gives one of its lines in its list.
using LineFormat = void (*)(const TLineItem& line, std::string& text);

// A document line's text in its list: removed mark, code, description, the quantity shown, the
// unit price and their product.
void formatDocumentLine(const TLineItem& line, float quantity, std::string& text);

// Puts the line's text in at index.
void insertListLine(Control& list, int index, const TLineItem& line, LineFormat format);

// Puts the line's text back at index and selects it.
void redrawListLine(Control& list, int index, const TLineItem& line, LineFormat format);

// Delete on a document line: a removed line comes back; a live one, once confirmed, is marked
// removed (a stored line keeps its place, so that the save takes it off) or, never stored,
// taken out of the lines and the list. 1, or -1 when nothing changed.
int16_t toggleLineRemoved(Window* owner, LIDCollection& lines, int index, Control& list,
                          LineFormat format);

// Takes a new line into the lines and the list, selected, and lets edit settle it: a line the
// lines refuse (its code is listed already) is reported as existing, one whose edit is
// cancelled is taken back out. 1, or -1.
int16_t addListLine(Window* owner, LIDCollection& lines, std::unique_ptr<TLineItem> line,
                    Control& list, LineFormat format,
                    const std::function<int16_t(TLineItem&)>& edit);

// Naming a stock code: the entry dialog, the pick list and the secondary criteria.
#include <strings.h>

#include <cstdio>
#include <string>
#include <vector>

#include "inventory/CodeDialogs.h"
#include "inventory/CodeFunc.h"
#include "services/GlobalFunc.h"
#include "storage/FileServices.h"
#include "storage/RecordFileUi.h"
#include "storage/TLineItem.h"

namespace {

// Must equal the width of the code column in listLine, because selectFromList cuts the picked code
// back out of the displayed line.
constexpr std::size_t kCodeLength = 15;

// Also true for a text ending in two question marks, so callers that treat the two cases
// differently must test endsInTwoQuestions as well.
bool endsInQuestion(const std::string& text) {
    return !text.empty() && text.back() == '?';
}

bool endsInTwoQuestions(const std::string& text) {
    return text.size() >= 2 && text.compare(text.size() - 2, 2, "??") == 0;
}

// Whether the field begins with the criterion, case ignored; an empty criterion matches all.
template <std::size_t N>
bool startsWith(const char (&field)[N], const std::string& criterion) {
    const std::string_view text = fieldText(field);
    // The length test comes first so that the comparison cannot run past the end of the field's
    // text, which need not be terminated.
    return criterion.size() <= text.size() &&
           strncasecmp(text.data(), criterion.c_str(), criterion.size()) == 0;
}

// The code is padded or cut to exactly 15 characters at the start of the line, and selectFromList
// relies on that position.
std::string listLine(const TStockCode& r) {
    char line[100];
    std::snprintf(line, sizeof line, "%-*.*s %-*.*s %-*.*s %9.2f", 15, 15,
                  std::string(fieldText(r.code)).c_str(), 29, 29,
                  std::string(fieldText(r.description)).c_str(), 10, 10,
                  std::string(fieldText(r.model)).c_str(), double(r.salePrice));
    return line;
}

}  // namespace

// The dialog edits a copy, so a cancel leaves the caller's code as it was.
int16_t CodeFunc::askCode(int mode, std::string& code) {
    std::string entered = code;
    if (StockCodeEntryDlg(owner(), entered, mode).exec() != IdOk) return -1;
    code = trimmed(entered);
    return 1;
}

int16_t CodeFunc::runCodeDialog() {
    return StockCodeDlg(owner(), record()).run() == IdOk ? 1 : -1;
}

int32_t CodeFunc::promptCode(int mode, std::string& code) {
    for (;;) {
        if (askCode(mode, code) != 1) return -1;
        if (endsInQuestion(code)) {
            if (endsInTwoQuestions(code) && secondaryCriteria(code) != 1) continue;
            if (selectFromList(code) != 1) return -1;
        }
        openIndex();
        const int32_t offset = findCode(code);
        closeIndex();
        if (offset > 0) return offset;
        globalFunc->reportNotFound(owner());
    }
}

int16_t CodeFunc::selectCode(TLineItem& line) {
    std::string code;
    clearRecord();
    int32_t offset = -1;
    while (offset <= 0) {
        if (askCode(5, code) != 1) return -1;
        if (!endsInQuestion(code)) {
            openIndex();
            offset = findCode(code);
            closeIndex();
            if (offset > 0) break;
            // A refusal goes back to the entry dialog with the typed code still in place.
            if (globalFunc->confirmNewCode(owner(), "Stock Code", code.c_str()) != 1) continue;
            // A record read for a list earlier must not seed the new code.
            clearRecord();
            if (newCode(code) != 1) continue;
            // The code is taken from the saved record because it may differ from what was typed.
            // The lookup then sets offset, and the loop ends only if the new code is really in the
            // index.
            code = fieldText(record().code);
            openIndex();
            offset = findCode(code);
            closeIndex();
            continue;
        }
        if (endsInTwoQuestions(code) && secondaryCriteria(code) != 1) return -1;
        if (selectFromList(code) != 1) return -1;
        openIndex();
        offset = findCode(code);
        closeIndex();
        if (offset <= 0) globalFunc->reportNotFound(owner());
    }
    const int handle = openDataFile(FileServices::kRead);
    if (handle <= 0) return -1;
    // Listing and creating codes also use the record buffer, so the chosen record is read afresh
    // before fillLineItem uses it. The file is closed before the result is tested, which covers
    // both outcomes.
    const int16_t read = readRecord(handle, offset);
    closeDataFile();
    if (read != 1) return -1;
    fillLineItem(line);
    return 1;
}

int16_t CodeFunc::listCodes(const std::string& code, std::vector<std::string>& lines) {
    const bool criteria = endsInTwoQuestions(code);
    const bool listMode = endsInQuestion(code) || code.empty();
    const std::string prefix = code.substr(0, code.size() - (criteria               ? 2
                                                             : endsInQuestion(code) ? 1
                                                                                    : 0));
    if (codeFile_.open(FileServices::kRead) <= 0) return 0;
    bool cancelled = false;
    {
        KeyIndex codes(kCodeIndex[0]);
        KeyEntry at;
        if (codes.locate(prefix, at) < 0) {
            codeFile_.close();
            globalFunc->reportNoMatches(owner());
            return 0;
        }
        const auto progress = recordFileUi().openProgress("Retrieving Selections");
        for (int16_t rc = KeyIndex::kFound; rc >= 0; rc = codes.next(at)) {
            if (codeFile_.readEntry(kCodeIndex[0], at) != 1) continue;
            if (progress->checkCancel() == 1) {
                cancelled = true;
                break;
            }
            const TStockCode& r = record();
            const std::string_view recordCode = fieldText(r.code);
            if (!listMode) {
                if (recordCode > code) break;
                if (recordCode < code) continue;
            } else {
                // The index runs in code order, so the first code whose leading part sorts after
                // the prefix ends the walk: for AB, "AC1" stops it. A code that sorts before, such
                // as "A", is skipped.
                const int order = recordCode.substr(0, prefix.size()).compare(prefix);
                if (order > 0) break;
                if (order < 0) continue;
                if (criteria && !(startsWith(r.manufacturer, selectionCriteria[0]) &&
                                  startsWith(r.model, selectionCriteria[1]) &&
                                  startsWith(r.description, selectionCriteria[2]) &&
                                  startsWith(r.category, selectionCriteria[3]))) {
                    continue;
                }
            }
            lines.push_back(listLine(r));
        }
    }
    codeFile_.close();
    // A cancel returns 0, so the caller does not offer the partly filled list.
    return cancelled ? 0 : 1;
}

int16_t CodeFunc::selectFromList(std::string& code) {
    std::vector<std::string> lines;
    if (listCodes(code, lines) != 1) return 0;
    SelectCodeDlg dlg(owner(), lines);
    if (dlg.exec() != IdOk) return 0;
    // Takes the code column and drops its padding, so that findCode gets the bare code. Until this
    // point code is unchanged.
    code = trimmed(dlg.chosen().substr(0, kCodeLength));
    return 1;
}

// Fills selectionCriteria, which listCodes reads in the order manufacturer, model, description,
// category, and only for a code ending in two question marks. It must therefore run before
// selectFromList.
int16_t CodeFunc::secondaryCriteria(const std::string& typed) {
    const std::string title = "Stock Code: " + typed;
    return SecondaryCriteriaDlg(owner(), selectionCriteria, title).run() == IdOk ? 1 : -1;
}

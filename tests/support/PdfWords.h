#pragma once

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/ToolOutput.h"

// The words of a printed job where they stand on its pages, as pdftotext -bbox reads them from
// the PDF: points from the top left corner of the page.
struct PdfWord {
    int page = 0;  // from 1
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string text;
};

inline std::vector<PdfWord> pdfWords(const std::string& pdf) {
    std::vector<PdfWord> words;
    const std::string html = commandOutput("pdftotext -bbox '" + pdf + "' -");
    static const std::regex element(
        R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    int page = 0;
    for (auto at = std::sregex_iterator(html.begin(), html.end(), element);
         at != std::sregex_iterator(); ++at) {
        const std::smatch& m = *at;
        if (!m[1].matched) {
            ++page;
            continue;
        }
        words.push_back({page, std::atof(m[1].str().c_str()), std::atof(m[2].str().c_str()),
                         std::atof(m[3].str().c_str()), std::atof(m[4].str().c_str()), m[5]});
    }
    return words;
}

// The first word of the page that is text, or nullptr.
inline const PdfWord* pdfWord(const std::vector<PdfWord>& words, int page,
                              const std::string& text) {
    for (const PdfWord& w : words)
        if (w.page == page && w.text == text) return &w;
    return nullptr;
}

// The last word of the page that is text, or nullptr.
inline const PdfWord* lastPdfWord(const std::vector<PdfWord>& words, int page,
                                  const std::string& text) {
    const PdfWord* found = nullptr;
    for (const PdfWord& w : words)
        if (w.page == page && w.text == text) found = &w;
    return found;
}

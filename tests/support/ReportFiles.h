#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// What a report written in file mode holds.
inline std::string readReportFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A report file for the report device's file mode.
inline int createReportFile(const std::string& path) {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
}

// The lines of a report file's text or a transcript, without their line ends.
inline std::vector<std::string> reportLines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        all.push_back(l);
    }
    return all;
}

// The lines of the report shown on the Screen after `report "title"` in a transcript.
inline std::vector<std::string> shownReport(const std::string& transcript,
                                            const std::string& title) {
    std::vector<std::string> rows;
    const std::size_t at = transcript.find("report \"" + title + "\"");
    if (at == std::string::npos) return rows;
    for (const std::string& l : reportLines(transcript.substr(at)))
        if (l.rfind("| ", 0) == 0 || l == "|") rows.push_back(l.size() > 2 ? l.substr(2) : "");
    return rows;
}

#pragma once

#include <string>

// Creates the temporary file of a report shown on the screen: "TMP", the lowest number from 0
// up that names no existing file, and ".$$$", in the directory named by TMP when it is set and
// exists, else in the program directory. The file is created exclusively, so two workstations
// or two reports never share one, and readable by its owner only (a report may show prices,
// costs and customers' accounts to whoever else can read the directory). Returns the open handle
// and sets path; -1 when no file could be made.
int createScreenReportFile(std::string& path);

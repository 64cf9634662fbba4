#pragma once

// Named ids of the windowing layer's own dialogs: the Print dialog and the file dialogs. The code,
// the resource scripts (which read only the #define lines) and the resource checks all use these
// names.

#define DLG_PRINT 9200
#define ID_PRINT_DESTINATIONS 101

#define DLG_OPEN_FILE 9210
#define DLG_SAVE_FILE 9211
#define ID_FILE_NAME 101
#define ID_FILE_DIRECTORY 102
#define ID_FILE_LIST 103
#define ID_FILE_DIRECTORIES 104
#define ID_FILE_TYPE 105

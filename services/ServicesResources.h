/*
 * Numbers the strings, dialog templates, controls and help topics, and lists in
 * kServicesResourceUses which code relies on them. A number is unique only within its kind: 5001
 * is both a string and a help topic. Control numbers are narrower still and count only within one
 * template, so a Control entry of the table also names its template. A new name therefore needs an
 * entry in the table too, or its use stays unknown there.
 */
#pragma once

#include <cstddef>

#include "platform/ResourceUses.h"

// Named ids of the shared services: their messages and small dialogs, and the program's main
// help topic. The code, the resource scripts (which read only the #define lines) and the
// resource checks all use these names.

// Strings: the shared messages.
#define STR_EDIT_IN_USE 5000
#define STR_NOT_FOUND 5001
#define STR_ALREADY_EXISTS 5002
#define STR_SAME_TARGET 5003
#define STR_NO_MATCHES 5004
#define STR_NOT_RENAMED 5005
#define STR_IN_USE_NO_DELETE 5006
#define STR_CANNOT_MODIFY 5007
#define STR_CANNOT_VOID 5008
// From here on the table lists the messages under the entry, command or check that uses them, not
// under a GlobalFunc method.
#define STR_SERIAL_RANGE_LENGTH 5009
#define STR_SERIAL_RANGE_NUMERIC 5010
#define STR_SERIAL_ENTERED 5011
// The numbers need not be contiguous: 5012 to 5014 have no name here.
#define STR_BELOW_SHIPPED 5015
#define STR_BELOW_RECEIVED 5016
#define STR_NOT_SERIALIZED 5017
#define STR_FILE_HANDLES 5018

// Dialog templates and their controls.
#define DLG_SEQUENCE_ENTRY 1051
// Four other templates use 101 as well, for controls of their own.
#define ID_SEQUENCE_HEADING 101
#define ID_SEQUENCE_NUMBER 102
#define DLG_STATUS_WINDOW 1053
// The Cancel button of this window has no name: StatusWindow and the table both use the plain
// number 2, so they must change together.
#define ID_STATUS_TEXT 101
#define DLG_NOTES 1082
#define ID_NOTES_HEADING 101
#define ID_NOTES_TEXT 102
#define DLG_SELECT_LABEL 1113
// SelectLabelDlg binds both buttons to one field, so its layout holds the button's number itself,
// 101 or 102.
#define ID_LABEL_ONE_ACROSS 101
#define ID_LABEL_THREE_ACROSS 102
#define DLG_BACKUP_RESTORE 1123
// The controls of this template start at 102; 101 has no name here.
#define ID_BACKUP_DRIVE_A 102
#define ID_BACKUP_DRIVE_B 103
#define ID_BACKUP_BACKUP 104
#define ID_BACKUP_RESTORE 105
#define DLG_ABOUT 1124
#define ID_ABOUT_VERSION 101

// Help topics: the help file's main topic, then one per dialog or window.
#define HELP_MAIN_TOPIC 5001
// Dialogs keep their help context as int16_t, so a topic number must not exceed 32767.
#define HELP_SELECT_LABEL 5035
#define HELP_NOTES 5050
#define HELP_BACKUP_RESTORE 5091
#define HELP_SEQUENCE_ENTRY 5098
// The viewer has a topic but no template here. StatusWindow is the reverse: it has a template and
// passes 0 as its help context.
#define HELP_FILE_VIEWER 5100
#define HELP_ABOUT 5107

// Messages are loaded with at most this many characters.
inline constexpr std::size_t kMaxStringLength = 200;

// Templates, strings and help topics the shared services rely on.
inline constexpr ResourceUse kServicesResourceUses[] = {
    {ResourceKind::Dialog, DLG_SEQUENCE_ENTRY, "SequenceEntryDlg"},
    {ResourceKind::Dialog, DLG_STATUS_WINDOW, "StatusWindow"},
    {ResourceKind::Dialog, DLG_NOTES, "NotesDlg"},
    {ResourceKind::Dialog, DLG_SELECT_LABEL, "SelectLabelDlg"},
    {ResourceKind::Dialog, DLG_BACKUP_RESTORE, "BackupRestoreDlg"},
    {ResourceKind::Dialog, DLG_ABOUT, "AboutDlg"},
    {ResourceKind::Control, ID_SEQUENCE_HEADING, "SequenceEntryDlg", DLG_SEQUENCE_ENTRY},
    {ResourceKind::Control, ID_SEQUENCE_NUMBER, "SequenceEntryDlg", DLG_SEQUENCE_ENTRY},
    {ResourceKind::Control, ID_STATUS_TEXT, "StatusWindow", DLG_STATUS_WINDOW},
    {ResourceKind::Control, 2, "StatusWindow", DLG_STATUS_WINDOW},
    {ResourceKind::Control, ID_NOTES_HEADING, "NotesDlg", DLG_NOTES},
    {ResourceKind::Control, ID_NOTES_TEXT, "NotesDlg", DLG_NOTES},
    {ResourceKind::Control, ID_LABEL_ONE_ACROSS, "SelectLabelDlg", DLG_SELECT_LABEL},
    {ResourceKind::Control, ID_LABEL_THREE_ACROSS, "SelectLabelDlg", DLG_SELECT_LABEL},
    {ResourceKind::Control, ID_BACKUP_DRIVE_A, "BackupRestoreDlg", DLG_BACKUP_RESTORE},
    {ResourceKind::Control, ID_BACKUP_DRIVE_B, "BackupRestoreDlg", DLG_BACKUP_RESTORE},
    {ResourceKind::Control, ID_BACKUP_BACKUP, "BackupRestoreDlg", DLG_BACKUP_RESTORE},
    {ResourceKind::Control, ID_BACKUP_RESTORE, "BackupRestoreDlg", DLG_BACKUP_RESTORE},
    {ResourceKind::Control, ID_ABOUT_VERSION, "AboutDlg", DLG_ABOUT},
    {ResourceKind::String, STR_EDIT_IN_USE, "GlobalFunc::confirmEditInUse"},
    {ResourceKind::String, STR_NOT_FOUND, "GlobalFunc::reportNotFound"},
    {ResourceKind::String, STR_ALREADY_EXISTS, "GlobalFunc::reportAlreadyExists"},
    {ResourceKind::String, STR_SAME_TARGET, "GlobalFunc::reportSameTarget"},
    {ResourceKind::String, STR_NO_MATCHES, "GlobalFunc::reportNoMatches"},
    {ResourceKind::String, STR_NOT_RENAMED, "GlobalFunc::reportNotRenamed"},
    {ResourceKind::String, STR_IN_USE_NO_DELETE, "GlobalFunc::reportInUseCannotDelete"},
    {ResourceKind::String, STR_CANNOT_MODIFY, "GlobalFunc::reportCannotModify"},
    {ResourceKind::String, STR_CANNOT_VOID, "GlobalFunc::reportCannotVoid"},
    {ResourceKind::String, STR_SERIAL_RANGE_LENGTH, "serial range entry"},
    {ResourceKind::String, STR_SERIAL_RANGE_NUMERIC, "serial range entry"},
    {ResourceKind::String, STR_SERIAL_ENTERED, "serial entry"},
    {ResourceKind::String, STR_BELOW_SHIPPED, "order item entry"},
    {ResourceKind::String, STR_BELOW_RECEIVED, "purchase order entry"},
    {ResourceKind::String, STR_NOT_SERIALIZED, "Edit Serial"},
    {ResourceKind::String, STR_FILE_HANDLES, "start-up handle check"},
    {ResourceKind::HelpTopic, HELP_MAIN_TOPIC, "Help command"},
    {ResourceKind::HelpTopic, HELP_SELECT_LABEL, "SelectLabelDlg"},
    {ResourceKind::HelpTopic, HELP_NOTES, "NotesDlg"},
    {ResourceKind::HelpTopic, HELP_BACKUP_RESTORE, "BackupRestoreDlg"},
    {ResourceKind::HelpTopic, HELP_SEQUENCE_ENTRY, "SequenceEntryDlg"},
    {ResourceKind::HelpTopic, HELP_FILE_VIEWER, "zFileViewer"},
    {ResourceKind::HelpTopic, HELP_ABOUT, "AboutDlg"},
};

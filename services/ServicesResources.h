#pragma once

#include <cstddef>

#include "platform/ResourceUses.h"

// Messages are loaded with at most this many characters.
inline constexpr std::size_t kMaxStringLength = 200;

inline constexpr int kStringEditInUse = 5000;

// Templates, strings and help topics the shared services rely on.
inline constexpr ResourceUse kServicesResourceUses[] = {
    {ResourceKind::Dialog, 1051, "SequenceEntryDlg"},
    {ResourceKind::Dialog, 1053, "StatusWindow"},
    {ResourceKind::Dialog, 1082, "NotesDlg"},
    {ResourceKind::Dialog, 1113, "SelectLabelDlg"},
    {ResourceKind::Dialog, 1123, "BackupRestoreDlg"},
    {ResourceKind::Dialog, 1124, "AboutDlg"},
    {ResourceKind::Control, 101, "SequenceEntryDlg", 1051},
    {ResourceKind::Control, 102, "SequenceEntryDlg", 1051},
    {ResourceKind::Control, 101, "StatusWindow", 1053},
    {ResourceKind::Control, 2, "StatusWindow", 1053},
    {ResourceKind::Control, 101, "NotesDlg", 1082},
    {ResourceKind::Control, 102, "NotesDlg", 1082},
    {ResourceKind::Control, 101, "SelectLabelDlg", 1113},
    {ResourceKind::Control, 102, "SelectLabelDlg", 1113},
    {ResourceKind::Control, 102, "BackupRestoreDlg", 1123},
    {ResourceKind::Control, 103, "BackupRestoreDlg", 1123},
    {ResourceKind::Control, 104, "BackupRestoreDlg", 1123},
    {ResourceKind::Control, 105, "BackupRestoreDlg", 1123},
    {ResourceKind::Control, 101, "AboutDlg", 1124},
    {ResourceKind::String, 5000, "GlobalFunc::confirmEditInUse"},
    {ResourceKind::String, 5001, "GlobalFunc::reportNotFound"},
    {ResourceKind::String, 5002, "GlobalFunc::reportAlreadyExists"},
    {ResourceKind::String, 5003, "GlobalFunc::reportSameTarget"},
    {ResourceKind::String, 5004, "GlobalFunc::reportNoMatches"},
    {ResourceKind::String, 5005, "GlobalFunc::reportNotRenamed"},
    {ResourceKind::String, 5006, "GlobalFunc::reportInUseCannotDelete"},
    {ResourceKind::String, 5007, "GlobalFunc::reportCannotModify"},
    {ResourceKind::String, 5008, "GlobalFunc::reportCannotVoid"},
    {ResourceKind::String, 5009, "serial range entry"},
    {ResourceKind::String, 5010, "serial range entry"},
    {ResourceKind::String, 5011, "serial entry"},
    {ResourceKind::String, 5015, "order item entry"},
    {ResourceKind::String, 5016, "purchase order entry"},
    {ResourceKind::String, 5017, "Edit Serial"},
    {ResourceKind::String, 5018, "start-up handle check"},
    {ResourceKind::HelpTopic, 5001, "Help command"},
    {ResourceKind::HelpTopic, 5035, "SelectLabelDlg"},
    {ResourceKind::HelpTopic, 5050, "NotesDlg"},
    {ResourceKind::HelpTopic, 5091, "BackupRestoreDlg"},
    {ResourceKind::HelpTopic, 5098, "SequenceEntryDlg"},
    {ResourceKind::HelpTopic, 5100, "zFileViewer"},
    {ResourceKind::HelpTopic, 5107, "AboutDlg"},
};

#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/EmbeddedFiles.h"
#include "platform/Geometry.h"
#include "platform/Keys.h"

// What a control of a dialog template is.
enum class ControlKind : std::uint8_t {
    Static,       // LTEXT, RTEXT, CTEXT
    Edit,         // EDITTEXT (ES_MULTILINE makes it a multi-line edit)
    CheckBox,     // CHECKBOX, AUTOCHECKBOX
    RadioButton,  // RADIOBUTTON, AUTORADIOBUTTON
    ListBox,      // LISTBOX
    ComboBox,     // COMBOBOX
    GroupBox,     // GROUPBOX
    PushButton,   // PUSHBUTTON, DEFPUSHBUTTON
};

std::string_view controlKindName(ControlKind kind);

// Style flags of a control; names as written in the script.
enum Style : std::uint32_t {
    StyleNone = 0,
    EsUpperCase = 1u << 0,       // ES_UPPERCASE
    EsMultiLine = 1u << 1,       // ES_MULTILINE
    EsPassword = 1u << 2,        // ES_PASSWORD
    EsReadOnly = 1u << 3,        // ES_READONLY
    EsAutoHScroll = 1u << 4,     // ES_AUTOHSCROLL
    EsNumber = 1u << 5,          // ES_NUMBER
    LbsSort = 1u << 6,           // LBS_SORT, CBS_SORT
    LbsMultipleSel = 1u << 7,    // LBS_MULTIPLESEL
    LbsExtendedSel = 1u << 8,    // LBS_EXTENDEDSEL
    CbsDropDownList = 1u << 9,   // CBS_DROPDOWNLIST (no typing)
    WsDisabled = 1u << 10,       // WS_DISABLED
    WsGroup = 1u << 11,          // WS_GROUP
    WsTabStop = 1u << 12,        // WS_TABSTOP
    BsDefPushButton = 1u << 13,  // BS_DEFPUSHBUTTON
    WsHidden = 1u << 14,         // NOT WS_VISIBLE
    WsVScroll = 1u << 15,        // WS_VSCROLL
    WsBorder = 1u << 16,         // WS_BORDER
    SsRight = 1u << 17,          // RTEXT, SS_RIGHT
    SsCenter = 1u << 18,         // CTEXT, SS_CENTER
    SsSunken = 1u << 19,         // SS_SUNKEN: a shaded frame
};

struct ControlTemplate {
    int id = 0;
    ControlKind kind = ControlKind::Static;
    std::string text;  // '&' marks the accelerator letter; "&&" is a plain '&'
    Rect rect;         // dialog units
    std::uint32_t style = StyleNone;
    int line = 0;  // line of the script, for messages

    bool has(Style s) const { return (style & s) != 0; }
};

struct DialogTemplate {
    int id = 0;
    Rect rect;  // dialog units
    std::string caption;
    std::string fontFace = "Helv";
    int fontPoints = 8;
    std::vector<ControlTemplate> controls;  // in tab order
    std::string file;
    int line = 0;

    const ControlTemplate* control(int controlId) const;
};

struct MenuItemTemplate {
    int id = 0;        // 0 for a popup or a separator
    std::string text;  // may hold "\t" followed by the shortcut shown
    bool separator = false;
    bool grayed = false;
    bool checked = false;
    std::vector<MenuItemTemplate> items;  // a popup's items
    bool isPopup() const { return !separator && id == 0 && !text.empty(); }
};

struct MenuTemplate {
    int id = 0;
    std::vector<MenuItemTemplate> items;
};

struct Accelerator {
    KeyStroke stroke;
    int command = 0;
};

struct AcceleratorTable {
    int id = 0;
    std::vector<Accelerator> entries;
    // The command of a key stroke, 0 when none.
    int commandFor(KeyStroke stroke) const;
};

// Dialog templates, menus, accelerator tables, the string table and the other embedded
// files (help topics), parsed from korvane.rc and the scripts it includes.
class ResourceSet {
  public:
    // Parses root and its includes among files. On a syntax error, returns nullopt and
    // writes "file:line: message" into error. The set refers to the files' bytes (file()),
    // which must outlive it; the embedded resources do.
    static std::optional<ResourceSet> parse(std::span<const EmbeddedFile> files, std::string* error,
                                            std::string_view root = "korvane.rc");

    const DialogTemplate* dialog(int id) const;
    const MenuTemplate* menu(int id) const;
    const AcceleratorTable* accelerators(int id) const;
    // The string-table entry, cut to at most maxLength characters; nullopt when none.
    std::optional<std::string> string(int id, std::size_t maxLength = 200) const;
    // An embedded file by its name ("help/5001.txt"); nullopt when none.
    std::optional<std::string_view> file(std::string_view name) const;

    const std::map<int, DialogTemplate>& dialogs() const { return dialogs_; }
    const std::map<int, MenuTemplate>& menus() const { return menus_; }
    const std::map<int, AcceleratorTable>& acceleratorTables() const { return accelerators_; }
    const std::map<int, std::string>& strings() const { return strings_; }

  private:
    friend class ResourceParser;
    std::map<int, DialogTemplate> dialogs_;
    std::map<int, MenuTemplate> menus_;
    std::map<int, AcceleratorTable> accelerators_;
    std::map<int, std::string> strings_;
    std::map<std::string, std::string_view, std::less<>> files_;
};

// Strips the '&' markers of a caption ("&&" stays as one '&') and what follows a tab.
std::string plainText(std::string_view text);
// The letter a '&' marks in a caption, upper case ("&No" -> 'N'); 0 when there is none.
char mnemonicOf(std::string_view text);

/*
 * Runs the open and save dialogs as one modal form, with a FileBrowser deciding what the lists
 * show and what the typed name means. List and combo handlers either fill the name field or change
 * the browser and then call refresh(), which copies its state back into the controls. okCheck()
 * resolves the name and stores the path only when it is acceptable. run() hands that path out
 * after exec() has answered IdOk.
 */
#include "platform/FileDialog.h"

#include <filesystem>

#include "platform/MessageBox.h"
#include "platform/zFormDialog.h"

namespace {
class FileDialog : public zFormDialog {
  public:
    FileDialog(Window* owner, int templateId, std::string_view title,
               const std::vector<FileFilter>& filters, bool forSave)
        : zFormDialog(owner, templateId),
          browser_(FileBrowser::startDirectory(), filters),
          forSave_(forSave) {
        setCaption(title);
        Control& types = control(kTypeCombo);
        for (const FileFilter& filter : filters) types.addLine(filter.label);
        // Matches the browser, whose constructor has already applied filter 0; with no filters
        // nothing is selected and its pattern is "*.*".
        types.select(filters.empty() ? -1 : 0);
        onSelectionChange(kTypeCombo, [this] {
            browser_.setFilter(control(kTypeCombo).selectedIndex());
            refresh();
        });
        onSelectionChange(kFileList, [this] {
            Control& files = control(kFileList);
            if (files.selectedIndex() >= 0) control(kFileNameEdit).setText(files.text());
        });
        onDoubleClick(kFileList, [this] {
            Control& files = control(kFileList);
            if (files.selectedIndex() < 0) return;
            // The name goes through the edit field because okCheck() reads it from there, not from
            // the list.
            control(kFileNameEdit).setText(files.text());
            okPressed();
        });
        onDoubleClick(kDirectoryList, [this] {
            Control& directories = control(kDirectoryList);
            // The line still has its brackets, as in "[reports]", which is the form
            // enterDirectory() expects.
            if (directories.selectedIndex() >= 0 && browser_.enterDirectory(directories.text()))
                refresh();
        });
        refresh();
        setFocus(kFileNameEdit);
    }

    const std::string& chosen() const { return chosen_; }

  protected:
    bool okCheck() override {
        std::string path;
        // Opening requires an existing file, while saving accepts a new name. path is filled in
        // only for Chosen, so every other answer returns false before it is used.
        switch (browser_.resolve(control(kFileNameEdit).text(), !forSave_, path)) {
            case FileBrowser::Answer::Chosen:
                break;
            case FileBrowser::Answer::ChangedDirectory:
                // The typed name has been used up by the move into that directory; left in place,
                // it would be resolved again relative to the new one.
                control(kFileNameEdit).setText("");
                refresh();
                return false;
            case FileBrowser::Answer::ChangedPattern:
                refresh();
                return false;
            case FileBrowser::Answer::Empty:
                return false;
            case FileBrowser::Answer::NotFound:
                MessageBox::show(this, control(kFileNameEdit).text() + "\nThe file was not found.",
                                 caption(), MsgIcon::Exclamation, MsgButtons::Ok);
                return false;
            case FileBrowser::Answer::NoDirectory:
                MessageBox::show(this,
                                 control(kFileNameEdit).text() + "\nThe folder was not found.",
                                 caption(), MsgIcon::Exclamation, MsgButtons::Ok);
                return false;
        }
        std::error_code error;
        // The question comes up only when saving over something that exists. Any answer but IdYes
        // returns false with chosen_ and the remembered directory untouched, so the user can pick
        // another name.
        if (forSave_ && std::filesystem::exists(path, error) &&
            MessageBox::show(this, path + " already exists.\nDo you want to replace it?", caption(),
                             MsgIcon::Exclamation, MsgButtons::YesNo) != IdYes)
            return false;
        chosen_ = path;
        FileBrowser::rememberDirectory(browser_.directory());
        return true;
    }

  private:
    void refresh() {
        // Directory text and both lists are rebuilt together, since a new directory affects all
        // three.
        setStatic(kDirectoryText, browser_.directory());
        Control& files = control(kFileList);
        files.clear();
        for (const std::string& name : browser_.files()) files.addLine(name);
        Control& directories = control(kDirectoryList);
        directories.clear();
        for (const std::string& name : browser_.directories()) directories.addLine(name);
    }

    FileBrowser browser_;
    bool forSave_;
    std::string chosen_;
};

std::optional<std::string> run(Window* owner, int templateId, std::string_view title,
                               const std::vector<FileFilter>& filters, bool forSave) {
    FileDialog dialog(owner, templateId, title, filters, forSave);
    if (dialog.exec() != IdOk) return std::nullopt;
    // Copies the path into the result before the dialog that owns it is destroyed.
    return dialog.chosen();
}
}  // namespace

std::optional<std::string> openFileDialog(Window* owner, std::string_view title,
                                          const std::vector<FileFilter>& filters) {
    return run(owner, kOpenFileTemplate, title, filters, false);
}

std::optional<std::string> saveFileDialog(Window* owner, std::string_view title,
                                          const std::vector<FileFilter>& filters) {
    return run(owner, kSaveFileTemplate, title, filters, true);
}

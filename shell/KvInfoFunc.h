#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "shell/ConfigFiles.h"

class Window;

// The configuration commands of the Options menu, and the start-up reading of the data
// location and the configuration (through configfiles).
class KvInfoFunc {
  public:
    // owner: the window the dialogs belong to; none at start-up.
    explicit KvInfoFunc(Window* owner) : owner_(owner) {}

    int16_t readDataPath();
    int16_t readConfig();
    void setDefaults();

    void companyInformation();
    void disclaimerLines();
    void defaultValues();
    void serviceOrderDefaults();
    void security();
    // A new data directory brings its own locking and settings (read as at start-up); the
    // caller logs the user in again there.
    void dataLocation();

    // Trims path in place; 1 when it may be used (after creating it when asked), -1 when not.
    int16_t validatePath(std::string& path);
    // Writes the data directory to DATA.DAT and probes it: 1, or -1 after Cancel.
    int16_t writeDataPath();

  private:
    // Stores the fields of edited (see configfiles::saveConfigFields); a failure is reported.
    void saveConfig(const TConfig& edited, std::span<const configfiles::ConfigField> fields);

    Window* owner_;
};

#pragma once

#include <cstdint>
#include <string>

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
    void dataLocation();

    // Trims path in place; 1 when it may be used (after creating it when asked), -1 when not.
    int16_t validatePath(std::string& path);
    // Writes the data directory to DATA.DAT and probes it: 1, or -1 after Cancel.
    int16_t writeDataPath();

  private:
    // Writes configRecord whole; a failure is reported to the user.
    void saveConfig();

    Window* owner_;
};

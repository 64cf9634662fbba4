#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ScriptDisplay.h"
#include "platform/zApp.h"
#include "resources/Resources.h"
#include "shell/ConfigFiles.h"
#include "shell/Startup.h"
#include "tests/support/ProgramState.h"
#include "tests/support/TempDir.h"

// The program's own resources, as the program parses them at start.
inline ResourceSet programResources() {
    std::string error;
    auto resources = ResourceSet::parse(embeddedResources(), &error);
    if (!resources) ADD_FAILURE() << error;
    return resources ? std::move(*resources) : ResourceSet{};
}

// An application object on the script display, with the transcript kept in memory.
class ScriptedApp {
  public:
    ScriptedApp() = default;
    ~ScriptedApp() { stop(); }
    ScriptedApp(const ScriptedApp&) = delete;
    ScriptedApp& operator=(const ScriptedApp&) = delete;

    void start(std::vector<std::string> script, ResourceSet resources) {
        stop();
        out_.str("");
        display_ = std::make_unique<ScriptDisplay>(std::move(script), out_);
        app_ = std::make_unique<zApp>(*display_, std::move(resources));
    }
    // The application goes before the display it is attached to.
    void stop() {
        app_.reset();
        display_.reset();
    }
    // A display alone, for a run that makes its own application object.
    ScriptDisplay& startDisplay(std::vector<std::string> script) {
        stop();
        out_.str("");
        display_ = std::make_unique<ScriptDisplay>(std::move(script), out_);
        return *display_;
    }

    zApp& app() { return *app_; }
    ScriptDisplay& display() { return *display_; }
    std::string transcript() const { return out_.str(); }
    bool transcriptHas(const std::string& text) const {
        return out_.str().find(text) != std::string::npos;
    }
    // 0 when every line of the script was played and every expectation held.
    int finish() { return display_->finish(); }

  private:
    std::ostringstream out_;
    std::unique_ptr<ScriptDisplay> display_;
    std::unique_ptr<zApp> app_;
};

// The scripted-program fixture: the program's resources on the script display, a fresh
// directory `dir` as program and data directory that stays until the test has checked the files
// written there, the configuration defaults, and the globals reset before and after.
class ScriptedProgramTest : public ::testing::Test {
  protected:
    ScriptedProgramTest() {
        usePaths(dir.path(), dir.path());
        configfiles::setUpPictures();
        configfiles::setDefaults();
        configfiles::setPricePicture();
    }

    // An application object on script, for driving one dialog or command.
    void start(std::vector<std::string> script) {
        scripted_.start(std::move(script), programResources());
    }
    // The whole program, start-up included, as `korvane --play` runs it with dir as its program
    // directory. Answers as the program exits: the script's failure, else the start's status.
    int play(std::vector<std::string> script) {
        ScriptDisplay& display = scripted_.startDisplay(std::move(script));
        const int status = runProgram(display, programResources(), dir.path());
        const int played = display.finish();
        return played != 0 ? played : status;
    }

    zApp& app() { return scripted_.app(); }
    std::string transcript() const { return scripted_.transcript(); }
    bool transcriptHas(const std::string& text) const { return scripted_.transcriptHas(text); }
    int finish() { return scripted_.finish(); }

  private:
    ProgramState state_;

  protected:
    TempDir dir;

  private:
    ScriptedApp scripted_;
};

/*
 * Starts each test with the default configuration, both paths in a temporary directory and no user
 * logged in, then plays a script against a zApp. start has to come before app and finish, because
 * it builds the display and the application they use. The user record is wiped again at the end so
 * that no rights leak into the next test.
 */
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
#include "storage/FileServices.h"
#include "storage/TConfig.h"
#include "tests/shell/TempDir.h"

// The program's own resources on the headless display, with a fresh data directory.
class ShellUiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        usePaths(dir.path(), dir.path());
        configfiles::setUpPictures();
        configfiles::setDefaults();
        configfiles::setPricePicture();
        std::memset(currentUser, 0, sizeof *currentUser);
        sharedMode = false;
    }
    ~ShellUiTest() override {
        app_.reset();
        display_.reset();
        std::memset(currentUser, 0, sizeof *currentUser);
    }

    void start(std::vector<std::string> script) {
        std::string error;
        auto resources = ResourceSet::parse(embeddedResources(), &error);
        ASSERT_TRUE(resources) << error;
        // app_ was built on a reference to the display, so it goes before the display is replaced.
        // Clearing out_ limits the transcript to this run.
        app_.reset();
        out_.str("");
        display_ = std::make_unique<ScriptDisplay>(std::move(script), out_);
        app_ = std::make_unique<zApp>(*display_, std::move(*resources));
    }
    zApp& app() { return *app_; }
    std::string transcript() const { return out_.str(); }
    bool transcriptHas(const std::string& text) const {
        return out_.str().find(text) != std::string::npos;
    }
    // 0 when every line of the script was played and every expectation held.
    int finish() { return display_->finish(); }

    TempDir dir;

  private:
    std::ostringstream out_;
    std::unique_ptr<ScriptDisplay> display_;
    std::unique_ptr<zApp> app_;
};

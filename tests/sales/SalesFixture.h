#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/ScriptDisplay.h"
#include "platform/zApp.h"
#include "resources/Resources.h"
#include "services/RecordFileUiImpl.h"
#include "storage/FileServices.h"
#include "storage/IndexEngine.h"
#include "storage/RecordFileUi.h"
#include "storage/TConfig.h"
#include "tests/services/Headless.h"
#include "tests/shell/TempDir.h"

// The program's resources on the headless display, over a fresh data directory, with the
// record-file questions asked through the real message boxes.
class SalesTest : public ::testing::Test {
  protected:
    SalesTest() : scopedUi_(ui_) {
        usePaths(dir.path(), dir.path());
        phonePicture = "999'-'999'-'9999";
        price3Picture = "-#####0.000";
        static constexpr int kTextLengths[] = {16, 11, 11, 11, 11, 31, 26, 21, 21, 11, 19};
        for (std::size_t i = 0; i < textPictures.size(); ++i)
            textPictures[i] = "X(" + std::to_string(kTextLengths[i]) + ")";
        sharedMode = false;
    }
    ~SalesTest() override {
        app_.reset();
        sharedMode = false;
    }

    // A play script for the dialogs the next call runs.
    void start(std::vector<std::string> script) {
        std::string error;
        auto resources = ResourceSet::parse(embeddedResources(), &error);
        ASSERT_TRUE(resources) << error;
        app_.reset();
        out_.str("");
        script_ = std::make_unique<ScriptDisplay>(std::move(script), out_);
        app_ = std::make_unique<zApp>(*script_, std::move(*resources));
    }
    // Steps that may act on the files between two inputs.
    TestDisplay& startSteps() {
        std::string error;
        auto resources = ResourceSet::parse(embeddedResources(), &error);
        EXPECT_TRUE(resources) << error;
        app_.reset();
        steps_ = std::make_unique<TestDisplay>();
        app_ = std::make_unique<zApp>(*steps_, std::move(*resources));
        return *steps_;
    }
    std::string transcript() const { return out_.str(); }
    bool transcriptHas(const std::string& text) const {
        return out_.str().find(text) != std::string::npos;
    }
    int finish() { return script_->finish(); }

    // The entries of an index file, as "key@offset".
    std::vector<std::string> keys(const char* file) const {
        IndexDescriptor index{};
        std::vector<std::string> entries;
        if (!dir.exists(file)) return entries;
        indexOpen(dir.file(file), index, 1);
        IndexEntry e{};
        for (int16_t at = indexFirst(e, index); at == 1; at = indexNext(e, index))
            entries.push_back(std::string(e.key) + "@" + std::to_string(e.recordOffset));
        indexClose(index);
        return entries;
    }

    TempDir dir;

  private:
    RecordFileUiImpl ui_;
    ScopedRecordFileUi scopedUi_;
    std::ostringstream out_;
    std::unique_ptr<ScriptDisplay> script_;
    std::unique_ptr<TestDisplay> steps_;
    std::unique_ptr<zApp> app_;
};

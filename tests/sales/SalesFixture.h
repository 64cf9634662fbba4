#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sales/ARFunc.h"
#include "services/RecordFileUiImpl.h"
#include "storage/IndexEngine.h"
#include "storage/RecordFileUi.h"
#include "storage/TextField.h"
#include "tests/support/ScriptedProgram.h"
#include "tests/support/StepDisplay.h"

// The scripted-program fixture with the record-file questions asked through the real message
// boxes, and a display of steps that may act on the files between two inputs.
class SalesTest : public ScriptedProgramTest {
  protected:
    SalesTest() : scopedUi_(ui_) {}
    ~SalesTest() override { stepApp_.reset(); }

    TestDisplay& startSteps() {
        stepApp_.reset();
        steps_ = std::make_unique<TestDisplay>();
        stepApp_ = std::make_unique<zApp>(*steps_, programResources());
        return *steps_;
    }

    // Record n of a record file as it is on disk (zeros past its end).
    template <class T>
    T storedRecord(const char* file, int32_t recordNumber) const {
        T record{};
        const std::string bytes = dir.read(file);
        if (bytes.size() >= (std::size_t(recordNumber) + 1) * sizeof(T))
            std::memcpy(&record, bytes.data() + std::size_t(recordNumber) * sizeof(T), sizeof(T));
        return record;
    }

    // Posts one transaction to the ledger: its offset, or -1.
    static int32_t post(int32_t customer, uint8_t type, int32_t number, const char* date,
                        float amount) {
        ARFunc ar(nullptr);
        TARTransaction& t = ar.record();
        t.customerNumber = customer;
        t.type = type;
        t.number = number;
        setFieldText(t.date, date);
        t.amount = amount;
        return ar.post();
    }

    // The entries of an index file, as "key@offset".
    std::vector<std::string> keys(const char* file) const {
        std::vector<std::string> entries;
        if (!dir.exists(file)) return entries;
        IndexDescriptor index{};
        indexOpen(dir.file(file), index, 1);
        IndexEntry e{};
        for (int16_t at = indexFirst(e, index); at == 1; at = indexNext(e, index))
            entries.push_back(std::string(e.key) + "@" + std::to_string(e.recordOffset));
        indexClose(index);
        return entries;
    }

  private:
    RecordFileUiImpl ui_;
    ScopedRecordFileUi scopedUi_;
    std::unique_ptr<TestDisplay> steps_;
    std::unique_ptr<zApp> stepApp_;
};

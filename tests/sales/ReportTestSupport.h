/*
 * Extends the sales tests with a fixed store name and day, a helper that stores stock codes, and a
 * way to capture a report as text. A test seeds its codes, passes report() a callable that prints
 * to the device it is given, and compares the text returned, whole or line by line.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "inventory/CodeFunc.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/TConfig.h"
#include "storage/TStockCode.h"
#include "tests/sales/SalesFixture.h"
#include "tests/support/GoldenSupport.h"
#include "tests/support/ReportFiles.h"

// The sales and order report tests: a store named "Corner Radio" on 3 June 2026, the string
// table's headings, stock codes, and the report a body writes in file mode.
class SalesReportTest : public SalesTest {
  protected:
    SalesReportTest() {
        setFieldText(configRecord->companyName, "Corner Radio");
        // Only the address is handed over, so day_ has to live as long as the tests use the
        // environment.
        Env::install(&day_);
        start({});
    }

    static void addCode(const char* code, const char* description = "",
                        const char* manufacturer = "", const char* category = "",
                        uint8_t serialized = 0) {
        CodeFunc f(nullptr);
        const int h = f.openDataFile(FileServices::kReadWrite);
        f.openIndex();
        f.clearRecord();
        setFieldText(f.record().code, code);
        setFieldText(f.record().description, description);
        setFieldText(f.record().manufacturer, manufacturer);
        setFieldText(f.record().category, category);
        f.record().serialized = serialized;
        // The position returned by the write goes straight into the key, so the index must be open
        // by now.
        f.addKey(code, f.writeRecord(h, 0));
        f.closeIndex();
        f.closeDataFile();
    }

    template <class Body>
    std::string report(Body body) {
        const std::string path = dir.file("OUT.RPT");
        {
            // The inner scope destroys the device before the file is read back.
            auto device = std::make_unique<zAbstractPrinterDisplay>();
            device->outputToFile(nullptr, createReportFile(path), path.c_str());
            device->startDoc("Report");
            // The body prints between startDoc and endDoc and must call neither itself.
            body(*device);
            device->endDoc();
        }
        return readReportFile(path);
    }

    static std::vector<std::string> lines(const std::string& text) { return reportLines(text); }
    // Matches a whole line, spacing included, not a part of one.
    static bool hasLine(const std::string& text, const std::string& wanted) {
        for (const std::string& l : lines(text))
            if (l == wanted) return true;
        return false;
    }

  private:
    invtest::FixedDay day_;
};

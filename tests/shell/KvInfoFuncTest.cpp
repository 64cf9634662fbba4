// The configuration dialogs bound to the configuration record, checked in KVINFO.DAT's bytes.

#include "shell/KvInfoFunc.h"

#include <gtest/gtest.h>

#include <cstring>

#include "storage/TConfig.h"
#include "tests/support/ScriptedProgram.h"

namespace {

// Reads the saved record back as raw bytes, so a field that moved shows up even if the program's
// own reading and writing agree.
class KvInfoFuncTest : public ScriptedProgramTest {
  protected:
    // The file is read anew on each call. A wrong size is noted but does not stop the test, so the
    // range is checked again here; substr() would throw for an offset past the end, and an empty
    // string is returned instead.
    std::string stored(std::size_t offset, std::size_t size) {
        const std::string bytes = dir.read("KVINFO.DAT");
        EXPECT_EQ(916u, bytes.size());
        return bytes.size() >= offset + size ? bytes.substr(offset, size) : std::string();
    }
    float storedFloat(std::size_t offset) {
        float value = 0;
        // Copied bytewise, as a float pointer into the string could be misaligned; the temporary
        // string lives until this statement ends.
        std::memcpy(&value, stored(offset, 4).data(), 4);
        return value;
    }
};

TEST_F(KvInfoFuncTest, DefaultValuesAreStoredFieldByField) {
    configRecord->pricePrecision = 7;  // not one of the three: shown as 2 places
    configRecord->printCompanyInfo = 1;
    start({"expect dialog 1006", "dump", "set 107 6.125", "set 108 7", "set 119   UPS Ground  ",
           "set 120 1.5", "check 109 on", "check 110 off", "check 113 on", "radio 115", "click 1"});
    KvInfoFunc(nullptr).defaultValues();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_TRUE(transcriptHas("radio 116 \"2 Places\" checked")) << transcript();
    EXPECT_EQ(6.125f, storedFloat(460));
    EXPECT_EQ(7.0f, storedFloat(464));
    EXPECT_EQ(std::string("UPS Ground") + std::string(7, '\0'), stored(468, 17));
    // The explicit 8 keeps the NULs in the string. The fifth byte, at 489, is the precision: the 7
    // set above is shown as 2 places and saved as 2.
    EXPECT_EQ(std::string("\x01\x01\x00\x00\x02\x00\x00\x01", 8), stored(485, 8));
    EXPECT_EQ(1.5f, storedFloat(678));
    EXPECT_EQ(price2Picture, pricePicture);
}

TEST_F(KvInfoFuncTest, PrecisionChangesThePricePictureAtOnce) {
    struct Case {
        const char* radio;
        uint8_t precision;
        const char* picture;
    };
    // Both pictures are 11 characters wide: the fourth decimal takes the place of one leading '#'.
    for (const Case c : {Case{"117", 3, "-#####0.000"}, Case{"118", 4, "-####0.0000"}}) {
        SCOPED_TRACE(c.radio);
        start({"expect dialog 1006", std::string("radio ") + c.radio, "click 1"});
        KvInfoFunc(nullptr).defaultValues();
        EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
        EXPECT_EQ(c.precision, stored(489, 1)[0]);
        EXPECT_EQ(c.picture, pricePicture);
    }
}

TEST_F(KvInfoFuncTest, CancelledDefaultsChangeNothing) {
    configRecord->costMethod = 1;
    start({"expect dialog 1006", "set 119 Courier", "radio 114", "check 109 on", "click 2"});
    KvInfoFunc(nullptr).defaultValues();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(1, configRecord->costMethod);
    EXPECT_EQ(0, configRecord->gstApplies);
    EXPECT_EQ('\0', configRecord->shipVia[0]);
    // The test changed the record in memory, which writes no file, so one found here would have
    // come from the dialog.
    EXPECT_FALSE(dir.exists("KVINFO.DAT"));
}

// The two boxes are the whole word: bits nobody can see are cleared.
TEST_F(KvInfoFuncTest, LabourRateAndDisclaimerAreStored) {
    // Bits 0, 2 and 8 are set. Checking box 103 adds bit 1, bit 0 stays, and bits 2 and 8 go,
    // which leaves 3, stored low byte first.
    configRecord->soLaborFlags = 0x0105;
    start({"expect dialog 1093", "set 101 45.5", "check 103 on", "set 104 Parts 90 days\\nLabor 30",
           "click 1"});
    KvInfoFunc(nullptr).serviceOrderDefaults();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(45.5f, storedFloat(674));
    EXPECT_EQ(std::string("\x03\x00", 2), stored(682, 2));
    EXPECT_EQ("Parts 90 days\nLabor 30", std::string(stored(684, 181).c_str()));
}

TEST_F(KvInfoFuncTest, DisclaimerLinesAreTrimmedWithinTheirFields) {
    start({"expect dialog 1004", "set 102   Thank you  ", "set 104 " + std::string(140, 'x'),
           "click 1"});
    KvInfoFunc(nullptr).disclaimerLines();
    EXPECT_EQ(finish(), ScriptDisplay::Passed) << transcript();
    EXPECT_EQ(std::string("Thank you") + '\0', stored(194, 10));
    // 140 letters are cut to 132 plus a NUL, 133 bytes from 327 to 459, which ends just before the
    // number at 460.
    EXPECT_EQ(std::string(132, 'x') + '\0', stored(327, 133));
}

}  // namespace

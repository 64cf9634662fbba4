/*
 * Checks how report layouts are read, filled with values and printed. Declarations tie a variable
 * number to a printf-like format and a type, and a template line in quotes has carets that the
 * variables listed after it replace. The tests set values on a RuntimeFormat, then either compare
 * the substituted line or print header, item, serial and footer lines through a device that writes
 * to a file and compare the page. Tests of the definition files redirect the shared data directory
 * first, because a RuntimeFormat reads its declarations when it is constructed.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "ReportTestSupport.h"
#include "services/RuntimeFormat.h"
#include "services/zAbstractPrinterDisplay.h"
#include "storage/TDataPaths.h"

namespace {
// A data directory with the given files, installed in the path record for the test's life.
class DataDir {
  public:
    // Keeps the old bytes of the shared path so the destructor can put them back; without that,
    // later tests would look in a directory of this one. The copy takes 80 bytes, so the field
    // must be at least as large as saved_.
    DataDir() {
        std::memcpy(saved_, pathRecord->dataDirectory, sizeof saved_);
        std::snprintf(pathRecord->dataDirectory, sizeof pathRecord->dataDirectory, "%s",
                      dir_.path().c_str());
    }
    ~DataDir() { std::memcpy(pathRecord->dataDirectory, saved_, sizeof saved_); }
    void write(const std::string& name, const std::string& text) { dir_.write(name, text); }
    std::string file(const std::string& name) const { return dir_.file(name); }

  private:
    TempDir dir_;
    char saved_[80];
};

// Prints through a file-mode device and answers the page as text.
class Printed {
  public:
    // path_ is built from dir_ and device_ writes to path_, so the three members must keep their
    // declaration order.
    Printed() : path_(dir_.file("PAGE.TXT")), device_(std::make_unique<zAbstractPrinterDisplay>()) {
        device_->outputToFile(nullptr, createReportFile(path_), path_.c_str());
    }
    zAbstractPrinterDisplay* device() { return device_.get(); }
    std::string text() {
        // Ends the page and destroys the device before the file is read back. This works once per
        // object: afterwards device() answers null, and a pointer taken earlier is dangling.
        device_->newPage();
        device_.reset();
        return readReportFile(path_);
    }

  private:
    TempDir dir_;
    std::string path_;
    std::unique_ptr<zAbstractPrinterDisplay> device_;
};

struct SubstituteCase {
    const char* name;
    const char* formatDef;
    std::string line;
    std::string expected;
};

TEST(Layout, SubstitutionWritesValuesOverTheCarets) {
    // A value is written over the template from its caret onwards, not inserted. In the first case
    // "%8ld" turns 1234 into eight characters that cover the caret and the seven blanks, so the
    // '|' stays in column 12. In the second, "12.5" covers "^ab^", which leaves no caret for
    // variable 2. A value may also run past the template's end, as the last 1234 does in the case
    // with "a^b".
    const std::vector<SubstituteCase> cases = {
        {"value replaces the caret and the room after it", "35, %8ld, VLong",
         "\"No. ^       |\", 35", "No.     1234|"},
        {"a long value covers the next caret, whose variable is not used",
         "1,%4.1f,VFloat\n2,%s,VString", "\"^ab^cd\", 1, 2", "12.5cd"},
        {"an undeclared variable leaves its caret to the next one", "8,%c,VChar", "\"A^B^C\", 7, 8",
         "A*B^C"},
        {"a '^' inside a value is not a caret", "10,%s,VString\n11,%ld,VLong",
         "\"^     ^  \", 10, 11", "a^b   1234"},
        {"carets without a number and numbers without a caret", "35,%ld,VLong",
         "\"^    ^   \", 35, 35, 35", "1234 1234"},
        {"text before the first comma is ignored", "35,%ld,VLong", "\"# ^\" junk, 35", "# 1234"},
        {"the template may hold quotes", "35,%ld,VLong", "\"say \"^   \"\", 35", "say \"1234\""},
        {"an '&' line without a quote is empty", "", "&WHATEVER", ""},
        {"numbers outside the table write nothing", "35,%ld,VLong", "\"^\", 83, -1, x, 35", "1234"},
        {"literal text around the conversion", "41,Q%4.1f%%,VFloat", "\"^\", 41", "Q 2.5%"},
        {"type names ignore case", "41,%5.2f,vfloat", "\"^\", 41", " 2.50"},
        {"an unknown type name keeps the type", "41,%5.2f,VFloat\n41,%6.3f,Float", "\"^\", 41",
         " 2.500"},
        {"a later line replaces the format", "35,%ld,VLong\n35, %6ld ,VLong", "\"^\", 35",
         "  1234"},
        {"an int read as declared", "37,Page %d,VInt", "\"^\", 37", "Page 3"},
        {"new line variable", "80,%s,VString", "\"A^ B\", 80", "A\r\nB"},
        {"comments and blank lines are skipped", "/35,%ld,VLong\n\n35,%3ld,VLong\r\n", "\"^\", 35",
         "1234"},
    };
    for (const SubstituteCase& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeFormat format;
        format.parseVariables(c.formatDef);
        // The same values are set for each case; a variable counts only if the case declares it.
        // Number 80 is not set here, yet gives a line break.
        format.setFloat(1, 12.5f);
        format.setString(2, "XY");
        format.setChar(8, '*');
        format.setString(10, "a^b");
        format.setLong(11, 1234);
        format.setLong(35, 1234);
        format.setInt(37, 3);
        format.setFloat(41, 2.5f);
        EXPECT_EQ(c.expected, format.substitute(c.line));
    }
}

struct FormatCase {
    const char* declaration;
    std::string expected;
};

// Formats and types from the file can be anything; what prints is always one checked
// conversion of the stored value, or nothing.
TEST(Layout, FormatsFromTheFileAreCheckedBeforeUse) {
    // A "^" as the result means that the declaration wrote nothing. The conversion and the stored
    // value need not be of one kind: -7.25 through "%d" gives -7, 'k' gives 107, and a text read
    // as a number gives 0.
    const std::vector<FormatCase> cases = {
        {"20,%n,VString", "^"},
        {"20,%s%s,VString", "^"},
        {"20,%p,VString", "^"},
        {"20,%x,VLong", "^"},
        {"20,%*d,VInt", "^"},
        {"20,%ls,VString", "^"},
        {"20,%hf,VFloat", "^"},
        {"20,%lc,VChar", "^"},
        {"20,plain,VString", "^"},
        {"20,%,VString", "^"},
        {"20,%-300.20s,VString", "^"},  // longer than its 8 characters
        {"20,%5s,VString", "  abc"},
        {"20,%.2s,VString", "ab"},
        {"20,%d,VString", "0"},  // a text read through a number conversion
        {"21,%s,VFloat", "^"},   // a number read as text: nothing, the caret stays
        {"21,%5.1f,VString", "  0.0"},
        {"21,%d,VFloat", "-7"},
        {"21,%ld,VInt", "-7"},
        {"22,%d,VInt", "32767"},  // a long read as a 16-bit int is held to its range
        {"22,%ld,VLong", "100000"},
        {"23,%c,VChar", "^"},  // never set: character 0 ends the value
        {"23,[%-4s],VString", "[    ]"},
        {"24,%c,VChar", "k"},
        {"24,%d,VChar", "107"},
        {"20,%c,VChar", "a"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.declaration);
        RuntimeFormat format;
        format.parseVariables(c.declaration);
        format.setString(20, "abc");
        format.setFloat(21, -7.25f);
        format.setLong(22, 100000);
        format.setChar(24, 'k');
        // Each case declares one of these five numbers. The others are undeclared and leave the
        // caret alone, so one template serves all cases.
        EXPECT_EQ(c.expected, format.substitute("\"^\", 20, 21, 22, 23, 24"));
    }
}

TEST(Layout, SubstitutedLinesStayWithinTheirBuffer) {
    RuntimeFormat format;
    format.parseVariables("1,%-99s,VString\n2,%-99s,VString\n3,%999999d,VInt");
    format.setString(1, std::string(300, 'a').c_str());
    format.setString(2, std::string(300, 'b').c_str());
    format.setInt(3, 1);
    format.currentWidth = 500;
    std::string line = format.substitute("\"^" + std::string(160, ' ') + "^ ^\", 1, 2, 3");
    // A value of 300 characters comes out as 149, in columns 0 to 148. The second caret is in
    // column 161, so 12 blanks remain before it and 38 characters fit up to the limit of 199. They
    // also cover the third caret. A width of 500 does not raise that limit.
    EXPECT_EQ(std::string(149, 'a') + std::string(12, ' ') + std::string(38, 'b'), line);
    std::string longTemplate = "\"" + std::string(400, '^') + "\", 1";
    EXPECT_EQ(199u, format.substitute(longTemplate).size());
    format.currentWidth = -5;
    EXPECT_EQ("", format.substitute("\"text\""));
    char buffer[200];
    // Filling the buffer first shows that substituteLine writes the terminator itself.
    std::memset(buffer, 'z', sizeof buffer);
    format.currentWidth = 80;
    EXPECT_EQ(1, format.substituteLine(buffer, "\"abc\""));
    EXPECT_STREQ("abc", buffer);
}

TEST(Layout, LayoutFileIsReadIntoSections) {
    RuntimeFormat format;
    format.parseLayout(
        "remark line\n"
        "   \"Header zero\"\n"
        "#width 60\n"
        "#CWIDTH 120\r\n"
        "#Length 40\n"
        "#ITEM\n"
        "\"item ^\", 42\n"
        "#SERIAL\n"
        "\"serial ^\", 56\n"
        "\"ignored serial\"\n"
        "#FOOTER\n"
        "&10CPI\n"
        "\"footer\"\n"
        "#HEADER\n"
        "\"Header replaced\"\n");
    EXPECT_EQ(60, format.normalWidth);
    EXPECT_EQ(60, format.currentWidth);
    EXPECT_EQ(120, format.compressedWidth);
    EXPECT_EQ(40, format.pageLength);
    EXPECT_EQ(std::vector<std::string>{"\"Header replaced\""}, format.headerLines);
    EXPECT_EQ(std::vector<std::string>{"\"item ^\", 42"}, format.itemLines);
    EXPECT_EQ("\"serial ^\", 56", format.serialLine);
    EXPECT_EQ((std::vector<std::string>{"&10CPI", "\"footer\""}), format.footerLines);
    EXPECT_EQ(1, format.headerCount);
    EXPECT_EQ(1, format.itemCount);
    EXPECT_EQ(2, format.footerCount);
}

TEST(Layout, SecondHeaderReplacesLinesOneByOne) {
    RuntimeFormat format;
    format.parseLayout("\"one\"\n\"two\"\n\"three\"\n#HEADER\n\"ONE\"\n");
    // The second section has one line, so it overwrites the first and the other two stay.
    EXPECT_EQ((std::vector<std::string>{"\"ONE\"", "\"two\"", "\"three\""}), format.headerLines);
}

TEST(Layout, HeaderSwitchesFontAndWidth) {
    RuntimeFormat format;
    Printed page;
    format.display = page.device();
    format.parseLayout("&COMPRESSED\n\"" + std::string(140, 'c') + "\"\n&RELEASE \r\n\"" +
                       std::string(90, 'n') + "\"\n");
    EXPECT_EQ(4, format.printHeaderLines(0));
    EXPECT_EQ(80, format.currentWidth);
    EXPECT_EQ(80, page.device()->columns());
    // Each font line takes a row of its own, which prints empty and counts towards the 4 returned.
    // The text after it is cut to the new width: 140 characters to 132, then 90 to 80.
    EXPECT_EQ("\r\n" + std::string(132, 'c') + "\r\n\r\n" + std::string(80, 'n') + "\r\n",
              page.text());
}

TEST(Layout, ItemSerialAndFooterLinesPrintWhereTheyBelong) {
    RuntimeFormat format;
    Printed page;
    format.display = page.device();
    format.parseVariables("42,%-6s,VString\n56,%s,VString\n62,%8.2f,VFloat\n");
    format.parseLayout(
        "#ITEM\n\"Code ^      !\", 42\n\"  second\"\n#SERIAL\n\"  SN ^\", 56\n"
        "#FOOTER\n&17CPI\n\"Total ^\", 62\n\"" +
        std::string(150, 'f') + "\"\n");
    format.setString(42, "AB-1");
    format.setString(56, "X99");
    format.setFloat(62, 1234.5f);
    EXPECT_EQ(2, format.printItemLines(1));
    EXPECT_EQ(1, format.printSerialLine(3));
    // The footer goes on in the row after the last one printed, whatever font it switched to.
    EXPECT_EQ(3, format.printFooterLines(0));
    EXPECT_EQ(132, format.currentWidth);
    // Row 0 is empty because the items start at row 1. The font line is counted in the footer's 3
    // but leaves no empty row here. "%-6s" pads AB-1 to six characters, which leaves one blank of
    // the template before the '!'.
    EXPECT_EQ("\r\nCode AB-1   !\r\n  second\r\n  SN X99\r\nTotal  1234.50\r\n" +
                  std::string(132, 'f') + "\r\n",
              page.text());
}

TEST(Layout, HeaderOnlyTextsAreNotReadAfterTheHeader) {
    RuntimeFormat format;
    Printed page;
    format.display = page.device();
    format.parseVariables("29,%-10s,VString\n18,%s,VString\n");
    format.parseLayout(
        "\"Date ^         |\", 29\n#FOOTER\n\"Date ^         |\", 29\n\"City ^\", 18\n");
    format.setString(29, "03/15/1998");
    format.setString(18, "Town, ST  12345");
    format.printHeaderLines(0);
    format.printFooterLines(0);
    // In the footer both texts read as empty. Variable 29 still writes its ten blanks over the
    // caret, but "%s" of an empty text writes nothing, so the caret of variable 18 stays.
    EXPECT_EQ("Date 03/15/1998|\r\nDate           |\r\nCity ^\r\n", page.text());
}

TEST(Layout, FilesComeFromTheDataDirectory) {
    DataDir data;
    data.write("FORMAT.DEF", "/ declarations\n35, %8ld, VLong\n");
    auto headerOf = [](const char* word, int count) {
        std::string lines = "#HEADER\n";
        for (int i = 0; i < count; ++i)
            lines += "\"" + std::string(word) + " " + std::to_string(i) + "\"\n";
        return lines;
    };
    data.write("INVOICE.DEF", headerOf("inv", 20));
    data.write("SHIPPER.DEF", headerOf("ship", 12));
    // Must come after FORMAT.DEF is written: the declarations are used below without a call to
    // loadVariables.
    RuntimeFormat format;
    EXPECT_EQ(1, format.variablesReady);
    format.setLong(35, 1234);
    EXPECT_EQ("No.     1234|", format.substitute("\"No. ^       |\", 35"));
    EXPECT_EQ(1, format.loadLayout(1));
    EXPECT_EQ(20, format.headerCount);
    EXPECT_EQ(1, format.loadLayout(3));
    // The shorter layout replaces the longer one completely; none of the 20 earlier lines may
    // remain in the count or on the page.
    EXPECT_EQ(12, format.headerCount);
    Printed page;
    format.display = page.device();
    EXPECT_EQ(12, format.printHeaderLines(0));
    std::string text = page.text();
    EXPECT_NE(std::string::npos, text.find("ship 11\r\n"));
    EXPECT_EQ(std::string::npos, text.find("inv"));
    EXPECT_EQ(-1, format.loadLayout(4));
    EXPECT_EQ(-1, format.loadLayout(9));  // PO.DEF missing
}

TEST(Layout, MissingFilesLeaveTheBuiltInLayout) {
    DataDir data;
    RuntimeFormat format;
    EXPECT_EQ(-1, format.loadVariables());
    // Ready does not mean found: the flag is 1 even with no file, and without a declaration the
    // caret simply stays.
    EXPECT_EQ(1, format.variablesReady);
    format.setLong(35, 1234);
    EXPECT_EQ("No. ^", format.substitute("\"No. ^\", 35"));
    EXPECT_EQ(-1, format.loadLayout(2));
    EXPECT_EQ(1, format.itemCount);
    Printed page;
    format.display = page.device();
    // One line replaces one line, in step with the itemCount of 1 checked above.
    format.itemLines = {"\"" + std::string(100, 'L') + "\""};
    format.serialLine = "\"   serial\"";
    EXPECT_EQ(1, format.printItemLines(0));
    format.printSerialLine(1);
    EXPECT_EQ(std::string(80, 'L') + "\r\n   serial\r\n", page.text());
}

// The declarations a new owner gets are FORMAT.DEF's as the file is now, whatever an earlier
// owner read: rewritten at once or long after, with the same size, replaced or removed.
TEST(Layout, EachOwnerReadsTheDeclarationsAsTheFileIsNow) {
    DataDir data;
    const std::string path = data.file("FORMAT.DEF");
    const auto age = [&](time_t seconds) {
        // UTIME_OMIT leaves the access time as it is; only the modification time moves back, to a
        // whole second.
        const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - seconds, 0}};
        // A failed assertion here leaves just the lambda, not the test that called it.
        ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0));
    };
    const auto printed = [] {
        // A new owner on each call, so each result shows what the file held at that moment.
        RuntimeFormat format;
        format.setLong(35, 1234);
        return format.substitute("\"No. ^       |\", 35");
    };
    const std::string wide = "35, %8ld, VLong\n", left = "35, %-8ld,VLong\n";
    // With equal sizes, a change of content cannot be noticed by file size.
    ASSERT_EQ(wide.size(), left.size());
    const std::string asWide = "No.     1234|", asLeft = "No. 1234    |", none = "No. ^       |";

    data.write("FORMAT.DEF", wide);
    EXPECT_EQ(asWide, printed());
    data.write("FORMAT.DEF", left);  // within the same moment
    EXPECT_EQ(asLeft, printed());

    data.write("FORMAT.DEF", wide);
    age(3600);
    EXPECT_EQ(asWide, printed());
    EXPECT_EQ(asWide, printed());  // unchanged
    data.write("FORMAT.DEF", left);
    // One second newer than the 3600 before, with the size unchanged.
    age(3599);
    EXPECT_EQ(asLeft, printed());

    // Another file of the same size and times moved into its place.
    age(3600);
    EXPECT_EQ(asLeft, printed());
    data.write("FORMAT.NEW", wide);
    struct stat st {};
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    // Copies both times, nanoseconds included, to the new file. After the rename, size and
    // modification time match those of the old file, so neither can reveal that the content is
    // different.
    const timespec same[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, data.file("FORMAT.NEW").c_str(), same, 0));
    ASSERT_EQ(0, ::rename(data.file("FORMAT.NEW").c_str(), path.c_str()));
    EXPECT_EQ(asWide, printed());

    ASSERT_EQ(0, ::unlink(path.c_str()));
    // The declarations read earlier must not outlive the file.
    EXPECT_EQ(none, printed());
    RuntimeFormat missing;
    EXPECT_EQ(-1, missing.loadVariables());
}
}  // namespace

#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class zAbstractPrinterDisplay;

// How FORMAT.DEF declares a variable's value to be read.
enum VariableType : uint8_t { VInt = 0, VFloat = 1, VString = 2, VChar = 3, VLong = 4 };

// The value a document printer stored, kept with the kind it was stored as so that a
// declaration of another type converts it instead of misreading it.
struct LayoutValue {
    enum class Kind : uint8_t { None, Int, Float, Text, Char, Long };
    Kind kind = Kind::None;
    int32_t integer = 0;  // Int, Long, Char
    float real = 0;       // Float
    std::string text;     // Text
};

struct LayoutVariable {
    char format[9] = {};  // one printf conversion, at most 8 characters; empty: undeclared
    uint8_t type = VInt;
    LayoutValue value;
};

// A user-editable document layout (INVOICE.DEF, ORDER.DEF, SHIPPER.DEF, SO.DEF, PO.DEF) with
// the variable declarations of FORMAT.DEF, printed on a report device.
//
// Layout file: directives #WIDTH n, #CWIDTH n, #LENGTH n, #HEADER, #ITEM, #SERIAL, #FOOTER;
// content lines begin with '"' or '&': a template between the first character and the last
// '"', each '^' replaced by the value of the next variable number listed after the last '"'
// (the first comma-separated field there is ignored); switch lines &COMPRESSED and &RELEASE
// (header), &17CPI and &10CPI (footer). Every other line is ignored.
//
// FORMAT.DEF: "number, format, type" per line; '/' starts a comment line.
class RuntimeFormat {
  public:
    static constexpr int kVariables = 83;
    static constexpr int kLineLength = 199;  // a substituted line, without its terminator

    explicit RuntimeFormat(zAbstractPrinterDisplay* display = nullptr);

    int16_t loadVariables();
    // Parses FORMAT.DEF text (the file's contents) into the declarations.
    void parseVariables(std::string_view text);
    void beginDocument() {}
    // Returns 1 when the layout file of the document type was read, -1 otherwise.
    int16_t loadLayout(int16_t documentType);
    // Parses layout file text into the sections and settings.
    void parseLayout(std::string_view text);
    // out holds at least kLineLength + 1 bytes; receives the substituted line, cut at
    // currentWidth. Returns 1.
    int16_t substituteLine(char* out, const char* templateLine);
    std::string substitute(std::string_view templateLine);

    int16_t printHeaderLines(int16_t firstRow);
    int16_t printItemLines(int16_t row);
    int16_t printSerialLine(int16_t row);
    int16_t printFooterLines(int16_t row);

    // Values as the document printers store them (numbers outside 0 to 82 are ignored).
    // A text is copied when stored.
    void setInt(int number, int16_t value);
    void setFloat(int number, float value);
    void setString(int number, const char* value);
    void setChar(int number, char value);
    void setLong(int number, int32_t value);
    // Declares a variable as FORMAT.DEF would.
    void declare(int number, std::string_view format, VariableType type);
    const LayoutVariable& variable(int number) const { return variables[number]; }

    // The formatted value of a variable: empty when it is undeclared, its format is not one
    // conversion of the kinds d, i, ld, f, s or c, or it formats to nothing.
    std::string formatVariable(int number) const;

    zAbstractPrinterDisplay* display = nullptr;
    std::array<LayoutVariable, kVariables> variables{};
    std::vector<std::string> headerLines;
    std::vector<std::string> footerLines;
    std::vector<std::string> itemLines;
    std::string serialLine;
    int16_t pageLength = 55;
    int16_t currentWidth = 80;
    int16_t compressedWidth = 132;
    int16_t normalWidth = 80;
    int16_t headerCount = 0;
    int16_t footerCount = 0;
    int16_t itemCount = 0;
    int16_t layoutState = 0;
    int16_t variablesReady = -1;
    const char newLineText[3] = {'\r', '\n', '\0'};

  private:
    void printSubstituted(int16_t row, const std::string& line, bool nextLine);
    void switchCompressed();
    void switchNormal();
    void forgetHeaderOnlyValues();
};

// The layout file of a document type (1, 2, 3, 6, 9); nullptr for another type.
const char* layoutFileName(int16_t documentType);

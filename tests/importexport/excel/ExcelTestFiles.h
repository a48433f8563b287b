#pragma once

#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace mw::importexport::test {

/// A cell value as the tests write it: a number, a text or a boolean.
using CellValue = std::variant<double, std::string, bool>;

/// A sheet to write: its title and its cells by 1-based (row, column).
struct SheetSpec {
    explicit SheetSpec(std::string sheetTitle = "Sheet1") : title(std::move(sheetTitle)) {}

    std::string title;
    std::map<std::pair<int, int>, CellValue> cells;

    SheetSpec& Set(int row, int column, CellValue value)
    {
        cells[{row, column}] = std::move(value);
        return *this;
    }
    /// Writes the values from (row, column) on to the right.
    SheetSpec& SetRow(int row, int column, const std::vector<CellValue>& values);
};

/// Writes a workbook with libxlsxwriter, with the document title when it is not empty;
/// texts go into the shared-string table.
void WriteWorkbook(const std::string& path, const std::vector<SheetSpec>& sheets, const std::string& title = "");

/// Writes a zip package with exactly these entries (name to content), deflated.
void WritePackage(const std::string& path, const std::map<std::string, std::string>& entries);

/// The parts of a minimal workbook package by hand, for what the writer never makes: one
/// sheet "Sheet1" with the given sheetData content, shared strings (none when empty) and a
/// core-properties part (none when empty). Callers change or add entries before writing.
std::map<std::string, std::string> MakePackage(const std::string& sheetData, const std::string& sharedStrings = "",
                                               const std::string& core = "");

/// The main namespace of spreadsheet parts.
inline constexpr const char* kSpreadsheetNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

}  // namespace mw::importexport::test

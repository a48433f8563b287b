#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QString>

#include "date/Date.h"

struct lxw_workbook;
struct lxw_datetime;
class QColor;

namespace mw::gui {

/// A table's cells as plain values and formats, taken on the GUI thread so that a worker
/// can write them while the table itself is rebuilt.
struct ExcelSheetSnapshot {
    enum class Kind { Blank, Boolean, DateTime, Number, Text };
    struct Cell {
        unsigned row = 0;
        unsigned column = 0;
        Kind kind = Kind::Blank;
        bool boolean = false;
        double number = 0.0;
        date::Date date;
        std::string text;
        /// Empty for the default format.
        std::string numberFormat;
        bool hasFont = false;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        double fontSize = 0.0;
        std::uint32_t fontColor = 0;
        std::string fontName;
        bool hasFill = false;
        std::uint32_t fill = 0;
        /// Centred horizontally.
        bool centered = false;
    };
    std::vector<Cell> cells;
};

/// Writes the snapshot as the one worksheet of a new workbook; any thread. Library errors
/// pass on as exceptions, and a failed export leaves no partial file.
void WriteExcelWorkbook(const ExcelSheetSnapshot& snapshot, const QString& fileName);

/// Creator "<display name> <version>", created now (UTC, whole seconds) and, with an open
/// project, the title "<project name> (<file name>)" or the name alone for an unsaved one.
void SetWorkbookProperties(lxw_workbook& workbook);
/// The date's fields as the workbook's date-time (UTC, no zone conversion); an invalid date
/// fails the check "date.IsValid()".
lxw_datetime MakeExcelDateTime(const date::Date& date);
/// "General" for -128, else "0" with that many decimals, and the unit quoted after a blank.
QString MakeNumberFormat(int decimals, const QString& unit);
/// The colour as the workbook's RGB value; black is the library's explicit black, since
/// its 0 means no colour.
std::uint32_t MakeExcelColor(const QColor& color);

}  // namespace mw::gui

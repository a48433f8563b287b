#pragma once

#include <cstdint>

#include <QString>

struct lxw_workbook;
struct lxw_datetime;
class QColor;

namespace mw::date {
class Date;
}

namespace mw::gui {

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

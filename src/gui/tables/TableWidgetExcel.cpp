// The table widget written as an Excel workbook.

#include <clocale>
#include <cmath>
#include <locale.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>

#include <boost/date_time/posix_time/conversion.hpp>
#include <boost/numeric/conversion/cast.hpp>
#include <xlsxwriter.h>

#include "date/Date.h"
#include "domain/project/Project.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ValueText.h"
#include "gui/tables/ExcelExport.h"
#include "gui/tables/TableWidget.h"
#include "utils/Exception.h"
#include "utils/Log.h"
#include "utils/Progress.h"

namespace mw::gui {

namespace {

/// The number format of date-time cells; the library writes dates as plain numbers otherwise.
const char* const kDateTimeFormat = "yyyy-mm-dd hh:mm:ss";
/// The most characters (UTF-16 code units, as the spreadsheet counts them) a cell holds.
constexpr std::size_t kMaxCellText = 32767;

// Turns a failed library call into an exception that carries the library's own message. The writer
// wraps its calls in this, so the first error ends the export and unwinding frees the workbook and
// restores the thread's locale.
void Check(lxw_error error)
{
    if (error != LXW_NO_ERROR) {
        MW_THROW(std::runtime_error(lxw_strerror(error)));
    }
}

/// The C number format on this thread for its lifetime: the library prints numbers with the
/// thread's locale, and a decimal comma would corrupt the workbook.
class ScopedCNumericLocale {
public:
    // Only the numeric category becomes "C"; the others come from a copy of the global locale. On
    // success newlocale takes that copy over, so m_locale is the one handle left to free.
    ScopedCNumericLocale() : m_locale(newlocale(LC_NUMERIC_MASK, "C", duplocale(LC_GLOBAL_LOCALE)))
    {
        // When no locale could be made, the thread keeps the one it has, and the destructor makes
        // the same test so that it restores nothing.
        if (m_locale != locale_t(nullptr)) {
            m_previous = uselocale(m_locale);
        }
    }
    // A copy would restore the thread's locale and free the same handle twice.
    ScopedCNumericLocale(const ScopedCNumericLocale&) = delete;
    ScopedCNumericLocale& operator=(const ScopedCNumericLocale&) = delete;
    ~ScopedCNumericLocale()
    {
        // The thread must leave the locale before it is freed, because freeing one that is still
        // in use is undefined. Construction and destruction have to happen on the same thread,
        // since uselocale acts on the calling thread alone.
        if (m_locale != locale_t(nullptr)) {
            uselocale(m_previous);
            freelocale(m_locale);
        }
    }

private:
    locale_t m_locale;
    locale_t m_previous = LC_GLOBAL_LOCALE;
};

/// Everything that distinguishes one cell format from another.
struct CellStyle {
    std::string numberFormat;
    bool hasFont = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    double size = 0;
    std::uint32_t color = 0;
    std::string fontName;
    bool hasFill = false;
    std::uint32_t fill = 0;
    bool centered = false;

    // The tuple holds references to the members, so it is valid only while the style lives. A new
    // member must be added here, in the writer's sameStyle and in the copy from cell to style;
    // left out here, two styles that differ in it would compare as equal and share one format.
    auto Key() const
    {
        return std::tie(numberFormat, hasFont, bold, italic, underline, size, color, fontName, hasFill, fill, centered);
    }
    // The bold, italic, underline, size, colour and name members are not tested, because Get
    // applies them only under hasFont.
    bool IsPlain() const { return numberFormat.empty() && !hasFont && !hasFill && !centered; }
    friend bool operator<(const CellStyle& a, const CellStyle& b) { return a.Key() < b.Key(); }
};

/// One library format per distinct style, however many cells share it.
class FormatCache {
public:
    explicit FormatCache(lxw_workbook* workbook) : m_workbook(workbook) {}

    // Returns null for a plain style, which the library's write calls take as the default format.
    // The other formats belong to the workbook: they are not freed here and must not be used once
    // it is closed.
    lxw_format* Get(const CellStyle& style)
    {
        if (style.IsPlain()) {
            return nullptr;
        }
        // One call does both lookup and insertion: a known style comes back with its format, a new
        // one gets a null slot that is filled at the end, once the format is set up.
        auto [it, inserted] = m_formats.try_emplace(style, nullptr);
        if (!inserted) {
            return it->second;
        }
        lxw_format* format = workbook_add_format(m_workbook);
        if (format == nullptr) {
            MW_THROW(std::runtime_error("Unable to create an Excel cell format"));
        }
        if (!style.numberFormat.empty()) {
            format_set_num_format(format, style.numberFormat.c_str());
        }
        if (style.hasFont) {
            if (style.bold) {
                format_set_bold(format);
            }
            if (style.italic) {
                format_set_italic(format);
            }
            format_set_underline(format, style.underline ? LXW_UNDERLINE_SINGLE : LXW_UNDERLINE_NONE);
            // A font sized in pixels reports a point size of -1; such a size is not passed on, and
            // the format keeps the library's default size.
            if (style.size > 0) {
                format_set_font_size(format, style.size);
            }
            format_set_font_color(format, style.color);
            if (!style.fontName.empty()) {
                format_set_font_name(format, style.fontName.c_str());
            }
        }
        if (style.hasFill) {
            format_set_pattern(format, LXW_PATTERN_SOLID);
            format_set_bg_color(format, style.fill);
        }
        if (style.centered) {
            format_set_align(format, LXW_ALIGN_CENTER);
        }
        it->second = format;
        return format;
    }

private:
    lxw_workbook* m_workbook;
    std::map<CellStyle, lxw_format*> m_formats;
};

/// The date of a date-like value; invalid for any other.
date::Date GetCellDate(const QVariant& value)
{
    const int type = value.userType();
    if (type == QMetaType::QDate) {
        return ToDate(value.toDate(), false);
    }
    if (type == QMetaType::QDateTime) {
        return ToDate(value.toDateTime());
    }
    if (type == qMetaTypeId<date::Date>()) {
        return value.value<date::Date>();
    }
    if (type == qMetaTypeId<WorkDateItem>()) {
        return value.value<WorkDateItem>().date;
    }
    if (type == qMetaTypeId<boost::posix_time::ptime>()) {
        return date::Date(value.value<boost::posix_time::ptime>());
    }
    return {};
}

std::string ToUtf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

/// Whether a value is a number by its type. A text is never one, however it reads.
bool IsNumber(const QVariant& value)
{
    // Goes by the type id rather than by a conversion: a text such as "007" could be converted to
    // 7 and would lose its zeros in the workbook.
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double: return true;
    default: return false;
    }
}

/// The UTF-8 text cut to the cell's limit, at a character's start; the text itself when it fits.
std::string_view CutToCellLimit(std::string_view text)
{
    // No character takes more units than bytes.
    if (text.size() <= kMaxCellText) {
        return text;
    }
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Bytes of the form 10xxxxxx continue a character that was counted at its first byte.
        // Skipping them also means that a cut can only fall where a character starts.
        if ((byte & 0xC0U) == 0x80U) {
            continue;
        }
        // A character beyond the basic plane takes two units (four bytes in UTF-8).
        units += byte >= 0xF0U ? 2 : 1;
        // The character that would pass the limit is dropped whole. With 32766 ASCII letters
        // followed by a four-byte character, the count goes from 32766 to 32768, and the first
        // 32766 bytes are returned.
        if (units > kMaxCellText) {
            return text.substr(0, i);
        }
    }
    // Reached when the text has more bytes than the limit but not more units, as with 20000
    // two-byte letters: 40000 bytes, yet 20000 units.
    return text;
}

}  // namespace

// Sets author, title and creation time. Without an open project the title stays empty and is
// passed as null. A project "Bridge" saved as plan.xml in some folder gives "Bridge (plan.xml)";
// one without a file name gives "Bridge".
void SetWorkbookProperties(lxw_workbook& workbook)
{
    const std::string creator = ToUtf8(
        QStringLiteral("%1 %2").arg(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationVersion()));
    std::string title;
    if (const domain::Project* project = GetProject()) {
        QString text = QString::fromStdString(project->GetName());
        // The file's name without its folder: the workbook goes to others, and its title
        // becomes a task's name when it is imported again.
        const QString fileName = QFileInfo(GetDocumentFileName()).fileName();
        if (!fileName.isEmpty()) {
            text += QStringLiteral(" (%1)").arg(fileName);
        }
        title = ToUtf8(text);
    }
    lxw_doc_properties properties{};
    // The library's struct has non-const pointers, hence the casts. They point into creator and
    // title, which therefore have to live until workbook_set_properties returns.
    properties.author = const_cast<char*>(creator.c_str());
    properties.title = title.empty() ? nullptr : const_cast<char*>(title.c_str());
    properties.created = boost::posix_time::to_time_t(date::Date::Now().GetTime());
    Check(workbook_set_properties(&workbook, &properties));
}

// The date must be valid, as an invalid one has no calendar parts to take. Fractions of a second
// are dropped, in line with a cell format that shows whole seconds.
lxw_datetime MakeExcelDateTime(const date::Date& date)
{
    ASSERT(date.IsValid());
    const boost::posix_time::ptime& time = date.GetTime();
    const auto day = time.date();
    const auto clock = time.time_of_day();
    return lxw_datetime{static_cast<int>(day.year()), static_cast<int>(day.month()), static_cast<int>(day.day()),
                        static_cast<int>(clock.hours()), static_cast<int>(clock.minutes()),
                        static_cast<double>(clock.seconds())};
}

// Builds the spreadsheet's format code. Two decimals with the unit "kg" give 0.00" kg", where the
// quotes make the unit literal text; zero decimals give 0 without a point. The value -128 selects
// General, which leaves the number of decimals to the spreadsheet.
QString MakeNumberFormat(int decimals, const QString& unit)
{
    QString format;
    if (decimals == -128) {
        format = QStringLiteral("General");
    } else {
        format = QStringLiteral("0");
        if (decimals > 0) {
            format += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
        }
    }
    if (!unit.isEmpty()) {
        format += QStringLiteral("\" %1\"").arg(unit);
    }
    return format;
}

// Packs the colour as 0xRRGGBB, so red 255, green 128, blue 0 becomes 0xFF8000. The library reads
// a plain 0 as "no colour set", so black has to be passed as its own constant. Transparency is
// ignored.
std::uint32_t MakeExcelColor(const QColor& color)
{
    const std::uint32_t rgb = (static_cast<std::uint32_t>(color.red()) << 16) |
                              (static_cast<std::uint32_t>(color.green()) << 8) |
                              static_cast<std::uint32_t>(color.blue());
    return rgb == 0 ? static_cast<std::uint32_t>(LXW_COLOR_BLACK) : rgb;
}

// Copies what the export needs out of the table's items, so that the writer takes the cells from
// the snapshot and not from the widget. Cells are added row by row, headers first, and each
// already carries its position on the sheet.
ExcelSheetSnapshot TableWidget::MakeExcelSnapshot(unsigned flags, int decimals) const
{
    // A header is exported only when the caller asks for it and it is not hidden in the widget.
    const bool withTop = horizontalHeader() != nullptr && !horizontalHeader()->isHidden() &&
                         (flags & ExportHorizontalHeader) != 0;
    const bool withLeft = verticalHeader() != nullptr && !verticalHeader()->isHidden() &&
                          (flags & ExportVerticalHeader) != 0;
    const std::string defaultNumberFormat = ToUtf8(MakeNumberFormat(decimals, QString()));
    const QColor defaultTextColor = palette().color(QPalette::Current, QPalette::Text);
    // Without its flag the last row or column is left out: of 10 rows, the loop ends at index 9
    // with the flag and at 8 without it.
    const int lastRow = (flags & ExportLastRow) != 0 ? GetRowCount() - 1 : GetRowCount() - 2;
    const int lastColumn = (flags & ExportLastColumn) != 0 ? GetColumnCount() - 1 : GetColumnCount() - 2;
    ExcelSheetSnapshot snapshot;
    // An upper bound, since the corner and cells without an item add nothing: 100 rows and 20
    // columns with both headers reserve 101 * 21 = 2121. The product is formed in long long so
    // that a large table does not overflow int.
    snapshot.cells.reserve(boost::numeric_cast<std::size_t>(static_cast<long long>(lastRow + 1 + (withTop ? 1 : 0)) *
                                                            (lastColumn + 1 + (withLeft ? 1 : 0))));
    const QFont applicationFont = QApplication::font();
    using Kind = ExcelSheetSnapshot::Kind;
    // Index -1 stands for the header row or column. With a top header everything moves down by
    // one: header -1 goes to sheet row 0 and table row 0 to sheet row 1. The corner where both are
    // -1 has no item and stays empty.
    for (int r = withTop ? -1 : 0; r <= lastRow; ++r) {
        for (int c = withLeft ? -1 : 0; c <= lastColumn; ++c) {
            if (r == -1 && c == -1) {
                continue;
            }
            const StandardItem* item = FindItem(r, c);
            if (item == nullptr) {
                continue;
            }
            ExcelSheetSnapshot::Cell cell;
            cell.row = static_cast<unsigned>(r + (withTop ? 1 : 0));
            cell.column = static_cast<unsigned>(c + (withLeft ? 1 : 0));
            const QFont font = item->GetFont();
            const QColor foreground = item->GetForeground().color();
            // Font data is recorded only where it departs from the application's look, so ordinary
            // cells keep a plain style and need no font in the workbook.
            if (font != applicationFont || foreground != defaultTextColor) {
                cell.hasFont = true;
                // Weights above Medium, such as DemiBold, count as bold, and an oblique font
                // counts as italic: the workbook format has only on and off for both.
                cell.bold = font.weight() > QFont::Medium;
                cell.italic = font.style() != QFont::StyleNormal;
                cell.underline = font.underline();
                cell.fontSize = font.pointSizeF();
                // A cell that differs in its font alone gets black rather than the palette's text
                // colour, so light text from a dark theme does not end up on a white sheet.
                cell.fontColor = MakeExcelColor(foreground != defaultTextColor ? foreground : QColor(Qt::black));
                if (font.family() != applicationFont.family()) {
                    cell.fontName = ToUtf8(font.family());
                }
            }
            const QBrush background = item->GetBackground();
            // Only solid brushes are carried over; a gradient, texture or hatched background
            // leaves the cell without a fill.
            if (background != QBrush() && background.style() == Qt::SolidPattern) {
                cell.hasFill = true;
                cell.fill = MakeExcelColor(background.color());
            }
            // The order of the cases matters: the first that fits decides the kind. A date type
            // without a valid date fits neither the date nor the number cases and ends as text.
            const QVariant value = item->GetData(Qt::EditRole);
            if (!value.isValid()) {
                cell.kind = Kind::Blank;
            } else if (value.userType() == QMetaType::Bool) {
                cell.kind = Kind::Boolean;
                cell.boolean = value.toBool();
            } else if (const date::Date day = GetCellDate(value); day.IsValid()) {
                cell.kind = Kind::DateTime;
                cell.date = day;
                cell.numberFormat = kDateTimeFormat;
            } else if (value.userType() == qMetaTypeId<NumberItem>()) {
                const NumberItem number = value.value<NumberItem>();
                switch (number.type) {
                case 0:
                case 1: cell.numberFormat = ToUtf8(MakeNumberFormat(number.decimals, QString())); break;
                case 2:
                case 3: cell.numberFormat = "0%"; break;
                case 4:
                case 5: cell.numberFormat = "0"; break;
                case 6:
                case 7: cell.numberFormat = ToUtf8(MakeNumberFormat(number.decimals, number.unit)); break;
                default: break;
                }
                // An item without a value becomes a blank cell but keeps its number format, so the
                // writer still creates a formatted cell for it.
                cell.kind = number.value ? Kind::Number : Kind::Blank;
                cell.number = number.value.value_or(0.0);
            } else if (IsNumber(value)) {
                cell.kind = Kind::Number;
                cell.number = value.toDouble();
                cell.numberFormat = defaultNumberFormat;
            } else {
                cell.kind = Kind::Text;
            }
            // A workbook has no infinite numbers nor NaN: those cells hold the text shown.
            if (cell.kind == Kind::Text || (cell.kind == Kind::Number && !std::isfinite(cell.number))) {
                // The number format set above stays with the cell; only the kind and the content
                // change.
                cell.kind = Kind::Text;
                cell.text = ToUtf8(ToString(value, QLocale(), {}, nullptr, QString()));
            }
            snapshot.cells.push_back(std::move(cell));
        }
    }
    return snapshot;
}

// Writes the snapshot as a workbook with one sheet. The library puts the file together when the
// workbook is closed, so the numeric locale must stay in force up to that call and not just while
// cells are added. Failures are thrown.
void WriteExcelWorkbook(const ExcelSheetSnapshot& snapshot, const QString& fileName)
{
    // One step for each cell and one more for the end of the loop, before the file is closed.
    utils::ProgressScope progress(snapshot.cells.size() + 1);
    const ScopedCNumericLocale numericLocale;

    // An export that fails on the way frees its workbook without writing a partial file.
    std::unique_ptr<lxw_workbook, void (*)(lxw_workbook*)> workbook(workbook_new(fileName.toUtf8().constData()),
                                                                    &lxw_workbook_free);
    if (!workbook) {
        MW_THROW(std::runtime_error("Unable to create the Excel workbook"));
    }
    SetWorkbookProperties(*workbook);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), nullptr);
    if (sheet == nullptr) {
        MW_THROW(std::runtime_error("Unable to create the Excel worksheet"));
    }
    FormatCache formats(workbook.get());
    using Kind = ExcelSheetSnapshot::Kind;
    // Neighbouring cells mostly share a style: the previous cell's format is reused without
    // a lookup.
    const ExcelSheetSnapshot::Cell* previous = nullptr;
    lxw_format* format = nullptr;
    // Compares the same properties as CellStyle's key. A property missing here would let a cell
    // take over its neighbour's format although the two differ.
    const auto sameStyle = [](const ExcelSheetSnapshot::Cell& a, const ExcelSheetSnapshot::Cell& b) {
        return a.numberFormat == b.numberFormat && a.hasFont == b.hasFont && a.bold == b.bold &&
               a.italic == b.italic && a.underline == b.underline && a.fontSize == b.fontSize &&
               a.fontColor == b.fontColor && a.fontName == b.fontName && a.hasFill == b.hasFill && a.fill == b.fill &&
               a.centered == b.centered;
    };
    for (const ExcelSheetSnapshot::Cell& cell : snapshot.cells) {
        progress.Advance();
        // The first cell has no predecessor and always looks its format up. Otherwise format still
        // holds the result for the previous cell, which may be null for a plain one.
        if (previous == nullptr || !sameStyle(*previous, cell)) {
            CellStyle style;
            style.numberFormat = cell.numberFormat;
            style.hasFont = cell.hasFont;
            style.bold = cell.bold;
            style.italic = cell.italic;
            style.underline = cell.underline;
            style.size = cell.fontSize;
            style.color = cell.fontColor;
            style.fontName = cell.fontName;
            style.hasFill = cell.hasFill;
            style.fill = cell.fill;
            style.centered = cell.centered;
            format = formats.Get(style);
        }
        // Points into the snapshot, whose cells do not change during the loop.
        previous = &cell;
        const auto row = static_cast<lxw_row_t>(cell.row);
        const auto column = static_cast<lxw_col_t>(cell.column);
        switch (cell.kind) {
        case Kind::Blank:
            // An empty cell matters to the sheet only for its format, such as a fill; without one
            // nothing is written.
            if (format != nullptr) {
                Check(worksheet_write_blank(sheet, row, column, format));
            }
            break;
        case Kind::Boolean:
            Check(worksheet_write_boolean(sheet, row, column, cell.boolean, format));
            break;
        case Kind::DateTime: {
            lxw_datetime dateTime = MakeExcelDateTime(cell.date);
            Check(worksheet_write_datetime(sheet, row, column, &dateTime, format));
            break;
        }
        case Kind::Number:
            // The library would write "INF" or "NAN", which no reader opens.
            if (std::isfinite(cell.number)) {
                Check(worksheet_write_number(sheet, row, column, cell.number, format));
            } else if (format != nullptr) {
                Check(worksheet_write_blank(sheet, row, column, format));
            }
            break;
        case Kind::Text: {
            const std::string_view text = CutToCellLimit(cell.text);
            // The cut only ever shortens the text, so equal sizes mean it was kept whole and the
            // cell's own string can be passed without a copy.
            if (text.size() == cell.text.size()) {
                Check(worksheet_write_string(sheet, row, column, cell.text.c_str(), format));
                break;
            }
            char reference[LXW_MAX_CELL_NAME_LENGTH];
            lxw_rowcol_to_cell(reference, row, column);
            MW_LOG(utils::Severity::Warning) << "Excel export: the text of cell " << reference << " is cut to "
                                             << kMaxCellText << " characters";
            // The library expects a terminated string, but the view ends in the middle of the
            // cell's text; the copy supplies the terminator at the cut.
            const std::string kept(text);
            Check(worksheet_write_string(sheet, row, column, kept.c_str(), format));
            break;
        }
        }
    }
    progress.Advance();
    // workbook_close frees the workbook even when it fails, so ownership is given up first;
    // otherwise the smart pointer would free it a second time.
    Check(workbook_close(workbook.release()));
}

// Runs both steps in turn on the calling thread; an exception from either one reaches the caller.
void TableWidget::ExportToExcel(const QString& fileName, unsigned flags, int decimals)
{
    WriteExcelWorkbook(MakeExcelSnapshot(flags, decimals), fileName);
}

}  // namespace mw::gui

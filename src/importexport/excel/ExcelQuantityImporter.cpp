/*
 * Opens quantity workbooks, guesses for each sheet which rows hold headings and amounts and what
 * its columns mean, and answers queries about its cells. The constructor loads each workbook, lets
 * DetectLayout fill the sheet's settings and has the statuses computed once all sheets are in
 * place. Settings and statuses are kept by SheetId and workbooks by file name, so a query on cells
 * goes from the id through GetWorksheet to the workbook. GetCellRoles joins the two sides: it
 * walks the worksheet's cells and lets GetCellRole judge each from the settings.
 */
#include "importexport/excel/ExcelQuantityImporter.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <boost/algorithm/string/erase.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/numeric/conversion/cast.hpp>

#include "importexport/excel/XlsxWorkbook.h"
#include "utils/Exception.h"

namespace mw::importexport {

namespace {

// The helpers that take a column and a row look their cell up here. The checked cast makes a "not
// set" -1 throw; a plain conversion would turn it into 4294967295 and search for that.
const XlsxCell* FindCell(const XlsxWorksheet& worksheet, int column, int row)
{
    return worksheet.FindCell(boost::numeric_cast<std::uint32_t>(column), boost::numeric_cast<std::uint32_t>(row));
}

/// Guesses where names, units and amounts are, and what the columns hold, from where the
/// numbers are; leaves the defaults when the sheet has no such shape. The cells with
/// values are walked instead of every reference of the used range, which a sheet can
/// stretch to the format's last row and column with a single cell.
void DetectLayout(const XlsxWorksheet& worksheet, ExcelQuantityImporter::Settings& settings)
{
    using ColumnType = ExcelQuantityImporter::ColumnType;
    const std::uint32_t highestColumn = worksheet.GetHighestColumn();
    const std::uint32_t highestRow = worksheet.GetHighestRow();
    // Two heading rows have to fit above the first amount, and a column beside A has to hold
    // amounts.
    if (highestColumn < 2 || highestRow < 3) {
        return;
    }
    const std::vector<XlsxCell>& cells = worksheet.GetCells();
    const auto isNumber = [](const XlsxCell& cell) { return cell.GetType() == XlsxCell::Type::NUMBER; };

    // The first number of column A from row 3, and the first number in the leftmost column
    // from B that has one (cells are in row order, so the first met in a column is its top).
    std::uint32_t firstStationRow = 0;
    std::uint32_t amountColumn = 0;
    std::uint32_t amountRow = 0;
    std::uint32_t lastNumberRow = 0;
    for (const XlsxCell& cell : cells) {
        if (!isNumber(cell)) {
            continue;
        }
        // Taken before the row test, so a number in any column moves the end down. Rows 1 and 2 do
        // no harm: without a number from row 3 on, the function returns before this value is used.
        lastNumberRow = cell.GetRow();
        // Keeps the first amount row at 3 or below it in the sheet, so that the material row, two
        // rows higher, is at least 1; row 0 would make GetCellText throw.
        if (cell.GetRow() < 3) {
            continue;
        }
        if (cell.GetColumn() == 1) {
            if (firstStationRow == 0) {
                firstStationRow = cell.GetRow();
            }
        } else if (amountColumn == 0 || cell.GetColumn() < amountColumn) {
            // A column further left replaces both values, even when its number comes later: with
            // numbers in C4 and then B6, the result is column 2, row 6. The strict comparison
            // keeps the top number of a column.
            amountColumn = cell.GetColumn();
            amountRow = cell.GetRow();
        }
    }

    int firstRow = 0;
    int firstQuantityColumn = 2;
    std::unordered_map<int, ColumnType> types;
    // A single number in column A from row 3 on makes it the station column, and that row the
    // first amount row, wherever the other columns start. Otherwise A is taken for location names.
    if (firstStationRow != 0) {
        if (amountColumn == 0) {
            return;
        }
        firstRow = int(firstStationRow);
        types[1] = ColumnType::STATION;
    } else {
        if (amountColumn == 0) {
            return;
        }
        firstRow = int(amountRow);
        types[1] = ColumnType::LOCATION;
        const int unitRow = firstRow - 1;
        // A blank unit cell marks an intersection column. The width test leaves at least one
        // column for amounts: in a sheet of columns A and B without units, B stays a quantity
        // column.
        if (highestColumn >= 3 && GetCellText(worksheet, 2, unitRow).empty()) {
            types[2] = ColumnType::INTERSECTION_STATION;
            firstQuantityColumn = 3;
        }
        // Made whatever the test above decided: column 2 may stay untyped.
        if (highestColumn >= 4 && GetCellText(worksheet, 3, unitRow).empty()) {
            types[3] = ColumnType::INTERSECTION_LENGTH;
            firstQuantityColumn = 4;
        }
    }
    const int materialRow = firstRow - 2;
    for (const XlsxCell& cell : worksheet.GetCells(std::uint32_t(materialRow), std::uint32_t(materialRow))) {
        // A heading of nothing but white space doesn't count, since GetCellText trims it; such a
        // column gets no type.
        if (int(cell.GetColumn()) >= firstQuantityColumn &&
            !GetCellText(worksheet, int(cell.GetColumn()), materialRow).empty()) {
            types[int(cell.GetColumn())] = ColumnType::QUANTITY;
        }
    }
    // The settings are written only here, after the last early return, so a sheet that doesn't fit
    // keeps its defaults whole.
    settings.materialRow = materialRow;
    settings.unitRow = firstRow - 1;
    settings.firstAmountRow = firstRow;
    settings.lastAmountRow = int(lastNumberRow);
    settings.columnTypes = std::move(types);
}

}  // namespace

bool IsNumberCell(const XlsxWorksheet& worksheet, int column, int row)
{
    const XlsxCell* cell = FindCell(worksheet, column, row);
    return cell != nullptr && cell->GetType() == XlsxCell::Type::NUMBER;
}

double GetCellNumber(const XlsxWorksheet& worksheet, int column, int row)
{
    const XlsxCell* cell = FindCell(worksheet, column, row);
    return cell != nullptr ? cell->GetNumber() : 0.0;
}

std::string GetCellText(const XlsxWorksheet& worksheet, int column, int row)
{
    const XlsxCell* cell = FindCell(worksheet, column, row);
    if (cell == nullptr) {
        return {};
    }
    std::string text = cell->ToString();
    // Line feeds go without a space in their place: "Concrete\nC30" becomes "ConcreteC30".
    boost::algorithm::erase_all(text, "\n");
    boost::algorithm::trim(text);
    return text;
}

ExcelQuantityImporter::ExcelQuantityImporter(const std::unordered_set<std::string>& fileNames)
{
    for (const std::string& fileName : fileNames) {
        auto workbook = std::make_unique<XlsxWorkbook>(fileName);
        for (std::size_t k = 0; k < workbook->GetSheetCount(); ++k) {
            const XlsxWorksheet& worksheet = workbook->GetSheet(k);
            // References into a std::map survive later insertions, so this one stays valid while
            // the sheet is filled in.
            Settings& settings = m_sheets[SheetId{fileName, k}];
            settings.fileName = fileName;
            settings.sheetIndex = boost::numeric_cast<int>(k);
            settings.sheetName = worksheet.GetTitle();
            DetectLayout(worksheet, settings);
        }
        m_workBooks[fileName] = std::move(workbook);
    }
    for (const auto& [sheet, settings] : m_sheets) {
        UpdateStatus(sheet);
    }
}

// Defined here, where XlsxWorkbook is complete; the header only declares it, and unique_ptr needs
// the full type to delete it.
ExcelQuantityImporter::~ExcelQuantityImporter() = default;

const ExcelQuantityImporter::Settings& ExcelQuantityImporter::GetSettings(const SheetId& sheet) const
{
    const auto it = m_sheets.find(sheet);
    ASSERT_MSG(it != m_sheets.end(), "it != m_sheets.end()");
    return it->second;
}

// A non-const importer picks this overload even for reading, so asking for an unknown sheet adds
// it to m_sheets. It has no status until UpdateStatus runs, and GetStatus asserts until then.
ExcelQuantityImporter::Settings& ExcelQuantityImporter::GetSettings(const SheetId& sheet)
{
    return m_sheets[sheet];
}

int ExcelQuantityImporter::GetStatus(const SheetId& sheet) const
{
    const auto i = m_status.find(sheet);
    ASSERT_MSG(i != m_status.end(), "i != m_status.end()");
    return i->second;
}

const XlsxWorksheet& ExcelQuantityImporter::GetWorksheet(const std::string& fileName, std::size_t index) const
{
    const auto it = m_workBooks.find(fileName);
    ASSERT_MSG(it != m_workBooks.end(), "it != m_workBooks.end()");
    return it->second->GetSheet(index);
}

ExcelQuantityImporter::CellMap ExcelQuantityImporter::GetSheetData(const SheetId& sheet) const
{
    CellMap data;
    for (const XlsxCell& cell : GetWorksheet(sheet.fileName, sheet.index).GetCells()) {
        // The key sorts by row, then column. Cells that arrive in that order are each appended at
        // the hint; another order would give the same map, only more slowly.
        data.emplace_hint(data.end(), std::make_pair(int(cell.GetRow()), int(cell.GetColumn())), cell.ToString());
    }
    return data;
}

int ExcelQuantityImporter::GetRowCount(const SheetId& sheet) const
{
    return int(GetWorksheet(sheet.fileName, sheet.index).GetHighestRow());
}

int ExcelQuantityImporter::GetColumnType(const SheetId& sheet, int column) const
{
    const Settings& settings = GetSettings(sheet);
    const auto it = settings.columnTypes.find(column);
    // A missing entry and an IGNORE entry both give -1, so callers can't tell them apart.
    return it != settings.columnTypes.end() ? int(it->second) : -1;
}

ExcelQuantityImporter::SheetPreview ExcelQuantityImporter::GetSheetPreview(const SheetId& sheet) const
{
    const std::vector<XlsxCell>& cells = GetWorksheet(sheet.fileName, sheet.index).GetCells();
    SheetPreview preview;
    // Indexed by the 1-based column number, hence the extra element; index 0 stays unused.
    std::vector<bool> used(XlsxReadLimits::kMaxColumn + 1, false);
    std::size_t rows = 0;
    std::uint32_t previous = 0;
    for (const XlsxCell& cell : cells) {
        used[cell.GetColumn()] = true;
        if (cell.GetRow() != previous) {
            previous = cell.GetRow();
            ++rows;
        }
    }
    for (std::uint32_t column = 1; column <= XlsxReadLimits::kMaxColumn; ++column) {
        if (used[column]) {
            preview.columns.push_back(int(column));
        }
    }
    // Columns are counted over the whole sheet, not just the shown rows. With 2,000 columns,
    // 1048576 / 2000 gives 524 rows; up to 1,048 columns the limit of 1,000 rows decides. The
    // maximum with 1 avoids a division by zero for a sheet without cells.
    const std::size_t wide = kPreviewCells / std::max<std::size_t>(preview.columns.size(), 1);
    const std::size_t shown = std::min({rows, kPreviewRows, wide});
    preview.moreRows = rows - shown;
    for (const XlsxCell& cell : cells) {
        if (preview.rows.empty() || preview.rows.back() != int(cell.GetRow())) {
            // Tested only when a new row begins, so the last row shown keeps all its cells.
            if (preview.rows.size() == shown) {
                break;
            }
            preview.rows.push_back(int(cell.GetRow()));
        }
        preview.cells.emplace_hint(preview.cells.end(), std::make_pair(int(cell.GetRow()), int(cell.GetColumn())),
                                   cell.ToString());
    }
    return preview;
}

ExcelQuantityImporter::CellRoleMap ExcelQuantityImporter::GetCellRoles(const SheetId& sheet) const
{
    const Settings& settings = GetSettings(sheet);
    CellRoleMap roles;
    if (settings.columnTypes.empty()) {
        return roles;
    }
    for (const XlsxCell& cell : GetWorksheet(sheet.fileName, sheet.index).GetCells()) {
        const auto type = settings.columnTypes.find(int(cell.GetColumn()));
        if (type == settings.columnTypes.end()) {
            continue;
        }
        if (const std::optional<CellRole> role = GetCellRole(settings, type->second, int(cell.GetRow()))) {
            roles.emplace_hint(roles.end(), std::make_pair(int(cell.GetRow()), int(cell.GetColumn())), *role);
        }
    }
    return roles;
}

std::optional<ExcelQuantityImporter::CellRole> ExcelQuantityImporter::GetCellRole(const Settings& settings,
                                                                                  ColumnType type, int row)
{
    // The amount rows give their role over the heading rows.
    if (settings.firstAmountRow != -1 && settings.lastAmountRow != -1 && row >= settings.firstAmountRow &&
        row <= settings.lastAmountRow) {
        switch (type) {
        case ColumnType::QUANTITY:
            return CellRole::QUANTITY_CELL;
        case ColumnType::LOCATION:
            return CellRole::LOCATION_CELL;
        case ColumnType::STATION:
            return CellRole::STATION_CELL;
        case ColumnType::LENGTH:
            return CellRole::LENGTH_CELL;
        case ColumnType::INTERSECTION_STATION:
        case ColumnType::INTERSECTION_LENGTH:
            return CellRole::INTERSECTION_CELL;
        case ColumnType::IGNORE:
            // Leaves the switch for the test below, which gives an ignored column no role.
            break;
        }
    }
    // Only quantity columns have headings. The -1 test keeps such a row from matching a heading
    // row that is not set, which would return NAME_CELL for the default nameRow.
    if (type != ColumnType::QUANTITY || row == -1) {
        return std::nullopt;
    }
    // Of heading rows that coincide, the name row wins over the unit row, that over the
    // material row.
    if (row == settings.nameRow) {
        return CellRole::NAME_CELL;
    }
    if (row == settings.unitRow) {
        return CellRole::UNIT_CELL;
    }
    if (row == settings.materialRow) {
        return CellRole::MATERIAL_CELL;
    }
    return std::nullopt;
}

}  // namespace mw::importexport

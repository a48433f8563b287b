#pragma once

#include <atomic>

#include <compare>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "serialization/Types.h"

namespace mw::domain {
class Location;
class Material;
class Project;
class Task;
}  // namespace mw::domain

namespace mw::importexport {

class XlsxWorkbook;
class XlsxWorksheet;

/// Reads quantity workbooks (one column per material with name and unit rows above the
/// amounts; areas by location or station columns, points by one station column) and turns
/// their sheets into materials, locations, tasks with quantity intervals and intersections
/// of a project. Each sheet has settings that say where names, units and amounts are and
/// what each column means, guessed when the workbooks are read, and a status from a trial
/// import on a scratch project. Rows and columns are the sheet's own 1-based numbers; -1 is
/// "not set".
///
/// The importer owns its workbooks. It holds no pointer into a project but the settings'
/// `connectTo` locations, which must outlive its use of them.
class ExcelQuantityImporter {
public:
    /// One worksheet: the workbook's path as given and the sheet's zero-based position.
    /// Ordered by path (byte-wise), then by position.
    struct SheetId {
        std::string fileName;
        std::size_t index = 0;

        auto operator<=>(const SheetId&) const = default;
    };

    enum class ColumnType : int {
        IGNORE = -1,
        STATION = 0,
        LOCATION = 1,
        QUANTITY = 2,
        LENGTH = 3,
        INTERSECTION_STATION = 4,
        INTERSECTION_LENGTH = 5,
    };

    struct Settings {
        std::string fileName;
        std::string sheetName;
        int sheetIndex = 0;
        /// The row of the material names of the quantity columns; must be set.
        int materialRow = 1;
        /// The row of their units; -1: no units.
        int unitRow = 2;
        /// The row of a task name per quantity column; -1: generated names.
        int nameRow = -1;
        int firstAmountRow = 3;
        /// Inclusive; -1: no amount rows.
        int lastAmountRow = -1;
        /// A column without an entry, or with IGNORE, is ignored.
        std::unordered_map<int, ColumnType> columnTypes;
        /// Import leaves the sheet out.
        bool skip = false;
        /// The location of the open project that areas are connected to by intersections.
        const domain::Location* connectTo = nullptr;
        /// The id and name of `connectTo` as CopyConnectTargets read them; the import takes
        /// these when set, so that it never reads the open project.
        serialization::ObjectIdType connectToId{};
        std::string connectToName;
    };

    /// (row, column) to the cell's text.
    using CellMap = std::map<std::pair<int, int>, std::string>;

    /// The first rows of a sheet that hold cells, for a preview that costs what it shows:
    /// rows and columns without a cell are left out, so that a cell in the sheet's last
    /// row or column is one cell of the preview and not the corner of a table.
    struct SheetPreview {
        /// The sheet's rows shown, ascending.
        std::vector<int> rows;
        /// The sheet's columns that hold a cell in any row, ascending.
        std::vector<int> columns;
        /// The untrimmed texts of the cells of the shown rows.
        CellMap cells;
        /// The rows with cells beyond the shown ones.
        std::size_t moreRows = 0;
    };
    /// The rows of a preview: the first 1,000 rows with cells, and fewer of a wide sheet, so
    /// that its rows times its columns stay within kPreviewCells (64 rows of the format's
    /// 16,384 columns).
    static constexpr std::size_t kPreviewRows = 1000;
    static constexpr std::size_t kPreviewCells = std::size_t(1) << 20;

    /// The role of a cell in the preview of a sheet.
    enum class CellRole : int {
        QUANTITY_CELL = 0,
        LOCATION_CELL = 1,
        MATERIAL_CELL = 2,
        STATION_CELL = 3,
        UNIT_CELL = 4,
        NAME_CELL = 5,
        LENGTH_CELL = 6,
        INTERSECTION_CELL = 7,
    };
    using CellRoleMap = std::map<std::pair<int, int>, CellRole>;

    /// The bits of a sheet's status. 1, 2 and 32 may combine; 4, 8 and 16 occur alone.
    enum StatusFlag : int {
        NO_QUANTITY_COLUMN = 1,
        NO_STATION_OR_LOCATION_COLUMN = 2,
        NO_QUANTITIES = 4,
        READY = 8,
        NEGATIVE_QUANTITIES = 16,
        UNIT_MISMATCH = 32,
    };

    /// The quantity columns of each material, in column order.
    using MaterialColumns = std::unordered_map<domain::Material*, std::vector<int>>;

    /// What the column types of a sheet amount to (columns 1-based, -1 none).
    struct ColumnLayout {
        /// The first STATION column from the left.
        int startStationColumn = -1;
        /// The second one; further ones are ignored.
        int endStationColumn = -1;
        /// The last column of each of these types.
        int locationColumn = -1;
        int lengthColumn = -1;
        int intersectionStationColumn = -1;
        int intersectionLengthColumn = -1;
        MaterialColumns materials;
        /// Two columns of one material carry different units.
        bool differentUnits = false;
    };

    /// Reads every file (UTF-8 paths), makes default settings for each sheet, guesses its
    /// layout and computes every status. A file that is no readable workbook throws
    /// importexport::Exception UNKNOWN_FORMAT.
    explicit ExcelQuantityImporter(const std::unordered_set<std::string>& fileNames);
    ExcelQuantityImporter(const ExcelQuantityImporter&) = delete;
    ExcelQuantityImporter& operator=(const ExcelQuantityImporter&) = delete;
    ~ExcelQuantityImporter();

    const std::map<SheetId, Settings>& GetSheets() const noexcept { return m_sheets; }
    /// An unknown sheet fails "it != m_sheets.end()".
    const Settings& GetSettings(const SheetId& sheet) const;
    /// Default settings for an unknown sheet; call UpdateStatus after a change.
    Settings& GetSettings(const SheetId& sheet);
    /// Runs the sheet's trial import on a scratch project and stores the status.
    void UpdateStatus(const SheetId& sheet);
    /// An unknown sheet fails "i != m_status.end()".
    int GetStatus(const SheetId& sheet) const;
    /// The untrimmed texts of every cell with a value.
    CellMap GetSheetData(const SheetId& sheet) const;
    /// The preview of the sheet's first rows with cells (see SheetPreview).
    SheetPreview GetSheetPreview(const SheetId& sheet) const;
    /// The sheet's highest row, at least 1.
    int GetRowCount(const SheetId& sheet) const;
    /// The column's type as an int; -1 when it has no entry.
    int GetColumnType(const SheetId& sheet, int column) const;
    /// The role of each cell the sheet holds, by the settings; a cell without a value has
    /// none, so that the map costs what the sheet holds and not its rows times its columns.
    CellRoleMap GetCellRoles(const SheetId& sheet) const;
    /// The role of the cell in `row` of a column of `type` (IGNORE for a column without an
    /// entry), as GetCellRoles gives it; none for a cell without a role.
    static std::optional<CellRole> GetCellRole(const Settings& settings, ColumnType type, int row);
    /// Whether the sheet's rows are read as areas of its location column while the one
    /// station column it has goes unused (no second station column, no length column).
    bool IsStationColumnUnused(const SheetId& sheet) const;
    /// Copies the id and name of each sheet's `connectTo` into its settings, on the thread
    /// that owns the open project, before an import elsewhere.
    void CopyConnectTargets();
    /// Imports every sheet that is not skipped, in SheetId order, under one summary task per
    /// workbook title. A sheet without a station or location column throws UNKNOWN_FORMAT.
    /// `cancel`, when given, is read before each sheet and each row of areas; a set flag
    /// ends the run with utils::UserCancelledException.
    void Import(domain::Project& project, const std::atomic<bool>* cancel = nullptr) const;

    /// Makes the materials of the quantity columns in the project and sets their units.
    static ColumnLayout AnalyzeColumns(const XlsxWorksheet& worksheet, const Settings& settings,
                                       domain::Project& project);
    /// Areas by location and station columns; NO_QUANTITIES, READY or NEGATIVE_QUANTITIES.
    /// A `trial` finds the same status without making tasks or intersections.
    static int ImportAreas(const XlsxWorksheet& worksheet, domain::Task& parent, const Settings& settings,
                           const ColumnLayout& layout, domain::Project& project,
                           const std::atomic<bool>* cancel = nullptr, bool trial = false);
    /// Points of one station column, each amount spread to the midpoints of its neighbours.
    /// A `trial` finds the same status without making tasks.
    static int ImportPoints(const XlsxWorksheet& worksheet, domain::Task& parent, const Settings& settings,
                            const MaterialColumns& materials, int stationColumn, domain::Project& project,
                            bool trial = false);

private:
    const XlsxWorksheet& GetWorksheet(const std::string& fileName, std::size_t index) const;

    std::map<SheetId, Settings> m_sheets;
    std::unordered_map<std::string, std::unique_ptr<XlsxWorkbook>> m_workBooks;
    std::map<SheetId, int> m_status;
};

/// The cell exists and holds a number (text that looks like one is no number).
bool IsNumberCell(const XlsxWorksheet& worksheet, int column, int row);
/// The cell's number when IsNumberCell, else 0.
double GetCellNumber(const XlsxWorksheet& worksheet, int column, int row);
/// The cell's text without line feeds and outer white space; empty without a cell. A
/// negative column or row throws boost::numeric::negative_overflow, row or column 0
/// std::invalid_argument.
std::string GetCellText(const XlsxWorksheet& worksheet, int column, int row);

}  // namespace mw::importexport

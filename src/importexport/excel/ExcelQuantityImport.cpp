// The import of the sheets into a project: the column analysis, the area and the point
// mode, the trial import behind a sheet's status, and the import itself.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/QuantityIntervalMap.h"
#include "domain/tasks/Task.h"
#include "importexport/Exception.h"
#include "importexport/excel/ExcelObjects.h"
#include "importexport/excel/ExcelQuantityImporter.h"
#include "importexport/excel/XlsxWorkbook.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"
#include "utils/Exception.h"
#include "utils/Log.h"
#include "utils/Numeric.h"

namespace mw::importexport {

namespace {

using Settings = ExcelQuantityImporter::Settings;

/// Ends the run as the user's cancellation once the flag is set.
void ThrowIfCancelled(const std::atomic<bool>* cancel)
{
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
        MW_THROW(utils::UserCancelledException());
    }
}

/// The materials of a layout in the project's object order, so that a run does not depend
/// on the order of a hash table.
std::vector<std::pair<domain::Material*, const std::vector<int>*>> SortMaterials(
    const ExcelQuantityImporter::MaterialColumns& materials)
{
    std::vector<std::pair<domain::Material*, const std::vector<int>*>> sorted;
    sorted.reserve(materials.size());
    for (const auto& [material, columns] : materials) {
        sorted.emplace_back(material, &columns);
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return domain::Object::Less::Compare(a.first, b.first); });
    return sorted;
}

bool IsZero(double value)
{
    return utils::AreEqual(value, 0.0, 1e-9, 1e-9);
}

/// The task of a material and location for one quantity column: named by the column's
/// cell of the name row, else after the location and the material.
domain::Task& MakeTask(const XlsxWorksheet& worksheet, domain::Task& parent, const Settings& settings,
                       domain::Material& material, domain::Location& location, int column, domain::Project& project)
{
    std::string name;
    const bool autoname = settings.nameRow == -1;
    if (settings.nameRow != -1) {
        name = GetCellText(worksheet, column, settings.nameRow);
    }
    if (name.empty()) {
        name = location.GetName() + ": " + material.GetName();
    }
    domain::Task& task = *FindOrCreate(project, name, parent, material, location);
    task.autoname.Set(autoname);
    task.constraintType.Set(domain::TaskConstraintType::AS_SOON_AS_POSSIBLE);
    return task;
}

/// The intervals a task starts from before amounts are added: its own unless its
/// quantity is 0.
domain::QuantityIntervalMap GetStartIntervals(const domain::Task& task)
{
    if (IsZero(task.GetQuantity().value_or(0.0))) {
        return {};
    }
    return task.GetIntervals();
}

/// The amounts that the rows of one column add to the current task, set on the task once
/// when the task changes or the column ends rather than after every row.
class PendingIntervals {
public:
    PendingIntervals() = default;
    PendingIntervals(const PendingIntervals&) = delete;
    PendingIntervals& operator=(const PendingIntervals&) = delete;

    void Start(domain::Task& task)
    {
        Flush();
        m_task = &task;
        m_intervals = GetStartIntervals(task);
    }
    void Add(double from, double to, double amount) { m_intervals += domain::Task::MakeMapValue(from, to, amount); }
    void Flush()
    {
        if (m_task != nullptr) {
            m_task->intervals.Set(m_intervals);
            m_task = nullptr;
        }
    }

private:
    domain::Task* m_task = nullptr;
    domain::QuantityIntervalMap m_intervals;
};

/// Calls `visit` with each cell of the rows from `first` to `last`, in row order, and whether
/// it is the first of its row.
template <class Visit>
void ForEachCell(const XlsxWorksheet& worksheet, int first, int last, Visit visit)
{
    if (first < 1 || last < first) {
        return;
    }
    std::uint32_t previous = 0;
    for (const XlsxCell& cell : worksheet.GetCells(std::uint32_t(first), std::uint32_t(last))) {
        visit(cell, cell.GetRow() != previous);
        previous = cell.GetRow();
    }
}

bool IsAbsolutePath(std::string_view text)
{
    const bool drive = text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) != 0 &&
                       text[1] == ':' && (text[2] == '/' || text[2] == '\\');
    return drive || (!text.empty() && (text[0] == '/' || text[0] == '\\'));
}

/// The summary task's name: the workbook's title, else the file's stem. Workbooks exported
/// by earlier builds end their title with the project file's whole path in parentheses; a
/// path of someone's disk is no name for a task, so only its file name is kept.
std::string MakeSummaryName(const XlsxWorkbook& workbook, const std::string& fileName)
{
    if (!workbook.HasTitle()) {
        return std::filesystem::path(fileName).stem().string();
    }
    std::string title = workbook.GetTitle();
    const std::size_t open = title.rfind(" (");
    if (title.back() != ')' || open == std::string::npos) {
        return title;
    }
    const std::size_t begin = open + 2;
    const std::string_view inner = std::string_view(title).substr(begin, title.size() - 1 - begin);
    if (!IsAbsolutePath(inner)) {
        return title;
    }
    const std::size_t separator = inner.find_last_of("/\\");
    title.erase(begin, separator + 1);
    return title;
}

/// The typed columns up to the sheet's highest one, left to right: columns beyond it hold
/// nothing, whatever their types say.
std::vector<std::pair<int, ExcelQuantityImporter::ColumnType>> SortColumns(const Settings& settings, int highestColumn)
{
    std::vector<std::pair<int, ExcelQuantityImporter::ColumnType>> columns;
    for (const auto& [column, type] : settings.columnTypes) {
        if (column >= 1 && column <= highestColumn) {
            columns.emplace_back(column, type);
        }
    }
    std::sort(columns.begin(), columns.end());
    return columns;
}

/// Gives the layout a station, location, length or intersection column; other types are
/// left to the caller.
void PlaceColumn(ExcelQuantityImporter::ColumnLayout& layout, int column, ExcelQuantityImporter::ColumnType type)
{
    using ColumnType = ExcelQuantityImporter::ColumnType;
    switch (type) {
    case ColumnType::STATION:
        if (layout.startStationColumn == -1) {
            layout.startStationColumn = column;
        } else if (layout.endStationColumn == -1) {
            layout.endStationColumn = column;
        }
        break;
    case ColumnType::LOCATION:
        layout.locationColumn = column;
        break;
    case ColumnType::LENGTH:
        layout.lengthColumn = column;
        break;
    case ColumnType::INTERSECTION_STATION:
        layout.intersectionStationColumn = column;
        break;
    case ColumnType::INTERSECTION_LENGTH:
        layout.intersectionLengthColumn = column;
        break;
    default:
        break;
    }
}

}  // namespace

ExcelQuantityImporter::ColumnLayout ExcelQuantityImporter::AnalyzeColumns(const XlsxWorksheet& worksheet,
                                                                          const Settings& settings,
                                                                          domain::Project& project)
{
    ColumnLayout layout;
    for (const auto& [column, type] : SortColumns(settings, int(worksheet.GetHighestColumn()))) {
        switch (type) {
        case ColumnType::QUANTITY: {
            domain::Material& material =
                *FindOrCreate<domain::Material>(project, GetCellText(worksheet, column, settings.materialRow));
            std::vector<int>& materialColumns = layout.materials[&material];
            if (settings.unitRow != -1) {
                const std::string unit = GetCellText(worksheet, column, settings.unitRow);
                if (!materialColumns.empty() && material.unit.Get() != unit) {
                    layout.differentUnits = true;
                } else {
                    material.unit.Set(unit);
                }
            }
            materialColumns.push_back(column);
            break;
        }
        default:
            PlaceColumn(layout, column, type);
            break;
        }
    }
    return layout;
}

bool ExcelQuantityImporter::IsStationColumnUnused(const SheetId& sheet) const
{
    const int highestColumn = int(GetWorksheet(sheet.fileName, sheet.index).GetHighestColumn());
    ColumnLayout layout;
    for (const auto& [column, type] : SortColumns(GetSettings(sheet), highestColumn)) {
        PlaceColumn(layout, column, type);
    }
    return layout.locationColumn != -1 && layout.startStationColumn != -1 && layout.endStationColumn == -1 &&
           layout.lengthColumn == -1;
}

int ExcelQuantityImporter::ImportAreas(const XlsxWorksheet& worksheet, domain::Task& parent, const Settings& settings,
                                       const ColumnLayout& layout, domain::Project& project,
                                       const std::atomic<bool>* cancel, bool trial)
{
    const bool bothStations = layout.startStationColumn != -1 && layout.endStationColumn != -1;
    const auto number = [&worksheet](int column, int row) {
        return column != -1 ? GetCellNumber(worksheet, column, row) : 0.0;
    };
    // What a row gives every quantity column alike, found when the first column meets it
    // (so that locations are made in the same order as row by row).
    struct AreaRow {
        int row = 0;
        bool resolved = false;
        bool skipped = false;
        /// Null: the sheet's location.
        domain::Location* location = nullptr;
        double start = 0.0;
        double end = 0.0;
    };
    std::vector<AreaRow> rows;
    // The rows of each quantity column that hold a number: only those can bring an amount,
    // so that the run costs what the sheet holds, not its quantity columns times its rows.
    std::unordered_map<int, std::vector<std::size_t>> numberRows;
    for (const auto& [material, columns] : layout.materials) {
        for (const int column : columns) {
            numberRows[column];
        }
    }
    ForEachCell(worksheet, settings.firstAmountRow, settings.lastAmountRow, [&](const XlsxCell& cell, bool newRow) {
        if (newRow) {
            rows.emplace_back().row = int(cell.GetRow());
        }
        if (cell.GetType() == XlsxCell::Type::NUMBER) {
            const auto it = numberRows.find(int(cell.GetColumn()));
            if (it != numberRows.end()) {
                it->second.push_back(rows.size() - 1);
            }
        }
    });
    // Rows name their locations again and again: each name is looked up once per run.
    std::unordered_map<std::string, domain::Location*> locations;
    const auto resolve = [&](AreaRow& area) {
        area.resolved = true;
        if (layout.locationColumn != -1) {
            std::string name = GetCellText(worksheet, layout.locationColumn, area.row);
            if (!name.empty()) {
                const auto found = locations.find(name);
                area.location =
                    found != locations.end() ? found->second : FindOrCreate<domain::Location>(project, name);
                locations.emplace(std::move(name), area.location);
            }
        }
        area.start = number(layout.startStationColumn, area.row);
        area.end = number(layout.endStationColumn, area.row);
        if (bothStations && area.end > area.start) {
            return;
        }
        if (area.location == nullptr) {
            area.skipped = true;
            return;
        }
        const double length = number(layout.lengthColumn, area.row);
        area.start = 0.0;
        area.end = layout.lengthColumn != -1 && length > 0.0 ? length : 1.0;
    };

    domain::Location* sheetLocation = nullptr;
    domain::Location* placeholder = nullptr;
    bool imported = false;
    // The summary task rolls up its new children once, at the end.
    const domain::RollUpBatch batch(project);
    PendingIntervals pending;
    // The first column meets every row, which finds the rows' locations in row order; the
    // others need only their numbers.
    bool firstColumn = true;
    for (const auto& [material, columns] : SortMaterials(layout.materials)) {
        for (const int column : *columns) {
            domain::Location* currentLocation = nullptr;
            const std::vector<std::size_t>& numbers = numberRows[column];
            const std::size_t count = firstColumn ? rows.size() : numbers.size();
            for (std::size_t i = 0; i < count; ++i) {
                ThrowIfCancelled(cancel);
                AreaRow& area = rows[firstColumn ? i : numbers[i]];
                if (!area.resolved) {
                    resolve(area);
                }
                if (area.skipped) {
                    continue;
                }
                const double amount = GetCellNumber(worksheet, column, area.row);
                if (amount < 0.0) {
                    // What the run made so far stays.
                    pending.Flush();
                    return NEGATIVE_QUANTITIES;
                }
                if (IsZero(amount)) {
                    continue;
                }
                imported = true;
                if (trial) {
                    // Only a negative amount further on can change the status now.
                    continue;
                }
                domain::Location* location = area.location;
                if (location == nullptr) {
                    if (sheetLocation == nullptr) {
                        sheetLocation = FindOrCreate<domain::Location>(project, worksheet.GetTitle());
                    }
                    location = sheetLocation;
                }
                if (location != currentLocation) {
                    currentLocation = location;
                    pending.Start(MakeTask(worksheet, parent, settings, *material, *location, column, project));
                }
                pending.Add(area.start, area.end, amount);
                if (layout.intersectionStationColumn != -1 &&
                    (settings.connectTo != nullptr || !settings.connectToId.is_nil())) {
                    const double station = number(layout.intersectionStationColumn, area.row);
                    const double length = number(layout.intersectionLengthColumn, area.row);
                    if (placeholder == nullptr) {
                        // The copied id and name, where set, spare reading the open project.
                        const bool copied = !settings.connectToId.is_nil();
                        placeholder = FindOrCreateById<domain::Location>(
                            project, copied ? settings.connectToId : settings.connectTo->GetObjectId());
                        placeholder->name.Set(copied ? settings.connectToName : settings.connectTo->GetName());
                        placeholder->SetProperty("TavrikProjectImporter/DontCopy", true);
                    }
                    const std::string name = placeholder->GetName() + " \u2194 " + currentLocation->GetName();
                    FindOrCreate(project, name, *placeholder, station, *currentLocation, area.start, length, true)
                        ->autoname.Set(true);
                }
            }
            pending.Flush();
            firstColumn = false;
        }
    }
    return imported ? READY : NO_QUANTITIES;
}

int ExcelQuantityImporter::ImportPoints(const XlsxWorksheet& worksheet, domain::Task& parent, const Settings& settings,
                                        const MaterialColumns& materials, int stationColumn, domain::Project& project,
                                        bool trial)
{
    domain::Location& location = *FindOrCreate<domain::Location>(project, worksheet.GetTitle());
    // The points are the rows with a station number; each quantity column gives an amount to
    // those of its points where it holds a number, all others get 0. Collected in one pass,
    // so that a run costs what the sheet holds, not its quantity columns times its rows.
    std::vector<double> stations;
    std::unordered_map<int, std::vector<std::pair<std::size_t, double>>> amounts;
    for (const auto& [material, columns] : materials) {
        for (const int column : columns) {
            amounts[column];
        }
    }
    std::vector<const XlsxCell*> rowNumbers;
    const auto finishRow = [&] {
        const auto station = std::find_if(rowNumbers.begin(), rowNumbers.end(), [&](const XlsxCell* cell) {
            return int(cell->GetColumn()) == stationColumn;
        });
        if (station != rowNumbers.end()) {
            stations.push_back((*station)->GetNumber());
            for (const XlsxCell* cell : rowNumbers) {
                const auto it = amounts.find(int(cell->GetColumn()));
                if (it != amounts.end()) {
                    it->second.emplace_back(stations.size() - 1, cell->GetNumber());
                }
            }
        }
        rowNumbers.clear();
    };
    ForEachCell(worksheet, settings.firstAmountRow, settings.lastAmountRow, [&](const XlsxCell& cell, bool newRow) {
        if (newRow) {
            finishRow();
        }
        if (cell.GetType() == XlsxCell::Type::NUMBER) {
            rowNumbers.push_back(&cell);
        }
    });
    finishRow();

    bool imported = false;
    const domain::RollUpBatch batch(project);
    const std::size_t n = stations.size();
    for (const auto& [material, columns] : SortMaterials(materials)) {
        for (const int column : *columns) {
            const std::vector<std::pair<std::size_t, double>>& points = amounts[column];
            if (std::any_of(points.begin(), points.end(), [](const auto& point) { return point.second < 0.0; })) {
                return NEGATIVE_QUANTITIES;
            }
            if (std::all_of(points.begin(), points.end(), [](const auto& point) { return IsZero(point.second); })) {
                continue;
            }
            // Each point's amount covers the stations from the midpoint to its predecessor to
            // the midpoint to its successor (from the first and to the last station at the
            // ends), in row order: stations out of order give pieces that are dropped.
            const auto piece = [&](std::size_t j, double amount) -> std::optional<std::pair<double, double>> {
                const double station = stations[j];
                const double from = n == 1 ? station - 10.0 : j == 0 ? station : (stations[j - 1] + station) / 2.0;
                const double to = n == 1 ? station + 10.0 : j == n - 1 ? station : (station + stations[j + 1]) / 2.0;
                if (utils::IsLessOrEqual(to, from) || !(amount > 0.0)) {
                    return std::nullopt;
                }
                return std::pair(from, to);
            };
            if (trial) {
                // Positive pieces never add up to nothing: one of them is a task.
                imported = imported || std::any_of(points.begin(), points.end(), [&](const auto& point) {
                               return piece(point.first, point.second).has_value();
                           });
                continue;
            }
            domain::QuantityIntervalMap local;
            for (const auto& [j, amount] : points) {
                if (const auto range = piece(j, amount)) {
                    local += domain::Task::MakeMapValue(range->first, range->second, amount);
                }
            }
            if (local.empty()) {
                continue;
            }
            domain::Task& task = MakeTask(worksheet, parent, settings, *material, location, column, project);
            domain::QuantityIntervalMap intervals = GetStartIntervals(task);
            for (const auto& segment : local) {
                intervals += segment;
            }
            task.intervals.Set(intervals);
            imported = true;
        }
    }
    return imported ? READY : NO_QUANTITIES;
}

void ExcelQuantityImporter::UpdateStatus(const SheetId& sheet)
{
    // The trial runs on a project of its own, which goes with everything it holds. Its
    // changes stay inside an open transaction, so that the scheduler does not run after
    // every change; nothing is ever committed, so nothing is logged either.
    serialization::StateManager manager(domain::Project::GetStaticClassId(), 0);
    int status = 0;
    {
        serialization::Transaction transaction(manager.GetTransactionManager());
        auto* project = new domain::Project(manager);
        domain::AnnounceCreated(project);
        const auto it = m_sheets.find(sheet);
        ASSERT_MSG(it != m_sheets.end(), "it != m_sheets.end()");
        const Settings& settings = it->second;
        domain::Task& parent = *FindOrCreate<domain::Task>(*project, "foo");
        const auto itWorkBook = m_workBooks.find(settings.fileName);
        ASSERT_MSG(itWorkBook != m_workBooks.end(), "itWorkBook != m_workBooks.end()");
        const XlsxWorksheet& worksheet = itWorkBook->second->GetSheet(sheet.index);
        const ColumnLayout layout = AnalyzeColumns(worksheet, settings, *project);
        if (layout.materials.empty()) {
            status |= NO_QUANTITY_COLUMN;
        }
        if (layout.startStationColumn == -1 && layout.locationColumn == -1) {
            status |= NO_STATION_OR_LOCATION_COLUMN;
        }
        if (layout.differentUnits) {
            status |= UNIT_MISMATCH;
        }
        if (status == 0) {
            if (layout.locationColumn != -1 || layout.endStationColumn != -1) {
                status = ImportAreas(worksheet, parent, settings, layout, *project, nullptr, true);
            } else {
                status = ImportPoints(worksheet, parent, settings, layout.materials, layout.startStationColumn,
                                      *project, true);
            }
        }
    }
    m_status[sheet] = status;
}

void ExcelQuantityImporter::CopyConnectTargets()
{
    for (auto& [sheet, settings] : m_sheets) {
        settings.connectToId = settings.connectTo != nullptr ? settings.connectTo->GetObjectId() : serialization::ObjectIdType();
        settings.connectToName = settings.connectTo != nullptr ? settings.connectTo->GetName() : std::string();
    }
}

void ExcelQuantityImporter::Import(domain::Project& project, const std::atomic<bool>* cancel) const
{
    project.SetProperty("import/useDefaultCalendar", true);
    for (const auto& [sheet, settings] : m_sheets) {
        MW_LOG(utils::Severity::Info) << "Import: " << settings.fileName;
        if (settings.skip) {
            continue;
        }
        ThrowIfCancelled(cancel);
        const auto itWorkBook = m_workBooks.find(settings.fileName);
        ASSERT_MSG(itWorkBook != m_workBooks.end(), "itWorkBook != m_workBooks.end()");
        const XlsxWorkbook& workbook = *itWorkBook->second;
        domain::Task& parent = *FindOrCreate<domain::Task>(project, MakeSummaryName(workbook, settings.fileName));
        const XlsxWorksheet& worksheet = workbook.GetSheet(sheet.index);
        const ColumnLayout layout = AnalyzeColumns(worksheet, settings, project);
        if (layout.locationColumn != -1 || layout.endStationColumn != -1) {
            ImportAreas(worksheet, parent, settings, layout, project, cancel);
        } else if (layout.startStationColumn != -1) {
            ImportPoints(worksheet, parent, settings, layout.materials, layout.startStationColumn, project);
        } else {
            MW_THROW(Exception(ExceptionCode::UNKNOWN_FORMAT));
        }
    }
}

}  // namespace mw::importexport

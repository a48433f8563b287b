#include "gui/reports/ReportView.h"

#include <algorithm>
#include <any>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <QBrush>
#include <QCoreApplication>
#include <QFont>
#include <QHeaderView>
#include <QPalette>

#include "date/Date.h"
#include "domain/core/Variant.h"
#include "domain/project/Project.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/PropertyAccess.h"
#include "gui/foundation/PropertyConversion.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/services/ContextManager.h"
#include "gui/services/Help.h"
#include "gui/tables/StandardItem.h"
#include "gui/tables/StandardItemModel.h"
#include "presentation/Exception.h"
#include "utils/ScopedValueRollback.h"

namespace mw::gui {

namespace {

const QString kReportContext = QStringLiteral("ReportView");

/// The decimals the grid shows numbers and quantities with: the project's.
int GetShownDecimals()
{
    const domain::Project* project = GetProject();
    return project != nullptr ? GetPropertyValue<int>(*project, QStringLiteral("decimalPlaces")).value_or(0) : 0;
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::ReportView", text);
}

/// A cell value as the property value the display conversion expects.
std::any ToAny(const domain::Variant& value)
{
    return std::visit(
        [](const auto& held) -> std::any {
            if constexpr (std::is_same_v<std::decay_t<decltype(held)>, std::monostate>) {
                return {};
            } else {
                return held;
            }
        },
        value.AsBase());
}

QString PlainText(const QVariant& value)
{
    return ToString(value, QLocale(), {}, nullptr, QString());
}

QStringList ToStringList(const presentation::Report::ColumnList& columns)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(columns.size()));
    for (const std::string& column : columns) {
        list << QString::fromStdString(column);
    }
    return list;
}

presentation::Report::ColumnList ToColumnList(const QStringList& list)
{
    presentation::Report::ColumnList columns;
    columns.reserve(static_cast<std::size_t>(list.size()));
    for (const QString& entry : list) {
        columns.push_back(entry.toStdString());
    }
    return columns;
}

}  // namespace

/// What the display conversion needs of one report column, resolved once per refresh.
struct ReportView::ColumnFormat {
    std::optional<serialization::PropertyInfo> info;
    PropertyTextEntry entry;
    /// The texts of the objects met in the column: many rows name the same few objects,
    /// and each text is otherwise looked up anew through the project.
    mutable std::unordered_map<const domain::Object*, QVariant> objectTexts;
    /// The display values of the numbers and dates met in the column: stations, quantities
    /// and times repeat over many rows, and each conversion builds its value anew.
    mutable std::unordered_map<std::uint64_t, QVariant> numberValues;
    mutable std::map<date::Date, QVariant> dateValues;
    /// The value of the row before and its display value, one of the above: rows of a group
    /// or of one object often repeat a cell, which then needs no search.
    mutable domain::Variant lastValue;
    mutable const QVariant* lastDisplay = nullptr;
    /// The display value last made that none of the above keeps.
    mutable QVariant formatted;
    /// Whether the column's aggregate counts its values, and the last count shown: a count
    /// is a plain number whatever the column's property shows.
    bool counted = false;
    mutable QVariant count;
    /// The column's property path, by which a row's object gives its value as the grids read it.
    QString path;
    std::string name;
    /// Whether the display of every value depends on the object it belongs to (lists of its
    /// links, options made for it): such cells are read from their object.
    bool perObject = false;
    /// The display value last made for an object's cell.
    mutable QVariant objectCell;

    /// Whether `value` is the last one converted, compared as the caches compare keys.
    bool IsLast(const domain::Variant& value) const
    {
        if (value.index() != lastValue.index()) {
            return false;
        }
        if (const double* number = std::get_if<double>(&value); number != nullptr) {
            return std::bit_cast<std::uint64_t>(*number) == std::bit_cast<std::uint64_t>(std::get<double>(lastValue));
        }
        if (const auto* object = std::get_if<domain::Object*>(&value); object != nullptr) {
            return *object == std::get<domain::Object*>(lastValue);
        }
        if (const auto* date = std::get_if<date::Date>(&value); date != nullptr) {
            return *date == std::get<date::Date>(lastValue);
        }
        return false;
    }
    void SetLast(const domain::Variant& value, const QVariant& display) const
    {
        lastValue = value;
        lastDisplay = &display;
    }
};

ReportView::ReportView(DocumentViewManager& manager, presentation::Report& report)
    : GraphicalView(manager, report.GetObjectId(), GridFeature), m_report(report)
{
    SetHelpTopic(*this, ViewsReports);
    Table& grid = *GetGrid();
    QHeaderView& header = *grid.horizontalHeader();
    header.setVisible(true);
    header.setSectionsClickable(true);
    connect(&header, &QHeaderView::sectionMoved, this, [this](int logical, int from, int to) {
        RunBehindBarrier([&] { OnColumnMoved(logical, from, to); });
    });
    connect(&header, &QHeaderView::sortIndicatorChanged, this, [this](int logical, Qt::SortOrder order) {
        RunBehindBarrier([&] { OnSortIndicatorChanged(logical, order); });
    });
    grid.verticalHeader()->setVisible(true);
    // A list refreshed mostly shows the cells it showed: they are rewritten in place.
    grid.SetRowsKeptThroughUpdate(true);
    grid.SetNewEntryRow(false);
    // The grid is the whole report: it prints every column, however few are in view.
    grid.SetAllColumnsPrinted(true);
    grid.setShowGrid(false);
    SetSelection(ObjectSet{&report});
    SetObjectId(report.GetObjectId());
}

ReportView::~ReportView()
{
    Close();
}

const presentation::ViewSettings* ReportView::GetViewSettings() const
{
    return m_report.viewSettings();
}

presentation::ViewSettings* ReportView::GetViewSettings()
{
    return m_report.viewSettings();
}

void ReportView::FinishUpdate()
{
    GraphicalView::FinishUpdate();
    UpdateWindowTitle();
}

void ReportView::OnActivated()
{
    GraphicalView::OnActivated();
    ContextManager::Instance().AddContext(kReportContext);
}

void ReportView::OnDeactivated()
{
    GraphicalView::OnDeactivated();
    ContextManager::Instance().RemoveContext(kReportContext);
}

bool ReportView::CanSetActiveFilter() const
{
    return true;
}

int ReportView::GetExcelExportFlags() const
{
    return m_report.crosstab() ? 15 : 13;
}

ObjectSet ReportView::GetSelectableObjects() const
{
    ObjectSet listed;
    // The walk of the report's own rows: the whole project tree, depth first.
    std::vector<domain::Object*> pending{&m_report.GetProject()};
    while (!pending.empty()) {
        domain::Object* object = pending.back();
        pending.pop_back();
        if (m_report.ListsObject(*object)) {
            listed.insert(object);
        }
        for (domain::Object* child : object->children()) {
            pending.push_back(child);
        }
    }
    return listed;
}

const domain::Object* ReportView::GetObjectOfRow(int row) const
{
    return row >= 0 && row < static_cast<int>(m_rowObjects.size()) ? m_rowObjects[static_cast<std::size_t>(row)]
                                                                    : nullptr;
}

void ReportView::ShowObjects(const ObjectSet& objects)
{
    GraphicalView::ShowObjects(objects);
    Table& grid = *GetGrid();
    grid.clearSelection();
    bool scrolled = false;
    for (std::size_t row = 0; row < m_rowObjects.size(); ++row) {
        if (m_rowObjects[row] == nullptr || objects.count(const_cast<domain::Object*>(m_rowObjects[row])) == 0) {
            continue;
        }
        const int gridRow = static_cast<int>(row);
        grid.SelectRange(gridRow, 0, gridRow, grid.GetColumnCount() - 1, true);
        if (!scrolled) {
            grid.scrollTo(grid.GetModel().index(gridRow, 0));
            scrolled = true;
        }
    }
}

const QVariant& ReportView::FormatCellValue(std::size_t column, const domain::Variant& value) const
{
    static const QVariant none;
    if (std::holds_alternative<std::monostate>(value) || column >= m_columnFormats.size()) {
        return none;
    }
    const ColumnFormat& format = m_columnFormats[column];
    if (!format.info) {
        return none;
    }
    if (format.IsLast(value)) {
        return *format.lastDisplay;
    }
    const domain::Object* const* object = std::get_if<domain::Object*>(&value);
    if (object != nullptr) {
        if (const auto known = format.objectTexts.find(*object); known != format.objectTexts.end()) {
            format.SetLast(value, known->second);
            return known->second;
        }
    }
    // Numbers by their bits, so that -0 and 0 keep their own values.
    const double* number = std::get_if<double>(&value);
    const date::Date* date = std::get_if<date::Date>(&value);
    if (number != nullptr) {
        if (const auto known = format.numberValues.find(std::bit_cast<std::uint64_t>(*number));
            known != format.numberValues.end()) {
            format.SetLast(value, known->second);
            return known->second;
        }
    } else if (date != nullptr) {
        if (const auto known = format.dateValues.find(*date); known != format.dateValues.end()) {
            format.SetLast(value, known->second);
            return known->second;
        }
    }
    QVariant display = PropertyValueToQVariant(*format.info, format.entry, ToAny(value), nullptr, nullptr);
    const QVariant* kept = nullptr;
    if (number != nullptr) {
        kept = &format.numberValues.emplace(std::bit_cast<std::uint64_t>(*number), display).first->second;
        format.SetLast(value, *kept);
    } else if (date != nullptr) {
        kept = &format.dateValues.emplace(*date, display).first->second;
        format.SetLast(value, *kept);
    }
    if (display.metaType() == QMetaType::fromType<ObjectItem>()) {
        display = PlainText(display);
        if (object != nullptr) {
            const QVariant& text = format.objectTexts.emplace(*object, display).first->second;
            format.SetLast(value, text);
            return text;
        }
    } else if (kept != nullptr) {
        return *kept;
    }
    format.formatted = std::move(display);
    return format.formatted;
}

const QVariant* ReportView::FormatCount(std::size_t column, const domain::Variant& value) const
{
    const double* number = std::get_if<double>(&value);
    if (number == nullptr || column >= m_columnFormats.size() || !m_columnFormats[column].counted) {
        return nullptr;
    }
    const ColumnFormat& format = m_columnFormats[column];
    format.count = *number;
    return &format.count;
}

QVariant ReportView::FormatObjectCell(std::size_t column, const domain::Object& object) const
{
    const ColumnFormat& format = m_columnFormats[column];
    const std::any held = GetPropertyValue(object, format.path, object.FindProperty(format.name), nullptr, nullptr);
    QVariant display = PropertyValueToQVariant(*format.info, format.entry, held, GetObjectCalendar(object), &object);
    if (display.metaType() == QMetaType::fromType<ObjectItem>()) {
        display = PlainText(display);
    }
    return display;
}

const QVariant& ReportView::FormatRowCell(const presentation::Report::Row& row, std::size_t column) const
{
    const domain::Variant& value = row.values[column];
    if (row.aggregated) {
        if (const QVariant* count = FormatCount(column, value)) {
            return *count;
        }
    }
    // The row's object shows what the grids show of it where the cell holds no value, or one that
    // is not kept per value; numbers, quantities and dates come from the cell, scaled in a
    // time-split report.
    const bool own = std::holds_alternative<std::monostate>(value) || std::holds_alternative<bool>(value) ||
                     std::holds_alternative<std::string>(value) || std::holds_alternative<date::TimeDuration>(value) ||
                     std::holds_alternative<serialization::Color>(value);
    if (row.object != nullptr && column < m_columnFormats.size() && m_columnFormats[column].info &&
        (own || m_columnFormats[column].perObject)) {
        const ColumnFormat& format = m_columnFormats[column];
        format.objectCell = FormatObjectCell(column, *row.object);
        return format.objectCell;
    }
    return FormatCellValue(column, value);
}

QVariant ReportView::FormatGroupKey(std::size_t column, const domain::Variant& value) const
{
    const presentation::Report::ColumnList& columns = m_report.columns();
    if (column >= columns.size()) {
        return FormatCellValue(column, value);
    }
    const presentation::Report::OptionalVariantPair bucket = m_report.FindBucket(columns[column], value);
    if (!bucket) {
        return FormatCellValue(column, value);
    }
    const auto& [low, high] = *bucket;
    const QString lowText = PlainText(ToVariant(low));
    if (low.index() == high.index() && presentation::Report::AreEqual(low, high)) {
        return lowText;
    }
    if (const double* upper = std::get_if<double>(&high); upper != nullptr && *upper == std::numeric_limits<double>::max()) {
        return Tr("%1 -").arg(lowText);
    }
    return Tr("%1 - %2").arg(lowText, PlainText(ToVariant(high)));
}

void ReportView::ClearGrid()
{
    Table& grid = *GetGrid();
    grid.Clear();
    grid.SetColumnCount(0);
}

void ReportView::UpdateGridContents()
{
    Table& grid = *GetGrid();
    const QBrush totalBrush = palette().brush(QPalette::Button);
    // The grid still holds what the last refresh showed; only a list rewrites it in place.
    const bool listShown = m_listShown;
    m_listShown = false;
    m_rowObjects.clear();
    const presentation::Report::ColumnList& columns = m_report.columns();
    m_columnFormats.clear();
    m_columnFormats.reserve(columns.size());
    const serialization::ClassIdType classId = m_report.classId();
    for (const std::string& column : columns) {
        ColumnFormat format;
        format.name = column;
        format.path = QString::fromStdString(column);
        format.info = ResolvePropertyPath(classId, format.path, true);
        if (format.info) {
            format.entry = FindPropertyTextEntry(*format.info);
            const PropertyManager::PropertyData* data = format.entry.data;
            format.perObject = data != nullptr && (data->textListGetter || data->multiOptionGetter ||
                                                   (data->optionsGetter && !data->sharedOptions));
        }
        format.counted = m_report.GetAggregate(column) == presentation::Report::COUNT;
        m_columnFormats.push_back(std::move(format));
    }
    bool listed = false;
    bool filling = false;
    bool totalInHeader = false;
    // Many rows name the same few objects, whose names share their templates and materials.
    const NameReadBatch names;
    try {
        // Groups of numbers and quantities hold the values that read alike in the grid.
        const std::unique_ptr<presentation::Report::Row> root = m_report.MakeRows(GetShownDecimals());
        filling = true;
        if (m_report.crosstab()) {
            ClearGrid();
            if (!FillCrosstab(*root, totalBrush)) {
                return;
            }
        } else {
            totalInHeader = FillList(*root, totalBrush, listShown);
            listed = true;
        }
    } catch (const presentation::Exception& error) {
        if (!filling) {
            ClearGrid();
        }
        switch (error.GetCode()) {
        case presentation::ExceptionCode::INVALID_CROSSTAB:
            grid.SetData(0, 0, Tr("Cross tabulation report requires three columns, two groups, and an aggregate function"));
            break;
        case presentation::ExceptionCode::INVALID_WEIGHT_COLUMN:
            grid.SetData(0, 0, Tr("Weight column must be numerical and come before the average"));
            break;
        default: break;
        }
    }
    // Numbered here, while the grid is detached from its model: numbering the attached
    // grid announces every header change to the header view, a full relayout each.
    if (!m_report.crosstab()) {
        NumberRows();
    }
    if (totalInHeader) {
        grid.SetData(grid.GetRowCount() - 1, -1, Tr("Total"));
    }
    // The list's cells are read-only from the start.
    if (!listed) {
        grid.SetAllEditable(false);
    }
    m_listShown = listed;
}

void ReportView::NumberRows()
{
    // As the grid numbers its rows, with each header made whole before the model takes it:
    // one change announced per row instead of three.
    Table& grid = *GetGrid();
    StandardItemModel& model = grid.GetModel();
    const StandardItem* prototype = model.GetItemPrototype();
    const int rows = grid.GetRowCount();
    for (int row = 0; row < rows; ++row) {
        const QVariant number = row + 1;
        if (model.GetVerticalHeaderItem(row) != nullptr) {
            grid.SetData(row, -1, number);
            continue;
        }
        StandardItem* item = prototype != nullptr ? prototype->Clone() : new StandardItem;
        item->ReserveRoles(2);
        item->SetData(number, Qt::EditRole);
        item->SetData(number, Qt::UserRole + 1);
        model.SetVerticalHeaderItem(row, item);
    }
}

void ReportView::AddRows(const presentation::Report::Row& row, int depth, int& nextRow, const CellMaker& makeCell)
{
    if (row.parent != nullptr) {
        const int gridRow = nextRow++;
        m_rowObjects[static_cast<std::size_t>(gridRow)] = row.object;
        const bool bold = !row.children.empty();
        const int columns = GetGrid()->GetColumnCount();
        for (int column = 0; column < columns; ++column) {
            const auto i = static_cast<std::size_t>(column);
            if (i >= row.values.size()) {
                makeCell(gridRow, column, nullptr, false);
            } else if (i == 0 && depth >= 2) {
                const QVariant text = QString(4 * (depth - 1), u' ') + PlainText(FormatRowCell(row, 0));
                makeCell(gridRow, column, &text, bold);
            } else {
                const QVariant& value = FormatRowCell(row, i);
                makeCell(gridRow, column, &value, bold);
            }
        }
    }
    for (const presentation::Report::Row* child : row.children) {
        AddRows(*child, depth + 1, nextRow, makeCell);
    }
}

bool ReportView::FillList(const presentation::Report::Row& root, const QBrush& totalBrush, bool listShown)
{
    Table& grid = *GetGrid();
    const presentation::Report::ColumnList& columns = m_report.columns();
    // One row per report row but the root, made at once rather than one insertion each.
    int rows = 0;
    std::size_t width = columns.size();
    const std::function<void(const presentation::Report::Row&)> count = [&](const presentation::Report::Row& row) {
        rows += static_cast<int>(row.children.size());
        for (const presentation::Report::Row* child : row.children) {
            width = std::max(width, child->values.size());
            count(*child);
        }
    };
    count(root);
    const bool totals = m_report.grandTotals() && !columns.empty();
    // The list shown before keeps its items when it has as many columns: rows come and go at
    // the end, and every cell left is rewritten whole below.
    if (!listShown || grid.GetColumnCount() != static_cast<int>(width)) {
        ClearGrid();
    }
    grid.SetRowCount(rows + (totals ? 1 : 0));
    grid.SetColumnCount(static_cast<int>(width));
    m_rowObjects.assign(static_cast<std::size_t>(grid.GetRowCount()), nullptr);
    StandardItemModel& model = grid.GetModel();
    for (int column = static_cast<int>(columns.size()); column < static_cast<int>(width); ++column) {
        if (model.GetHorizontalHeaderItem(column) != nullptr) {
            model.SetHorizontalHeaderItem(column, nullptr);
        }
    }
    // Every cell is written whole, as a fresh copy of the prototype with its roles set would
    // be, into the item in its place or into a new one: item by item through the grid, each
    // role would be one more change announced.
    const StandardItem* prototype = model.GetItemPrototype();
    const StandardItem blank = prototype != nullptr ? StandardItem(*prototype) : StandardItem();
    const auto writeCell = [&](int gridRow, int column, std::span<const StandardItem::RoleValue> roles) {
        if (StandardItem* item = model.GetItem(gridRow, column); item != nullptr) {
            item->Rewrite(blank, roles);
            return;
        }
        StandardItem* item = prototype != nullptr ? prototype->Clone() : new StandardItem;
        item->Rewrite(blank, roles);
        model.SetItem(gridRow, column, item);
    };
    // The flags and the bold font are the same for all cells, made once.
    Qt::ItemFlags flags = blank.GetData(StandardItem::FlagsRole).isValid() ? blank.GetFlags() : model.GetDefaultFlags();
    flags.setFlag(Qt::ItemIsEditable, false);
    const QVariant readOnly = static_cast<int>(flags.toInt());
    QFont boldFont = blank.GetFont();
    boldFont.setWeight(QFont::Bold);
    const QVariant bolded = boldFont;
    const CellMaker makeCell = [&](int gridRow, int column, const QVariant* value, bool bold) {
        if (value == nullptr) {
            const StandardItem::RoleValue roles[] = {{StandardItem::FlagsRole, &readOnly}};
            writeCell(gridRow, column, roles);
        } else if (bold) {
            const StandardItem::RoleValue roles[] = {{Qt::EditRole, value},
                                                     {Qt::UserRole + 1, value},
                                                     {Qt::FontRole, &bolded},
                                                     {StandardItem::FlagsRole, &readOnly}};
            writeCell(gridRow, column, roles);
        } else {
            const StandardItem::RoleValue roles[] = {
                {Qt::EditRole, value}, {Qt::UserRole + 1, value}, {StandardItem::FlagsRole, &readOnly}};
            writeCell(gridRow, column, roles);
        }
    };
    int nextRow = 0;
    AddRows(root, 0, nextRow, makeCell);
    for (std::size_t k = 0; k < columns.size(); ++k) {
        grid.SetData(-1, static_cast<int>(k), GetPropertyPathText(QString::fromStdString(columns[k])));
    }
    if (!totals) {
        return false;
    }
    bool totalInHeader = false;
    // The total row: its values bold on the button colour, read-only across the grid.
    const QVariant background = totalBrush;
    for (int column = 0; column < static_cast<int>(width); ++column) {
        const auto k = static_cast<std::size_t>(column);
        if (k >= columns.size()) {
            const StandardItem::RoleValue roles[] = {{StandardItem::FlagsRole, &readOnly}};
            writeCell(rows, column, roles);
            continue;
        }
        QVariant value = k < root.values.size() ? FormatRowCell(root, k) : QVariant();
        // The first cell names the row; where it holds a total (a count of names) the
        // row's header does.
        if (k == 0 && !value.isValid()) {
            value = Tr("Total");
        } else if (k == 0) {
            totalInHeader = true;
        }
        const StandardItem::RoleValue roles[] = {{Qt::EditRole, &value},
                                                 {Qt::UserRole + 1, &value},
                                                 {Qt::FontRole, &bolded},
                                                 {Qt::BackgroundRole, &background},
                                                 {StandardItem::FlagsRole, &readOnly}};
        writeCell(rows, column, roles);
    }
    return totalInHeader;
}

bool ReportView::FillCrosstab(const presentation::Report::Row& root, const QBrush& totalBrush)
{
    Table& grid = *GetGrid();
    for (std::size_t i = 1; i < root.values.size(); ++i) {
        grid.SetData(-1, static_cast<int>(i - 1), FormatGroupKey(1, root.values[i]));
    }
    for (const presentation::Report::Row* child : root.children) {
        const int gridRow = grid.GetRowCount();
        grid.InsertRow(-1);
        grid.SetRowEditable(gridRow, false);
        if (!child->values.empty()) {
            grid.SetData(gridRow, -1, PlainText(FormatGroupKey(0, child->values[0])));
        }
        for (std::size_t i = 1; i < child->values.size(); ++i) {
            grid.SetData(gridRow, static_cast<int>(i - 1), FormatGroupKey(2, child->values[i]));
        }
    }
    const int rows = grid.GetRowCount();
    const int columns = grid.GetColumnCount();
    if (rows == 0 || columns == 0) {
        return false;
    }
    if (m_report.grandTotals()) {
        for (int column = 0; column < columns; ++column) {
            grid.SetBold(rows - 1, column, true);
            grid.SetBackground(rows - 1, column, totalBrush);
        }
        grid.SetData(rows - 1, -1, Tr("Total"));
        for (int row = 0; row < rows; ++row) {
            grid.SetBold(row, columns - 1, true);
            grid.SetBackground(row, columns - 1, totalBrush);
        }
        grid.SetData(-1, columns - 1, Tr("Total"));
    }
    return true;
}

void ReportView::UpdateGridHeaders()
{
    const utils::ScopedValueRollback updating(m_updating, true);
    Table& grid = *GetGrid();
    const bool crosstab = m_report.crosstab();
    const presentation::ViewSettings* settings = GetViewSettings();
    const int rows = grid.GetRowCount();
    // Only the few rows whose height is stored: asking for the property of each of many rows
    // costs a name and a search per row.
    if (settings != nullptr) {
        std::vector<int> sized;
        for (const auto& entry : settings->GetProperties()) {
            const QString name = QString::fromStdString(entry.first);
            if (!name.startsWith(QStringLiteral("row/")) || !name.endsWith(QStringLiteral("/height"))) {
                continue;
            }
            bool number = false;
            const int row = name.mid(4, name.size() - 11).toInt(&number);
            if (number && row >= 0 && row < rows && name == QStringLiteral("row/%1/height").arg(row)) {
                sized.push_back(row);
            }
        }
        std::sort(sized.begin(), sized.end());
        for (const int row : sized) {
            const int height =
                settings->GetPropertyValue<int>(QStringLiteral("row/%1/height").arg(row).toStdString(), -1);
            if (height != -1) {
                grid.setRowHeight(row, height);
            }
        }
    }
    grid.ResizeColumnsToContents();
    const int columns = grid.GetColumnCount();
    for (int column = 0; settings != nullptr && column < columns; ++column) {
        const int width =
            settings->GetPropertyValue<int>(QStringLiteral("column/%1/width").arg(column).toStdString(), -1);
        if (width != -1) {
            grid.setColumnWidth(column, width);
        }
    }
    QHeaderView& header = *grid.horizontalHeader();
    header.setSectionsMovable(!crosstab);
    header.setSortIndicatorShown(!crosstab);
    if (!crosstab) {
        const presentation::Report::ColumnList& sortBy = m_report.sortBy();
        if (sortBy.empty()) {
            header.setSortIndicator(-1, Qt::AscendingOrder);
        } else {
            const presentation::Report::ColumnList& reportColumns = m_report.columns();
            const auto found = std::find(reportColumns.begin(), reportColumns.end(), sortBy.front());
            const int section = found != reportColumns.end() ? static_cast<int>(found - reportColumns.begin()) : -1;
            header.setSortIndicator(section, m_report.GetSortOrder(sortBy.front()) == presentation::Report::DESCENDING
                                                 ? Qt::DescendingOrder
                                                 : Qt::AscendingOrder);
        }
    }
}

void ReportView::OnColumnMoved(int, int oldVisualIndex, int newVisualIndex)
{
    if (m_updating) {
        return;
    }
    QStringList columns = ToStringList(m_report.columns());
    if (oldVisualIndex < 0 || oldVisualIndex >= columns.size() || newVisualIndex < 0 ||
        newVisualIndex >= columns.size()) {
        return;
    }
    columns.move(oldVisualIndex, newVisualIndex);
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    m_report.columns.Set(ToColumnList(columns));
    transaction.Commit(Tr("Change report column order"));
}

void ReportView::OnSortIndicatorChanged(int logicalIndex, Qt::SortOrder order)
{
    if (m_updating || m_report.crosstab()) {
        return;
    }
    const presentation::Report::ColumnList& columns = m_report.columns();
    if (logicalIndex < 0 || logicalIndex >= static_cast<int>(columns.size())) {
        return;
    }
    const std::string column = columns[static_cast<std::size_t>(logicalIndex)];
    presentation::Report::ColumnList sortBy = m_report.sortBy();
    sortBy.erase(std::remove(sortBy.begin(), sortBy.end(), column), sortBy.end());
    sortBy.insert(sortBy.begin(), column);
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    m_report.sortBy.Set(sortBy);
    m_report.SetSortOrder(column, order == Qt::DescendingOrder ? presentation::Report::DESCENDING
                                                               : presentation::Report::ASCENDING);
    transaction.Commit(Tr("Change report column order"));
}

}  // namespace mw::gui

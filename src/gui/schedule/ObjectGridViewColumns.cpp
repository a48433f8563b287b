// The object-grid view's columns, cell formats, font actions and menus.

#include <algorithm>
#include <set>
#include <string>

#include <QAction>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>

#include "domain/core/Object.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/services/ActionManager.h"
#include "presentation/views/ObjectGridViewSettings.h"
#include "serialization/Color.h"

namespace mw::gui {

namespace {

// Keyed by the property path, not the column's index, so a stored width stays with its property
// when columns are moved or deleted: the path "Name" gives "column/Name/width".
QString WidthKey(const QString& path)
{
    return QStringLiteral("column/%1/width").arg(path);
}

// Follows the same path-based scheme as WidthKey, under a different last part.
QString WrapKey(const QString& path)
{
    return QStringLiteral("column/%1/wrapText").arg(path);
}

/// The distinct columns of the selected cells that are property columns, ascending.
std::set<int> GetSelectedPropertyColumns(const TableWidget& grid, int propertyColumns)
{
    // The set drops the repeats that arise when several cells of a column are selected, and its
    // order is what DeleteColumn relies on. With 3 property columns, indexes 0 to 2 pass, while 3,
    // the "Add column..." column, is left out because it has no path.
    std::set<int> columns;
    for (const QModelIndex& index : grid.GetSelectedIndexes()) {
        if (index.column() < propertyColumns) {
            columns.insert(index.column());
        }
    }
    return columns;
}

// A null entry in `ids` stands for a separator. An id for which the ActionManager has no action is
// skipped, so the menu is just one entry shorter.
void AddActions(QMenu& menu, std::initializer_list<const char*> ids)
{
    ActionManager& actions = *ActionManager::GetInstance();
    for (const char* id : ids) {
        if (id == nullptr) {
            menu.addSeparator();
        } else if (QAction* action = actions.GetAction(QString::fromLatin1(id))) {
            menu.addAction(action);
        }
    }
}

}  // namespace

// --- columns ---

void ObjectGridView::SetColumns(const QStringList& columns)
{
    QStringList kept;
    for (const QString& path : columns) {
        if (!path.isEmpty()) {
            kept.append(path);
        }
    }
    // m_columns changes even when there are no settings to write to. From here on it is never
    // emptied by this call, so the list written below has at least one path unless m_columns was
    // already empty.
    if (!kept.isEmpty()) {
        m_columns = kept;
    }
    presentation::ObjectGridViewSettings* settings = GetGridSettings();
    if (settings == nullptr) {
        return;
    }
    presentation::ObjectGridViewSettings::ColumnList list;
    for (const QString& path : m_columns) {
        list.push_back(path.toStdString());
    }
    // An unchanged list leaves no empty step behind.
    if (list == settings->columns()) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    settings->columns.Set(list);
    transaction.Commit(tr("Change columns"));
}

void ObjectGridView::InsertColumn()
{
    ShowViewSettingsDialog();
}

void ObjectGridView::DeleteColumn()
{
    const std::set<int> selected = GetSelectedPropertyColumns(*GetGrid(), static_cast<int>(m_columns.size()));
    QStringList columns = m_columns;
    // Removal runs from the highest index down so that the remaining indexes stay valid. With
    // columns 1 and 3 selected, 3 goes first and 1 still names the same column; the other way
    // round, old column 3 would already have moved to 2.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        columns.removeAt(*it);
    }
    // Deleting every column is refused here, before a transaction starts. SetColumns would ignore
    // the empty list anyway and keep the present columns.
    if (selected.empty() || columns.isEmpty()) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    SetColumns(columns);
    transaction.Commit(tr("Delete column"));
}

void ObjectGridView::OnGridColumnMoved(int from, int to)
{
    const int count = static_cast<int>(m_columns.size());
    QStringList columns = m_columns;
    // An index equal to `count` is the "Add column..." column, which has no path to move. A
    // property column dropped behind it lands in the last property place: with 4 columns, moving 1
    // to 4 is clamped to 3. The check on `from` also guarantees count is at least 1, which the
    // clamp's bounds need.
    if (from != count && from >= 0 && from < count) {
        columns.move(from, std::clamp(to, 0, count - 1));
    }
    if (columns == m_columns) {
        // Nothing moved (the "Add column..." column, say): the rebuild puts the header back.
        ScheduleRefresh();
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    SetColumns(columns);
    transaction.Commit(tr("Move column"));
}

void ObjectGridView::OnGridColumnResized(int column)
{
    presentation::ObjectGridViewSettings* settings = GetGridSettings();
    // The "Add column..." column has no path in m_columns, so a width for it is not stored.
    if (settings == nullptr || column < 0 || column >= m_columns.size()) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    settings->SetProperty(WidthKey(m_columns[column]).toStdString(), GetGrid()->columnWidth(column));
    transaction.Commit(tr("Change column width"));
}

void ObjectGridView::SetColumnWrapText()
{
    presentation::ObjectGridViewSettings* settings = GetGridSettings();
    if (settings == nullptr) {
        return;
    }
    // Each column is toggled against its own present state and in its own transaction. With one
    // wrapped and one unwrapped column selected, the two swap states rather than becoming alike.
    for (const int column : GetSelectedPropertyColumns(*GetGrid(), static_cast<int>(m_columns.size()))) {
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        settings->SetProperty(WrapKey(m_columns[column]).toStdString(), !GetGrid()->IsColumnWordWrap(column));
        transaction.Commit(tr("Change column text wrapping"));
    }
}

// --- cell formats ---

std::vector<std::pair<QModelIndex, domain::Object*>> ObjectGridView::GetFormatCells() const
{
    // Callers index m_columns with the cells returned, so cells beyond the property columns must
    // be dropped here. Blank rows and the new row drop out because GetObjectOfRow gives null for
    // them.
    std::vector<std::pair<QModelIndex, domain::Object*>> cells;
    for (const QModelIndex& index : GetGrid()->GetSelectedIndexes()) {
        if (index.column() >= m_columns.size()) {
            continue;
        }
        if (domain::Object* object = GetObjectOfRow(index.row())) {
            cells.emplace_back(index, object);
        }
    }
    return cells;
}

template <class T>
void ObjectGridView::SetCellProperty(const QString& name, const T& value)
{
    // The cells are collected before the transaction starts, so an empty selection leaves no step
    // behind.
    const auto cells = GetFormatCells();
    if (cells.empty()) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (const auto& [index, object] : cells) {
        // The key holds the column's path, so one object can carry a different format in each of
        // its cells.
        object->SetProperty(MakeCellKey(m_columns[index.column()], name.toUtf8().constData()), value);
    }
    transaction.Commit(tr("Change cell property: %1").arg(name));
}

// The template's body is visible in this file alone, so other files can link only against the
// types instantiated here. A format of a new type needs its own line.
template void ObjectGridView::SetCellProperty<bool>(const QString&, const bool&);
template void ObjectGridView::SetCellProperty<std::string>(const QString&, const std::string&);
template void ObjectGridView::SetCellProperty<int>(const QString&, const int&);
template void ObjectGridView::SetCellProperty<serialization::Color>(const QString&, const serialization::Color&);

void ObjectGridView::ClearCellProperty(const QString& name)
{
    // Only cells that really hold the format are gathered. Clearing a colour from cells that have
    // none therefore starts no transaction.
    std::vector<std::pair<domain::Object*, std::string>> present;
    for (const auto& [index, object] : GetFormatCells()) {
        std::string key = MakeCellKey(m_columns[index.column()], name.toUtf8().constData());
        if (object->GetPropertyValue(key).has_value()) {
            present.emplace_back(object, std::move(key));
        }
    }
    if (present.empty()) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (const auto& [object, key] : present) {
        object->RemoveDynamicProperty(key);
    }
    transaction.Commit(tr("Change cell property: %1").arg(name));
}

void ObjectGridView::SetRowProperty(const QString& name, const int& value)
{
    // The selection lists cells, so a row with five selected cells appears five times; the set
    // reduces it to one. Unlike GetFormatCells, cells in the "Add column..." column count too.
    std::set<int> rows;
    for (const QModelIndex& index : GetGrid()->GetSelectedIndexes()) {
        rows.insert(index.row());
    }
    std::vector<domain::Object*> objects;
    for (const int row : rows) {
        if (domain::Object* object = GetObjectOfRow(row)) {
            objects.push_back(object);
        }
    }
    if (objects.empty()) {
        return;
    }
    // The key depends on the view and the name but not on a column or row, so one key serves all
    // the objects.
    const std::string key = MakeSettingsKey(name).toStdString();
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (domain::Object* object : objects) {
        object->SetProperty(key, value);
    }
    transaction.Commit(tr("Change row property: %1").arg(name));
}

void ObjectGridView::SetGridFontBold(bool bold)
{
    SetCellProperty(QStringLiteral("bold"), bold);
}

void ObjectGridView::SetGridFontItalic(bool italic)
{
    SetCellProperty(QStringLiteral("italic"), italic);
}

void ObjectGridView::SetGridFontUnderline(bool underline)
{
    SetCellProperty(QStringLiteral("underline"), underline);
}

void ObjectGridView::SetGridFontFamily(const QString& family)
{
    // No cell to change, no row to refit.
    if (GetFormatCells().empty()) {
        return;
    }
    SetCellProperty(QStringLiteral("fontFamily"), family.toStdString());
    // Writing -1 over the stored height lets the row be fitted to the new font; a height set for
    // the old one would otherwise stay.
    SetRowProperty(QStringLiteral("rowHeight"), -1);
}

void ObjectGridView::SetGridFontSize(int size)
{
    if (GetFormatCells().empty()) {
        return;
    }
    SetCellProperty(QStringLiteral("fontSize"), size);
    SetRowProperty(QStringLiteral("rowHeight"), -1);
}

void ObjectGridView::SetGridFontColor(const QColor& color)
{
    // An invalid colour, such as a default-constructed QColor, means "no colour of its own": the
    // stored format is removed instead of a value being written. For a valid one, rgb() yields an
    // opaque colour, so any transparency is dropped.
    if (color.isValid()) {
        SetCellProperty(QStringLiteral("foregroundColor"), serialization::Color(color.rgb()));
    } else {
        ClearCellProperty(QStringLiteral("foregroundColor"));
    }
}

void ObjectGridView::SetGridFillColor(const QColor& color)
{
    if (color.isValid()) {
        SetCellProperty(QStringLiteral("backgroundColor"), serialization::Color(color.rgb()));
    } else {
        ClearCellProperty(QStringLiteral("backgroundColor"));
    }
}

// --- actions and menus ---

void ObjectGridView::UpdateFontActions()
{
    if (!IsGridActive()) {
        GraphicalView::UpdateFontActions();
        return;
    }
    // The actions come from the one ActionManager instance, so a view that is not active must not
    // overwrite the state they show.
    if (!IsActiveView()) {
        return;
    }
    const Table& grid = *GetGrid();
    const int row = grid.GetCurrentRow();
    const int column = grid.GetCurrentColumn();
    // Blank rows, the new row and the "Add column..." column have no cell format, so the actions
    // are disabled there. The flag also guards the reads below, which run only for a row and
    // column that exist.
    const bool enabled = GetObjectOfRow(row) != nullptr && column >= 0 && column < m_columns.size();
    ActionManager& actions = *ActionManager::GetInstance();
    const auto update = [&](const char* id, const QVariant& value) {
        QAction* action = actions.GetAction(QString::fromLatin1(id));
        if (action == nullptr) {
            return;
        }
        if (enabled) {
            // The value's type decides how it is shown: a bool sets the check mark, anything else
            // becomes the action's data. When disabled, the action keeps its last check mark and
            // data.
            if (value.userType() == QMetaType::Bool) {
                action->setChecked(value.toBool());
            } else {
                action->setData(value);
            }
        }
        actions.SetEnabled(action, enabled);
    };
    update("Bold", enabled && grid.IsBold(row, column));
    update("Italic", enabled && grid.IsItalic(row, column));
    update("Underline", enabled && grid.IsUnderline(row, column));
    update("FontFamily", enabled ? QVariant(grid.GetFontFamily(row, column)) : QVariant());
    update("FontSize", enabled ? QVariant(grid.GetFontSize(row, column)) : QVariant());
    update("FontColor", enabled ? QVariant::fromValue(grid.GetForeground(row, column)) : QVariant());
    update("ObjectColor", enabled ? QVariant::fromValue(grid.GetBackground(row, column)) : QVariant());
}

void ObjectGridView::AddContextMenuActions(QMenu& menu, gui::Table* table)
{
    if (IsContextMenuFromGrid()) {
        AddActions(menu, {"InsertColumn", "DeleteColumn", nullptr, "InsertRow", "DeleteRow", nullptr, "Expand",
                          "Collapse", nullptr, "SortAscending", "SortDescending", "ClearSort"});
    }
    menu.addSeparator();
    GraphicalView::AddContextMenuActions(menu, table);
}

void ObjectGridView::ShowColumnHeaderMenu(const QPoint&)
{
    // The cursor's global position is used both to find the header section, after mapping into the
    // header's own coordinates, and to place the menu.
    const QPoint global = QCursor::pos();
    Table& grid = *GetGrid();
    const int column = grid.horizontalHeader()->logicalIndexAt(grid.horizontalHeader()->mapFromGlobal(global));
    // DeleteColumn and SetColumnWrapText work on the selected columns, so the clicked one is
    // selected before the menu opens. Beyond the last section logicalIndexAt gives -1 and the
    // selection stays as it is.
    if (column >= 0) {
        grid.selectColumn(column);
    }
    QMenu menu(this);
    AddActions(menu, {"InsertColumn", "DeleteColumn", nullptr, "SortAscending", "SortDescending", "ClearSort", nullptr,
                      "WrapText"});
    // exec returns only once the menu has closed, so the menu can live on the stack. Adding an
    // existing action does not hand it to the menu, so the shared actions outlive it.
    menu.exec(global);
}

void ObjectGridView::ShowRowHeaderMenu(const QPoint&)
{
    const QPoint global = QCursor::pos();
    Table& grid = *GetGrid();
    const int row = grid.verticalHeader()->logicalIndexAt(grid.verticalHeader()->mapFromGlobal(global));
    // As with columns, the clicked row is selected first because the row commands act on the
    // selection; a click below the last row leaves it alone.
    if (row >= 0) {
        grid.selectRow(row);
    }
    QMenu menu(this);
    AddActions(menu, {"InsertRow", "DeleteRow"});
    menu.exec(global);
}

int ObjectGridView::GetExcelExportFlags() const
{
    return TableWidget::ExportHorizontalHeader | TableWidget::ExportLastRow;
}

}  // namespace mw::gui

// The object-grid view: construction and the row model (object, blank and new rows, their
// order, ids and the selection mirrored between rows and objects).

#include "gui/schedule/ObjectGridView.h"

#include <algorithm>
#include <any>
#include <climits>
#include <set>

#include <QAbstractItemModel>
#include <QFont>
#include <QHeaderView>

#include "domain/core/Object.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Task.h"
#include "gui/document/Transaction.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/panels/ObjectDialog.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/properties/PropertyAccess.h"
#include "gui/properties/PropertyConversion.h"
#include "gui/shell/ActionManager.h"
#include "gui/shell/ContextManager.h"
#include "gui/shell/Help.h"
#include "gui/shell/Preferences.h"
#include "presentation/filters/Filter.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/ObjectGridViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/Color.h"
#include "utils/ScopedValueRollback.h"

namespace mw::gui {

namespace {

constexpr int kObjectRole = Qt::UserRole + 2;
constexpr int kRowIdRole = Qt::UserRole + 3;
const QString kNameColumn = QStringLiteral("name");

/// A colour property as stored by the format commands (or as a bare QRgb); `fallback` for
/// anything else.
QColor ReadColor(const std::any& value, const QColor& fallback)
{
    if (const auto* color = std::any_cast<serialization::Color>(&value)) {
        return QColor::fromRgba(color->GetValue());
    }
    if (const auto* rgb = std::any_cast<unsigned>(&value)) {
        return QColor::fromRgb(*rgb);
    }
    return fallback;
}

}  // namespace

ObjectGridView::ObjectGridView(DocumentViewManager& manager, const ClassIdType& id, int features)
    : GraphicalView(manager, id, features | GridFeature),
      m_classId(id == presentation::GanttViewSettings::GetStaticClassId() ? domain::Task::GetStaticClassId() : id)
{
    SetHelpTopic(*this, ViewsDatasheets);
    Table& grid = *GetGrid();
    for (QHeaderView* header : {grid.horizontalHeader(), grid.verticalHeader()}) {
        header->setVisible(true);
        header->setSectionsMovable(true);
        header->setSectionsClickable(true);
    }
    grid.setWordWrap(false);
    grid.setSortingEnabled(false);

    connect(&grid.GetModel(), &QAbstractItemModel::layoutChanged, this,
            [this] { RunBehindBarrier([this] { StoreRowOrder(); }); });
    connect(&grid, &TableWidget::ItemDoubleClicked, this, [this](int row, int) {
        RunBehindBarrier([this, row] {
            if (domain::Object* object = GetObjectOfRow(row)) {
                ObjectDialog dialog(*object, this);
                dialog.exec();
            }
        });
    });
    connect(grid.horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        RunBehindBarrier([this, section] {
            if (section == m_columns.size()) {
                ShowViewSettingsDialog();
            }
        });
    });
    connect(&ContextManager::Instance(), &ContextManager::ActiveContextsChanged, this,
            [this] { RunBehindBarrier([this] { UpdateFontActions(); }); });
}

ObjectGridView::~ObjectGridView()
{
    disconnect(&ContextManager::Instance(), nullptr, this, nullptr);
    Close();
}

domain::Object* ObjectGridView::GetObjectOfRow(int row) const
{
    if (row < 0) {
        return nullptr;
    }
    return ToObject(GetGrid()->GetData(row, 0, kObjectRole), GetProject());
}

int ObjectGridView::GetRowId(int row) const
{
    bool ok = false;
    const int id = GetGrid()->GetData(row, 0, kRowIdRole).toInt(&ok);
    return ok ? id : -1;
}

std::vector<domain::Object*> ObjectGridView::GetRowObjects() const
{
    std::vector<domain::Object*> objects;
    for (int row = 0; row < GetGrid()->GetRowCount(); ++row) {
        if (domain::Object* object = GetObjectOfRow(row)) {
            objects.push_back(object);
        }
    }
    return objects;
}

const presentation::ViewSettings* ObjectGridView::GetViewSettings() const
{
    const domain::Project* project = GetProject();
    const presentation::Settings* settings = project != nullptr ? presentation::FindSettings(*project) : nullptr;
    return settings != nullptr ? settings->GetObjectGridViewSettings(m_classId) : nullptr;
}

presentation::ViewSettings* ObjectGridView::GetViewSettings()
{
    domain::Project* project = GetProject();
    presentation::Settings* settings = project != nullptr ? presentation::FindSettings(*project) : nullptr;
    return settings != nullptr ? settings->GetObjectGridViewSettings(m_classId) : nullptr;
}

const presentation::ObjectGridViewSettings* ObjectGridView::GetGridSettings() const
{
    return dynamic_cast<const presentation::ObjectGridViewSettings*>(GetViewSettings());
}

presentation::ObjectGridViewSettings* ObjectGridView::GetGridSettings()
{
    return dynamic_cast<presentation::ObjectGridViewSettings*>(GetViewSettings());
}

ObjectSet ObjectGridView::GetSelectableObjects() const
{
    ObjectSet objects;
    for (const auto& [object, row] : m_rowOfObject) {
        objects.insert(const_cast<domain::Object*>(object));
    }
    return objects;
}

std::unordered_set<const domain::Object*> ObjectGridView::GetShownObjects() const
{
    std::unordered_set<const domain::Object*> objects;
    for (const auto& [object, row] : m_rowOfObject) {
        objects.insert(object);
    }
    return objects;
}

bool ObjectGridView::CanSetActiveFilter() const
{
    return true;
}

std::string ObjectGridView::MakeCellKey(const QString& path, const char* format) const
{
    return MakeSettingsKey(QStringLiteral("%1/%2").arg(path, QString::fromLatin1(format))).toStdString();
}

// --- rebuild ---

void ObjectGridView::UpdateContents()
{
    m_rowKey = MakeSettingsKey(QStringLiteral("row")).toStdString();
    m_rowHeightKey = MakeSettingsKey(QStringLiteral("rowHeight")).toStdString();
    m_emptyRowsKey = MakeSettingsKey(QStringLiteral("emptyRows")).toStdString();
    m_expandedKey = MakeSettingsKey(QStringLiteral("expanded")).toStdString();
    GraphicalView::UpdateContents();
}

void ObjectGridView::UpdateGridContents()
{
    const utils::ScopedValueRollback updating(m_updating, true);
    m_defaultFontFamily = GetPreferences().fontFamily.toStdString();
    m_defaultFontSize = GetPreferences().fontSize;
    m_columns.clear();
    if (const presentation::ObjectGridViewSettings* settings = GetGridSettings()) {
        for (const std::string& path : settings->columns()) {
            m_columns.append(QString::fromStdString(path));
        }
    }
    m_rowOfObject.clear();

    Table& grid = *GetGrid();
    const int columns = static_cast<int>(m_columns.size());
    grid.SetColumnCount(0);
    grid.SetColumnCount(columns);
    for (int i = 0; i < columns; ++i) {
        const QString& path = m_columns[i];
        grid.SetData(-1, i, GetPropertyPathText(path));
        grid.SetData(-1, i, path, kObjectRole);
        const int type = path == kNameColumn ? qMetaTypeId<HierarchyItem>() : GetPropertyMetaType(m_classId, path);
        if (type != 0) {
            grid.SetColumnType(i, type);
        }
    }
    grid.SetData(-1, columns, tr("Add column..."));
    grid.SetItalic(-1, columns, true);

    if (domain::Project* project = GetProject()) {
        if (domain::Object* root = project->GetRoot(m_classId)) {
            AddObjectRows(*root, -1);
        }
    }
    grid.Sort([this](int a, int b) { return CompareRows(a, b); }, {});

    const int rows = grid.GetRowCount();
    for (int row = 0; row < rows; ++row) {
        if (const domain::Object* object = GetObjectOfRow(row)) {
            m_rowOfObject[object] = row;
        }
        grid.SetData(row, -1, GetRowId(row));
    }
    grid.SetData(rows, -1, QVariant());
    grid.SetRowEditable(rows, true);
    for (int i = 0; i < columns; ++i) {
        const std::optional<serialization::PropertyInfo> info = ResolvePropertyPath(m_classId, m_columns[i], true);
        if (info && info->isReadOnly) {
            grid.SetEditable(rows, i, false);
        }
    }
    for (int row = 0; row <= rows; ++row) {
        grid.SetEditable(row, columns, false);
    }
}

void ObjectGridView::AddObjectRows(domain::Object& object, int parentRow)
{
    const presentation::ViewSettings* settings = GetViewSettings();
    const presentation::Filter* filter = settings != nullptr ? settings->activeFilter() : nullptr;
    bool admitted = object.GetClassId() == m_classId && !object.IsInvisible() && IsObjectShown(object);
    if (admitted && CanSetActiveFilter() && filter != nullptr) {
        admitted = filter->IsPresent(object);
    }
    if (admitted && CanSetActiveLocation()) {
        const domain::Object* location = GetActiveLocation();
        admitted = location == nullptr || location->IsPresent(object);
    }
    int childParent = -1;
    if (admitted) {
        Table& grid = *GetGrid();
        int row = grid.GetRowCount();
        const int blanks = object.GetPropertyValue<int>(m_emptyRowsKey, 0);
        for (int i = 0; i < blanks; ++i, ++row) {
            grid.SetData(row, 0, row + 1, kRowIdRole);
            grid.SetRowParent(row, parentRow);
        }
        grid.SetData(row, 0, row + 1, kRowIdRole);
        grid.SetObject(row, 0, &object, kObjectRole);
        AddCells(object, row);
        grid.SetRowParent(row, parentRow);
        grid.SetExpanded(row, object.GetPropertyValue<bool>(m_expandedKey, true));
        childParent = row;
    }
    // A copy: the children's rows are built from the list as it is now.
    const domain::ObjectList children = object.children();
    for (domain::Object* child : children) {
        AddObjectRows(*child, childParent);
    }
}

void ObjectGridView::AddCells(domain::Object& object, int row)
{
    Table& grid = *GetGrid();
    const std::any calendarValue = object.GetPropertyValue("calendar");
    const domain::Calendar* calendar = nullptr;
    if (const auto* held = std::any_cast<const domain::Calendar*>(&calendarValue)) {
        calendar = *held;
    }
    for (int column = 0; column < static_cast<int>(m_columns.size()); ++column) {
        const QString& path = m_columns[column];
        if (path == kNameColumn) {
            grid.SetItemData(row, column, HierarchyItem{QString::fromStdString(object.GetName())});
            grid.SetEditable(row, column, true);
        } else {
            bool editable = false;
            const std::any value = GetPropertyValue(object, path, &editable);
            grid.SetData(row, column, GetPropertyVariant(m_classId, path, value, calendar, &object, true));
            grid.SetEditable(row, column, editable);
            grid.SetCheckable(row, column, editable);
        }
        grid.SetBold(row, column, object.GetPropertyValue<bool>(MakeCellKey(path, "bold"), false));
        grid.SetItalic(row, column, object.GetPropertyValue<bool>(MakeCellKey(path, "italic"), false));
        grid.SetUnderline(row, column, object.GetPropertyValue<bool>(MakeCellKey(path, "underline"), false));
        grid.SetFontFamily(
            row, column,
            QString::fromStdString(object.GetPropertyValue<std::string>(MakeCellKey(path, "fontFamily"), m_defaultFontFamily)));
        grid.SetFontSize(row, column, object.GetPropertyValue<int>(MakeCellKey(path, "fontSize"), m_defaultFontSize));
        grid.SetForeground(row, column,
                           QBrush(ReadColor(object.GetPropertyValue(MakeCellKey(path, "foregroundColor")), Qt::black)));
        const std::any background = object.GetPropertyValue(MakeCellKey(path, "backgroundColor"));
        if (background.has_value()) {
            grid.SetBackground(row, column, QBrush(ReadColor(background, Qt::white)));
        }
    }
}

bool ObjectGridView::CompareRows(int rowA, int rowB) const
{
    const domain::Object* a = GetObjectOfRow(rowA);
    const domain::Object* b = GetObjectOfRow(rowB);
    const int ka = a != nullptr ? a->GetPropertyValue<int>(m_rowKey, INT_MAX) : INT_MAX;
    const int kb = b != nullptr ? b->GetPropertyValue<int>(m_rowKey, INT_MAX) : INT_MAX;
    if (ka != kb) {
        return ka < kb;
    }
    if (a == nullptr || b == nullptr) {
        return a == nullptr && b != nullptr;
    }
    if (a->parent() == b->parent() && a->childIndex() != -1 && b->childIndex() != -1) {
        return a->childIndex() < b->childIndex();
    }
    return domain::Object::Less()(a, b);
}

void ObjectGridView::UpdateGridHeaders()
{
    const utils::ScopedValueRollback updating(m_updating, true);
    Table& grid = *GetGrid();
    const presentation::ObjectGridViewSettings* settings = GetGridSettings();
    for (int i = 0; i < static_cast<int>(m_columns.size()); ++i) {
        const QString& path = m_columns[i];
        int width = 100;
        bool wrap = path == kNameColumn;
        if (settings != nullptr) {
            width = settings->GetPropertyValue<int>(QStringLiteral("column/%1/width").arg(path).toStdString(), width);
            wrap = settings->GetPropertyValue<bool>(QStringLiteral("column/%1/wrapText").arg(path).toStdString(), wrap);
        }
        grid.setColumnWidth(i, width);
        grid.SetColumnWordWrap(i, wrap);
    }
    for (int row = 0; row < grid.GetRowCount(); ++row) {
        const domain::Object* object = GetObjectOfRow(row);
        if (object == nullptr) {
            continue;
        }
        const int height = object->GetPropertyValue<int>(m_rowHeightKey, -1);
        if (height <= 0) {
            grid.resizeRowToContents(row);
        } else {
            grid.setRowHeight(row, height);
        }
    }
}

// --- row order ---

void ObjectGridView::StoreRowOrder()
{
    if (m_updating) {
        return;
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (int row = 0; row < GetGrid()->GetRowCount(); ++row) {
        if (domain::Object* object = GetObjectOfRow(row)) {
            object->SetProperty(m_rowKey, row);
        }
    }
    transaction.Commit(tr("Change row order"));
}

void ObjectGridView::ClearSort()
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    for (int row = 0; row < GetGrid()->GetRowCount(); ++row) {
        if (domain::Object* object = GetObjectOfRow(row)) {
            object->RemoveDynamicProperty(m_rowKey);
        }
    }
    transaction.Commit(tr("Clear row order"));
}

// --- selection ---

void ObjectGridView::LocateObject(const ObjectSet& objects)
{
    SetSelection(ObjectSet());
    Table& grid = *GetGrid();
    bool scrolled = false;
    for (domain::Object* object : objects) {
        const auto it = m_rowOfObject.find(object);
        if (it == m_rowOfObject.end()) {
            continue;
        }
        grid.SelectRange(it->second, 0, it->second, grid.GetColumnCount() - 1, true);
        if (!scrolled) {
            grid.scrollTo(grid.GetModel().index(it->second, 0));
            scrolled = true;
        }
    }
}

void ObjectGridView::OnSelectionChanged(const ObjectSet& newSelection, const ObjectSet& oldSelection)
{
    GraphicalView::OnSelectionChanged(newSelection, oldSelection);
    if (newSelection == oldSelection || IsGridActive()) {
        return;
    }
    Table& grid = *GetGrid();
    grid.clearSelection();
    for (domain::Object* object : newSelection) {
        const auto it = m_rowOfObject.find(object);
        if (it != m_rowOfObject.end()) {
            grid.SelectRange(it->second, 0, it->second, grid.GetColumnCount() - 1, true);
        }
    }
}

void ObjectGridView::UpdateGridActions()
{
    if (!IsGridActive()) {
        return;
    }
    const Table& grid = *GetGrid();
    ObjectSet objects;
    bool wrapped = false;
    for (const QModelIndex& index : grid.GetSelectedIndexes()) {
        if (domain::Object* object = GetObjectOfRow(index.row())) {
            objects.insert(object);
        }
        wrapped = wrapped || (index.column() < m_columns.size() && grid.IsColumnWordWrap(index.column()));
    }
    SetSelection(objects);
    if (!IsActiveView()) {
        return;
    }
    ActionManager& actions = *ActionManager::GetInstance();
    const bool sorted = std::any_of(objects.begin(), objects.end(), [this](const domain::Object* object) {
        return object->GetPropertyValue(m_rowKey).has_value();
    });
    actions.SetEnabled(QStringLiteral("ClearSort"), sorted);
    if (QAction* wrap = actions.GetAction(QStringLiteral("WrapText"))) {
        wrap->setChecked(wrapped);
    }
}

bool ObjectGridView::IsObjectShown(const domain::Object& object) const
{
    if (!m_updating) {
        const int row = object.GetPropertyValue<int>(m_rowKey, -1);
        if (row >= 0 && row < GetGrid()->GetRowCount() && GetGrid()->isRowHidden(row)) {
            return false;
        }
    }
    return GraphicalView::IsObjectShown(object);
}

void ObjectGridView::OnGridInsert()
{
    InsertRows();
}

void ObjectGridView::OnGridDelete()
{
    DeleteRows();
}

}  // namespace mw::gui

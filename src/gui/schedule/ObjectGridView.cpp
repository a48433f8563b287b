// The object-grid view: construction and the row model (object, blank and new rows, their
// order, ids and the selection mirrored between rows and objects).

#include "gui/schedule/ObjectGridView.h"

#include <algorithm>
#include <any>
#include <array>
#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <tuple>
#include <typeinfo>

#include <QAbstractItemModel>
#include <QBrush>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

#include "domain/core/Object.h"
#include "domain/locations/ActualHaul.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/PropertyAccess.h"
#include "gui/foundation/PropertyConversion.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "gui/services/Help.h"
#include "gui/views/ViewDialogs.h"
#include "presentation/filters/Filter.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/ObjectGridViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/Color.h"
#include "serialization/ObjectFactory.h"
#include "serialization/Property.h"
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

/// The cell formats, in the order of CellColumn::formatKeys.
constexpr std::array<const char*, 7> kFormatNames{"bold",     "italic",          "underline",      "fontFamily",
                                                  "fontSize", "foregroundColor", "backgroundColor"};

/// A property column as a rebuild reads it for every row.
struct CellColumn {
    QString path;
    /// The path as the objects look their properties up, and the text entry of its name.
    std::string propertyName;
    const PropertyManager::PropertyData* nameText = nullptr;
    bool isName = false;
    std::optional<serialization::PropertyInfo> info;
    PropertyTextEntry text;
    /// The entry's descriptor with the options of a shared options getter asked once, which
    /// `text` then points to.
    std::shared_ptr<const PropertyManager::PropertyData> sharedOptions;
    std::array<std::string, kFormatNames.size()> formatKeys;
};

/// Asks a shared options getter of the column once for all its cells: the descriptor's copy
/// holds the options as fixed ones (an empty offer stays a getter, which the cells tell
/// apart). Enumerations merge the getter's options into their own per cell and keep it.
void ShareOptions(CellColumn& column)
{
    const PropertyManager::PropertyData* data = column.text.data;
    if (data == nullptr || !data->optionsGetter || !data->sharedOptions || !data->options.empty() ||
        column.info->isEnum) {
        return;
    }
    auto copy = std::make_shared<PropertyManager::PropertyData>(*data);
    copy->options = data->optionsGetter(nullptr, std::any());
    if (copy->options.empty()) {
        copy->optionsGetter = [](const serialization::StateObject*, const std::any&) { return OptionItem::StringMap(); };
    } else {
        copy->optionsGetter = nullptr;
    }
    column.sharedOptions = std::move(copy);
    column.text.data = column.sharedOptions.get();
}

/// Whether the property's value comes from a getter of its owner, which may read other
/// objects: every such property is declared with a CustomGet policy, which its type names.
bool IsComputed(const serialization::Property& property)
{
    return std::string_view(typeid(property).name()).find("CustomGet") != std::string_view::npos;
}

/// Whether the cell of `column` in a row of `rowClass` can show anything of an object of
/// `otherClass`: through a reference, a value that a getter of the row object works out, or
/// a getter of the property's texts that reads objects of that class.
bool CanShowOtherClass(const CellColumn& column, const serialization::ClassIdType& rowClass,
                       const serialization::StateObject* prototype, const serialization::ClassIdType& otherClass,
                       bool storedReferences = true)
{
    if (column.isName || !column.info) {
        return false;
    }
    if (!column.info->classId.is_nil() && storedReferences) {
        return true;
    }
    if (const PropertyManager::PropertyData* data = column.text.data) {
        // A shared offer was asked once and stands in the descriptor's copy as fixed options.
        const bool getters = data->textListGetter || data->dateGetter || data->optionsGetter || data->sharedOptions ||
                             data->multiOptionGetter;
        if (getters &&
            (!data->readClasses ||
             std::find(data->readClasses->begin(), data->readClasses->end(), otherClass) != data->readClasses->end())) {
            return true;
        }
    }
    // A task shows its material's colour.
    if (rowClass == domain::Task::GetStaticClassId() && column.path == QLatin1String("color")) {
        return true;
    }
    const serialization::Property* property =
        prototype != nullptr ? prototype->FindProperty(column.path.toStdString()) : nullptr;
    return property != nullptr && IsComputed(*property);
}

/// The plan's own objects of another class than a grid's reach its cells only through the
/// columns that CanShowOtherClass finds; the project, calendars, settings and filters format
/// or choose the rows of every grid.
bool IsPlanContent(const serialization::ClassIdType& id)
{
    const std::vector<serialization::ClassIdType>& classes = presentation::Settings::GetGridViewClassIds();
    return std::find(classes.begin(), classes.end(), id) != classes.end() ||
           id == domain::Dependency::GetStaticClassId() || id == domain::Haul::GetStaticClassId() ||
           id == domain::ActualHaul::GetStaticClassId();
}

bool IsPlanContent(const domain::Object& object)
{
    return IsPlanContent(object.GetClassId());
}

/// Whether the change list knows an object's change to be only in what the rows of a plan view
/// never read: the counters behind the automatic names, the project's flag of timings to work
/// out again (the rescheduled tasks are changed themselves), and a location's list of the
/// objects on it.
bool ChangesOnlyBookkeeping(const serialization::DiffStats& changes, const domain::Object& object)
{
    const serialization::ClassIdType& id = object.GetClassId();
    if (id == domain::Project::GetStaticClassId()) {
        return changes.ChangesOnly(object.GetObjectId(), {"classSequences", "timingsDirty"});
    }
    if (id == domain::Material::GetStaticClassId()) {
        return changes.ChangesOnly(object.GetObjectId(), {"lastTaskId"});
    }
    if (id == domain::Location::GetStaticClassId()) {
        return changes.ChangesOnly(object.GetObjectId(), {"objects"});
    }
    return false;
}

/// Whether the filter's verdict on an object of `rowClass` can follow other objects: through
/// the class filters that decide it (their conditions may read worked-out values) or the
/// dropping of locations and materials that no passing task works on. Objects of the other
/// classes always pass.
bool CanFilterFollowOthers(const presentation::Filter& filter, const serialization::ClassIdType& rowClass)
{
    if (rowClass == domain::Task::GetStaticClassId()) {
        return filter.taskFilter() != nullptr || filter.locationFilter() != nullptr ||
               filter.materialFilter() != nullptr;
    }
    if (rowClass == domain::Location::GetStaticClassId()) {
        return filter.locationFilter() != nullptr || filter.excludeEmptyLocations();
    }
    if (rowClass == domain::Material::GetStaticClassId()) {
        return filter.materialFilter() != nullptr || filter.excludeEmptyMaterials();
    }
    return rowClass == domain::Haul::GetStaticClassId();
}

/// Whether a column names objects of the row's class at the other ends of the row object's
/// links: a task's predecessors and successors, a material's in time and in its conversions.
bool IsLinkColumn(const CellColumn& column)
{
    static const std::array<QLatin1String, 5> paths{QLatin1String("predecessors"), QLatin1String("successors"),
                                                    QLatin1String("sources"), QLatin1String("destinations"),
                                                    QLatin1String("refiningSources")};
    return std::find(paths.begin(), paths.end(), column.path) != paths.end();
}

/// The font formats of one cell.
struct CellFormat {
    bool bold;
    bool italic;
    bool underline;
    std::string family;
    int size;
};

}  // namespace

struct ObjectGridView::RowBuild {
    const presentation::Filter* filter = nullptr;
    bool checkLocation = false;
    const domain::Object* location = nullptr;
    /// "<view>/": the start of every per-view property name.
    std::string formatPrefix;
    std::array<std::string, 4> rowKeys;
    std::vector<CellColumn> columns;
    /// Per row in build order: its object (null for blank rows) and its stored order.
    std::vector<domain::Object*> objects;
    std::vector<int> orderKeys;
    /// Cells are written again into rows that stand.
    bool keepOutline = false;
    /// Per row in build order: the blank rows its object put before it.
    std::vector<int> blanks;
    /// Cells share their fonts and brushes: a rebuild meets only a few of them.
    std::map<std::tuple<bool, bool, bool, std::string, int>, QVariant> fonts;
    std::map<QRgb, QVariant> brushes;
    /// The next row the build places.
    int nextRow = 0;
    /// The rows' items of the last rebuild stay and are rewritten where they stand.
    bool inPlace = false;
    /// The calendars whose lengths changed since the cells were written: the rows on them take
    /// new items, whose duration cells hold what they held but read otherwise.
    std::vector<const domain::Calendar*> relengthened;
    /// An unplaced copy of the model's item prototype: what a new cell holds before its roles.
    std::unique_ptr<StandardItem> blank;

    const QVariant& GetFont(const CellFormat& format);
    const QVariant& GetBrush(QRgb color);
};

ObjectGridView::ObjectGridView(DocumentViewManager& manager, const ClassIdType& id, int features)
    : GraphicalView(manager, id, features | GridFeature),
      m_classId(id == presentation::GanttViewSettings::GetStaticClassId() ? domain::Task::GetStaticClassId() : id),
      m_sheetOnly(m_classId == id)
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
    connect(&grid, &TableWidget::ItemDoubleClicked, this, [this, table = &grid](int row, int) {
        RunBehindBarrier([this, table, row] {
            if (domain::Object* object = GetObjectOfRow(row)) {
                if (GetViewDialogs().objectDialog) {
                    table->TakeDoubleClick();
                    GetViewDialogs().objectDialog(*object, this);
                }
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
    m_rowProperty = serialization::PropertyKey(MakeSettingsKey(QStringLiteral("row")).toStdString());
    m_rowHeightProperty = serialization::PropertyKey(MakeSettingsKey(QStringLiteral("rowHeight")).toStdString());
    m_emptyRowsProperty = serialization::PropertyKey(MakeSettingsKey(QStringLiteral("emptyRows")).toStdString());
    m_expandedProperty = serialization::PropertyKey(MakeSettingsKey(QStringLiteral("expanded")).toStdString());
    // A rebuild over the columns of the last one rewrites the items of the rows where they
    // stand: most cells read as they did, and making and freeing an item per cell would be
    // most of the rebuild's work. The rows end as a build into an empty table leaves them.
    Table& grid = *GetGrid();
    const bool inPlace = !m_columns.isEmpty() && ReadColumns() == m_columns &&
                         grid.GetColumnCount() == static_cast<int>(m_columns.size()) + 1;
    const utils::ScopedValueRollback keeping(m_inPlace, inPlace);
    grid.SetRowsKeptThroughUpdate(inPlace);
    try {
        // The rebuild only reads the project: the automatic names that the cells, the row
        // heights and the bars read, and what they share, are worked out once.
        const NameReadBatch names;
        GraphicalView::UpdateContents();
    } catch (...) {
        grid.SetRowsKeptThroughUpdate(false);
        throw;
    }
    grid.SetRowsKeptThroughUpdate(false);
}

QStringList ObjectGridView::ReadColumns() const
{
    QStringList columns;
    if (const presentation::ObjectGridViewSettings* settings = GetGridSettings()) {
        for (const std::string& path : settings->columns()) {
            columns.append(QString::fromStdString(path));
        }
    }
    return columns;
}

void ObjectGridView::UpdateGridContents()
{
    const utils::ScopedValueRollback updating(m_updating, true);
    m_defaultFontFamily = GetPreferences().fontFamily.toStdString();
    m_defaultFontSize = GetPreferences().fontSize;
    m_columns = ReadColumns();
    m_rowOfObject.clear();
    m_objectOfRow.clear();
    m_rowShapes.clear();
    m_builtChildren.clear();
    m_changedRows.clear();
    m_changedRowGrowths.clear();

    Table& grid = *GetGrid();
    const int columns = static_cast<int>(m_columns.size());
    if (m_inPlace) {
        // The kept rows form their tree anew as they are placed; the headers are made anew.
        StandardItemModel& model = grid.GetModel();
        model.GetRootItem()->RemoveChildrenByRow(0, grid.GetRowCount());
        for (int i = 0; i <= columns; ++i) {
            model.SetHorizontalHeaderItem(i, nullptr);
        }
    } else {
        grid.SetColumnCount(0);
        grid.SetColumnCount(columns);
    }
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

    RowBuild build;
    PrepareBuild(build);
    build.inPlace = m_inPlace;
    build.relengthened = TakeChangedCalendarLengths();
    const utils::ScopedValueRollback building(m_build, &build);

    if (domain::Project* project = GetProject()) {
        if (domain::Object* root = project->GetRoot(m_classId)) {
            AddObjectRows(*root, -1);
        }
    }
    // Kept rows beyond this build's go; the new row below is made afresh.
    if (grid.GetRowCount() > build.nextRow) {
        grid.RemoveRows(build.nextRow, grid.GetRowCount() - build.nextRow);
    }
    // The order keys are read once per row: the sort compares them many times over.
    grid.Sort([&build](int a, int b) { return CompareBuiltRows(build, a, b); }, {});

    // A row id is the row's place before the sort, so it finds the row's object again.
    const int rows = grid.GetRowCount();
    m_objectOfRow.assign(static_cast<std::size_t>(rows), nullptr);
    m_rowShapes.assign(static_cast<std::size_t>(rows), RowShape{INT_MAX, 0, true});
    for (int row = 0; row < rows; ++row) {
        const int id = GetRowId(row);
        if (id >= 1 && id <= static_cast<int>(build.objects.size())) {
            const auto built = static_cast<std::size_t>(id - 1);
            if (domain::Object* object = build.objects[built]) {
                m_rowOfObject[object] = row;
                m_objectOfRow[static_cast<std::size_t>(row)] = object;
                m_rowShapes[static_cast<std::size_t>(row)] =
                    RowShape{build.orderKeys[built], build.blanks[built], grid.IsExpanded(row)};
            }
        }
        grid.SetData(row, -1, id);
    }
    grid.SetData(rows, -1, QVariant());
    grid.SetRowEditable(rows, true);
    for (int i = 0; i < columns; ++i) {
        const std::optional<serialization::PropertyInfo>& info = build.columns[static_cast<std::size_t>(i)].info;
        if (info && info->isReadOnly) {
            grid.SetEditable(rows, i, false);
        }
    }
    for (int row = 0; row <= rows; ++row) {
        grid.SetEditable(row, columns, false);
    }
}

void ObjectGridView::PrepareBuild(RowBuild& build) const
{
    const presentation::ViewSettings* settings = GetViewSettings();
    build.filter = settings != nullptr && CanSetActiveFilter() ? settings->activeFilter() : nullptr;
    build.checkLocation = CanSetActiveLocation();
    build.location = build.checkLocation ? GetActiveLocation() : nullptr;
    build.formatPrefix = MakeSettingsKey(QString()).toStdString();
    build.rowKeys = {m_rowProperty.GetName(), m_rowHeightProperty.GetName(), m_emptyRowsProperty.GetName(),
                     m_expandedProperty.GetName()};
    const StandardItem* prototype = GetGrid()->GetModel().GetItemPrototype();
    build.blank = std::make_unique<StandardItem>(prototype != nullptr ? StandardItem(*prototype) : StandardItem());
    build.columns.reserve(m_columns.size());
    for (const QString& path : m_columns) {
        CellColumn column;
        column.path = path;
        column.propertyName = path.toStdString();
        column.nameText = PropertyManager::GetInstance().FindPropertyText(path);
        column.isName = path == kNameColumn;
        if (!column.isName) {
            column.info = ResolvePropertyPath(m_classId, path, true);
            if (column.info) {
                column.text = FindPropertyTextEntry(*column.info);
                // The cells read the value through the object's own property of this name,
                // which gives a sensitive one as empty.
                column.text.screened = !path.contains(QLatin1Char('.')) && column.info->name == column.propertyName;
                ShareOptions(column);
            }
        }
        for (std::size_t f = 0; f < kFormatNames.size(); ++f) {
            column.formatKeys[f] = MakeCellKey(path, kFormatNames[f]);
        }
        build.columns.push_back(std::move(column));
    }
}

bool ObjectGridView::IsAdmitted(const domain::Object& object, const RowBuild& build) const
{
    bool admitted = object.GetClassId() == m_classId && !object.IsInvisible() && IsObjectShown(object);
    if (admitted && build.filter != nullptr) {
        admitted = build.filter->IsPresent(object);
    }
    if (admitted && build.checkLocation) {
        admitted = build.location == nullptr || build.location->IsPresent(object);
    }
    return admitted;
}

void ObjectGridView::AddObjectRows(domain::Object& object, int parentRow)
{
    RowBuild& build = *m_build;
    int childParent = -1;
    if (IsAdmitted(object, build)) {
        Table& grid = *GetGrid();
        int row = build.nextRow;
        const int blanks = object.GetPropertyValue<int>(m_emptyRowsProperty, 0);
        build.nextRow += blanks + 1;
        for (int i = 0; i < blanks; ++i, ++row) {
            if (build.inPlace) {
                ClearRow(row);
            }
            grid.SetData(row, 0, row + 1, kRowIdRole);
            grid.SetRowParent(row, parentRow);
            build.objects.push_back(nullptr);
            build.orderKeys.push_back(INT_MAX);
            build.blanks.push_back(0);
        }
        AddCells(object, row, row + 1);
        grid.SetRowParent(row, parentRow);
        grid.SetExpanded(row, object.GetPropertyValue<bool>(m_expandedProperty, true));
        build.objects.push_back(&object);
        build.orderKeys.push_back(object.GetPropertyValue<int>(m_rowProperty, INT_MAX));
        build.blanks.push_back(blanks);
        childParent = row;
    }
    if (object.children().empty()) {
        return;
    }
    // A copy, kept to tell a later change of the children: the children's rows are built from
    // the list as it is now. The map's nodes stay where they are while it grows.
    const domain::ObjectList& children = m_builtChildren[&object] = object.children();
    for (domain::Object* child : children) {
        AddObjectRows(*child, childParent);
    }
}

bool ObjectGridView::HasBuiltChildren(const domain::Object& object) const
{
    const auto children = m_builtChildren.find(&object);
    return children == m_builtChildren.end() ? object.children().empty() : children->second == object.children();
}

bool ObjectGridView::SpliceRows(RowBuild& build)
{
    Table& grid = *GetGrid();
    domain::Project* project = GetProject();
    domain::Object* root = project != nullptr ? project->GetRoot(m_classId) : nullptr;
    const int oldCount = static_cast<int>(m_objectOfRow.size());
    // The grid holds the entry row below the objects' rows.
    if (root == nullptr || build.columns.empty() || grid.GetRowCount() != oldCount + 1) {
        return false;
    }
    // Only rows in the tree's order: a stored order moves rows that no change names.
    for (const RowShape& shape : m_rowShapes) {
        if (shape.orderKey != INT_MAX) {
            return false;
        }
    }
    // The rows as a rebuild would place them: each with its object (null for a blank row), the
    // place of its parent row and its outline level.
    struct Planned {
        domain::Object* object;
        int parent;
        int level;
        int blanks;
        bool expanded;
    };
    std::vector<Planned> plan;
    plan.reserve(m_objectOfRow.size() + 16);
    bool ordered = true;
    struct Walk {
        domain::Object* object;
        int parentRow;
        int level;
    };
    std::vector<Walk> stack{{root, -1, 0}};
    while (!stack.empty() && ordered) {
        const Walk at = stack.back();
        stack.pop_back();
        int childParent = at.parentRow;
        int childLevel = at.level;
        if (IsAdmitted(*at.object, build)) {
            if (at.object->GetPropertyValue<int>(m_rowProperty, INT_MAX) != INT_MAX) {
                ordered = false;
                break;
            }
            const int blanks = at.object->GetPropertyValue<int>(m_emptyRowsProperty, 0);
            for (int i = 0; i < blanks; ++i) {
                plan.push_back({nullptr, at.parentRow, at.level, 0, true});
            }
            plan.push_back({at.object, at.parentRow, at.level, blanks,
                            at.object->GetPropertyValue<bool>(m_expandedProperty, true)});
            childParent = static_cast<int>(plan.size()) - 1;
            childLevel = at.level + 1;
        }
        const domain::ObjectList& children = at.object->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.push_back({*it, childParent, childLevel});
        }
    }
    if (!ordered) {
        return false;
    }
    const int newCount = static_cast<int>(plan.size());
    // The rows as they stand, by the same measures.
    const auto sameRow = [&](int oldRow, int newRow) {
        const Planned& planned = plan[static_cast<std::size_t>(newRow)];
        const RowShape& shape = m_rowShapes[static_cast<std::size_t>(oldRow)];
        if (m_objectOfRow[static_cast<std::size_t>(oldRow)] != planned.object ||
            grid.GetRowLevel(oldRow) != planned.level) {
            return false;
        }
        const int oldParent = grid.GetRowParent(oldRow);
        const domain::Object* oldParentObject = GetBuiltObjectOfRow(oldParent);
        const domain::Object* newParentObject =
            planned.parent == -1 ? nullptr : plan[static_cast<std::size_t>(planned.parent)].object;
        if ((oldParent == -1) != (planned.parent == -1) || oldParentObject != newParentObject) {
            return false;
        }
        return planned.object == nullptr || (shape.blanks == planned.blanks && shape.expanded == planned.expanded);
    };
    int first = 0;
    while (first < oldCount && first < newCount && sameRow(first, first)) {
        ++first;
    }
    int kept = 0;
    while (kept < oldCount - first && kept < newCount - first && sameRow(oldCount - 1 - kept, newCount - 1 - kept)) {
        ++kept;
    }
    // Whole top-level branches are taken out and put in again, so that no row outside them has
    // its parent inside.
    const auto startsBranch = [&](int row) {
        return (row >= oldCount || grid.GetRowLevel(row) == 0) &&
               (row >= newCount || plan[static_cast<std::size_t>(row)].level == 0);
    };
    while (first > 0 && !startsBranch(first)) {
        --first;
    }
    while (kept > 0 && plan[static_cast<std::size_t>(newCount - kept)].level != 0) {
        --kept;
    }
    const int oldEnd = oldCount - kept;
    const int newEnd = newCount - kept;
    if (first >= oldEnd && first >= newEnd) {
        return true;
    }
    // A change that reaches most rows (a sort written back, a new filter) is a rebuild's work.
    constexpr int kMostSplicedRows = 4000;
    if (oldEnd - first > kMostSplicedRows || newEnd - first > kMostSplicedRows) {
        return false;
    }

    StandardItemModel& model = grid.GetModel();
    // The rows taken out leave the grid's selection without the view's following it: the view's
    // selection is drawn on the rows put in below. A grid scrolled to its end stays there.
    const utils::ScopedValueRollback syncing(m_syncingSelection, true);
    QScrollBar& scrollBar = *grid.verticalScrollBar();
    const int scrolled = scrollBar.value();
    const bool atEnd = scrolled > 0 && scrolled == scrollBar.maximum();
    // The current cell stays in its row, as a rebuild puts it back, and Qt does not scroll to
    // where it would move it when its row is taken out.
    const QModelIndex current = grid.currentIndex();
    const bool autoScroll = grid.hasAutoScroll();
    grid.setAutoScroll(false);
    if (oldEnd > first) {
        grid.RemoveRows(first, oldEnd - first);
    }
    if (newEnd > first) {
        model.insertRows(first, newEnd - first);
    }
    // The objects of the rows taken out may be gone: they are keys only.
    for (int row = first; row < oldEnd; ++row) {
        if (domain::Object* gone = m_objectOfRow[static_cast<std::size_t>(row)]) {
            m_rowOfObject.erase(gone);
            m_builtChildren.erase(gone);
        }
    }
    m_objectOfRow.erase(m_objectOfRow.begin() + first, m_objectOfRow.begin() + oldEnd);
    m_rowShapes.erase(m_rowShapes.begin() + first, m_rowShapes.begin() + oldEnd);
    m_objectOfRow.insert(m_objectOfRow.begin() + first, static_cast<std::size_t>(newEnd - first), nullptr);
    m_rowShapes.insert(m_rowShapes.begin() + first, static_cast<std::size_t>(newEnd - first), RowShape{INT_MAX, 0, true});
    {
        const utils::ScopedValueRollback building(m_build, &build);
        for (int row = first; row < newEnd; ++row) {
            const Planned& planned = plan[static_cast<std::size_t>(row)];
            if (planned.object == nullptr) {
                grid.SetData(row, 0, row + 1, kRowIdRole);
            } else {
                AddCells(*planned.object, row, row + 1);
                m_objectOfRow[static_cast<std::size_t>(row)] = planned.object;
                m_rowShapes[static_cast<std::size_t>(row)] = RowShape{INT_MAX, planned.blanks, planned.expanded};
                m_rowOfObject[planned.object] = row;
                if (!planned.object->children().empty()) {
                    m_builtChildren[planned.object] = planned.object->children();
                } else {
                    m_builtChildren.erase(planned.object);
                }
            }
            grid.SetRowParent(row, planned.parent);
            grid.SetData(row, -1, row + 1);
            grid.SetEditable(row, static_cast<int>(build.columns.size()), false);
        }
        for (int row = first; row < newEnd; ++row) {
            if (plan[static_cast<std::size_t>(row)].object != nullptr) {
                grid.SetExpanded(row, plan[static_cast<std::size_t>(row)].expanded);
            }
        }
    }
    model.GetRootItem()->SortChildrenByRow();
    // The rows below keep their cells; their ids are their places.
    if (newEnd != oldEnd && newEnd < newCount) {
        model.WriteRowsQuietly(newEnd, newCount - 1, [&] {
            for (int row = newEnd; row < newCount; ++row) {
                grid.SetData(row, 0, row + 1, kRowIdRole);
                grid.SetData(row, -1, row + 1);
                if (domain::Object* object = m_objectOfRow[static_cast<std::size_t>(row)]) {
                    m_rowOfObject[object] = row;
                }
            }
        });
    }
    for (int row = first; row < newEnd;) {
        row += std::max(1, grid.UpdateHierarchyBranch(row));
    }
    std::vector<int> rows;
    for (int row = first; row < newEnd; ++row) {
        rows.push_back(row);
    }
    ApplyRowHeights(rows);
    const ObjectSet& selection = GetSelection();
    const int lastColumn = grid.GetColumnCount() - 1;
    for (const int row : rows) {
        if (domain::Object* object = m_objectOfRow[static_cast<std::size_t>(row)];
            object != nullptr && selection.count(object) != 0) {
            grid.SelectRange(row, 0, row, lastColumn, true);
        }
    }
    if (current.isValid()) {
        grid.selectionModel()->setCurrentIndex(
            model.index(std::min(current.row(), grid.GetRowCount() - 1), current.column()), QItemSelectionModel::NoUpdate);
    }
    grid.setAutoScroll(autoScroll);
    grid.doItemsLayout();
    scrollBar.setValue(atEnd ? scrollBar.maximum() : scrolled);
    m_splice = {first, oldEnd - first, newEnd - first};
    return true;
}

void ObjectGridView::AddCells(domain::Object& object, int row, int id)
{
    RowBuild& build = *m_build;
    Table& grid = *GetGrid();
    if (build.columns.empty()) {
        grid.SetData(row, 0, id, kRowIdRole);
        grid.SetObject(row, 0, &object, kObjectRole);
        return;
    }
    StandardItemModel& model = grid.GetModel();
    // Each row's dates and durations count in its own object's calendar.
    const domain::Calendar* calendar = GetObjectCalendar(object);
    // Most objects carry no cell format of this view: then every format has its default
    // and the seven lookups per cell are left out.
    bool formatted = false;
    for (const auto& [name, property] : object.GetDynamicProperties()) {
        if (name.compare(0, build.formatPrefix.size(), build.formatPrefix) == 0 &&
            std::find(build.rowKeys.begin(), build.rowKeys.end(), name) == build.rowKeys.end()) {
            formatted = true;
            break;
        }
    }
    const StandardItem* prototype = model.GetItemPrototype();
    const Qt::ItemFlags baseFlags = build.blank->GetFlags();
    const QVariant idValue = id;
    const QVariant objectValue = MakeObjectItemVariant(&object, -1);
    const bool rewrite = build.inPlace && std::find(build.relengthened.begin(), build.relengthened.end(), calendar) ==
                                              build.relengthened.end();
    for (int column = 0; column < static_cast<int>(build.columns.size()); ++column) {
        const CellColumn& cell = build.columns[static_cast<std::size_t>(column)];
        QVariant value;
        QVariant shown;
        bool editable = true;
        if (cell.isName) {
            const QString name = QString::fromStdString(object.GetName());
            value = QVariant::fromValue(HierarchyItem{name});
            // The table sets the outline of its hierarchy column once the rows stand; a row
            // written again keeps its own.
            if (build.keepOutline) {
                if (const auto outline = grid.GetOptionalValue<HierarchyItem>(row, column)) {
                    shown = QVariant::fromValue(
                        HierarchyItem{name, outline->level, outline->hasChildren, outline->expanded});
                }
            }
        } else {
            const serialization::Property* found = object.FindProperty(cell.propertyName);
            const std::any property =
                GetPropertyValue(object, cell.path, found, found != nullptr ? cell.nameText : nullptr, &editable);
            if (cell.info) {
                value = PropertyValueToQVariant(*cell.info, cell.text, property, calendar, &object);
            }
        }
        Qt::ItemFlags flags = baseFlags;
        flags.setFlag(Qt::ItemIsEditable, editable);
        if (!cell.isName) {
            flags.setFlag(Qt::ItemIsUserCheckable, editable);
        }
        CellFormat format{false, false, false, m_defaultFontFamily, m_defaultFontSize};
        QRgb foreground = QColor(Qt::black).rgba();
        std::optional<QColor> background;
        if (formatted) {
            const auto& keys = cell.formatKeys;
            format.bold = object.GetPropertyValue<bool>(keys[0], false);
            format.italic = object.GetPropertyValue<bool>(keys[1], false);
            format.underline = object.GetPropertyValue<bool>(keys[2], false);
            format.family = object.GetPropertyValue<std::string>(keys[3], m_defaultFontFamily);
            format.size = object.GetPropertyValue<int>(keys[4], m_defaultFontSize);
            foreground = ReadColor(object.GetPropertyValue(keys[5]), Qt::black).rgba();
            const std::any fill = object.GetPropertyValue(keys[6]);
            if (fill.has_value()) {
                background = ReadColor(fill, Qt::white);
            }
        }
        // Value, sort value, flags, font and text colour, the background when there is one,
        // and the row's id and object in column 0.
        const QVariant flagsValue = static_cast<int>(flags.toInt());
        const QVariant backgroundValue = background ? QVariant(QBrush(*background)) : QVariant();
        std::array<StandardItem::RoleValue, 8> roles{};
        std::size_t count = 0;
        roles[count++] = {Qt::EditRole, shown.isValid() ? &shown : &value};
        roles[count++] = {Qt::UserRole + 1, &value};
        roles[count++] = {StandardItem::FlagsRole, &flagsValue};
        roles[count++] = {Qt::FontRole, &build.GetFont(format)};
        roles[count++] = {Qt::ForegroundRole, &build.GetBrush(foreground)};
        if (background) {
            roles[count++] = {Qt::BackgroundRole, &backgroundValue};
        }
        if (column == 0) {
            roles[count++] = {kRowIdRole, &idValue};
            roles[count++] = {kObjectRole, &objectValue};
        }
        const std::span<const StandardItem::RoleValue> given(roles.data(), count);
        if (StandardItem* held = rewrite ? model.GetItem(row, column) : nullptr) {
            held->Rewrite(*build.blank, given);
            continue;
        }
        // Filled before it is placed, so that the item reports one change instead of one
        // per role; a row written again keeps its place in the tree, which the sort walks.
        StandardItem* item = prototype != nullptr ? prototype->Clone() : new StandardItem;
        item->Rewrite(*build.blank, given);
        model.ReplaceItem(row, column, item);
    }
}

std::vector<const domain::Calendar*> ObjectGridView::TakeChangedCalendarLengths()
{
    std::vector<std::pair<const domain::Calendar*, std::array<double, 4>>> lengths;
    std::vector<const domain::Calendar*> changed;
    if (const domain::Project* project = GetProject()) {
        for (const domain::Calendar* calendar : project->GetCalendars()) {
            const std::array<double, 4> now{calendar->hoursPerWorkDay(), calendar->hoursPerWorkWeek(),
                                            calendar->hoursPerWorkMonth(), calendar->hoursPerWorkYear()};
            const auto was = std::find_if(m_calendarLengths.begin(), m_calendarLengths.end(),
                                          [calendar](const auto& entry) { return entry.first == calendar; });
            if (was == m_calendarLengths.end() || was->second != now) {
                changed.push_back(calendar);
            }
            lengths.emplace_back(calendar, now);
        }
    }
    m_calendarLengths = std::move(lengths);
    return changed;
}

void ObjectGridView::ClearRow(int row)
{
    StandardItemModel& model = GetGrid()->GetModel();
    for (int column = 0; column < model.columnCount(); ++column) {
        if (model.GetItem(row, column) != nullptr) {
            model.SetItem(row, column, nullptr);
        }
    }
}

bool ObjectGridView::UpdateChanged(const serialization::DiffStats& changes)
{
    m_changedRows.clear();
    m_changedRowGrowths.clear();
    m_changedLinks.clear();
    m_splice = Splice();
    domain::Project* project = GetProject();
    if (project == nullptr || m_updating || GetGridSettings() == nullptr) {
        return false;
    }
    RowBuild build;
    PrepareBuild(build);
    build.keepOutline = true;
    // Cells that read through a path show other objects' values too.
    for (const CellColumn& column : build.columns) {
        if (column.path.contains(QLatin1Char('.'))) {
            return false;
        }
    }
    const bool tasks = m_classId == domain::Task::GetStaticClassId();
    // Whether objects of another class can show in the cells, worked out once per class.
    const serialization::StateObject* prototype = nullptr;
    // Whether the filter or a column can reach objects of the class; with `storedReferences`
    // also through a reference the row's object stores.
    const auto canReach = [&](const serialization::ClassIdType& otherClass, bool storedReferences) {
        if (prototype == nullptr) {
            prototype = serialization::ObjectFactory::Instance().GetPrototype(m_classId);
        }
        return (build.filter != nullptr && CanFilterFollowOthers(*build.filter, m_classId)) ||
               std::any_of(build.columns.begin(), build.columns.end(), [&](const CellColumn& column) {
                   return CanShowOtherClass(column, m_classId, prototype, otherClass, storedReferences);
               });
    };
    std::vector<std::pair<serialization::ClassIdType, bool>> otherClasses;
    const auto isShown = [&](const serialization::ClassIdType& otherClass) {
        for (const auto& [id, shown] : otherClasses) {
            if (id == otherClass) {
                return shown;
            }
        }
        const bool shown = !m_sheetOnly || canReach(otherClass, true);
        otherClasses.emplace_back(otherClass, shown);
        return shown;
    };
    // Objects made or destroyed of another class than the rows' count as changed ones of their
    // class; a link's cells are those of its two tasks, which change with it, and a destroyed
    // object of no known class may have been anything. A stored reference to an object made or
    // destroyed changes the row's own object, whose cells are written again; what a getter works
    // out may read it from any row.
    const auto isWorkedOut = [&](const serialization::ClassIdType& otherClass) { return canReach(otherClass, false); };
    // The Gantt view's chart may draw more of them: it takes them only where it draws its scene
    // again for rows that come or go.
    bool othersMade = false;
    const auto takesOther = [&](const serialization::ClassIdType& classId) {
        if (classId == m_classId || classId == domain::Dependency::GetStaticClassId()) {
            return true;
        }
        othersMade = true;
        return IsPlanContent(classId) && !isWorkedOut(classId);
    };
    for (const serialization::ObjectIdType& id : changes.created) {
        const domain::Object* object = FindObject(id, project);
        if (object == nullptr || !takesOther(object->GetClassId())) {
            return false;
        }
    }
    for (const serialization::ObjectIdType& id : changes.destroyed) {
        const serialization::ClassIdType* classId = changes.GetDestroyedClass(id);
        if (classId == nullptr || !takesOther(*classId)) {
            return false;
        }
    }
    // Rows come, go or move where objects of the rows' class are made or destroyed, or where the
    // children, blank rows, expansion or stored order of a changed object are not those built.
    bool structural = !changes.destroyed.empty() ||
                      std::any_of(changes.created.begin(), changes.created.end(), [&](const auto& id) {
                          const domain::Object* object = FindObject(id, project);
                          return object->GetClassId() == m_classId;
                      });
    for (const serialization::ObjectIdType& id : changes.changed) {
        if (structural) {
            break;
        }
        const domain::Object* object = FindObject(id, project);
        if (object == nullptr || object->GetClassId() != m_classId) {
            continue;
        }
        structural = !HasBuiltChildren(*object);
        if (const auto it = m_rowOfObject.find(object); !structural && it != m_rowOfObject.end()) {
            const RowShape& shape = m_rowShapes[static_cast<std::size_t>(it->second)];
            structural = object->GetPropertyValue<int>(m_emptyRowsProperty, 0) != shape.blanks ||
                         object->GetPropertyValue<bool>(m_expandedProperty, true) != shape.expanded;
        }
    }
    const bool spliced = structural;
    if (othersMade && !m_sheetOnly && !structural) {
        return false;
    }
    if (structural) {
        m_defaultFontFamily = GetPreferences().fontFamily.toStdString();
        m_defaultFontSize = GetPreferences().fontSize;
        const utils::ScopedValueRollback updating(m_updating, true);
        if (!SpliceRows(build)) {
            return false;
        }
    }
    std::vector<domain::Object*> touched;
    // The link cells of other rows name a changed object: a rename shows there too.
    const bool linksShown = std::any_of(build.columns.begin(), build.columns.end(), IsLinkColumn);
    std::vector<domain::Object*> linked;
    std::vector<const domain::Calendar*> calendars;
    for (const serialization::ObjectIdType& id : changes.changed) {
        domain::Object* object = FindObject(id, project);
        if (object == nullptr) {
            return false;
        }
        if (auto* link = dynamic_cast<domain::Dependency*>(object); link != nullptr && tasks) {
            // A link's cells are those of its two tasks.
            m_changedLinks.push_back(link);
            touched.push_back(link->predecessor());
            touched.push_back(link->successor());
            continue;
        }
        if (const auto* calendar = dynamic_cast<const domain::Calendar*>(object); calendar != nullptr && tasks) {
            // A calendar's work time and lengths reach the rows of the tasks on it, whose
            // durations and dates count in it and whose calendar cell names it; a filter
            // may follow it into any row.
            if (build.filter != nullptr && CanFilterFollowOthers(*build.filter, m_classId)) {
                return false;
            }
            calendars.push_back(calendar);
            continue;
        }
        if (object->GetClassId() != m_classId) {
            // The view settings, a filter, a calendar, the project's dates: any of them can
            // change which rows there are or what their cells say. Other plan objects can
            // only through columns worked out from them.
            if (ChangesOnlyBookkeeping(changes, *object) &&
                (build.filter == nullptr || !CanFilterFollowOthers(*build.filter, m_classId))) {
                continue;
            }
            if (!IsPlanContent(*object) || isShown(object->GetClassId())) {
                return false;
            }
            continue;
        }
        // A row is added, removed or moved when the children of an object change; the splice
        // placed the rows from the children as they are now.
        if (!HasBuiltChildren(*object)) {
            if (!spliced) {
                return false;
            }
            if (object->children().empty()) {
                m_builtChildren.erase(object);
            } else {
                m_builtChildren[object] = object->children();
            }
        }
        // Also an object without a row of its own: its links may have rows.
        if (linksShown) {
            AddLinkedObjects(*object, linked);
        }
        const auto it = m_rowOfObject.find(object);
        if (it == m_rowOfObject.end()) {
            if (IsAdmitted(*object, build)) {
                return false;
            }
            continue;
        }
        const int row = it->second;
        const RowShape& shape = m_rowShapes[static_cast<std::size_t>(row)];
        if (!IsAdmitted(*object, build) || GetObjectOfRow(row) != object ||
            object->GetPropertyValue<int>(m_rowProperty, INT_MAX) != shape.orderKey ||
            object->GetPropertyValue<int>(m_emptyRowsProperty, 0) != shape.blanks ||
            object->GetPropertyValue<bool>(m_expandedProperty, true) != shape.expanded) {
            return false;
        }
        touched.push_back(object);
    }
    if (!calendars.empty()) {
        TakeChangedCalendarLengths();
        for (domain::Object* object : m_objectOfRow) {
            if (object != nullptr &&
                std::find(calendars.begin(), calendars.end(), GetObjectCalendar(*object)) != calendars.end()) {
                touched.push_back(object);
            }
        }
    }
    // The roll-ups of the sum rows above a changed row are read from their children.
    std::vector<std::pair<int, domain::Object*>> rows;
    for (domain::Object* object = nullptr; !touched.empty();) {
        object = touched.back();
        touched.pop_back();
        for (; object != nullptr; object = object->parent()) {
            if (const auto it = m_rowOfObject.find(object); it != m_rowOfObject.end()) {
                rows.emplace_back(it->second, object);
            }
        }
    }
    for (domain::Object* object : linked) {
        if (const auto it = m_rowOfObject.find(object); it != m_rowOfObject.end()) {
            rows.emplace_back(it->second, object);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty()) {
        return true;
    }
    Table& grid = *GetGrid();
    const utils::ScopedValueRollback updating(m_updating, true);
    m_defaultFontFamily = GetPreferences().fontFamily.toStdString();
    m_defaultFontSize = GetPreferences().fontSize;
    const utils::ScopedValueRollback building(m_build, &build);
    for (const auto& [row, object] : rows) {
        AddCells(*object, row, GetRowId(row));
        m_changedRows.push_back(row);
        m_changedRowGrowths.push_back(-grid.rowHeight(row));
    }
    ApplyRowHeights(m_changedRows);
    bool grown = false;
    for (std::size_t i = 0; i < m_changedRows.size(); ++i) {
        m_changedRowGrowths[i] += grid.rowHeight(m_changedRows[i]);
        grown = grown || m_changedRowGrowths[i] != 0;
    }
    // The table would lay out its scroll bars for the new heights only from the event loop;
    // the refresh ends with them laid out, as a rebuild does.
    if (grown) {
        grid.doItemsLayout();
    }
    return true;
}

bool ObjectGridView::CompareBuiltRows(const RowBuild& build, int rowA, int rowB)
{
    const domain::Object* a = build.objects[static_cast<std::size_t>(rowA)];
    const domain::Object* b = build.objects[static_cast<std::size_t>(rowB)];
    const int ka = build.orderKeys[static_cast<std::size_t>(rowA)];
    const int kb = build.orderKeys[static_cast<std::size_t>(rowB)];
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

const QVariant& ObjectGridView::RowBuild::GetFont(const CellFormat& format)
{
    const auto key = std::make_tuple(format.bold, format.italic, format.underline, format.family, format.size);
    auto it = fonts.find(key);
    if (it == fonts.end()) {
        // Built as the cell setters of the table build it, one property after the other
        // over the default font, so that the font resolves as theirs does.
        QFont font;
        font.setWeight(format.bold ? QFont::Bold : QFont::Normal);
        font.setStyle(format.italic ? QFont::StyleItalic : QFont::StyleNormal);
        font.setUnderline(format.underline);
        font.setFamily(QString::fromStdString(format.family));
        font.setPointSize(format.size);
        it = fonts.emplace(key, QVariant(font)).first;
    }
    return it->second;
}

const QVariant& ObjectGridView::RowBuild::GetBrush(QRgb color)
{
    auto it = brushes.find(color);
    if (it == brushes.end()) {
        it = brushes.emplace(color, QVariant(QBrush(QColor::fromRgba(color)))).first;
    }
    return it->second;
}

void ObjectGridView::UpdateGridHeaders()
{
    const utils::ScopedValueRollback updating(m_updating, true);
    Table& grid = *GetGrid();
    const presentation::ObjectGridViewSettings* settings = GetGridSettings();
    for (int i = 0; i < static_cast<int>(m_columns.size()); ++i) {
        const QString& path = m_columns[i];
        // Until the user sizes a column it is wide enough for its header's text.
        int width = std::max(100, grid.horizontalHeader()->sectionSizeHint(i));
        bool wrap = path == kNameColumn;
        if (settings != nullptr) {
            width = settings->GetPropertyValue<int>(QStringLiteral("column/%1/width").arg(path).toStdString(), width);
            wrap = settings->GetPropertyValue<bool>(QStringLiteral("column/%1/wrapText").arg(path).toStdString(), wrap);
        }
        grid.setColumnWidth(i, width);
        grid.SetColumnWordWrap(i, wrap);
    }
    std::vector<int> rows;
    rows.reserve(m_objectOfRow.size());
    for (int row = 0; row < grid.GetRowCount(); ++row) {
        rows.push_back(row);
    }
    ApplyRowHeights(rows);
}

void ObjectGridView::ApplyRowHeights(const std::vector<int>& rows)
{
    Table& grid = *GetGrid();
    std::vector<int> fitted;
    // A row whose cells read as at the last rebuild keeps the height fitted then.
    std::vector<const void*> objects;
    for (const int row : rows) {
        const domain::Object* object = GetBuiltObjectOfRow(row);
        if (object == nullptr) {
            continue;
        }
        const int height = object->GetPropertyValue<int>(m_rowHeightProperty, -1);
        if (height <= 0) {
            fitted.push_back(row);
            objects.push_back(object);
        } else {
            grid.setRowHeight(row, height);
        }
    }
    grid.ResizeRowsToContents(fitted, objects);
}

// --- selection ---

void ObjectGridView::LocateObject(const ObjectSet& objects)
{
    ApplyLocationAndFilter(objects);
    SetSelection(ObjectSet());
    Table& grid = *GetGrid();
    grid.clearSelection();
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

bool ObjectGridView::CanShowObject(const domain::Object& object) const
{
    return m_rowOfObject.count(&object) != 0 || GraphicalView::CanShowObject(object);
}

void ObjectGridView::OnSelectionChanged(const ObjectSet& newSelection, const ObjectSet& oldSelection)
{
    GraphicalView::OnSelectionChanged(newSelection, oldSelection);
    Table& grid = *GetGrid();
    QItemSelectionModel* model = grid.selectionModel();
    if (newSelection == oldSelection || m_syncingSelection || model == nullptr) {
        return;
    }
    // In one step, and without the grid handing its passing states back to the view.
    const utils::ScopedValueRollback syncing(m_syncingSelection, true);
    const int lastColumn = grid.GetColumnCount() - 1;
    if (IsGridActive()) {
        // The active grid's own selection stands but for the rows of removed objects: a
        // rebuild would hand their highlight to the rows that take their place.
        QItemSelection removed;
        for (const QItemSelectionRange& range : model->selection()) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                if (GetObjectOfRow(row) == nullptr && grid.GetData(row, 0, kObjectRole).isValid()) {
                    removed.select(grid.model()->index(row, 0), grid.model()->index(row, lastColumn));
                }
            }
        }
        if (!removed.isEmpty()) {
            model->select(removed, QItemSelectionModel::Deselect);
        }
        return;
    }
    QItemSelection rows;
    for (domain::Object* object : newSelection) {
        const auto it = m_rowOfObject.find(object);
        if (it != m_rowOfObject.end()) {
            rows.select(grid.model()->index(it->second, 0), grid.model()->index(it->second, lastColumn));
        }
    }
    model->select(rows, QItemSelectionModel::ClearAndSelect);
}

void ObjectGridView::FinishUpdate()
{
    GraphicalView::FinishUpdate();
    Table& grid = *GetGrid();
    QItemSelectionModel* model = grid.selectionModel();
    if (model == nullptr || !IsGridActive() || m_syncingSelection) {
        return;
    }
    // The rows under the highlight and the columns it spans.
    ObjectSet highlighted;
    int firstColumn = INT_MAX;
    int lastColumn = -1;
    for (const QItemSelectionRange& range : model->selection()) {
        firstColumn = std::min(firstColumn, range.left());
        lastColumn = std::max(lastColumn, range.right());
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (domain::Object* object = GetObjectOfRow(row)) {
                highlighted.insert(object);
            }
        }
    }
    const ObjectSet& selection = GetSelection();
    if (highlighted == selection || lastColumn < 0) {
        return;
    }
    const utils::ScopedValueRollback syncing(m_syncingSelection, true);
    QItemSelection rows;
    int firstRow = INT_MAX;
    for (domain::Object* object : selection) {
        const auto it = m_rowOfObject.find(object);
        if (it != m_rowOfObject.end()) {
            rows.select(grid.model()->index(it->second, firstColumn), grid.model()->index(it->second, lastColumn));
            firstRow = std::min(firstRow, it->second);
        }
    }
    model->select(rows, QItemSelectionModel::ClearAndSelect);
    if (firstRow != INT_MAX) {
        const int column = std::clamp(grid.currentIndex().column(), firstColumn, lastColumn);
        model->setCurrentIndex(grid.model()->index(firstRow, column), QItemSelectionModel::NoUpdate);
    }
}

bool ObjectGridView::IsGridEntryRow(int row) const
{
    return row >= 0 && row < GetGrid()->GetRowCount() && GetObjectOfRow(row) == nullptr;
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
    if (!m_syncingSelection) {
        const utils::ScopedValueRollback syncing(m_syncingSelection, true);
        SetSelection(objects);
    }
    if (!IsActiveView()) {
        return;
    }
    ActionManager& actions = *ActionManager::GetInstance();
    const bool sorted = std::any_of(objects.begin(), objects.end(), [this](const domain::Object* object) {
        return object->GetPropertyValue(m_rowProperty).has_value();
    });
    actions.SetEnabled(QStringLiteral("ClearSort"), sorted);
    if (QAction* wrap = actions.GetAction(QStringLiteral("WrapText"))) {
        wrap->setChecked(wrapped);
    }
}

bool ObjectGridView::IsObjectShown(const domain::Object& object) const
{
    if (!m_updating) {
        // The row the last rebuild gave it: a stored place is kept only where rows were sorted.
        const auto it = m_rowOfObject.find(&object);
        if (it != m_rowOfObject.end() && it->second < GetGrid()->GetRowCount() && GetGrid()->isRowHidden(it->second)) {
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

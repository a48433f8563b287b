#include "gui/views/ProjectView.h"

#include <algorithm>
#include <functional>
#include <memory>

#include <QAction>
#include <QFont>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/MainWindowServices.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/ValueText.h"
#include "gui/foundation/WidgetUtils.h"
#include "gui/services/ActionManager.h"
#include "gui/services/Help.h"
#include "gui/tables/ItemViewStateManager.h"
#include "presentation/charts/Chart.h"
#include "presentation/charts/LocationLayout.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/filters/Filter.h"
#include "presentation/graphics/Map.h"
#include "presentation/graphics/TileMap.h"
#include "presentation/graphics/WmsMap.h"
#include "presentation/reports/Report.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/Settings.h"
#include "presentation/views/ViewSettings.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"
#include "utils/ScopedValueRollback.h"

namespace mw::gui {

namespace {

constexpr int kClassIdRole = Qt::UserRole + 1;
constexpr int kObjectIdRole = Qt::UserRole + 2;

using ClassSet = std::unordered_set<ClassIdType, serialization::ObjectIdHash>;

/// The children of `parent` whose class is one of `classIds` exactly, in child order.
std::vector<domain::Object*> GetChildrenOfClasses(const domain::Object* parent, std::initializer_list<ClassIdType> classIds)
{
    std::vector<domain::Object*> objects;
    if (parent == nullptr) {
        return objects;
    }
    for (domain::Object* child : parent->children()) {
        if (std::find(classIds.begin(), classIds.end(), child->GetClassId()) != classIds.end()) {
            objects.push_back(child);
        }
    }
    return objects;
}

void CollectItems(QTreeWidgetItem& item, std::vector<QTreeWidgetItem*>& items)
{
    items.push_back(&item);
    for (int i = 0; i < item.childCount(); ++i) {
        CollectItems(*item.child(i), items);
    }
}

}  // namespace

ProjectView::ProjectView(QWidget* parent)
    : View(presentation::ProjectViewSettings::GetStaticClassId(), parent),
      m_tree(new QTreeWidget(this)),
      m_filterEdit(new QLineEdit(this)),
      m_stateManager(new ItemViewStateManager(m_tree, QStringLiteral("ProjectView"), this, 255)),
      m_showInViewAction(new QAction(gui::MakeIcon(QStringLiteral("show_in_view.png")), tr("Show in view"), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    m_filterEdit->setPlaceholderText(tr("Filter project"));
    m_filterEdit->setClearButtonEnabled(true);
    bar->addWidget(m_filterEdit);
    for (const char* id : {"ExpandAll", "CollapseAll"}) {
        if (QAction* action = ActionManager::GetInstance()->GetAction(QString::fromLatin1(id))) {
            bar->addAction(action);
        }
    }
    m_showInViewAction->setEnabled(false);
    bar->addAction(m_showInViewAction);
    layout->addWidget(bar);

    m_tree->setColumnCount(1);
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    m_tree->setAutoScroll(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(true);
    m_tree->setDragEnabled(true);
    m_tree->setDropIndicatorShown(true);
    m_tree->viewport()->setAcceptDrops(true);
    m_tree->setDragDropMode(QAbstractItemView::InternalMove);
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->installEventFilter(this);
    layout->addWidget(m_tree);

    connect(m_filterEdit, &QLineEdit::textChanged, this, &ProjectView::OnFilterChanged);
    connect(m_showInViewAction, &QAction::triggered, this, &ProjectView::OnShowInView);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &ProjectView::OnItemSelectionChanged);
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this] { UpdateActions(); });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, &ProjectView::OnItemCollapsed);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &ProjectView::OnItemDoubleClicked);
    connect(m_tree, &QTreeWidget::itemChanged, this, &ProjectView::OnItemChanged);
    connect(m_tree->model(), &QAbstractItemModel::rowsInserted, this, &ProjectView::OnRowsInserted);
    // Leaves are not opened on a rebuild; one that gains children opens as new.
    m_stateManager->SetOnlyParentRows(true);
    SetHelpTopic(*this, HelpTopic::PanesProjectExplorer);
}

ProjectView::~ProjectView()
{
    m_stateManager->Store();
}

domain::Object* ProjectView::GetItemObject(const QTreeWidgetItem& item) const
{
    const QUuid id = item.data(0, kObjectIdRole).toUuid();
    domain::Project* project = GetProject();
    if (id.isNull() || project == nullptr) {
        return nullptr;
    }
    return dynamic_cast<domain::Object*>(project->GetManager().GetObjectManager().GetObject(ToUuid(id)));
}

ClassIdType ProjectView::GetItemClassId(const QTreeWidgetItem& item)
{
    const QVariant id = item.data(0, kClassIdRole);
    return id.isValid() ? ToUuid(id.toUuid()) : ClassIdType();
}

domain::Object& ProjectView::GetParentItemObject(const QTreeWidgetItem& item) const
{
    for (const QTreeWidgetItem* up = item.parent(); up != nullptr; up = up->parent()) {
        if (domain::Object* object = GetItemObject(*up)) {
            return *object;
        }
    }
    ASSERT_MSG(false, "no object");
    std::abort();
}

std::vector<QTreeWidgetItem*> ProjectView::GetAllItems() const
{
    std::vector<QTreeWidgetItem*> items;
    QTreeWidgetItem* root = m_tree->invisibleRootItem();
    for (int i = 0; i < root->childCount(); ++i) {
        CollectItems(*root->child(i), items);
    }
    return items;
}

void ProjectView::UpdateContents()
{
    const utils::ScopedValueRollback updating(m_updating, true);
    View::UpdateContents();
    domain::Project* project = GetProject();
    m_settings = project != nullptr ? presentation::FindSettings(*project) : nullptr;
    setEnabled(project != nullptr);
    UpdateUsedObjects();
    UpdateTree();
}

void ProjectView::UpdateUsedObjects()
{
    m_usedObjects.clear();
    if (const domain::Project* project = GetProject()) {
        m_usedObjects = domain::MakeUsedObjectSet(*project);
    }
}

void ProjectView::UpdateTree()
{
    const QSignalBlocker blocker(m_tree);
    m_stateManager->Store();
    // Nothing is drawn until the tree is whole: selecting would otherwise lay it out early.
    m_tree->setUpdatesEnabled(false);
    const std::unique_ptr<QTreeWidget, void (*)(QTreeWidget*)> updates(
        m_tree, [](QTreeWidget* tree) { tree->setUpdatesEnabled(true); });
    m_tree->clear();
    domain::Project* project = GetProject();
    if (project == nullptr) {
        return;
    }
    // The items are built detached and inserted at once: an attached item announces each
    // insertion and each of its changes to the view. Expansion and selection need the view,
    // so they follow the insertion, in one pass each.
    BuiltItems built;
    std::unique_ptr<QTreeWidgetItem> projectItem;
    {
        const NameReadBatch names;
        projectItem.reset(MakeObjectItem(nullptr, *project, ClassSet{domain::Project::GetStaticClassId()}, built));
        if (projectItem == nullptr) {
            return;
        }
        AddFolders(*projectItem, *project, built);
    }
    m_tree->addTopLevelItem(projectItem.get());
    QTreeWidgetItem* top = projectItem.release();
    top->sortChildren(0, Qt::AscendingOrder);
    for (QTreeWidgetItem* item : built.expanded) {
        item->setExpanded(true);
    }
    for (QTreeWidgetItem* item : built.selected) {
        item->setSelected(true);
    }
    if (built.current != nullptr) {
        m_tree->setCurrentItem(built.current, 0, QItemSelectionModel::NoUpdate);
    }
    m_stateManager->Restore();
    top->setExpanded(true);
}

void ProjectView::AddFolders(QTreeWidgetItem& projectItem, domain::Project& project, BuiltItems& built)
{
    const presentation::MapViewSettings* mapSettings = m_settings != nullptr ? m_settings->mapViewSettings() : nullptr;
    AddFolderItem(projectItem, domain::Calendar::GetStaticClassId(), project.GetCalendars(), {}, built);
    AddFolderItem(projectItem, domain::Resource::GetStaticClassId(), project.GetResources(), {}, built);
    AddFolderItem(projectItem, domain::HaulResource::GetStaticClassId(), project.GetHaulResources(), {}, built);
    AddFolderItem(projectItem, domain::Material::GetStaticClassId(), project.GetMaterials(), {}, built);
    AddFolderItem(projectItem, presentation::LocationLayout::GetStaticClassId(),
                  GetChildrenOfClasses(m_settings, {presentation::LocationLayout::GetStaticClassId()}), {}, built);
    AddFolderItem(projectItem, presentation::Filter::GetStaticClassId(),
                  GetChildrenOfClasses(m_settings, {presentation::Filter::GetStaticClassId()}), {}, built);
    const std::vector<ClassIdType> datasets = {presentation::Report::GetStaticClassId(),
                                               presentation::MassCurve::GetStaticClassId(),
                                               presentation::Chart::GetStaticClassId()};
    AddFolderItem(projectItem, DatasetClassId,
                  GetChildrenOfClasses(m_settings, {datasets[0], datasets[1], datasets[2]}), datasets, built);
    AddFolderItem(projectItem, domain::Task::GetStaticClassId(),
                  GetChildrenOfClasses(project.rootTask(), {domain::Task::GetStaticClassId()}), {}, built);
    AddFolderItem(projectItem, domain::Location::GetStaticClassId(),
                  GetChildrenOfClasses(project.rootLocation(), {domain::Location::GetStaticClassId()}),
                  {domain::Intersection::GetStaticClassId(), domain::UsageBreak::GetStaticClassId()}, built);
    AddFolderItem(projectItem, presentation::Map::GetStaticClassId(),
                  GetChildrenOfClasses(mapSettings,
                                       {presentation::Map::GetStaticClassId(), presentation::WmsMap::GetStaticClassId(),
                                        presentation::TileMap::GetStaticClassId()}),
                  {presentation::WmsMap::GetStaticClassId(), presentation::TileMap::GetStaticClassId()}, built);
    AddFolderItem(projectItem, domain::Baseline::GetStaticClassId(), project.GetBaselines(), {}, built);
}

template <class T>
QTreeWidgetItem* ProjectView::AddFolderItem(QTreeWidgetItem& parent, const ClassIdType& folderClassId,
                                            const std::vector<T*>& objects, const std::vector<ClassIdType>& extraClasses,
                                            BuiltItems& built)
{
    ClassSet classes(extraClasses.begin(), extraClasses.end());
    classes.insert(folderClassId);
    auto* folder = new QTreeWidgetItem(&parent);
    folder->setText(0, GetClassName(folderClassId, true));
    folder->setData(0, kClassIdRole, ToQUuid(folderClassId));
    folder->setIcon(0, gui::MakeIcon(QStringLiteral("folder.png")));
    for (T* object : objects) {
        MakeObjectItem(folder, *object, classes, built);
    }
    if (folder->childCount() > 0) {
        built.expanded.push_back(folder);
    }
    return folder;
}

QTreeWidgetItem* ProjectView::MakeObjectItem(QTreeWidgetItem* parent, domain::Object& object, const ClassSet& classes,
                                             BuiltItems& built)
{
    if (!classes.contains(object.GetClassId()) || object.IsInvisible()) {
        return nullptr;
    }
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, QString::fromStdString(object.GetName()));
    item->setData(0, kClassIdRole, ToQUuid(object.GetClassId()));
    item->setData(0, kObjectIdRole, ToQUuid(object.GetObjectId()));
    item->setIcon(0, GetClassIcon(object.GetClassId(), domain::IsUsedObject(&object, m_usedObjects)));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (object.IsDefault()) {
        QFont font = item->font(0);
        font.setWeight(QFont::Bold);
        item->setFont(0, font);
    }
    if (IsSelected(&object)) {
        built.selected.push_back(item);
        if (GetSelection().size() == 1) {
            built.current = item;
        }
    }
    for (domain::Object* child : object.children()) {
        MakeObjectItem(item, *child, classes, built);
    }
    // A leaf has nothing to open; what it would store as open or shut means nothing.
    if (item->childCount() > 0) {
        built.expanded.push_back(item);
    }
    return item;
}

const presentation::ViewSettings* ProjectView::GetViewSettings() const
{
    const presentation::Settings* settings = GetSettings();
    return settings != nullptr ? settings->projectViewSettings() : nullptr;
}

presentation::ViewSettings* ProjectView::GetViewSettings()
{
    presentation::Settings* settings = GetSettings();
    return settings != nullptr ? settings->projectViewSettings() : nullptr;
}

void ProjectView::UpdateActions()
{
    View::UpdateActions();
    if (!IsActiveView()) {
        return;
    }
    const QTreeWidgetItem* current = m_tree->currentItem();
    const auto enable = [](const char* id, bool enabled) {
        if (QAction* action = ActionManager::GetInstance()->GetAction(QString::fromLatin1(id))) {
            action->setEnabled(enabled);
        }
    };
    enable("Expand", current != nullptr && !current->isExpanded());
    enable("Collapse", current != nullptr && current->isExpanded());
    enable("ExpandAll", true);
    enable("CollapseAll", true);
}

void ProjectView::ShowObjects(const ObjectSet& objects)
{
    if (objects.empty()) {
        return;
    }
    domain::Object* object = *objects.begin();
    for (QTreeWidgetItem* item : GetAllItems()) {
        if (GetItemObject(*item) == object) {
            m_tree->scrollToItem(item, QAbstractItemView::EnsureVisible);
            SetSelection({object});
            SetCurrentObject(object);
        }
    }
}

void ProjectView::SetCurrentObject(const domain::Object* object)
{
    if (object == nullptr) {
        m_tree->setCurrentItem(nullptr);
        return;
    }
    for (QTreeWidgetItem* item : GetAllItems()) {
        if (GetItemObject(*item) == object) {
            m_tree->setCurrentItem(item);
            return;
        }
    }
}

void ProjectView::ExpandAll()
{
    m_tree->expandAll();
}

void ProjectView::CollapseAll()
{
    m_tree->collapseAll();
    m_tree->expandToDepth(0);
}

void ProjectView::Expand()
{
    for (QTreeWidgetItem* item : m_tree->selectedItems()) {
        item->setExpanded(true);
    }
}

void ProjectView::Collapse()
{
    for (QTreeWidgetItem* item : m_tree->selectedItems()) {
        item->setExpanded(false);
    }
}

ObjectSet ProjectView::GetSelectableObjects() const
{
    ObjectSet objects;
    for (const domain::Object* object : GetShownObjects()) {
        objects.insert(const_cast<domain::Object*>(object));
    }
    return objects;
}

std::unordered_set<const domain::Object*> ProjectView::GetShownObjects() const
{
    std::unordered_set<const domain::Object*> objects;
    for (QTreeWidgetItem* item : GetAllItems()) {
        if (const domain::Object* object = GetItemObject(*item)) {
            objects.insert(object);
        }
    }
    return objects;
}

bool ProjectView::CanShowObject(const domain::Object& object) const
{
    const std::vector<QTreeWidgetItem*> items = GetAllItems();
    return std::any_of(items.begin(), items.end(),
                       [this, &object](const QTreeWidgetItem* item) { return GetItemObject(*item) == &object; });
}

std::unordered_map<ClassIdType, std::vector<domain::Object*>, serialization::ObjectIdHash>
ProjectView::GetSelectionByClass() const
{
    std::unordered_map<ClassIdType, std::vector<domain::Object*>, serialization::ObjectIdHash> selection;
    for (const QTreeWidgetItem* item : m_tree->selectedItems()) {
        selection[GetItemClassId(*item)].push_back(GetItemObject(*item));
    }
    return selection;
}

void ProjectView::OnFilterChanged(const QString& text)
{
    FilterTreeWidget(*m_tree, text, -1);
}

void ProjectView::OnItemSelectionChanged()
{
    if (m_selecting) {
        return;
    }
    const utils::ScopedValueRollback selecting(m_selecting, true);
    ObjectSet objects;
    for (const QTreeWidgetItem* item : m_tree->selectedItems()) {
        if (domain::Object* object = GetItemObject(*item)) {
            objects.insert(object);
        }
    }
    SetSelection(objects);
    UpdateActions();
}

void ProjectView::OnSelectionChanged(const ObjectSet& selection, const ObjectSet& previous)
{
    View::OnSelectionChanged(selection, previous);
    MainWindowServices* services = GetMainWindowServices();
    View* active = services != nullptr ? services->GetActiveView() : nullptr;
    m_showInViewAction->setEnabled(!selection.empty() && active != nullptr && active != this);
    if (m_selecting) {
        return;
    }
    const utils::ScopedValueRollback selecting(m_selecting, true);
    for (QTreeWidgetItem* item : GetAllItems()) {
        domain::Object* object = GetItemObject(*item);
        if (object == nullptr) {
            continue;
        }
        if (previous.contains(object)) {
            item->setSelected(false);
        }
        if (selection.contains(object)) {
            item->setSelected(true);
        }
    }
}

void ProjectView::OnShowInView()
{
    MainWindowServices* services = GetMainWindowServices();
    View* active = services != nullptr ? services->GetActiveView() : nullptr;
    if (active == nullptr || active == this) {
        return;
    }
    active->ShowObjects(GetSelection());
    active->activateWindow();
}

void ProjectView::OnItemCollapsed(QTreeWidgetItem* item)
{
    // The project item stays open, so the folders are always in sight.
    if (item->parent() == nullptr) {
        item->setExpanded(true);
    }
    UpdateActions();
}

QPoint ProjectView::GetContextMenuPosition() const
{
    const QTreeWidgetItem* current = m_tree->currentItem();
    if (current == nullptr) {
        return QPoint(0, 0);
    }
    return m_tree->viewport()->mapTo(this, m_tree->visualItemRect(current).bottomRight());
}

}  // namespace mw::gui

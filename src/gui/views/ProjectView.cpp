/*
 * Shows the project as a tree: the project's item, a folder for each kind of object, and the
 * objects nested below by parent. UpdateContents rebuilds the tree, while UpdateChanged tries to
 * patch it by placing, moving, checking and refreshing items, and returns false where only a
 * rebuild will do. Both work on m_items, which links each listed object to its item, and on
 * m_folders and m_folderItems, which share one index. Generated names are read late, once their
 * rows come into sight. m_updating marks the view's own tree changes, and m_selecting breaks the
 * loop between the tree's selection and the view's.
 */
#include "gui/views/ProjectView.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include <QAction>
#include <QFont>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/project/UsedObjectSet.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ActionCommand.h"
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

// Folder items and object items both carry a class id, but only object items carry an object id. A
// missing object id is therefore how a folder is told from an object.
constexpr int kClassIdRole = Qt::UserRole + 1;
constexpr int kObjectIdRole = Qt::UserRole + 2;

/// The children of `parent` whose class is one of `classIds` exactly, in child order.
std::vector<domain::Object*> GetChildrenOfClasses(const domain::Object* parent, std::initializer_list<ClassIdType> classIds)
{
    std::vector<domain::Object*> objects;
    // MakeFolders passes the settings, the map settings and the root objects without testing them;
    // a null one gives an empty folder.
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

// Lists the item before its children, depth first, which is the order of the rows in a fully
// opened tree.
void CollectItems(QTreeWidgetItem& item, std::vector<QTreeWidgetItem*>& items)
{
    items.push_back(&item);
    for (int i = 0; i < item.childCount(); ++i) {
        CollectItems(*item.child(i), items);
    }
}

using ClassSet = std::unordered_set<ClassIdType, serialization::ObjectIdHash>;

/// Whether a folder of the classes lists the object, given that it lists its parent.
bool IsListed(const domain::Object& object, const ClassSet& classes)
{
    return classes.contains(object.GetClassId()) && !object.IsInvisible();
}

/// Whether `ancestor` holds `item` at some depth.
bool IsAncestorItem(const QTreeWidgetItem& ancestor, const QTreeWidgetItem& item)
{
    // The search starts at the parent, so an item is not its own ancestor; MoveItems tests for
    // that case separately.
    for (const QTreeWidgetItem* at = item.parent(); at != nullptr; at = at->parent()) {
        if (at == &ancestor) {
            return true;
        }
    }
    return false;
}

/// Whether the item's children stand, in order, for those of `objects` that it lists.
template <class Objects, class Items>
bool ListsInOrder(const QTreeWidgetItem& item, const Objects& objects, const ClassSet& classes, const Items& items)
{
    // Counts the rows that match so far. With objects A, B, C, of which B is invisible, and child
    // items for A and C, row goes from 0 to 1 to 2 and equals the child count. A further child
    // item D would make the count 3 and the answer false, as would A and C in reverse order.
    int row = 0;
    for (const domain::Object* object : objects) {
        if (!IsListed(*object, classes)) {
            continue;
        }
        const auto kept = items.find(object);
        if (row >= item.childCount() || kept == items.end() || kept->second.item != item.child(row)) {
            return false;
        }
        ++row;
    }
    return row == item.childCount();
}

/// Shows the object's name in its item; whether the text changed.
bool ShowName(QTreeWidgetItem& item, const domain::Object& object)
{
    const QString text = QString::fromStdString(object.GetName());
    // An equal text is not set again: setting it would announce a change to the view, and a true
    // result makes RefreshItems filter the whole tree again.
    if (item.text(0) == text) {
        return false;
    }
    item.setText(0, text);
    return true;
}

}  // namespace

ProjectView::ProjectView(QWidget* parent)
    : View(presentation::ProjectViewSettings::GetStaticClassId(), parent),
      m_tree(new QTreeWidget(this)),
      m_filterEdit(new QLineEdit(this)),
      m_stateManager(new ItemViewStateManager(m_tree, QStringLiteral("ProjectView"), this, 255)),
      m_usedObjects(std::make_unique<domain::UsedObjectSet>()),
      m_showInViewAction(new QAction(gui::MakeIcon(QStringLiteral("show_in_view.png")), tr("Show in view"), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    m_filterEdit->setPlaceholderText(tr("Filter project"));
    m_filterEdit->setClearButtonEnabled(true);
    bar->addWidget(m_filterEdit);
    // These two actions come from the ActionManager and are shared with the rest of the window; an
    // id it does not know is left out of the bar.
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
    // A click on a selected item renames through m_renameTimer, which a double click stops.
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed);
    m_renameTimer = new QTimer(this);
    m_renameTimer->setSingleShot(true);
    connect(m_renameTimer, &QTimer::timeout, this, [this] {
        // Taking the index out of the member lets one click start at most one edit. The persistent
        // index turns invalid if the row goes during the wait, and editing also needs the row to
        // be still current and the tree to have the focus.
        const QModelIndex index = std::exchange(m_clickedIndex, QPersistentModelIndex());
        if (index.isValid() && index == m_tree->currentIndex() && m_tree->hasFocus()) {
            m_tree->edit(index);
        }
    });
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
    ConnectCommand(m_showInViewAction, this, [this] { OnShowInView(); });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &ProjectView::OnItemSelectionChanged);
    // Opening an item brings rows into sight whose generated names may be stale, and changes which
    // of Expand and Collapse applies.
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this] {
        RefreshShownNames();
        UpdateActions();
    });
    connect(m_tree->verticalScrollBar(), &QScrollBar::valueChanged, this, &ProjectView::RefreshShownNames);
    m_tree->viewport()->installEventFilter(this);
    connect(m_tree, &QTreeWidget::itemCollapsed, this, &ProjectView::OnItemCollapsed);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &ProjectView::OnItemDoubleClicked);
    connect(m_tree, &QTreeWidget::itemChanged, this, &ProjectView::OnItemChanged);
    connect(m_tree->model(), &QAbstractItemModel::rowsInserted, this, &ProjectView::OnRowsInserted);
    // A drop moves rows through the model, which deletes the items it moves: the kept ones
    // are stale until the next rebuild.
    const auto forget = [this] {
        // The view's own changes run under m_updating and keep m_items correct themselves.
        // Blocking the signals of m_tree does not silence its model, so without this test
        // PlaceItems would have its map cleared while it is still erasing from it.
        if (!m_updating) {
            ForgetItems();
        }
    };
    connect(m_tree->model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
    connect(m_tree->model(), &QAbstractItemModel::rowsAboutToBeInserted, this, forget);
    connect(m_tree->model(), &QAbstractItemModel::rowsAboutToBeMoved, this, forget);
    connect(m_tree->model(), &QAbstractItemModel::modelAboutToBeReset, this, forget);
    // Leaves are not opened on a rebuild; one that gains children opens as new.
    m_stateManager->SetOnlyParentRows(true);
    SetHelpTopic(*this, HelpTopic::PanesProjectExplorer);
}

ProjectView::~ProjectView()
{
    // The open and shut state is stored while the tree still has its rows.
    m_stateManager->Store();
    // The tree outlives this object's members and empties its model as it goes.
    QObject::disconnect(m_tree->model(), nullptr, this, nullptr);
    QObject::disconnect(m_tree->verticalScrollBar(), nullptr, this, nullptr);
    m_tree->viewport()->removeEventFilter(this);
}

domain::Object* ProjectView::GetItemObject(const QTreeWidgetItem& item) const
{
    // An item holds an id rather than a pointer, so the object is looked up in the project at each
    // call. Folder items have no id and give null, as does a view without a project.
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
    // Folders have no object and are passed over: for a top task the first step up is the folder
    // and the second the project's item, whose object is returned. The item must lie somewhere
    // below an object's item, otherwise the assertion fails.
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
    // The invisible root is not part of the result, so the list starts with the project's item, or
    // is empty when the tree is.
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
    // The settings and the used objects are brought up to date before UpdateTree, because
    // MakeFolders takes children of m_settings and MakeObjectItem chooses each icon by
    // m_usedObjects.
    m_settings = project != nullptr ? presentation::FindSettings(*project) : nullptr;
    setEnabled(project != nullptr);
    if (project != nullptr) {
        m_usedObjects->Make(*project);
    } else {
        m_usedObjects->Clear();
    }
    UpdateTree();
}

bool ProjectView::UpdateChanged(const serialization::DiffStats& changes)
{
    domain::Project* project = GetProject();
    // Several folders list children of m_settings, so another settings object calls for a rebuild.
    // The same goes for items that were forgotten after a drop.
    if (project == nullptr || presentation::FindSettings(*project) != m_settings || !m_itemsKept) {
        return false;
    }
    const utils::ScopedValueRollback updating(m_updating, true);
    const bool placed = !changes.created.empty() || !changes.destroyed.empty();
    // The order matters: entries of destroyed objects leave m_items first, then moved branches
    // find their new parents, and KeepsItems finally compares the result with the project. A false
    // after some items were already changed does no harm, since UpdateTree starts from an empty
    // tree.
    if ((placed && !PlaceItems(changes, *project)) || !MoveItems(changes, *project) ||
        !KeepsItems(changes, *project)) {
        return false;
    }
    std::vector<const domain::Object*> changedList;
    changedList.reserve(changes.changed.size());
    for (const ObjectIdType& id : changes.changed) {
        // KeepsItems has already returned false for a changed id without an object, so the list
        // holds no null.
        changedList.push_back(FindObject(id, project));
    }
    // What the created and destroyed objects used or were used by is found anew.
    bool usesChanged = true;
    if (placed) {
        m_usedObjects->Make(*project);
    } else {
        // Without created or destroyed objects the used set is updated from the changed ones
        // alone. The result tells RefreshItems whether comparing the icons is worthwhile.
        usesChanged = m_usedObjects->Update(*project, changedList);
    }
    const std::unordered_set<const domain::Object*> changed(changedList.begin(), changedList.end());
    // The project's own change is passed separately because it can alter which calendar or
    // baseline is the default, on items whose objects did not change.
    RefreshItems(changed, usesChanged, changed.contains(project));
    return true;
}

void ProjectView::ForgetItems()
{
    // These containers hold pointers into the tree or indexes into each other, so they are cleared
    // together. The items themselves belong to the tree and are not deleted here. Until UpdateTree
    // sets the flag again, UpdateChanged returns false.
    m_itemsKept = false;
    m_items.clear();
    m_editedObjects.clear();
    m_folders.clear();
    m_folderItems.clear();
    m_shownClasses.clear();
}

bool ProjectView::PlaceItems(const serialization::DiffStats& changes, domain::Project& project)
{
    // A few leaves come and go (a split, an insert, a delete, their undo); a filtered tree,
    // many objects, or an item that would gain or lose its last child are rebuilt, as their
    // opening and matching follow the whole tree.
    constexpr std::size_t kMostPlaced = 64;
    // Created and destroyed objects count together: 40 created and 25 destroyed make 65, one more
    // than the limit, and lead to a rebuild.
    if (!m_filterEdit->text().isEmpty() || changes.created.size() + changes.destroyed.size() > kMostPlaced) {
        return false;
    }
    std::vector<std::unordered_map<const domain::Object*, KeptItem>::iterator> gone;
    if (!changes.destroyed.empty()) {
        for (auto it = m_items.begin(); it != m_items.end(); ++it) {
            // The id is read from the item and not through the map's key, which points to an
            // object that the change destroyed.
            if (changes.destroyed.contains(ToUuid(it->second.item->data(0, kObjectIdRole).toUuid()))) {
                gone.push_back(it);
            }
        }
    }
    std::unordered_map<const QTreeWidgetItem*, int> losses;
    for (const auto& it : gone) {
        QTreeWidgetItem* parent = it->second.item->parent();
        // losses counts the removals for each parent. A parent with three children may lose two (1
        // and 2 are below 3), but the third reaches 3 and forces a rebuild. An item that still has
        // children of its own is no leaf and does the same. Nothing has been deleted yet at this
        // point.
        if (it->second.item->childCount() > 0 || parent == nullptr || ++losses[parent] >= parent->childCount()) {
            return false;
        }
    }
    // The created objects that the tree lists, each with the item it goes under and the
    // siblings it is counted among.
    struct Placed {
        domain::Object* object;
        QTreeWidgetItem* parent;
        int folder;
        std::vector<domain::Object*> siblings;
    };
    std::vector<Placed> placed;
    std::vector<Folder> folders;
    for (const ObjectIdType& id : changes.created) {
        domain::Object* object = FindObject(id, &project);
        if (object == nullptr) {
            return false;
        }
        // m_shownClasses is the union of the folders' classes, so an object outside it can have no
        // place in the tree and needs no further search.
        if (!m_shownClasses.contains(object->GetClassId()) || object->IsInvisible()) {
            continue;
        }
        domain::Object* parent = object->parent();
        // A created parent with a created child is a new branch, not a leaf, and the parent has no
        // item yet under which the child could go.
        if (parent != nullptr && changes.created.contains(parent->GetObjectId())) {
            return false;
        }
        const auto kept = parent != nullptr ? m_items.find(parent) : m_items.end();
        // The parent's item is about to be deleted, so it cannot receive a child.
        if (kept != m_items.end() && std::find(gone.begin(), gone.end(), kept) != gone.end()) {
            return false;
        }
        // Under an object's item; the project's item holds the folders, which list its objects.
        if (kept != m_items.end() && kept->second.folder >= 0) {
            const ClassSet& classes = m_folders[static_cast<std::size_t>(kept->second.folder)].classes;
            if (!IsListed(*object, classes)) {
                continue;
            }
            // The siblings are copied as a plain list so that both kinds of place, below an object
            // and at a folder's top, can be handled alike further down.
            const auto& children = parent->children();
            placed.push_back({object, kept->second.item, kept->second.folder,
                              std::vector<domain::Object*>(children.begin(), children.end())});
        } else {
            // The folders are made at most once in a call, and only if some created object has no
            // parent item to go under. They are made from the project as it is after the change,
            // so their lists contain the new objects.
            if (folders.empty()) {
                folders = MakeFolders(project);
                if (folders.size() != m_folders.size()) {
                    return false;
                }
            }
            // Looks for the folder that has the object at its top. MakeFolders returns its folders
            // in a fixed order, so f also serves as the index into m_folders and m_folderItems.
            std::size_t f = 0;
            while (f < folders.size() && std::find(folders[f].objects.begin(), folders[f].objects.end(), object) ==
                                             folders[f].objects.end()) {
                ++f;
            }
            // Under an object the tree does not show, or in no folder: not listed.
            if (f == folders.size()) {
                continue;
            }
            placed.push_back({object, m_folderItems[f], static_cast<int>(f), folders[f].objects});
        }
        const ClassSet& classes = m_folders[static_cast<std::size_t>(placed.back().folder)].classes;
        // The child count is the one before the removals, but the test on losses has made sure
        // that at least one child stays. Listed children of the new object would make it a branch,
        // whose opening is left to a rebuild.
        if (placed.back().parent->childCount() == 0 ||
            std::any_of(object->children().begin(), object->children().end(),
                        [&](const domain::Object* child) { return IsListed(*child, classes); })) {
            return false;
        }
    }
    // Deleting a selected item would otherwise make the tree emit itemSelectionChanged, and
    // OnItemSelectionChanged would pass on the reduced selection.
    const QSignalBlocker blocker(m_tree);
    // Erasing one entry leaves the other iterators valid, but adding an entry may rehash the map
    // and invalidate them. So the old entries are removed before MakeObjectItem adds new ones.
    for (const auto& it : gone) {
        m_editedObjects.erase(it->first);
        // Deleting the item also takes it out of its parent and the tree.
        delete it->second.item;
        m_items.erase(it);
    }
    BuiltItems built;
    for (Placed& place : placed) {
        const ClassSet& classes = m_folders[static_cast<std::size_t>(place.folder)].classes;
        // Placed among the listed siblings that have their items already.
        int index = 0;
        for (const domain::Object* sibling : place.siblings) {
            if (sibling == place.object) {
                break;
            }
            // With siblings A, B, C, D, where B and C are new, placing B counts A and gives index
            // 1. Placing C then counts A and B and gives 2. If C comes first it gets index 1, and
            // B, also at 1, pushes it down; the order is A, B, C, D either way.
            if (IsListed(*sibling, classes) && m_items.contains(sibling)) {
                ++index;
            }
        }
        // The item is made without a parent because a parent given to the constructor would append
        // it at the end, whatever its index.
        QTreeWidgetItem* item = MakeObjectItem(nullptr, *place.object, classes, place.folder, built);
        place.parent->insertChild(index, item);
    }
    // Selection is kept by the view, so it can be set only now that the items are in the tree.
    for (QTreeWidgetItem* item : built.selected) {
        item->setSelected(true);
    }
    if (built.current != nullptr) {
        // NoUpdate makes the item current without touching the selection that was just set.
        m_tree->setCurrentItem(built.current, 0, QItemSelectionModel::NoUpdate);
    }
    return true;
}

bool ProjectView::MoveItems(const serialization::DiffStats& changes, domain::Project& project)
{
    // Branches that an indent or outdent gave another parent move with their items; a filtered
    // tree, or an item that would gain its first child or lose its last, is rebuilt.
    if (!m_filterEdit->text().isEmpty()) {
        // True here does not mean that nothing moved. KeepsItems runs next and returns false when
        // a changed object has another parent than the one kept for its item.
        return true;
    }
    struct Move {
        const domain::Object* object;
        KeptItem* kept;
        QTreeWidgetItem* to;
    };
    std::vector<Move> moves;
    std::unordered_map<const QTreeWidgetItem*, int> losses;
    for (const ObjectIdType& id : changes.changed) {
        const domain::Object* object = FindObject(id, &project);
        const auto kept = object != nullptr ? m_items.find(object) : m_items.end();
        // An object without an item or with an unchanged parent needs no move. Whether it ought to
        // have an item now is checked in KeepsItems.
        if (kept == m_items.end() || object->parent() == kept->second.parent) {
            continue;
        }
        const int folder = kept->second.folder;
        const domain::Object* parent = object->parent();
        const auto to = parent != nullptr ? m_items.find(parent) : m_items.end();
        // A parent the tree does not show (the root task) is the folder's top.
        QTreeWidgetItem* target = to != m_items.end() && to->second.folder == folder ? to->second.item
                                  : to == m_items.end() && parent != nullptr && parent->IsInvisible() && folder >= 0 &&
                                          static_cast<std::size_t>(folder) < m_folderItems.size()
                                      ? m_folderItems[static_cast<std::size_t>(folder)]
                                      : nullptr;
        QTreeWidgetItem* from = kept->second.item->parent();
        // The moves are only collected here, so a false leaves the tree as it was. losses works as
        // in PlaceItems: if both children of an item are outdented, the second count reaches 2 and
        // a rebuild follows. The last two tests keep an item out of its own branch, which would
        // otherwise happen when a parent and its child change places.
        if (target == nullptr || folder < 0 || from == nullptr || target->childCount() == 0 ||
            ++losses[from] >= from->childCount() || target == kept->second.item ||
            IsAncestorItem(*kept->second.item, *target)) {
            return false;
        }
        moves.push_back({object, &kept->second, target});
    }
    if (moves.empty()) {
        return true;
    }
    const QSignalBlocker blocker(m_tree);
    for (const Move& move : moves) {
        const ClassSet& classes = m_folders[static_cast<std::size_t>(move.kept->folder)].classes;
        QTreeWidgetItem* item = move.kept->item;
        // Taking an item out of the tree forgets which of its branch were open or selected.
        std::vector<std::pair<QTreeWidgetItem*, std::pair<bool, bool>>> states;
        // A work list instead of recursion; it starts with the moved item, so that item's own
        // state is recorded along with its branch.
        std::vector<QTreeWidgetItem*> pending{item};
        while (!pending.empty()) {
            QTreeWidgetItem* at = pending.back();
            pending.pop_back();
            states.push_back({at, {at->isExpanded(), at->isSelected()}});
            for (int i = 0; i < at->childCount(); ++i) {
                pending.push_back(at->child(i));
            }
        }
        const bool current = m_tree->currentItem() == item;
        // removeChild only detaches the item: it stays alive with its children, and the pointers
        // in m_items and states remain valid.
        item->parent()->removeChild(item);
        // Among the listed siblings before it whose items stand under the new parent already.
        int index = 0;
        for (const domain::Object* sibling : move.object->parent()->children()) {
            if (sibling == move.object) {
                break;
            }
            const auto it = m_items.find(sibling);
            // Siblings still waiting for their own move are not counted. With children X, Y, M,
            // where Y and M both arrive, moving M first counts just X and gives index 1; Y then
            // gets 1 as well and pushes M to 2.
            if (it != m_items.end() && IsListed(*sibling, classes) && it->second.item->parent() == move.to) {
                ++index;
            }
        }
        move.to->insertChild(index, item);
        // KeepsItems compares this with the object's parent, so the move must be recorded or it
        // would ask for a rebuild.
        move.kept->parent = move.object->parent();
        // The states can be restored only after the insertion, because an item outside a tree has
        // no view to be opened or selected in.
        for (const auto& [at, state] : states) {
            at->setExpanded(state.first);
            at->setSelected(state.second);
        }
        if (current) {
            m_tree->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        }
    }
    return true;
}

bool ProjectView::KeepsItems(const serialization::DiffStats& changes, domain::Project& project) const
{
    if (!m_itemsKept) {
        return false;
    }
    // Each folder lists the same objects at its top.
    const std::vector<Folder> folders = MakeFolders(project);
    // m_folderItems is read by the same index below, so the counts must agree first.
    if (folders.size() != m_folders.size()) {
        return false;
    }
    for (std::size_t f = 0; f < folders.size(); ++f) {
        // Compares the lists as they are now with the rows in the tree, which also catches a
        // changed order, such as a sorted list of resources, that no single object would reveal.
        if (!ListsInOrder(*m_folderItems[f], folders[f].objects, folders[f].classes, m_items)) {
            return false;
        }
    }
    // A changed object keeps its place, its shown children and its visibility; one the
    // tree does not show stays out of it.
    for (const ObjectIdType& id : changes.changed) {
        const domain::Object* object = FindObject(id, &project);
        if (object == nullptr) {
            return false;
        }
        const auto kept = m_items.find(object);
        if (kept == m_items.end()) {
            // A visible object of a listed class that has no item may belong in the tree now, for
            // example one that was invisible before. Finding its place is left to the rebuild.
            if (IsListed(*object, m_shownClasses)) {
                return false;
            }
            continue;
        }
        if (object->IsInvisible() || object->parent() != kept->second.parent) {
            return false;
        }
        // The project's item has folder -1: its rows are folders rather than its children, so
        // there is nothing to compare.
        if (kept->second.folder >= 0 &&
            !ListsInOrder(*kept->second.item, object->children(),
                          m_folders[static_cast<std::size_t>(kept->second.folder)].classes, m_items)) {
            return false;
        }
    }
    return true;
}

void ProjectView::RefreshItems(const std::unordered_set<const domain::Object*>& changed, bool usesChanged,
                               bool projectChanged)
{
    // Filtering the tree is costly, so it is repeated only if at least one text really changed.
    bool renamed = false;
    const bool filtered = !m_filterEdit->text().isEmpty();
    {
        const NameReadBatch names;
        for (auto& [object, kept] : m_items) {
            // A typed name is the object's own: only its change, or a text typed into its
            // item, can leave the item showing another. A generated one may read any object:
            // read now where the filter matches the texts, else once its item is shown.
            const bool own = changed.contains(object) || m_editedObjects.contains(object);
            if (own || (object->autoname() && filtered)) {
                kept.staleName = false;
                // ShowName stands on the left of the operator: the other way round, the first
                // renamed item would keep the rest from getting their names.
                renamed = ShowName(*kept.item, *object) || renamed;
            } else if (object->autoname()) {
                kept.staleName = true;
            }
            if (usesChanged) {
                const bool used = domain::IsUsedObject(object, m_usedObjects->Get());
                // The kept values are compared first, so that setIcon, which announces a change to
                // the view, runs only for items whose use has changed.
                if (used != kept.used) {
                    kept.used = used;
                    kept.item->setIcon(0, GetClassIcon(object->GetClassId(), used));
                }
            }
            // The default calendar and baseline are the project's choice.
            if (!projectChanged && !own) {
                continue;
            }
            const bool isDefault = object->IsDefault();
            if (isDefault != kept.isDefault) {
                kept.isDefault = isDefault;
                if (isDefault) {
                    QFont font = kept.item->font(0);
                    font.setWeight(QFont::Bold);
                    kept.item->setFont(0, font);
                } else {
                    // As a rebuilt item: no font of its own.
                    kept.item->setData(0, Qt::FontRole, QVariant());
                }
            }
        }
    }
    // The texts typed into these items were replaced by the objects' names in the loop above, so
    // nothing is left to correct.
    m_editedObjects.clear();
    if (renamed) {
        ApplyFilter();
    }
    // Follows the filter, which may have brought other rows into sight. The names marked stale
    // above are read here for these rows; the others wait until scrolling or opening shows them.
    RefreshShownNames();
}

void ProjectView::RefreshShownNames()
{
    if (m_items.empty()) {
        return;
    }
    // Marks the texts set below as the view's own and not typed by the user.
    const utils::ScopedValueRollback updating(m_updating, true);
    const NameReadBatch names;
    const int bottom = m_tree->viewport()->height();
    // Starts at the row in the top left corner and goes down over the visible rows until one
    // begins below the viewport. With a height of 200 and rows of 20 starting at 0, ten rows are
    // visited and the one at 200 ends the loop. In an empty tree itemAt gives null and nothing
    // happens.
    for (QTreeWidgetItem* item = m_tree->itemAt(0, 0); item != nullptr && m_tree->visualItemRect(item).top() < bottom;
         item = m_tree->itemBelow(item)) {
        const domain::Object* object = GetItemObject(*item);
        const auto kept = object != nullptr ? m_items.find(object) : m_items.end();
        // Folder items have no object and are passed over, as are rows whose name is current.
        if (kept == m_items.end() || kept->second.item != item || !kept->second.staleName) {
            continue;
        }
        kept->second.staleName = false;
        ShowName(*item, *object);
    }
}

void ProjectView::ApplyFilter()
{
    // Without a filter text the open and shut items stay as UpdateTree restored them. When the
    // user clears the text, OnFilterChanged calls FilterTree directly.
    if (!m_filterEdit->text().isEmpty()) {
        FilterTree(m_filterEdit->text());
    }
}

void ProjectView::FilterTree(const QString& text)
{
    // The filter opens and shuts items by the thousand: what follows an opened or shut item
    // (the names in sight, the actions) runs once afterwards, not once per item.
    const QSignalBlocker blocker(m_tree);
    FilterTreeWidget(*m_tree, text, -1);
    // The project item stays open, also where nothing matched.
    if (QTreeWidgetItem* top = m_tree->topLevelItem(0)) {
        top->setExpanded(true);
    }
}

void ProjectView::UpdateTree()
{
    const QSignalBlocker blocker(m_tree);
    // The state is read from the old rows, so it must be stored before the tree is cleared;
    // Restore below applies it to the new ones.
    m_stateManager->Store();
    // Nothing is drawn until the tree is whole: selecting would otherwise lay it out early.
    m_tree->setUpdatesEnabled(false);
    // The pointer does not own the tree: its deleter only switches updates on again, and so does
    // this on every way out, including the early returns below.
    const std::unique_ptr<QTreeWidget, void (*)(QTreeWidget*)> updates(
        m_tree, [](QTreeWidget* tree) { tree->setUpdatesEnabled(true); });
    // The maps are emptied before clear() deletes the items to which they point.
    ForgetItems();
    m_tree->clear();
    domain::Project* project = GetProject();
    if (project == nullptr) {
        return;
    }
    // The items are built detached and inserted at once: an attached item announces each
    // insertion and each of its changes to the view. Expansion and selection need the view,
    // so they follow the insertion, in one pass each.
    BuiltItems built;
    // Owns the detached tree until it is handed over, so an exception while it is built frees the
    // items.
    std::unique_ptr<QTreeWidgetItem> projectItem;
    {
        const NameReadBatch names;
        // The set holds the project's class alone, so the recursion does not list the calendars,
        // tasks and other children here; the folders do that. The index -1 says that the item
        // belongs to no folder.
        projectItem.reset(MakeObjectItem(nullptr, *project, ClassSet{domain::Project::GetStaticClassId()}, -1, built));
        if (projectItem == nullptr) {
            return;
        }
        m_folders = MakeFolders(*project);
        for (std::size_t f = 0; f < m_folders.size(); ++f) {
            AddFolderItem(*projectItem, m_folders[f], static_cast<int>(f), built);
            m_shownClasses.insert(m_folders[f].classes.begin(), m_folders[f].classes.end());
        }
    }
    // The tree takes ownership here, and release() then keeps the pointer from deleting the item
    // as well.
    m_tree->addTopLevelItem(projectItem.get());
    QTreeWidgetItem* top = projectItem.release();
    // Sorting needs an item that is in a tree. It orders just the folders by their translated
    // names; the objects below keep their child order, which ListsInOrder expects. m_folderItems
    // is not sorted along, so its indexes still fit m_folders.
    top->sortChildren(0, Qt::AscendingOrder);
    // Everything with children is opened first, and Restore then has the last word, so an item
    // without a stored state starts open.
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
    // Comes after Restore, whose stored state must not leave the project's item shut.
    top->setExpanded(true);
    ApplyFilter();
    // Set last, so that the early returns above leave it false and UpdateChanged does not try to
    // patch an incomplete tree.
    m_itemsKept = true;
}

namespace {

// The pointers are converted one by one to the base class, in the same order; vectors of different
// pointer types cannot be assigned to each other.
template <class T>
std::vector<domain::Object*> AsObjects(const std::vector<T*>& objects)
{
    return std::vector<domain::Object*>(objects.begin(), objects.end());
}

}  // namespace

std::vector<ProjectView::Folder> ProjectView::MakeFolders(domain::Project& project) const
{
    // Without settings the folders that depend on them are empty but still present, so the number
    // and order of the folders is the same in each call. PlaceItems and KeepsItems rely on this
    // when they use one index for old and new folders.
    const presentation::MapViewSettings* mapSettings = m_settings != nullptr ? m_settings->mapViewSettings() : nullptr;
    const ClassIdType datasets[] = {presentation::Report::GetStaticClassId(),
                                    presentation::MassCurve::GetStaticClassId(),
                                    presentation::Chart::GetStaticClassId()};
    const auto folder = [](const ClassIdType& classId, std::vector<domain::Object*> objects,
                           std::initializer_list<ClassIdType> extraClasses) {
        // The objects are the folder's top rows, while the classes decide what may appear at any
        // depth below it.
        Folder made{classId, std::move(objects), ClassSet(extraClasses.begin(), extraClasses.end())};
        made.classes.insert(classId);
        return made;
    };
    std::vector<Folder> folders;
    folders.reserve(11);
    folders.push_back(folder(domain::Calendar::GetStaticClassId(), AsObjects(project.GetCalendars()), {}));
    folders.push_back(folder(domain::Resource::GetStaticClassId(), AsObjects(project.GetResources()), {}));
    folders.push_back(folder(domain::HaulResource::GetStaticClassId(), AsObjects(project.GetHaulResources()), {}));
    folders.push_back(folder(domain::Material::GetStaticClassId(), AsObjects(project.GetMaterials()), {}));
    folders.push_back(folder(presentation::LocationLayout::GetStaticClassId(),
                             GetChildrenOfClasses(m_settings, {presentation::LocationLayout::GetStaticClassId()}), {}));
    folders.push_back(folder(presentation::Filter::GetStaticClassId(),
                             GetChildrenOfClasses(m_settings, {presentation::Filter::GetStaticClassId()}), {}));
    // This folder's own id gives it a title but is not the class of the objects looked for; those
    // are the three dataset classes, mixed in child order.
    folders.push_back(folder(DatasetClassId, GetChildrenOfClasses(m_settings, {datasets[0], datasets[1], datasets[2]}),
                             {datasets[0], datasets[1], datasets[2]}));
    folders.push_back(folder(domain::Task::GetStaticClassId(),
                             GetChildrenOfClasses(project.rootTask(), {domain::Task::GetStaticClassId()}), {}));
    // Intersections and usage breaks are missing from the top list but are in the class set:
    // directly below the root location they are not listed, below a listed location they are.
    folders.push_back(folder(domain::Location::GetStaticClassId(),
                             GetChildrenOfClasses(project.rootLocation(), {domain::Location::GetStaticClassId()}),
                             {domain::Intersection::GetStaticClassId(), domain::UsageBreak::GetStaticClassId()}));
    // The three map classes are named twice, once to pick the top rows and once so that IsListed
    // accepts them.
    folders.push_back(folder(presentation::Map::GetStaticClassId(),
                             GetChildrenOfClasses(mapSettings, {presentation::Map::GetStaticClassId(),
                                                                presentation::WmsMap::GetStaticClassId(),
                                                                presentation::TileMap::GetStaticClassId()}),
                             {presentation::WmsMap::GetStaticClassId(), presentation::TileMap::GetStaticClassId()}));
    folders.push_back(folder(domain::Baseline::GetStaticClassId(), AsObjects(project.GetBaselines()), {}));
    return folders;
}

void ProjectView::AddFolderItem(QTreeWidgetItem& parent, const Folder& folder, int index, BuiltItems& built)
{
    auto* item = new QTreeWidgetItem(&parent);
    item->setText(0, GetClassName(folder.classId, true));
    // No object id is set, which makes GetItemObject return null for this item.
    item->setData(0, kClassIdRole, ToQUuid(folder.classId));
    item->setIcon(0, gui::MakeIcon(QStringLiteral("folder.png")));
    for (domain::Object* object : folder.objects) {
        MakeObjectItem(item, *object, folder.classes, index, built);
    }
    // An empty folder is shown too, but there is nothing in it to open.
    if (item->childCount() > 0) {
        built.expanded.push_back(item);
    }
    // Added for empty folders as well, once for each call and in the order of m_folders, so that
    // the same index fits both lists.
    m_folderItems.push_back(item);
}

QTreeWidgetItem* ProjectView::MakeObjectItem(QTreeWidgetItem* parent, domain::Object& object, const ClassSet& classes,
                                             int folder, BuiltItems& built)
{
    // An unlisted object ends the recursion, so its children are not shown either, even those of a
    // listed class.
    if (!IsListed(object, classes)) {
        return nullptr;
    }
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, QString::fromStdString(object.GetName()));
    item->setData(0, kClassIdRole, ToQUuid(object.GetClassId()));
    item->setData(0, kObjectIdRole, ToQUuid(object.GetObjectId()));
    // Records what the item shows. UpdateChanged later compares these values with the object and
    // touches only the items that differ.
    KeptItem& kept = m_items[&object];
    kept.item = item;
    kept.parent = object.parent();
    kept.folder = folder;
    kept.used = domain::IsUsedObject(&object, m_usedObjects->Get());
    kept.isDefault = object.IsDefault();
    item->setIcon(0, GetClassIcon(object.GetClassId(), kept.used));
    // Folder items do not get this flag, so only objects can be renamed in the tree.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (kept.isDefault) {
        QFont font = item->font(0);
        font.setWeight(QFont::Bold);
        item->setFont(0, font);
    }
    if (IsSelected(&object)) {
        built.selected.push_back(item);
        // With several objects selected there is no single one to make current, and the built tree
        // starts without a current item.
        if (GetSelection().size() == 1) {
            built.current = item;
        }
    }
    // The children get the same folder index and class set, so a whole branch belongs to one
    // folder; MoveItems rebuilds when an object would change folders.
    for (domain::Object* child : object.children()) {
        MakeObjectItem(item, *child, classes, folder, built);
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
    // The actions are shared by the views, so an inactive view leaves them to the active one.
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
    // Of several objects just the first in the set is shown, and the selection is reduced to it.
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
            // Called without selection flags, this may select the item too, unlike the calls with
            // NoUpdate during an update.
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
    // collapseAll also shuts the project's item; opening depth 0 again shows the folders, each of
    // them shut.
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
        // The objects come from GetItemObject, which returns them as non-const, so the cast only
        // undoes the const that GetShownObjects added.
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
    // Rows inside shut items count as well; the test is whether the object has an item, not
    // whether it is in sight.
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
    if (!text.isEmpty()) {
        // The filter matches the texts: every generated name is read first.
        const utils::ScopedValueRollback updating(m_updating, true);
        const NameReadBatch names;
        for (auto& [object, kept] : m_items) {
            if (kept.staleName) {
                kept.staleName = false;
                ShowName(*kept.item, *object);
            }
        }
    }
    // Runs for an empty text as well, so that clearing the field lifts the filter.
    FilterTree(text);
    // The filter has changed which rows are in sight, and their stale names are read only now.
    RefreshShownNames();
    UpdateActions();
}

void ProjectView::OnItemSelectionChanged()
{
    // True while OnSelectionChanged below marks items one at a time; each step would otherwise
    // pass a half-finished selection on to SetSelection.
    if (m_selecting) {
        return;
    }
    const utils::ScopedValueRollback selecting(m_selecting, true);
    ObjectSet objects;
    for (const QTreeWidgetItem* item : m_tree->selectedItems()) {
        // Selected folders have no object and do not enter the view's selection.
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
    // Set before the test of m_selecting, so that the action follows a selection made in the tree
    // itself as well as one from elsewhere. This view cannot be its own target.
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
        // Deselecting goes first, so an object in both sets ends up selected. Items in neither
        // set, folders among them, stay as they are.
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
    // Tested again because the active view may have changed since the action was enabled.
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
    // Shutting an item moves the rows below it up, and their names may still be stale.
    RefreshShownNames();
    UpdateActions();
}

QPoint ProjectView::GetContextMenuPosition() const
{
    const QTreeWidgetItem* current = m_tree->currentItem();
    if (current == nullptr) {
        return QPoint(0, 0);
    }
    // The item's rectangle is in viewport coordinates, so its corner is converted to those of this
    // widget. A current item scrolled out of sight gives a point outside the visible part.
    return m_tree->viewport()->mapTo(this, m_tree->visualItemRect(current).bottomRight());
}

}  // namespace mw::gui

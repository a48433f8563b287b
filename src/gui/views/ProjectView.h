#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QPersistentModelIndex>

#include "gui/views/View.h"

class QAction;
class QLineEdit;
class QModelIndex;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace mw::domain {
class Project;
class UsedObjectSet;
}

namespace mw::presentation {
class Settings;
}

namespace mw::gui {

class ItemViewStateManager;

/// The project explorer: the project's objects in eleven folders under the project item,
/// rebuilt in full on a refresh that adds, removes or moves what it lists and otherwise
/// read again in place, with a filter field and the selection kept in step with
/// the other views. Objects are renamed in place, moved by drag and drop, created from a
/// folder's context menu, opened by double-click and removed with the Delete key. Not a
/// document view; the main window keeps one.
class ProjectView : public View {
    Q_OBJECT

public:
    explicit ProjectView(QWidget* parent);
    ~ProjectView() override;

    QTreeWidget* GetTree() const { return m_tree; }
    QLineEdit* GetFilterEdit() const { return m_filterEdit; }
    QAction* GetShowInViewAction() const { return m_showInViewAction; }

    /// The object of the nearest ancestor of the item that has one; fails "no object" when
    /// none has.
    domain::Object& GetParentItemObject(const QTreeWidgetItem& item) const;
    /// The object the item names; null for folders and for objects that are gone.
    domain::Object* GetItemObject(const QTreeWidgetItem& item) const;
    static ClassIdType GetItemClassId(const QTreeWidgetItem& item);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void UpdateContents() override;
    const presentation::ViewSettings* GetViewSettings() const override;
    presentation::ViewSettings* GetViewSettings() override;
    void UpdateActions() override;
    /// Selects the first of the objects, makes it current and scrolls to it.
    void ShowObjects(const ObjectSet& objects) override;
    void ExpandAll() override;
    /// Collapses everything but the project item, so the folders stay in sight.
    void CollapseAll() override;
    void Expand() override;
    void Collapse() override;
    ObjectSet GetSelectableObjects() const override;
    std::unordered_set<const domain::Object*> GetShownObjects() const override;
    bool CanShowObject(const domain::Object& object) const override;
    std::unordered_map<ClassIdType, std::vector<domain::Object*>, serialization::ObjectIdHash>
    GetSelectionByClass() const override;
    void OnSelectionChanged(const ObjectSet& selection, const ObjectSet& previous) override;
    void AddContextMenuActions(QMenu& menu, Table* table) override;
    QPoint GetContextMenuPosition() const override;

protected:
    /// Reads the names and looks of the items again when the changes leave every item where
    /// it is: nothing created or destroyed, no shown object moved, hidden or shown.
    bool UpdateChanged(const serialization::DiffStats& changes) override;

private:
    /// What a rebuild leaves for after the insertion: the items to open, the selected
    /// items and the current one.
    struct BuiltItems {
        std::vector<QTreeWidgetItem*> expanded;
        std::vector<QTreeWidgetItem*> selected;
        QTreeWidgetItem* current = nullptr;
    };

    using ClassSet = std::unordered_set<ClassIdType, serialization::ObjectIdHash>;
    /// One folder of the tree: its class, the objects it lists at the top and the classes
    /// shown below them.
    struct Folder {
        ClassIdType classId;
        std::vector<domain::Object*> objects;
        ClassSet classes;
    };
    /// An object's item as the last rebuild made it, with what its look was made from.
    struct KeptItem {
        QTreeWidgetItem* item = nullptr;
        const domain::Object* parent = nullptr;
        /// The folder the item is in; -1 for the project item.
        int folder = -1;
        bool used = false;
        bool isDefault = false;
        /// A generated name not read since the last commit: read when the item is shown.
        bool staleName = false;
    };

    void UpdateTree();
    std::vector<Folder> MakeFolders(domain::Project& project) const;
    /// Removes the items of destroyed leaves and adds those of created ones where a rebuild
    /// puts them; false, with the tree as it was, where only a rebuild can tell.
    bool PlaceItems(const serialization::DiffStats& changes, domain::Project& project);
    /// Whether every item stays where it is after the changes.
    /// Moves the items of the changed objects that have another parent now under their new
    /// parent's item; false where the tree must be built anew.
    bool MoveItems(const serialization::DiffStats& changes, domain::Project& project);
    bool KeepsItems(const serialization::DiffStats& changes, domain::Project& project) const;
    /// Texts, icons and fonts of the kept items from their objects again; a typed name is
    /// read again only for the `changed` objects and those whose item text was edited. The
    /// icons are read again only when `usesChanged` (the used objects were found again), the
    /// fonts of the items other than the changed ones only when the project changed.
    void RefreshItems(const std::unordered_set<const domain::Object*>& changed, bool usesChanged,
                      bool projectChanged);
    /// The stale generated names of the items in the tree's viewport read again.
    void RefreshShownNames();
    /// The filter field's text applied to the tree; an empty text leaves it as it is.
    void ApplyFilter();
    /// Shows the items that match the text with their ancestors, open, and hides the rest.
    void FilterTree(const QString& text);
    void ForgetItems();
    /// The object's item with its children under `parent` (null: a detached item), or null
    /// when the object is invisible or of none of the classes.
    QTreeWidgetItem* MakeObjectItem(QTreeWidgetItem* parent, domain::Object& object, const ClassSet& classes,
                                    int folder, BuiltItems& built);
    void AddFolderItem(QTreeWidgetItem& parent, const Folder& folder, int index, BuiltItems& built);
    void SetCurrentObject(const domain::Object* object);
    /// Every item of the tree, depth first.
    std::vector<QTreeWidgetItem*> GetAllItems() const;

    void OnFilterChanged(const QString& text);
    void OnItemSelectionChanged();
    void OnShowInView();
    void OnItemCollapsed(QTreeWidgetItem* item);
    // Editing.
    void OnItemDoubleClicked(QTreeWidgetItem* item);
    void OnItemChanged(QTreeWidgetItem* item);
    void OnRowsInserted(const QModelIndex& parent, int first, int last);
    void ApplyDrop(const QModelIndex& parent, int first, int last);

    QTreeWidget* m_tree;
    QLineEdit* m_filterEdit;
    presentation::Settings* m_settings = nullptr;
    bool m_updating = false;
    ItemViewStateManager* m_stateManager;
    std::unique_ptr<domain::UsedObjectSet> m_usedObjects;
    /// The folders and object items of the last rebuild; empty once anything else changed
    /// the tree's rows.
    std::vector<Folder> m_folders;
    std::vector<QTreeWidgetItem*> m_folderItems;
    std::unordered_map<const domain::Object*, KeptItem> m_items;
    /// Every class that any folder shows.
    ClassSet m_shownClasses;
    /// Objects whose item text was typed since the kept items were last read.
    std::unordered_set<const domain::Object*> m_editedObjects;
    bool m_itemsKept = false;
    bool m_selecting = false;
    QAction* m_showInViewAction;
    /// A click on a selected item renames it in place once no double click can follow it;
    /// a double click ends that wait, so that it only opens the object's dialog.
    QTimer* m_renameTimer;
    QPersistentModelIndex m_clickedIndex;
    /// The press was a plain left press on a selected item.
    bool m_pressedSelected = false;
    /// Between a double click and the release that ends it.
    bool m_doubleClicked = false;
};

}  // namespace mw::gui

#pragma once

#include <unordered_set>
#include <vector>

#include <QString>
#include <QWidget>

#include "gui/foundation/KernelWidgetBase.h"
#include "signals/Signal.h"

class QAction;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QVariant;

namespace mw::domain {
class Object;
}

namespace mw::gui {

class ItemViewStateManager;
class View;

/// The "Properties" pane: the properties of a set of objects as a tree grouped by category,
/// with a filter and custom properties. An edit sets the property on every shown object in
/// one transaction. The shown objects are not owned and must outlive the next SetObjects.
class PropertyWidget : public KernelWidgetBase<QWidget>, public signals::Observer {
    Q_OBJECT

public:
    /// `stateKey`: the settings group of the tree's expansion and scroll state.
    PropertyWidget(const QString& stateKey, QWidget* parent);
    explicit PropertyWidget(QWidget* parent);
    ~PropertyWidget() override;

    /// Shows `objects` (copied); with none and a view, the view's settings object.
    void SetObjects(View* view, const std::unordered_set<domain::Object*>& objects);
    void Update() override;
    /// Focuses the tree and selects the row of the named property.
    void SelectProperty(const QString& name);
    void SetHeaderVisible(bool visible);
    void SetModifyObjectVisible(bool visible);
    void SetCategoriesExpanded(bool expanded);

    /// The object dialog's pane rebuilds itself after its own changes.
    bool m_autoUpdate = false;

private:
    void OnFilterTextChanged();
    void OnCollapseAll();
    void OnModifyObject();
    void OnCreateCustomProperty();
    void OnDeleteCustomProperty();
    void OnItemSelectionChanged();
    void OnItemChanged(QTreeWidgetItem* item, int column);
    /// Whether the tasks among `objects` may go under the task `value` names: refused or asked
    /// about under `title` before anything changes (ConfirmTaskParents).
    bool ConfirmNewTaskParent(const std::vector<domain::Object*>& objects, const QVariant& value,
                              const QString& title);

    std::unordered_set<domain::Object*> m_objects;
    QTreeWidget* m_tree = nullptr;
    QLineEdit* m_filter = nullptr;
    bool m_updating = false;
    QAction* m_createAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_modifyAction = nullptr;
    QLabel* m_iconLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    View* m_view = nullptr;
    ItemViewStateManager* m_stateManager = nullptr;
};

}  // namespace mw::gui

#pragma once

#include <utility>
#include <vector>

#include <QWidget>

#include "gui/foundation/KernelWidgetBase.h"
#include "gui/foundation/PaneCommands.h"
#include "gui/foundation/ViewTypes.h"
#include "serialization/Types.h"

class QAction;
class QPoint;
class QTreeWidget;

namespace mw::domain {
class Haul;
}
namespace mw::presentation {
class Filter;
}

namespace mw::gui {

/// The hauls of a set of objects as a tree: the tasks at one end, under each the tasks at
/// the other end, under each pair its hauls, with sums on the group rows. Grouped by
/// destination when only fill tasks are given, else by source. As a page of a task's dialog
/// (`standalone`) it refreshes itself; as the main window's Hauls pane it follows SetObjects.
class HaulWidget : public KernelWidgetBase<QWidget>, public PaneCommandTarget {
    Q_OBJECT

public:
    /// More selected tasks than this show a warning row instead of their hauls.
    static constexpr std::size_t kMaximumTasks = 20;

    HaulWidget(domain::Object* object, bool standalone, QWidget* parent);
    /// The pane, with no object.
    explicit HaulWidget(QWidget* parent);
    ~HaulWidget() override;

    /// The objects whose hauls are shown, and the filter their tasks' hauls must pass (null:
    /// the default filter); the tree follows on the next pass of the event loop.
    void SetObjects(const ObjectSet& objects, const presentation::Filter* filter);
    const ObjectSet& GetObjects() const { return m_objects; }
    const presentation::Filter* GetFilter() const { return m_filter; }
    QTreeWidget* GetTree() const { return m_tree; }
    bool IsSourceView() const { return m_sourceView; }

    void Update() override;

    /// The hauls of the selected rows, those under a selected group row included, in the
    /// tree's order.
    std::vector<domain::Haul*> GetSelectedHauls() const;
    /// Deletes the selected hauls (asking first where the removal does); nothing without one.
    void DeleteSelected();
    /// Opens the property dialog of the first selected haul; nothing without one.
    void ShowSelectedProperties();
    void SelectAll();
    void ClearSelection();

    /// As the pane: Select all, Deselect, Delete and Properties act on its rows; it takes no
    /// Cut, Copy, Duplicate or Rename, which would reach the tasks behind the hauls.
    bool CanRunPaneCommand(PaneCommand command) const override;
    void RunPaneCommand(PaneCommand command) override;

private:
    void OnContextMenu(const QPoint& position);
    void OnSelectionChanged();
    void SetHeaderLabels();
    /// Notes the ids of m_objects while they are sure to live.
    void KeepIds();

    ObjectSet m_objects;
    /// m_objects with their ids: an object destroyed before the next Update is left out then.
    std::vector<std::pair<domain::Object*, serialization::ObjectIdType>> m_objectIds;
    const presentation::Filter* m_filter = nullptr;
    QTreeWidget* m_tree = nullptr;
    QAction* m_deleteAction = nullptr;
    bool m_standalone = false;
    bool m_sourceView = true;
};

}  // namespace mw::gui

#pragma once

#include <QWidget>

#include "gui/foundation/KernelWidgetBase.h"

class QAction;
class QModelIndex;
class QTreeWidget;
class QTreeWidgetItem;

namespace mw::presentation {
class LocationLayout;
}

namespace mw::gui {

/// The layout of locations along one station axis: the main layouts of a root layout in
/// axis order, each with its side layouts by station. Adds main or side layouts (the target
/// follows the first selected row), generates side layouts from the intersections, removes
/// layouts, edits scale, station and stack station, and reorders and regroups by moving rows
/// within the tree. Each change is one step. Does not take ownership.
class LocationLayoutWidget : public KernelWidgetBase<QWidget> {
    Q_OBJECT

public:
    LocationLayoutWidget(presentation::LocationLayout& layout, QWidget* parent);

    /// Rebuilds the tree.
    void Update() override;
    /// Adds the row of `config`, and of a main layout its side layouts, under `parentItem`.
    void Add(QTreeWidgetItem* parentItem, const presentation::LocationLayout* config);
    bool CanInsertSideLocations() const;

    QTreeWidget& GetTree() const { return *m_tree; }
    QAction& GetAddAction() const { return *m_addAction; }
    QAction& GetInsertSideAction() const { return *m_insertSideAction; }
    QAction& GetRemoveAction() const { return *m_removeAction; }

private:
    void UpdateActions();
    void OnAddLocations();
    void OnInsertSideLocations();
    void OnRemoveLocations();
    void OnItemDoubleClicked(QTreeWidgetItem* item, int column);
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void OnContextMenu(const QPoint& position);
    void OnRowsInserted(const QModelIndex& parent, int first, int last);

    presentation::LocationLayout* m_layout;
    QTreeWidget* m_tree;
    QAction* m_addAction;
    QAction* m_insertSideAction;
    QAction* m_removeAction;
    bool m_updating = false;
};

}  // namespace mw::gui

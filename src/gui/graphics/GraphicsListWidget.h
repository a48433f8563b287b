#pragma once

#include <unordered_set>

#include <QPointer>
#include <QWidget>

#include "gui/foundation/CommandPane.h"

class QModelIndex;
class QTreeWidget;
class QTreeWidgetItem;

namespace mw::domain {
class Object;
}
namespace mw::presentation {
class ViewSettings;
}

namespace mw::gui {

class ItemViewStateManager;
class View;

/// The drawn objects of one view, top of the z-order first, with name, colour, visibility
/// and lock; they can be shown, hidden, locked, reordered (buttons or drag and drop),
/// renamed, recoloured, deleted and opened, each change in its own step. The main window's
/// pane follows the active view; the form bound to one view rebuilds itself after each edit.
/// Rows carry object references only, read back from the row by every command. With the
/// focus in it, the window's object commands act on its selected rows.
class GraphicsListWidget : public QWidget, public CommandPane {
    Q_OBJECT

public:
    using ObjectSet = std::unordered_set<domain::Object*>;

    /// Without a view: the owner drives it with Update and SelectObjects.
    explicit GraphicsListWidget(QWidget* parent);
    /// Bound to the view; fills itself once the event loop runs and after each edit.
    GraphicsListWidget(View& view, QWidget* parent);
    ~GraphicsListWidget() override;

    /// Rebuilds the list for the view (may be null: an empty, disabled list).
    void Update(View* view);
    /// Selects exactly the rows of the objects, without reporting it back.
    void SelectObjects(const ObjectSet& objects);
    /// The live objects of the selected rows.
    ObjectSet GetSelectedObjects() const;

    QTreeWidget* GetTree() const { return m_tree; }

    bool IsPaneCommandEnabled(PaneCommand command) const override;
    void RunPaneCommand(PaneCommand command) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Show(bool visible);
    void Lock(bool locked);
    void BringForward();
    void SendBackward();
    void Delete();
    void Toggle(const QModelIndex& index, bool value);
    void Edit(QTreeWidgetItem* item, int column);
    void Reorder(int first, int last);
    void OpenDialog(QTreeWidgetItem* item);
    void ShowContextMenu();
    /// Rebuilds the bound form once the current event is done.
    void RefreshAfterEdit();
    /// The row's object; null for the "Background" row.
    domain::Object* GetRowObject(const QTreeWidgetItem* item) const;

    QTreeWidget* m_tree = nullptr;
    /// Guarded: the pane outlives the views it follows.
    QPointer<View> m_view;
    presentation::ViewSettings* m_settings = nullptr;
    bool m_updating = false;
    ItemViewStateManager* m_stateManager = nullptr;
    bool m_scrollToCurrent = false;
    bool m_autoRefresh = false;
};

}  // namespace mw::gui

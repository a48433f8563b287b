#pragma once

#include "gui/graphics/GraphicalView.h"
#include "gui/tables/KernelTableWidget.h"

namespace mw::gui {

/// The grid side of a graphical view: a table that fills nothing itself and hands every
/// edit, key, header and selection event to the grid hooks of its view, which rebuilds it.
/// Made by the view only, as its Qt child.
class GraphicalView::Table : public KernelTableWidget {
    Q_OBJECT

public:
    explicit Table(GraphicalView& view);
    ~Table() override;

    GraphicalView& GetView() const { return m_view; }
    /// Between BeginUpdate and EndUpdate.
    bool IsUpdating() const { return m_updating; }
    /// Whether moving down from the last row appends a row (on at first).
    void SetNewEntryRow(bool on) { m_newRow = on; }

    void BeginUpdate() override;
    void EndUpdate() override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    /// Empty: the view drives every rebuild.
    void Update() override;
    void OnDeletePressed() override;
    void OnItemChanged(int row, int column) override;
    void OnItemRangeChanged(int top, int bottom, int left, int right) override;
    void OnInsertPressed(int row) override;
    bool IsEntryRow(int row) const override;

private:
    GraphicalView& m_view;
    bool m_updating = false;
};

}  // namespace mw::gui

#pragma once

#include "gui/graphics/GraphicalView.h"
#include "gui/tables/TableWidget.h"

namespace mw::gui {

/// Stand-in: the grid side of a graphical view, a plain table until its rows, editing and
/// find and replace are built.
class GraphicalView::Table : public TableWidget {
public:
    explicit Table(GraphicalView& view) : TableWidget(&view), m_view(view) {}

    GraphicalView& GetView() const { return m_view; }

private:
    GraphicalView& m_view;
};

}  // namespace mw::gui

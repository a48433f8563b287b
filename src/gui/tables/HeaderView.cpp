#include "gui/tables/HeaderView.h"

#include "gui/tables/TableWidget.h"

namespace mw::gui {

HeaderView::HeaderView(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent)
{
    connect(this, &QHeaderView::sectionResized, this,
            [this](int logicalIndex, int, int) { m_resizedSection = logicalIndex; });
}

void HeaderView::mousePressEvent(QMouseEvent* event)
{
    QHeaderView::mousePressEvent(event);
    m_resizedSection = -1;
}

void HeaderView::mouseReleaseEvent(QMouseEvent* event)
{
    QHeaderView::mouseReleaseEvent(event);
    if (m_resizedSection == -1) {
        return;
    }
    const int section = m_resizedSection;
    m_resizedSection = -1;
    if (auto* table = qobject_cast<TableWidget*>(parentWidget())) {
        if (orientation() == Qt::Vertical) {
            Q_EMIT table->RowResizeEnded(section);
        } else {
            Q_EMIT table->ColumnResizeEnded(section);
        }
    }
}

}  // namespace mw::gui

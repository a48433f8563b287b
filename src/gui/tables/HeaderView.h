#pragma once

#include <QHeaderView>

namespace mw::gui {

/// The headers of the table widget: one signal per finished resize drag and plain section
/// painting for printouts. Has no meta-object of its own.
class HeaderView : public QHeaderView {
public:
    HeaderView(Qt::Orientation orientation, QWidget* parent);

    /// The protected section painter, for printing.
    void PaintSection(QPainter* painter, const QRect& rect, int section) const { paintSection(painter, rect, section); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    /// Emits the table's RowResizeEnded or ColumnResizeEnded once per drag.
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_resizedSection = -1;
};

}  // namespace mw::gui

#include "dock/DropIndicatorOverlay.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QRubberBand>
#include <QSizeF>

#include "dock/DropArea.h"
#include "dock/Frame.h"

namespace mw::dock {

namespace {
constexpr int kIndicatorSize = 40;
constexpr int kSpacing = 10;
constexpr double kTwoThirds = 0.6666666666666666;
}  // namespace

DropIndicatorOverlay::DropIndicatorOverlay(DropArea* parent) : QWidget(parent), m_dropArea(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowOpacity(kTwoThirds);
    for (int position = DROP_AREA_LEFT; position <= DROP_FRAME_TAB; ++position) {
        m_indicators.at(position - 1) = CreateIndicator(static_cast<DropPosition>(position));
    }
    m_rubberBand = new QRubberBand(QRubberBand::Rectangle, this);
}

Frame* DropIndicatorOverlay::GetTargetFrame() const
{
    return m_targetFrame;
}

QLabel* DropIndicatorOverlay::CreateIndicator(DropPosition position)
{
    const QPalette& colours = palette();
    const QPalette::ColorGroup group = colours.currentColorGroup();
    QPixmap pixmap(kIndicatorSize, kIndicatorSize);
    pixmap.fill(colours.color(group, QPalette::Window));
    {
        QPainter painter(&pixmap);
        painter.setPen(colours.color(group, QPalette::Mid));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(0, 0, 39, 39));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.brush(group, QPalette::Base));
        painter.drawRoundedRect(QRectF(4, 4, 32, 32), 2, 2, Qt::AbsoluteSize);

        QRectF target(8, 8, 24, 24);
        QPolygonF arrow;
        switch (position) {
        case DROP_AREA_LEFT:
        case DROP_FRAME_LEFT:
            target = QRectF(8, 8, 12, 24);
            arrow = QPolygonF({QPointF(26, 20), QPointF(31, 15), QPointF(31, 25)});
            break;
        case DROP_AREA_RIGHT:
        case DROP_FRAME_RIGHT:
            target = QRectF(20, 8, 12, 24);
            arrow = QPolygonF({QPointF(14, 20), QPointF(9, 25), QPointF(9, 15)});
            break;
        case DROP_AREA_TOP:
        case DROP_FRAME_TOP:
            target = QRectF(8, 8, 24, 12);
            arrow = QPolygonF({QPointF(20, 26), QPointF(25, 31), QPointF(15, 31)});
            break;
        case DROP_AREA_BOTTOM:
        case DROP_FRAME_BOTTOM:
            target = QRectF(8, 20, 24, 12);
            arrow = QPolygonF({QPointF(20, 14), QPointF(15, 9), QPointF(25, 9)});
            break;
        default:
            break;
        }
        painter.setPen(colours.color(group, QPalette::Highlight));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(target.adjusted(0, 0, -1, -1));
        painter.setPen(QPen(colours.brush(group, QPalette::Highlight), 3, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
        painter.drawLine(target.topLeft() + QPointF(0, 1), target.topRight() + QPointF(0, 1));
        if (!arrow.isEmpty()) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawPolygon(arrow, Qt::OddEvenFill);
        }
    }
    auto* label = new QLabel(this);
    label->setPixmap(pixmap);
    // The label takes the size of its picture, so that hit tests hold before it is first shown.
    label->adjustSize();
    return label;
}

void DropIndicatorOverlay::PlaceIndicators()
{
    setGeometry(QRect(m_dropArea->mapToGlobal(QPoint(0, 0)), m_dropArea->size()));
    const int width = this->width();
    const int height = this->height();
    const auto place = [](QLabel* label, int x, int y) { label->move(x, y); };
    QLabel* left = GetIndicator(DROP_AREA_LEFT);
    QLabel* right = GetIndicator(DROP_AREA_RIGHT);
    QLabel* top = GetIndicator(DROP_AREA_TOP);
    QLabel* bottom = GetIndicator(DROP_AREA_BOTTOM);
    place(left, kSpacing, height / 2 - left->height() / 2);
    place(right, width - right->width() - kSpacing, height / 2 - right->height() / 2);
    place(top, width / 2 - top->width() / 2, kSpacing);
    place(bottom, width / 2 - bottom->width() / 2, height - bottom->height() - kSpacing);

    QRect band(0, 0, width, height);
    if (m_targetFrame) {
        const QPoint c = mapFromGlobal(m_targetFrame->mapToGlobal(m_targetFrame->rect().center()));
        QLabel* centre = GetIndicator(DROP_FRAME_TAB);
        const int w9 = centre->width();
        const int h9 = centre->height();
        QLabel* armLeft = GetIndicator(DROP_FRAME_LEFT);
        QLabel* armRight = GetIndicator(DROP_FRAME_RIGHT);
        QLabel* armTop = GetIndicator(DROP_FRAME_TOP);
        QLabel* armBottom = GetIndicator(DROP_FRAME_BOTTOM);
        place(centre, c.x() - w9 / 2, c.y() - h9 / 2);
        place(armLeft, c.x() - armLeft->width() - w9 / 2 - kSpacing, c.y() - armLeft->height() / 2);
        place(armRight, c.x() + w9 / 2 + kSpacing, c.y() - armRight->height() / 2);
        place(armTop, c.x() - armTop->width() / 2, c.y() - armTop->height() - h9 / 2 - kSpacing);
        place(armBottom, c.x() - armBottom->width() / 2, c.y() + h9 / 2 + kSpacing);
        if (m_position >= DROP_FRAME_LEFT && m_position <= DROP_FRAME_TAB) {
            band = QRect(mapFromGlobal(m_targetFrame->mapToGlobal(QPoint(0, 0))), m_targetFrame->size());
        }
    }
    const QSize size = m_draggedSize.boundedTo((QSizeF(band.size()) * kTwoThirds).toSize());
    switch (m_position) {
    case DROP_AREA_LEFT:
    case DROP_FRAME_LEFT:
        band.setRight(band.left() + size.width());
        break;
    case DROP_AREA_RIGHT:
    case DROP_FRAME_RIGHT:
        band.setLeft(band.right() - size.width());
        break;
    case DROP_AREA_TOP:
    case DROP_FRAME_TOP:
        band.setBottom(band.top() + size.height());
        break;
    case DROP_AREA_BOTTOM:
    case DROP_FRAME_BOTTOM:
        band.setTop(band.bottom() - size.height());
        break;
    default:
        break;
    }
    m_rubberBand->setGeometry(band);
}

void DropIndicatorOverlay::UpdateDropPosition(QWidget& dragged, Frame* target, const QPoint& globalPos)
{
    const QPoint p = mapFromGlobal(globalPos);
    const auto hit = [this, &p](DropPosition position) { return GetIndicator(position)->geometry().contains(p); };
    DropPosition result = DROP_NONE;
    for (DropPosition position : {DROP_AREA_LEFT, DROP_AREA_TOP, DROP_AREA_RIGHT, DROP_AREA_BOTTOM}) {
        if (hit(position)) {
            result = position;
            break;
        }
    }
    if (target) {
        for (DropPosition position :
             {DROP_FRAME_LEFT, DROP_FRAME_TOP, DROP_FRAME_RIGHT, DROP_FRAME_BOTTOM, DROP_FRAME_TAB}) {
            if (hit(position)) {
                result = position;
                break;
            }
        }
    }
    m_position = result;
    m_targetFrame = target;
    m_draggedSize = dragged.size();
    PlaceIndicators();
    UpdateVisibility();
}

void DropIndicatorOverlay::UpdateVisibility()
{
    const bool single = m_targetFrame && m_targetFrame->GetDropArea() && m_targetFrame->GetDropArea()->HasSingleFrame();
    for (DropPosition position : {DROP_AREA_LEFT, DROP_AREA_TOP, DROP_AREA_RIGHT, DROP_AREA_BOTTOM}) {
        GetIndicator(position)->setVisible(!single);
    }
    m_rubberBand->setVisible(m_position != DROP_NONE);
}

void DropIndicatorOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    PlaceIndicators();
}

void DropIndicatorOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceIndicators();
}

}  // namespace mw::dock

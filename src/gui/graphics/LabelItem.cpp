/*
 * Draws two scene items in screen terms: a rich-text label and a cross-hair. LabelItem works out
 * its box in device pixels from the anchor and the view transform, and keeps a copy mapped back to
 * the scene for its bounds; SetText and SetAnchor both end in that calculation. Painting then uses
 * the pixel box, so the text does not scale with the view.
 */
#include "gui/graphics/LabelItem.h"

#include <QPainter>
#include <QTextDocument>

#include "gui/views/SceneWidget.h"

namespace mw::gui {

namespace {

/// Pixels between the anchor and the label.
constexpr double kGap = 5.0;

}  // namespace

LabelItem::LabelItem(const QString& text, const QPointF& anchor, SceneWidget* sceneWidget, bool framed, bool centred)
    : GraphicsItem(sceneWidget, nullptr), m_anchor(anchor), m_text(text), m_framed(framed), m_centred(centred)
{
    SetMargin(5);
}

LabelItem::~LabelItem() = default;

void LabelItem::SetText(const QString& text)
{
    m_text = text;
    UpdateGeometry();
}

void LabelItem::SetAnchor(const QPointF& anchor, bool centred)
{
    m_anchor = anchor;
    m_centred = centred;
    UpdateGeometry();
}

void LabelItem::UpdateGeometry(const QTransform& transform)
{
    QTextDocument document;
    document.setHtml(m_text);
    m_size = document.size();
    const QPointF p = transform.map(m_anchor);
    QPointF corner;
    if (m_centred) {
        corner = p - QPointF(m_size.width() / 2.0, m_size.height() / 2.0);
    } else {
        const SceneWidget* sceneWidget = GetSceneWidget();
        const double width = sceneWidget != nullptr ? sceneWidget->width() : 0.0;
        const double height = sceneWidget != nullptr ? sceneWidget->height() : 0.0;
        // For a widget 800 wide and a label 60 wide, an anchor at x 100 puts the left edge at 105,
        // and one at x 700 puts it at 700 - 60 - 5 = 635.
        corner.setX(p.x() < width / 2.0 ? p.x() + kGap : p.x() - m_size.width() - kGap);
        corner.setY(p.y() > height / 2.0 ? p.y() - m_size.height() - kGap : p.y() + kGap);
    }
    m_box = QRectF(corner, m_size);
    m_path = QPainterPath();
    m_path.addPolygon(transform.inverted().map(QPolygonF(m_box)));
    m_path.closeSubpath();
}

QRectF LabelItem::GetRect() const
{
    return m_path.boundingRect();
}

QPainterPath LabelItem::shape() const
{
    return QPainterPath();
}

void LabelItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    // m_box is already in device pixels, so the view's transform must not apply again.
    painter->resetTransform();
    if (m_framed) {
        painter->setPen(Qt::black);
        painter->setBrush(QColor(255, 255, 255, 188));
        painter->drawRect(m_box);
    }
    painter->translate(m_box.topLeft());
    QTextDocument document;
    document.setHtml(m_text);
    document.drawContents(painter);
    painter->restore();
}

// Width 0 makes the pen cosmetic, so no transform widens the lines.
CrossItem::CrossItem(bool vertical, bool horizontal)
    : m_pen(QBrush(Qt::gray, Qt::SolidPattern), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin),
      m_vertical(vertical),
      m_horizontal(horizontal)
{
    setFlag(ItemIsSelectable, false);
    setAcceptedMouseButtons(Qt::NoButton);
}

void CrossItem::SetPosition(const QPointF& position)
{
    m_position = position;
    // boundingRect is the same wherever the position lies, so a repaint is enough and no geometry
    // change has to be announced.
    update();
}

QRectF CrossItem::boundingRect() const
{
    return QRectF(0.0, -1.0, 1.0, 2.0);
}

QPainterPath CrossItem::shape() const
{
    return QPainterPath();
}

void CrossItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setPen(m_pen);
    if (m_horizontal) {
        painter->drawLine(QPointF(0.0, m_position.y()), QPointF(1.0, m_position.y()));
    }
    if (m_vertical) {
        painter->drawLine(QPointF(m_position.x(), -1.0), QPointF(m_position.x(), 1.0));
    }
}

}  // namespace mw::gui

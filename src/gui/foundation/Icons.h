#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QPointF>

class QBrush;
class QGraphicsRectItem;
class QPainter;
class QPalette;
class QPen;
class QRectF;
class QSize;
class QString;
class QWidget;

namespace mw::gui {

/// The icon of the resource images ":/resources/bitmaps/16x16/<fileName>" and
/// ":/resources/bitmaps/32x32/<fileName>".
QIcon MakeIcon(const QString& fileName);
/// The icon's 16x16 pixmap painted at the opacity onto a transparent pixmap.
QIcon MakeFadedIcon(const QIcon& icon, double opacity);
/// The base's 16x16 pixmap with the overlay's painted over it at the opacity.
QIcon MakeOverlayIcon(const QIcon& base, const QIcon& overlay, double opacity);

/// A transparent pixmap with a black-outlined rectangle inset by one pixel (legend swatches).
QPixmap MakeRectPixmap(const QSize& size, const QBrush& brush);
QPixmap MakeRectPixmap(const QSize& size, const QColor& color);
inline QPixmap MakeColorPixmap(const QSize& size, const QColor& color)
{
    return MakeRectPixmap(size, color);
}
/// A transparent pixmap with one horizontal line through its middle (line legends).
QPixmap MakeLinePixmap(const QSize& size, const QPen& pen);

QColor GetHighlightColor(const QPalette& palette, double alpha);
/// The selection rectangle of select and zoom modes, above every view item.
/// Ownership is transferred to the caller.
QGraphicsRectItem* MakeRubberBandItem(const QRectF& rect);
/// The painter device's logical resolution over the widget's, per axis.
QPointF GetDevicePixelScale(const QWidget& widget, const QPainter& painter);

}  // namespace mw::gui

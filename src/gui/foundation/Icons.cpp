/*
 * Builds the small images of the user interface: icons from compiled-in resources, faded and
 * overlaid variants, legend swatches and the rubber band. The icon variants reduce their input to
 * a 16x16 pixmap and paint on that, whereas the swatches start from a cleared pixmap of the
 * requested size. Resource registration is triggered by the first icon look-up, so callers need no
 * set-up call of their own.
 */
#include "gui/foundation/Icons.h"

#include <QApplication>
#include <QBrush>
#include <QFile>
#include <QGraphicsRectItem>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

// The icon images are compiled into this static library; their registration must be called by
// name, outside any namespace, before the first look-up.
static void InitIconResources()
{
    Q_INIT_RESOURCE(marlowen_icons);
}

namespace mw::gui {

namespace {

void EnsureIconResources()
{
    // The static initialiser runs once, so repeated icon look-ups do not register the resources
    // again.
    static const bool initialised = [] {
        InitIconResources();
        return true;
    }();
    (void)initialised;
}

QPixmap GetSmallPixmap(const QIcon& icon)
{
    // The result can be smaller than 16x16 when the icon has only smaller images, and is null for
    // a null icon; callers test for that.
    return icon.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off);
}

QPixmap MakeTransparentPixmap(const QSize& size)
{
    QPixmap pixmap(size);
    // A new pixmap has undefined content, so it must be cleared before anything is painted with
    // partial coverage.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

}  // namespace

QIcon MakeIcon(const QString& fileName)
{
    EnsureIconResources();
    QIcon icon;
    // QIcon takes a file that does not exist as well, and would then not be null.
    for (const QString& path : {QStringLiteral(":/resources/bitmaps/16x16/%1").arg(fileName),
                                QStringLiteral(":/resources/bitmaps/32x32/%1").arg(fileName)}) {
        // An empty name would leave just the folder path, hence the extra test. If neither size
        // exists, the returned icon stays null, which callers can check.
        if (!fileName.isEmpty() && QFile::exists(path)) {
            icon.addFile(path);
        }
    }
    return icon;
}

QIcon MakeFadedIcon(const QIcon& icon, double opacity)
{
    const QPixmap source = GetSmallPixmap(icon);
    if (source.isNull()) {
        return {};
    }
    QPixmap faded = MakeTransparentPixmap(source.size());
    QPainter painter(&faded);
    painter.setOpacity(opacity);
    painter.drawPixmap(0, 0, source);
    // Painting must finish before the pixmap is copied into the icon.
    painter.end();
    return QIcon(faded);
}

QIcon MakeOverlayIcon(const QIcon& base, const QIcon& overlay, double opacity)
{
    QPixmap result = GetSmallPixmap(base);
    if (result.isNull()) {
        return {};
    }
    // Painting detaches this pixmap from the base icon's shared data, so the base itself keeps its
    // look.
    QPainter painter(&result);
    painter.setOpacity(opacity);
    painter.drawPixmap(0, 0, GetSmallPixmap(overlay));
    painter.end();
    return QIcon(result);
}

QPixmap MakeRectPixmap(const QSize& size, const QBrush& brush)
{
    QPixmap pixmap = MakeTransparentPixmap(size);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(brush);
    // An outline one pixel wide covers one pixel more than the rectangle's width and height. For
    // 16x16 the adjusted rectangle starts at 1 and is 13 wide, so the outline runs from pixel 1 to
    // 14 and leaves one clear pixel on each side.
    painter.drawRect(pixmap.rect().adjusted(1, 1, -2, -2));
    painter.end();
    return pixmap;
}

QPixmap MakeRectPixmap(const QSize& size, const QColor& color)
{
    return MakeRectPixmap(size, QBrush(color));
}

QPixmap MakeLinePixmap(const QSize& size, const QPen& pen)
{
    QPixmap pixmap = MakeTransparentPixmap(size);
    QPainter painter(&pixmap);
    painter.setPen(pen);
    // Integer division: a height of 16 gives row 8, a height of 15 gives row 7.
    const int middle = size.height() / 2;
    painter.drawLine(QPoint(0, middle), QPoint(size.width(), middle));
    painter.end();
    return pixmap;
}

QColor GetHighlightColor(const QPalette& palette, double alpha)
{
    QColor color = palette.color(QPalette::Highlight);
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QGraphicsRectItem* MakeRubberBandItem(const QRectF& rect)
{
    const QPalette palette = QApplication::palette();
    auto* item = new QGraphicsRectItem(rect);
    QPen pen(GetHighlightColor(palette, 1.0), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // A cosmetic pen keeps its width on screen whatever the zoom of the view.
    pen.setCosmetic(true);
    item->setPen(pen);
    item->setBrush(GetHighlightColor(palette, 0.2));
    item->setZValue(1000);
    return item;
}

QPointF GetDevicePixelScale(const QWidget& widget, const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    if (device == nullptr) {
        return QPointF(1, 1);
    }
    // The cast avoids integer division. A 1200 dpi printer against a 96 dpi widget gives 12.5, not
    // 12.
    return QPointF(static_cast<double>(device->logicalDpiX()) / widget.logicalDpiX(),
                   static_cast<double>(device->logicalDpiY()) / widget.logicalDpiY());
}

}  // namespace mw::gui

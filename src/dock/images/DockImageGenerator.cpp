// Draws the four 11x11 button images of the docking framework (close, pin, unpin, menu) into
// <out>/ and writes <out>/mw_dock_images.qrc listing them under the prefix "/resources".
// Runs at build time without a display: QImage and QPainter only.

#include <cstdio>
#include <functional>
#include <map>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QString>
#include <QTextStream>

namespace {

using Draw = std::function<void(QPainter&)>;

const QColor kInk(40, 40, 40);

void DrawClose(QPainter& p)
{
    p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2.5, 2.5), QPointF(8.5, 8.5));
    p.drawLine(QPointF(8.5, 2.5), QPointF(2.5, 8.5));
}

// A drawing pin seen from the side, head up: the pane is held open.
void DrawPin(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3.5, 0.5, 4, 5));
    p.drawLine(QPointF(2, 5.5), QPointF(9, 5.5));
    p.drawLine(QPointF(5.5, 6), QPointF(5.5, 10.5));
}

// The same pin lying on its side: the pane hides itself when it loses the focus.
void DrawUnpin(QPainter& p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(5.5, 3.5, 5, 4));
    p.drawLine(QPointF(5.5, 2), QPointF(5.5, 9));
    p.drawLine(QPointF(0.5, 5.5), QPointF(5, 5.5));
}

void DrawMenu(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPolygon(QPolygonF({QPointF(1.5, 3.5), QPointF(9.5, 3.5), QPointF(5.5, 7.5)}));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    const std::map<QString, Draw> images = {
        {QStringLiteral("close.png"), DrawClose},
        {QStringLiteral("pin.png"), DrawPin},
        {QStringLiteral("unpin.png"), DrawUnpin},
        {QStringLiteral("menu.png"), DrawMenu},
    };
    QFile qrc(out + QStringLiteral("/mw_dock_images.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write the resource list\n");
        return 1;
    }
    QTextStream list(&qrc);
    list << "<RCC>\n  <qresource prefix=\"/resources\">\n";
    for (const auto& [name, draw] : images) {
        QImage image(11, 11, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            draw(painter);
        }
        if (!image.save(out + QLatin1Char('/') + name, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return 1;
        }
        list << "    <file>" << name << "</file>\n";
    }
    list << "  </qresource>\n</RCC>\n";
    return 0;
}

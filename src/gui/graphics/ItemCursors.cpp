/*
 * Supplies two shared cursors, each loaded from the resources on first request, or painted by a
 * fallback when the image cannot be loaded. Remember fills a cursor's slot once, and later calls
 * return copies of it. A routine that runs as the application object is destroyed empties both
 * slots, since a QPixmap must not outlive the application.
 */
#include "gui/graphics/ItemCursors.h"

#include <functional>
#include <optional>

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>

namespace mw::gui {

namespace {

QCursor LoadCursor(const QString& resource, int hotX, int hotY, const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(resource);
    if (pixmap.isNull()) {
        pixmap = QPixmap(24, 24);
        pixmap.fill(Qt::transparent);
        // The painter must end before the pixmap is handed to the cursor, which the scope of this
        // block ensures.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
    }
    return QCursor(pixmap, hotX, hotY);
}

// Every task item and label holds one of these: each is drawn once and shared, and dropped
// with the application, before its pixmaps would outlive it.
std::optional<QCursor> g_dependencyCursor;
std::optional<QCursor> g_moveTextCursor;

void DropCursors()
{
    g_dependencyCursor.reset();
    g_moveTextCursor.reset();
}

const QCursor& Remember(std::optional<QCursor>& slot, const std::function<QCursor()>& make)
{
    if (!slot) {
        // Both slots empty means that nothing has been made yet, so the routine is registered with
        // the first cursor and not again with the second. The test has to come before the slot is
        // filled.
        if (!g_dependencyCursor && !g_moveTextCursor) {
            qAddPostRoutine(DropCursors);
        }
        slot = make();
    }
    return *slot;
}

}  // namespace

QCursor MakeDependencyCursor()
{
    return Remember(g_dependencyCursor, [] {
        // The hot spot (7, 3) is the tip of the arrow drawn below.
        return LoadCursor(QStringLiteral(":/resources/cursors/dependency.png"), 7, 3, [](QPainter& painter) {
            // An arrow pointer with a small bent link arrow beside it.
            const QPolygonF arrow({QPointF(7, 3), QPointF(7, 17), QPointF(10, 14), QPointF(13, 20), QPointF(15, 19),
                                   QPointF(12, 13), QPointF(16, 13)});
            painter.setPen(QPen(Qt::white, 1));
            painter.setBrush(Qt::black);
            painter.drawPolygon(arrow);
            painter.setPen(QPen(Qt::red, 2));
            painter.drawLine(QPointF(15, 5), QPointF(21, 5));
            painter.drawLine(QPointF(21, 5), QPointF(21, 10));
            painter.setBrush(Qt::red);
            painter.setPen(Qt::NoPen);
            painter.drawPolygon(QPolygonF({QPointF(18, 10), QPointF(24, 10), QPointF(21, 14)}));
        });
    });
}

QCursor MakeMoveTextCursor()
{
    return Remember(g_moveTextCursor, [] {
        // The hot spot (10, 10) is the middle of the line drawn from x 2 to 18.
        return LoadCursor(QStringLiteral(":/resources/cursors/movetext.png"), 10, 10, [](QPainter& painter) {
            // A letter with arrows to both sides.
            painter.setPen(QPen(Qt::black, 2));
            painter.drawLine(QPointF(2, 10), QPointF(18, 10));
            painter.setBrush(Qt::black);
            painter.drawPolygon(QPolygonF({QPointF(1, 10), QPointF(5, 7), QPointF(5, 13)}));
            painter.drawPolygon(QPolygonF({QPointF(19, 10), QPointF(15, 7), QPointF(15, 13)}));
            QFont font = painter.font();
            font.setPixelSize(9);
            font.setBold(true);
            painter.setFont(font);
            painter.drawText(QRectF(6, 0, 8, 9), Qt::AlignCenter, QStringLiteral("A"));
        });
    });
}

}  // namespace mw::gui

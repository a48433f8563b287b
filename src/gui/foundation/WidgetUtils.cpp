/*
 * Builds a font-size box, places pop-ups and window frames on a screen, and filters tree items by
 * text; none of the functions keeps state between calls. The placement code works on integer
 * QRects, whose right() and bottom() name the last pixel inside, so right() is left() plus width
 * minus 1. The tree filter settles children before their parent, because a parent stays visible
 * when something below it matches.
 */
#include "gui/foundation/WidgetUtils.h"

#include <algorithm>

#include <QComboBox>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QWidget>

namespace mw::gui {

QComboBox* MakeFontSizeComboBox(QWidget* parent)
{
    auto* comboBox = new QComboBox(parent);
    comboBox->setFixedWidth(50);
    comboBox->addItems({QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                        QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
                        QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
                        QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72")});
    comboBox->setEditable(true);
    comboBox->setInsertPolicy(QComboBox::NoInsert);
    return comboBox;
}

QPoint GetPopupPosition(const QWidget& anchor, const QWidget& popup)
{
    const QScreen* screen = anchor.screen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
    const QSize size = popup.minimumSizeHint();
    const QRect frame = anchor.frameGeometry();
    // frameGeometry() is relative to the anchor's parent, so the parent does the mapping; without
    // a parent the frame is already global.
    const auto toGlobal = [&anchor](const QPoint& point) {
        const QWidget* parent = anchor.parentWidget();
        return parent != nullptr ? parent->mapToGlobal(point) : point;
    };
    QPoint below = toGlobal(frame.bottomLeft());
    QPoint above = toGlobal(frame.topLeft());

    QRect result(below, size);
    // Both candidates get the same x, so the choice between below and above stays purely vertical.
    // With available.right() at 1919, a 200 wide pop-up starting at 1800 would end at 1999 and is
    // moved to 1719.
    if (result.right() > available.right()) {
        below.setX(available.right() - size.width());
        above.setX(below.x());
    } else if (result.left() < available.left()) {
        below.setX(available.left());
        above.setX(below.x());
    }
    // Below is preferred. With available.bottom() at 1079, below.y() at 1000 and a height of 150,
    // only 79 remain, so the pop-up goes above: with above.y() at 970 its last row is 970 and its
    // top 821.
    if (size.height() <= available.bottom() - below.y()) {
        result.moveTopLeft(below);
    } else if (size.height() <= above.y() - available.top()) {
        result.moveBottomLeft(above);
    }
    return result.topLeft();
}

QRect MoveOntoScreen(const QRect& frame)
{
    const QScreen* best = nullptr;
    qint64 bestOverlap = 0;
    qint64 bestDistance = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect available = screen->availableGeometry();
        const QRect overlap = available.intersected(frame);
        const qint64 area = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        // The gap between the rectangles along each axis; zero where they overlap.
        const qint64 dx = std::max({0, available.left() - frame.right(), frame.left() - available.right()});
        const qint64 dy = std::max({0, available.top() - frame.bottom(), frame.top() - available.bottom()});
        const qint64 distance = dx * dx + dy * dy;
        // The first screen is taken unconditionally, so any screen beats none. Distance decides
        // only between equal overlaps, in practice when both are zero; on a full tie the earlier
        // screen stays.
        if (best == nullptr || area > bestOverlap || (area == bestOverlap && distance < bestDistance)) {
            best = screen;
            bestOverlap = area;
            bestDistance = distance;
        }
    }
    if (best == nullptr) {
        return frame;
    }
    const QRect available = best->availableGeometry();
    // Shrinking comes before clamping: a frame larger than the area would give std::clamp an upper
    // bound below its lower one, which is undefined. For an area from 0 to 1919 and a width of
    // 800, the largest left is 1120.
    QRect moved(frame.topLeft(), frame.size().boundedTo(available.size()));
    moved.moveLeft(std::clamp(moved.left(), available.left(), available.right() - moved.width() + 1));
    moved.moveTop(std::clamp(moved.top(), available.top(), available.bottom() - moved.height() + 1));
    return moved;
}

namespace {

/// Shows and opens the item when it or an item below it matches, else hides and shuts it;
/// whether it does. An item is touched only where its state changes, so that the view lays
/// itself out again only for what the filter changed.
bool FilterTreeItem(QTreeWidgetItem& item, const QString& text, int firstColumn, int endColumn)
{
    bool shown = text.isEmpty();
    for (int c = firstColumn; !shown && c < endColumn; ++c) {
        shown = item.text(c).contains(text, Qt::CaseInsensitive);
    }
    for (int i = 0; i < item.childCount(); ++i) {
        // The recursive call stands left of the || so that it runs for every child; the other way
        // round, siblings after the first match would keep their old state. A match does not pass
        // downwards: children of a matching item still need a match of their own.
        shown = FilterTreeItem(*item.child(i), text, firstColumn, endColumn) || shown;
    }
    if (item.isHidden() == shown) {
        item.setHidden(!shown);
    }
    if (item.isExpanded() != shown) {
        item.setExpanded(shown);
    }
    return shown;
}

}  // namespace

void FilterTreeWidget(QTreeWidget& tree, const QString& text, int column)
{
    // The columns form a half-open range: column 2 searches [2, 3), a negative one all columns.
    const int firstColumn = column < 0 ? 0 : column;
    const int endColumn = column < 0 ? tree.columnCount() : column + 1;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        FilterTreeItem(*tree.topLevelItem(i), text, firstColumn, endColumn);
    }
}

}  // namespace mw::gui

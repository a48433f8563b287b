// Selection, navigation and the scene overlays of the graphical view.

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>

#include "domain/core/Object.h"
#include "domain/locations/Location.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/DebugOptions.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/MainWindowServices.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/Axis.h"
#include "gui/graphics/AxisSceneWidget.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/graphics/GraphicsItem.h"
#include "gui/services/ContextManager.h"
#include "gui/views/SceneWidget.h"
#include "presentation/charts/LocationLayout.h"
#include "presentation/filters/Filter.h"
#include "presentation/views/ViewSettings.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

/// Whether the cell shows nothing, as a sum task's quantity or a new task's dates; the
/// common kinds are told without making their text.
bool IsBlankCell(const QVariant& value)
{
    // An invalid variant is settled first, as it has no type to compare. The known types follow,
    // and any other kind is judged by the text it would show.
    if (!value.isValid()) {
        return true;
    }
    const int type = value.userType();
    if (type == qMetaTypeId<NumberItem>()) {
        return !value.value<NumberItem>().value;
    }
    if (type == QMetaType::QString) {
        return value.toString().isEmpty();
    }
    if (type == qMetaTypeId<HierarchyItem>()) {
        return value.value<HierarchyItem>().text.isEmpty();
    }
    if (type == qMetaTypeId<WorkDateItem>()) {
        return !value.value<WorkDateItem>().date.IsValid();
    }
    return ToString(value).isEmpty();
}

/// Average, count and sum of the selected cells, tab-separated; empty for one cell or none.
/// Blank cells count as no value, as in a spreadsheet.
QString MakeCellStatistics(const QTableView& grid)
{
    // Two counters are kept because text cells count but cannot be summed. Selecting "abc", 2, 4
    // and a blank cell gives a count of 3, a numeric count of 2, a sum of 6 and an average of 6 /
    // 2 = 3.
    int count = 0;
    int numeric = 0;
    double sum = 0.0;
    for (const QModelIndex& index : grid.selectionModel()->selectedIndexes()) {
        const QVariant value = index.data(Qt::EditRole);
        if (IsBlankCell(value)) {
            continue;
        }
        ++count;
        bool ok = false;
        // The conversion decides what is numeric, not the type of the cell: a string that reads as
        // a number is summed as well.
        const double number = value.toDouble(&ok);
        if (ok) {
            ++numeric;
            sum += number;
        }
    }
    // The blank cells are already left out here, so two selected cells of which one is blank also
    // give an empty text.
    if (count <= 1) {
        return QString();
    }
    const QLocale locale;
    QStringList texts;
    // Guards the division below; a selection of texts alone shows just its count.
    if (numeric > 0) {
        texts << GraphicalView::tr("Average: %1").arg(ToString(sum / numeric, locale, -1, false));
    }
    texts << GraphicalView::tr("Count: %1").arg(count);
    if (numeric > 0) {
        texts << GraphicalView::tr("Sum: %1").arg(ToString(sum, locale, -1, false));
    }
    return texts.join(QLatin1Char('\t'));
}

}  // namespace

void GraphicalView::UpdateActions()
{
    DocumentView::UpdateActions();
    // Also after a commit, which changes the cells under an unchanged selection.
    UpdateCellStatistics();
}

void GraphicalView::UpdateCellStatistics()
{
    MainWindowServices* window = GetMainWindowServices();
    // The status text belongs to the window, so only its current view may write it, and only while
    // the grid is in use. An empty result is written too, which removes the statistics of an
    // earlier selection.
    if (window != nullptr && window->GetCurrentView() == this && m_grid != nullptr && IsGridActive()) {
        window->SetStatusText(MakeCellStatistics(*m_grid));
    }
}

void GraphicalView::OnSelectionChanged(const ObjectSet& current, const ObjectSet& previous)
{
    // The scene items take over the new state before the repaints are requested. ShowSelection
    // itself requests none directly, so a caller that uses it alone has to see to that.
    ShowSelection(current, previous);
    update();
    if (m_graphics != nullptr) {
        GetSceneWidget().update();
    }
}

void GraphicalView::ShowSelection(const ObjectSet& current, const ObjectSet& previous)
{
    // The qualified call runs the base class's handling; an unqualified one would enter the
    // override above, which calls this method again.
    DocumentView::OnSelectionChanged(current, previous);
    if (m_graphics != nullptr) {
        SceneWidget& sceneWidget = GetSceneWidget();
        const auto mirror = [&](const ObjectSet& objects, bool selected) {
            for (domain::Object* object : objects) {
                const auto it = m_objectItems.find(object);
                // A selected object need not have an item in the scene; such objects are passed
                // over.
                if (it == m_objectItems.end()) {
                    continue;
                }
                for (QGraphicsItem* item : it->second) {
                    sceneWidget.SetItemSelected(*item, selected);
                }
            }
        };
        // The old selection must be cleared before the new one is marked, because an object may be
        // in both. Going from {A, B} to {B, C} switches A and B off, then B and C on; the reverse
        // order would leave B unmarked.
        mirror(previous, false);
        mirror(current, true);
    }
}

// Collects the objects behind the items in a new set and hands it over in one SetSelection call,
// so the view never passes through partial selections. With KeepIfSelected the first item alone
// decides whether everything stays as it is.
void GraphicalView::SelectItems(const QList<QGraphicsItem*>& items, SelectFlags flags, const ObjectSet* base)
{
    // Asked of the view's selection, not of Qt's item state: the scene's own press
    // handling may already have selected the item it hit.
    if (flags == KeepIfSelected && !items.isEmpty() && IsSelected(FindObjectOfItem(items.front()))) {
        return;
    }
    ObjectSet result;
    // Without Extend the set starts empty and the items replace the selection. With it, a given
    // base takes the place of the current selection, so repeated calls with the same base do not
    // build on each other's results.
    if ((flags & Extend) != 0) {
        result = base != nullptr ? *base : GetSelection();
    }
    for (QGraphicsItem* item : items) {
        if (!item->flags().testFlag(QGraphicsItem::ItemIsSelectable)) {
            continue;
        }
        // Items that stand for no object contribute nothing.
        const auto it = m_itemObjects.find(item);
        if (it == m_itemObjects.end()) {
            continue;
        }
        for (const domain::Object* constObject : it->second) {
            auto* object = const_cast<domain::Object*>(constObject);
            // Starting from {A, B} with Toggle set, items for B and C give {A, C}: B is taken out
            // and C put in.
            if ((flags & Toggle) != 0 && result.count(object) != 0) {
                result.erase(object);
            } else {
                result.insert(object);
            }
        }
    }
    // Also reached with no items at all: without Extend, the empty set then clears the selection.
    SetSelection(result);
}

void GraphicalView::SelectObjects(const QPoint& position, SelectFlags flags, const ObjectSet* base)
{
    QList<QGraphicsItem*> items;
    // A position that hits nothing leaves the list empty, and SelectItems then clears or keeps the
    // selection depending on the flags.
    if (QGraphicsItem* item = GetSceneWidget().ItemAt(position)) {
        items.push_back(item);
    }
    SelectItems(items, flags, base);
}

void GraphicalView::SelectObjects(const QRect& rect, SelectFlags flags, const ObjectSet* base)
{
    // The rectangle must be normalized by the caller; a negative width or height is refused, not
    // swapped.
    ASSERT(rect.width() >= 0 && rect.height() >= 0);
    // A rectangle without extent is handled as a click on its corner. It passes no base, so
    // extending starts from the view's current selection, and KeepIfSelected still applies.
    if (rect.width() == 0 || rect.height() == 0) {
        SelectObjects(rect.topLeft(), flags, nullptr);
        return;
    }
    // KeepIfSelected is taken off because it asks only about the first item: a rectangle that
    // happens to list a selected item first would otherwise change nothing.
    SelectItems(GetSceneWidget().ItemsIn(rect), flags & ~KeepIfSelected, base);
}

// The grid in use selects its own cells, and their rows become the view's selection: while
// it is active it does not follow a selection set from outside.
void GraphicalView::SelectAll()
{
    // A view without a scene has only its grid to select in, so it takes this branch even when the
    // grid is not active. With neither of them the call does nothing. ClearSelection makes the
    // same choice.
    if (m_graphics == nullptr || IsGridActive()) {
        if (m_grid != nullptr) {
            m_grid->selectAll();
        }
        return;
    }
    SetSelection(GetSelectableObjects());
}

void GraphicalView::ClearSelection()
{
    if (m_graphics == nullptr || IsGridActive()) {
        if (m_grid != nullptr) {
            m_grid->clearSelection();
        }
        return;
    }
    SetSelection(ObjectSet());
}

// Locations, layouts and filters can be shown without having an item, since ApplyLocationAndFilter
// can make them the active ones. Every other object needs an item in the view. Keep the kinds
// tested here in step with those that method accepts.
bool GraphicalView::CanShowObject(const domain::Object& object) const
{
    if (dynamic_cast<const domain::Location*>(&object) != nullptr ||
        dynamic_cast<const presentation::LocationLayout*>(&object) != nullptr) {
        return CanSetActiveLocation() || m_objectItems.count(&object) != 0;
    }
    if (dynamic_cast<const presentation::Filter*>(&object) != nullptr) {
        return CanSetActiveFilter() || m_objectItems.count(&object) != 0;
    }
    return m_objectItems.count(&object) != 0;
}

namespace {

constexpr double kDimmedOpacity = 0.1;

}  // namespace

// Writes an opacity to every graphics item of every object, not just to those in the set. Each
// call therefore replaces the effect of an earlier one, and an empty set brings all of them back
// to full opacity.
void GraphicalView::DimObjects(const ObjectPointerSet& objects)
{
    for (const auto& [object, items] : m_objectItems) {
        const bool inSet = objects.count(object) != 0;
        for (QGraphicsItem* item : items) {
            if (auto* graphicsItem = dynamic_cast<GraphicsItem*>(item)) {
                graphicsItem->SetOpacity(inSet ? kDimmedOpacity : 1.0);
            }
        }
    }
}

// The complement of DimObjects: what is outside the set fades. An empty set therefore dims
// everything; to undo an emphasis, call DimObjects with an empty set.
void GraphicalView::EmphasizeObjects(const ObjectPointerSet& objects)
{
    for (const auto& [object, items] : m_objectItems) {
        const bool inSet = objects.count(object) != 0;
        for (QGraphicsItem* item : items) {
            if (auto* graphicsItem = dynamic_cast<GraphicsItem*>(item)) {
                graphicsItem->SetOpacity(inSet ? 1.0 : kDimmedOpacity);
            }
        }
    }
}

void GraphicalView::DimItems(const std::unordered_set<const GraphicsItem*>& items)
{
    for (const auto& [item, objects] : m_itemObjects) {
        // The map's keys are pointers to const, while setting the opacity changes the item, hence
        // the cast. Items of other classes keep their opacity.
        if (auto* graphicsItem = dynamic_cast<GraphicsItem*>(const_cast<QGraphicsItem*>(item))) {
            graphicsItem->SetOpacity(items.count(graphicsItem) != 0 ? kDimmedOpacity : 1.0);
        }
    }
}

void GraphicalView::EmphasizeItems(const std::unordered_set<const GraphicsItem*>& items)
{
    for (const auto& [item, objects] : m_itemObjects) {
        if (auto* graphicsItem = dynamic_cast<GraphicsItem*>(const_cast<QGraphicsItem*>(item))) {
            graphicsItem->SetOpacity(items.count(graphicsItem) != 0 ? 1.0 : kDimmedOpacity);
        }
    }
}

QPoint GraphicalView::GetContextMenuPosition() const
{
    // The current cell of the grid takes precedence over the selection in the scene, and the
    // view's corner is the last resort.
    if (m_grid != nullptr && m_grid->currentIndex().isValid()) {
        const QRect cell = m_grid->visualRect(m_grid->currentIndex());
        // The cell's rectangle is relative to the viewport, which starts right of the row header
        // and below the column header. With a row header 40 wide and a column header 25 high, a
        // corner at (99, 19) becomes (139, 44) in the grid, which is then mapped to the view.
        const QPoint corner =
            cell.bottomRight() + QPoint(m_grid->verticalHeader()->width(), m_grid->horizontalHeader()->height());
        return m_grid->mapTo(this, corner);
    }
    if (m_graphics != nullptr && !GetSelection().empty()) {
        // With several objects selected, the first of the set alone gives the position. If it has
        // no item, the corner below is used.
        if (const QGraphicsItem* item = GetObjectItem(*GetSelection().begin())) {
            SceneWidget& sceneWidget = GetSceneWidget();
            const QRectF bounds = item->mapToScene(item->shape()).boundingRect();
            return sceneWidget.mapTo(this, sceneWidget.MapFromScene(bounds.bottomRight()));
        }
    }
    return QPoint(0, 0);
}

GraphicalView::CoordinateType GraphicalView::GetAxisCoordinateType(Qt::Orientation orientation) const
{
    const Axis* axis = orientation == Qt::Horizontal ? GetHorizontalAxis() : GetVerticalAxis();
    // Without an axis the coordinates are plain numbers, in line with the conversions below.
    if (axis == nullptr) {
        return Value;
    }
    switch (axis->GetValueType()) {
    case QMetaType::Double:
        return Value;
    case QMetaType::QDateTime:
        return Date;
    default:
        // An axis is expected to hold doubles or date-times; another type fails the assertion, and
        // Value is returned if execution goes on.
        ASSERT_MSG(false, "false");
    }
    return Value;
}

double GraphicalView::ToAxisCoordinate(Qt::Orientation orientation, const QVariant& value) const
{
    const Axis* axis = orientation == Qt::Horizontal ? GetHorizontalAxis() : GetVerticalAxis();
    // Without an axis the number is its own coordinate, and FromAxisCoordinate returns it
    // unchanged. A value that does not convert to a number becomes 0.
    return axis != nullptr ? axis->ToCoordinate(value) : value.toDouble();
}

QVariant GraphicalView::FromAxisCoordinate(Qt::Orientation orientation, double coordinate) const
{
    const Axis* axis = orientation == Qt::Horizontal ? GetHorizontalAxis() : GetVerticalAxis();
    return axis != nullptr ? axis->ToValue(coordinate) : QVariant(coordinate);
}

double GraphicalView::GetAxisCoordinate(Qt::Orientation orientation, const QVariant& value) const
{
    return ToAxisCoordinate(orientation, value);
}

QVariant GraphicalView::GetAxisValue(Qt::Orientation orientation, double coordinate) const
{
    return FromAxisCoordinate(orientation, coordinate);
}

QString GraphicalView::MakePositionIndicatorText(const QPointF&) const
{
    // Holds only for a view without a scene. UpdateCursorPosition asks for this text whenever the
    // cursor is inside, so a view with a scene must supply its own.
    ASSERT(!m_graphics);
    return QString();
}

void GraphicalView::DrawBackground(QPainter&, const QRect&) {}

void GraphicalView::DrawForeground(QPainter& painter, const QRect& exposed)
{
    SceneWidget& sceneWidget = GetSceneWidget();
    const presentation::ViewSettings* settings = GetViewSettings();
    const presentation::Filter* highlight = settings != nullptr ? settings->activeHighlight() : nullptr;
    if (highlight != nullptr) {
        painter.save();
        // MapFromScene gives paths in the widget's coordinates, so the painter's own transform has
        // to go, or it would be applied on top. The outline also stays 5 units wide at every zoom.
        painter.resetTransform();
        painter.setRenderHint(QPainter::Antialiasing, true);
        QColor line(Qt::yellow);
        line.setAlphaF(0.8F);
        QColor fill(Qt::yellow);
        fill.setAlphaF(0.2F);
        painter.setPen(QPen(QBrush(line), 5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(fill);
        for (const auto& [object, items] : m_objectItems) {
            if (!highlight->IsPresent(*object)) {
                continue;
            }
            for (const QGraphicsItem* item : items) {
                painter.drawPath(sceneWidget.MapFromScene(item->mapToScene(item->shape())));
            }
        }
        painter.restore();
    }
    // The guide lines are a bit mask: 1 draws the horizontal line, 2 the vertical one and 3 both.
    // They span only the exposed rectangle, as nothing outside it is being repainted.
    if (m_guideLines != 0 && m_cursorInside) {
        painter.save();
        // The cursor position is kept in widget coordinates, so these lines too are drawn without
        // the scene's transform.
        painter.resetTransform();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::black, 0, Qt::DashLine));
        if ((m_guideLines & 1) != 0) {
            painter.drawLine(exposed.left(), m_cursorPosition.y(), exposed.right(), m_cursorPosition.y());
        }
        if ((m_guideLines & 2) != 0) {
            painter.drawLine(m_cursorPosition.x(), exposed.top(), m_cursorPosition.x(), exposed.bottom());
        }
        painter.restore();
    }
}

void GraphicalView::UpdateCursorPosition(const QPoint& position, bool inside)
{
    // The old state must be saved before it is overwritten, because the repaint test below
    // compares the two.
    m_previousCursorPosition = m_cursorPosition;
    m_previousCursorInside = m_cursorInside;
    m_cursorPosition = position;
    m_cursorInside = inside;
    SceneWidget& sceneWidget = GetSceneWidget();
    // Repaints when the cursor enters or leaves, or moves while inside. Leaving has to count, or
    // the last lines would stay on the screen; moves outside change nothing visible.
    if (m_guideLines != 0 &&
        (m_cursorInside != m_previousCursorInside || (inside && m_cursorPosition != m_previousCursorPosition))) {
        sceneWidget.update();
    }
    const QPointF scenePoint = sceneWidget.MapToScene(position);
    if (MainWindowServices* window = GetMainWindowServices()) {
        // An empty text on leaving removes the last position from the window.
        window->SetPositionText(inside ? MakePositionIndicatorText(scenePoint) : QString());
    }
    if (inside && IsShowGraphicsDebugTooltip()) {
        const auto axisText = [this](const Axis* axis, Qt::Orientation orientation, double coordinate) {
            return axis != nullptr ? FromAxisCoordinate(orientation, coordinate).toString() : QStringLiteral("0");
        };
        // The two axis texts go in through one call, which replaces both places at once; a percent
        // sign and digit in the first text is thus not taken for a place to fill.
        setToolTip(QStringLiteral("View: (%1,%2)\nScene: (%3,%4)\nAxis: (%5,%6)")
                       .arg(position.x())
                       .arg(position.y())
                       .arg(scenePoint.x())
                       .arg(scenePoint.y())
                       .arg(axisText(GetHorizontalAxis(), Qt::Horizontal, scenePoint.x()),
                            axisText(GetVerticalAxis(), Qt::Vertical, scenePoint.y())));
    } else if (!toolTip().isEmpty()) {
        // Removes the debug text once the cursor has left or the option is off; the check before
        // it avoids setting an empty tooltip on every move.
        setToolTip(QString());
    }
}

}  // namespace mw::gui

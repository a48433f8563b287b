#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include "domain/project/Project.h"
#include "gui/foundation/Global.h"
#include "gui/graphics/Axis.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/views/DocumentViewManager.h"
#include "presentation/views/MassCurveViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::gui::test {

/// The scene's items of type T, in no particular order.
template <class T>
std::vector<T*> FindSceneItems(const QGraphicsScene& scene)
{
    std::vector<T*> result;
    for (QGraphicsItem* item : scene.items()) {
        if (auto* typed = dynamic_cast<T*>(item)) {
            result.push_back(typed);
        }
    }
    return result;
}

/// A linear axis: value v lies at scene coordinate v / scale.
class TestAxis : public Axis {
public:
    explicit TestAxis(GraphicalView& view, double scale = 1.0) : Axis(view), m_scale(scale) {}

    double ToCoordinate(const QVariant& value) const override { return value.toDouble() / m_scale; }
    QVariant ToValue(double coordinate) const override { return coordinate * m_scale; }
    int GetValueType() const override { return QMetaType::Double; }
    double GetMinimumViewExtent() const override { return minimumExtent; }
    double GetContentsMargin() const override { return 0.0; }
    void Paint(QPainter& painter, const QRect& rect) override
    {
        painter.setPen(Qt::darkGray);
        painter.drawText(rect, Qt::AlignCenter, IsHorizontal() ? QStringLiteral("x axis") : QStringLiteral("y"));
    }
    void Rebuild() override { ++rebuilds; }

    double minimumExtent = 0.5;
    int rebuilds = 0;

private:
    double m_scale;
};

/// A selectable rectangle that leaves double clicks to the view, as object items do.
class TestRectItem : public QGraphicsRectItem {
public:
    using QGraphicsRectItem::QGraphicsRectItem;

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override { event->ignore(); }
};

/// A view manager of its own for each test view, made before the view registers with it.
/// It does not follow the focus: the test views sit in no dock widget.
struct TestViewManagerHolder {
    TestViewManagerHolder() { QObject::disconnect(qApp, &QApplication::focusChanged, &viewManager, nullptr); }
    DocumentViewManager viewManager{nullptr};
};

/// A graphical view over the mass-curve view settings whose own content is one selectable
/// rectangle per entry of `items`, each standing for its object.
class TestGraphicalView : private TestViewManagerHolder, public GraphicalView {
public:
    explicit TestGraphicalView(int features, QWidget* parent = nullptr)
        : GraphicalView(viewManager, presentation::MassCurveViewSettings::GetStaticClassId(), features)
    {
        if (parent != nullptr) {
            setParent(parent);
        }
    }

    using GraphicalView::ForgetItem;

    const presentation::ViewSettings* GetViewSettings() const override { return Settings(); }
    presentation::ViewSettings* GetViewSettings() override { return Settings(); }
    QRectF GetContentsRect() const override
    {
        return HasGrid() ? GraphicalView::GetContentsRect() : QRectF(0.0, 0.0, 100.0, 100.0);
    }
    QString MakePositionIndicatorText(const QPointF& point) const override
    {
        return QStringLiteral("%1 %2").arg(point.x()).arg(point.y());
    }
    std::vector<LegendItem> GetLegendItems() const override { return legend; }
    void UpdateGridHeaders() override {}
    void UpdateGridContents() override
    {
        for (int row = 0; row < gridRows; ++row) {
            GetGrid()->SetData(row, 0, row);
        }
    }

    std::vector<std::pair<domain::Object*, QRectF>> items;
    std::vector<LegendItem> legend;
    int gridRows = 0;
    /// The scene's item count each time the view's own content was added.
    std::vector<int> sceneUpdates;
    int contextMenus = 0;
    int properties = 0;
    int deletions = 0;

    void ShowContextMenu(const QPoint&) override { ++contextMenus; }
    void OnProperties() override { ++properties; }
    void OnDelete() override { ++deletions; }

    using GraphicalView::UpdateCursorPosition;

protected:
    void UpdateScene(QGraphicsScene& scene) override
    {
        sceneUpdates.push_back(static_cast<int>(scene.items().size()));
        for (const auto& [object, rect] : items) {
            auto* item = new TestRectItem(rect);
            item->setFlag(QGraphicsItem::ItemIsSelectable);
            item->setBrush(QColor(100, 150, 220));
            item->setPen(Qt::NoPen);
            scene.addItem(item);
            AddObjectItem(item, object);
        }
    }

private:
    presentation::MassCurveViewSettings* Settings() const
    {
        domain::Project* project = GetProject();
        return project != nullptr ? presentation::FindSettings(*project)->massCurveViewSettings() : nullptr;
    }
};

}  // namespace mw::gui::test

#include <cmath>
#include <memory>
#include <vector>

#include <QGraphicsEffect>
#include <QGraphicsOpacityEffect>
#include <QGraphicsScene>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "TestGraphicalView.h"
#include "gui/graphics/GraphicsItem.h"
#include "domain/tasks/Task.h"
#include "gui/views/SceneWidget.h"

namespace mw::gui {
namespace {

using test::TestGraphicalView;

/// A fixed rect; counts its geometry refreshes.
class RectItem : public GraphicsItem {
public:
    RectItem(SceneWidget* sceneWidget, const QRectF& rect) : GraphicsItem(sceneWidget, nullptr), m_rect(rect)
    {
        setFlag(ItemIsSelectable);
    }

    void UpdateGeometry(const QTransform&) override { ++updates; }
    QRectF GetRect() const override { return m_rect; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

    using GraphicsItem::UpdateGeometry;
    int updates = 0;

private:
    QRectF m_rect;
};

class GraphicsItemTest : public test::GuiTest {
protected:
    GraphicsItemTest()
    {
        m_view.resize(420, 420);
        m_view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_view.Refresh();
        Scene().SetMaximumRect(QRectF(-1000.0, -1000.0, 2000.0, 2000.0));
        Scene().SetViewRect(QRectF(0.0, 0.0, 100.0, 100.0));
    }

    SceneWidget& Scene() { return m_view.GetSceneWidget(); }

    TestGraphicalView m_view{1};
};

TEST_F(GraphicsItemTest, MarginKeepsItsPixelSizeAtEveryZoom)
{
    auto* item = new RectItem(&Scene(), QRectF(10.0, 10.0, 20.0, 20.0));
    item->SetMargin(5);
    EXPECT_EQ(item->updates, 0);  // geometry is computed when the item enters a scene
    m_view.GetScene().addItem(item);
    const auto marginInPixels = [&] {
        const QRectF bounds = item->boundingRect();
        return Scene().GetTransform().mapRect(bounds).width() - Scene().GetTransform().mapRect(item->GetRect()).width();
    };
    EXPECT_GT(item->updates, 0);
    EXPECT_NEAR(marginInPixels(), 10.0, 1e-6);
    const int updates = item->updates;
    Scene().SetViewRect(QRectF(0.0, 0.0, 40.0, 40.0));
    EXPECT_GT(item->updates, updates);
    EXPECT_NEAR(marginInPixels(), 10.0, 1e-6);
}

/// Deletes other items when its geometry follows the transform.
class DeletingItem : public RectItem {
public:
    using RectItem::RectItem;

    void UpdateGeometry(const QTransform& transform) override
    {
        RectItem::UpdateGeometry(transform);
        for (QGraphicsItem* item : victims) {
            delete item;
        }
        victims.clear();
    }

    std::vector<QGraphicsItem*> victims;
};

/// Every item of the scene widget follows each transform change once, also when items go
/// during the change (before and after the one that deletes them); items gone before the
/// change are not reached, and items that outlive their scene widget let it go.
TEST_F(GraphicsItemTest, TransformChangesReachEachItemOnceWhileItemsComeAndGo)
{
    // Made in this order: 0, the deleting item, 1 to 6.
    std::vector<RectItem*> items;
    items.push_back(new RectItem(&Scene(), QRectF(0.0, 10.0, 5.0, 5.0)));
    auto* deleting = new DeletingItem(&Scene(), QRectF(0.0, 50.0, 5.0, 5.0));
    for (int i = 1; i < 7; ++i) {
        items.push_back(new RectItem(&Scene(), QRectF(10.0 * i, 10.0, 5.0, 5.0)));
    }
    for (RectItem* item : items) {
        m_view.GetScene().addItem(item);
    }
    m_view.GetScene().addItem(deleting);
    // Gone before any change: the walk must not reach it.
    delete items[6];
    // One that follows before the deleting item, one after it.
    deleting->victims = {items[0], items[3]};
    std::vector<RectItem*> kept = {items[1], items[2], items[4], items[5]};
    std::vector<int> before;
    for (RectItem* item : kept) {
        before.push_back(item->updates);
    }
    const int deletingBefore = deleting->updates;
    Scene().SetViewRect(QRectF(0.0, 0.0, 50.0, 50.0));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i]->updates, before[i] + 1) << i;
    }
    EXPECT_EQ(deleting->updates, deletingBefore + 1);
    // The next change reaches the rest once each as well.
    Scene().SetViewRect(QRectF(0.0, 0.0, 60.0, 60.0));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i]->updates, before[i] + 2) << i;
    }
    // A new item follows from its first change on.
    auto* late = new RectItem(&Scene(), QRectF(0.0, 0.0, 5.0, 5.0));
    m_view.GetScene().addItem(late);
    const int lateBefore = late->updates;
    Scene().SetViewRect(QRectF(0.0, 0.0, 70.0, 70.0));
    EXPECT_EQ(late->updates, lateBefore + 1);

    // An item outside any scene that outlives its scene widget.
    auto widget = std::make_unique<SceneWidget>(m_view.GetScene(), nullptr);
    auto orphan = std::make_unique<RectItem>(widget.get(), QRectF(0.0, 0.0, 1.0, 1.0));
    widget->resize(100, 100);
    widget->SetViewRect(QRectF(0.0, 0.0, 10.0, 10.0));
    EXPECT_EQ(orphan->updates, 1);
    widget.reset();
    orphan.reset();
}

/// A rect whose geometry waits while it is off screen; `parking` lets transform changes
/// read its kept device rect instead of the item.
class DeferredRectItem : public RectItem {
public:
    DeferredRectItem(SceneWidget* sceneWidget, const QRectF& rect, bool parking) : RectItem(sceneWidget, rect)
    {
        SetGeometryDeferred(true);
        SetParkingAllowed(parking);
    }
};

/// An item parked off screen is refreshed by exactly the transform changes that refresh the
/// same item visited each time: when a scroll or zoom brings it near the view, and while it
/// is selected.
TEST_F(GraphicsItemTest, ParkedItemsFollowTransformChangesAsVisitedOnesDo)
{
    struct Step {
        QRectF view;
        bool select = false;
    };
    const QRectF away(600.0, 600.0, 100.0, 100.0);
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"scrolled away and back", {{away}, {away.translated(50.0, 0.0)}, {QRectF(0.0, 0.0, 100.0, 100.0)}}},
        {"scrolled to short of it and to just beside it",
         {{away}, {QRectF(0.0, 80.0, 100.0, 100.0)}, {QRectF(0.0, 35.0, 100.0, 100.0)}}},
        {"zoomed out from afar until it shows", {{away}, {QRectF(400.0, 400.0, 400.0, 400.0)}, {QRectF(-200.0, -200.0, 1000.0, 1000.0)}}},
        {"selected while away", {{away}, {away.translated(0.0, 50.0), true}, {away.translated(0.0, 100.0)}}},
    };
    for (const auto& c : cases) {
        Scene().SetViewRect(QRectF(0.0, 0.0, 100.0, 100.0));
        auto* plain = new DeferredRectItem(&Scene(), QRectF(10.0, 10.0, 20.0, 20.0), false);
        auto* parked = new DeferredRectItem(&Scene(), QRectF(10.0, 10.0, 20.0, 20.0), true);
        m_view.GetScene().addItem(plain);
        m_view.GetScene().addItem(parked);
        bool stale = false;
        for (const Step& step : c.steps) {
            if (step.select) {
                plain->setSelected(true);
                parked->setSelected(true);
            }
            Scene().SetViewRect(step.view);
            EXPECT_EQ(parked->updates, plain->updates) << c.name;
            EXPECT_EQ(parked->IsGeometryStale(), plain->IsGeometryStale()) << c.name;
            stale = stale || plain->IsGeometryStale();
        }
        EXPECT_TRUE(stale) << c.name;
        delete plain;
        delete parked;
    }
}

TEST_F(GraphicsItemTest, ClicksOnItemsAreLeftToTheView)
{
    auto* item = new RectItem(&Scene(), QRectF(10.0, 10.0, 20.0, 20.0));
    m_view.GetScene().addItem(item);
    QTest::mouseClick(&Scene(), Qt::LeftButton, Qt::NoModifier, Scene().MapFromScene(QPointF(20.0, 20.0)));
    // Qt's own click selection never runs: the item is not registered, so it stays unselected.
    EXPECT_FALSE(item->isSelected());
}

TEST_F(GraphicsItemTest, DimAndEmphasizeSetOpacityByObject)
{
    domain::Object* first = nullptr;
    domain::Object* second = nullptr;
    InTransaction([&] {
        first = new domain::Task(*Project().rootTask());
        first->NotifyCreated();
        second = new domain::Task(*Project().rootTask());
        second->NotifyCreated();
    });
    auto* a = new RectItem(&Scene(), QRectF(0, 0, 1, 1));
    auto* b = new RectItem(&Scene(), QRectF(0, 0, 1, 1));
    m_view.GetScene().addItem(a);
    m_view.GetScene().addItem(b);
    m_view.AddObjectItem(a, first);
    m_view.AddObjectItem(b, second);
    const auto opacity = [](const QGraphicsItem& item) {
        const auto* effect = dynamic_cast<const QGraphicsOpacityEffect*>(item.graphicsEffect());
        return effect != nullptr ? effect->opacity() : 1.0;
    };
    m_view.DimObjects({first});
    EXPECT_NEAR(opacity(*a), 0.1, 1e-9);
    EXPECT_EQ(b->graphicsEffect(), nullptr);
    m_view.EmphasizeObjects({first});
    EXPECT_EQ(a->graphicsEffect(), nullptr);
    EXPECT_NEAR(opacity(*b), 0.1, 1e-9);
    m_view.DimItems({b});
    EXPECT_EQ(a->graphicsEffect(), nullptr);
    EXPECT_NEAR(opacity(*b), 0.1, 1e-9);
    m_view.EmphasizeItems({b});
    EXPECT_NEAR(opacity(*a), 0.1, 1e-9);
    EXPECT_EQ(b->graphicsEffect(), nullptr);
}

/// Bounds as wide as a Gantt row band, and a square drawn at device pixels within them, as
/// the bars draw; records the size of every device it is painted on.
class BandItem : public GraphicsItem {
public:
    explicit BandItem(SceneWidget* sceneWidget) : GraphicsItem(sceneWidget, nullptr) {}

    void UpdateGeometry(const QTransform&) override {}
    QRectF GetRect() const override { return QRectF(-10000.0, 10.0, 20000.0, 10.0); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        devices.push_back(QSize(painter->device()->width(), painter->device()->height()));
        painter->save();
        painter->setTransform(GetDeviceOffset(*painter));
        painter->fillRect(Square(), Qt::black);
        painter->restore();
    }

    /// The square in the scene widget's pixels.
    QRect Square() const
    {
        const QPoint corner = (sceneTransform() * GetViewTransform()).map(QPointF(20.0, 12.0)).toPoint();
        return {corner, QSize(20, 20)};
    }

    std::vector<QSize> devices;
};

/// A dimmed item is painted at a tenth of its colour where it draws, and into a picture no
/// larger than what the painter can reach, however far its bounds go: a picture of the whole
/// bounds made each paint of a deeply zoomed Gantt view take seconds.
TEST_F(GraphicsItemTest, ADimmedItemPaintsFadedIntoAPictureOfWhatShows)
{
    domain::Object* task = nullptr;
    InTransaction([&] {
        task = new domain::Task(*Project().rootTask());
        task->NotifyCreated();
    });
    auto* item = new BandItem(&Scene());
    m_view.GetScene().addItem(item);
    m_view.AddObjectItem(item, task);
    const QRect square = item->Square();
    ASSERT_TRUE(Scene().rect().contains(square));
    const QColor background = Scene().grab().toImage().pixelColor(square.center() + QPoint(0, 40));

    m_view.DimObjects({task});
    item->devices.clear();
    const QImage dimmed = Scene().grab().toImage();
    ASSERT_FALSE(item->devices.empty());
    for (const QSize& device : item->devices) {
        EXPECT_LE(device.width(), Scene().width());
        EXPECT_LE(device.height(), Scene().height());
    }
    const auto faded = [&](int channel) { return static_cast<int>(std::lround(channel * 0.9)); };
    for (const QPoint& inside : {square.topLeft(), square.center(), square.bottomRight()}) {
        const QColor color = dimmed.pixelColor(inside);
        EXPECT_NEAR(color.red(), faded(background.red()), 2) << inside.x() << "," << inside.y();
        EXPECT_NEAR(color.green(), faded(background.green()), 2);
        EXPECT_NEAR(color.blue(), faded(background.blue()), 2);
    }
    for (const QPoint& outside : {square.topLeft() - QPoint(1, 1), square.bottomRight() + QPoint(1, 1)}) {
        EXPECT_EQ(dimmed.pixelColor(outside), background) << outside.x() << "," << outside.y();
    }

    m_view.DimObjects({});
    EXPECT_EQ(Scene().grab().toImage().pixelColor(square.center()), QColor(Qt::black));
}

}  // namespace
}  // namespace mw::gui

#include <QGraphicsEffect>
#include <QGraphicsOpacityEffect>
#include <QGraphicsScene>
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

}  // namespace
}  // namespace mw::gui

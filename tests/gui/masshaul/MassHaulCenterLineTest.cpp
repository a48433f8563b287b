/*
 * Checks the bar drawn along the axis from 0 to 1, both as geometry and as painted pixels. The
 * fixture shows a view of 600 by 400; the test then sets one view rectangle after another, maps
 * the item's shape through the scene transform to get its height in pixels, and counts black rows
 * in a grabbed image.
 */
#include <QGraphicsScene>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include "../graphics/TestGraphicalView.h"
#include "GuiTestUtils.h"
#include "gui/masshaul/MassHaulCenterLine.h"
#include "gui/views/SceneWidget.h"

namespace mw::gui {
namespace {

class MassHaulCenterLineTest : public test::GuiTest {
protected:
    MassHaulCenterLineTest()
    {
        m_view.resize(600, 400);
        m_view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_view.Refresh();
        Scene().SetMaximumRect(QRectF(-10.0, -10.0, 20.0, 20.0));
    }

    SceneWidget& Scene() { return m_view.GetSceneWidget(); }

    /// The rows of black pixels in the scene widget's column at scene x.
    int BlackRowsAt(double x)
    {
        const QImage image = Scene().grab().toImage();
        const int column = Scene().MapFromScene(QPointF(x, 0.0)).x();
        int rows = 0;
        for (int row = 0; row < image.height(); ++row) {
            // Only exact black counts, so a row blended with the background would drop out and the
            // expected 4 would not be reached.
            rows += image.pixelColor(column, row) == QColor(Qt::black) ? 1 : 0;
        }
        return rows;
    }

    test::TestGraphicalView m_view{1};
};

TEST_F(MassHaulCenterLineTest, TheBarIsFourPixelsThickAcrossTheAxisAtEveryZoom)
{
    auto* line = new MassHaulCenterLine(m_view);
    m_view.GetScene().addItem(line);
    // The whole axis with a small margin, a stretch about ten times closer with both ends out of
    // sight, and a wider view; x = 0.5 lies in all three.
    const QRectF views[] = {QRectF(-0.01, -1.0, 1.02, 2.0), QRectF(0.45, -0.01, 0.1, 0.02),
                            QRectF(-2.0, -5.0, 5.0, 10.0)};
    for (const QRectF& view : views) {
        Scene().SetViewRect(view);
        const QRectF bar = line->shape().boundingRect();
        EXPECT_NEAR(Scene().GetTransform().mapRect(bar).height(), 4.0, 1e-9) << view.width();
        EXPECT_NEAR(bar.center().y(), 0.0, 1e-12);
        EXPECT_DOUBLE_EQ(bar.left(), 0.0);
        EXPECT_DOUBLE_EQ(bar.right(), 1.0);
        EXPECT_EQ(line->GetRect(), bar);
        EXPECT_EQ(BlackRowsAt(0.5), 4) << view.width();
    }
    // Nothing of it beyond the ends of the axis.
    Scene().SetViewRect(QRectF(-1.0, -1.0, 3.0, 2.0));
    EXPECT_EQ(BlackRowsAt(-0.2), 0);
    EXPECT_EQ(BlackRowsAt(1.2), 0);
    EXPECT_EQ(BlackRowsAt(0.1), 4);
}

}  // namespace
}  // namespace mw::gui

/*
 * Checks the scene rectangle made from a project's time span and the pens and texts of the
 * dependency legend. The rectangle tests set the project's dates, map them through a calendar axis
 * and compare the result with a margin of a tenth of the span at both ends.
 */
#include <gtest/gtest.h>

#include "AxisTestView.h"
#include "GuiTestUtils.h"
#include "date/Date.h"
#include "gui/graphics/CalendarAxis.h"
#include "gui/graphics/ViewHelpers.h"

namespace mw::gui {
namespace {

using date::Date;

class ViewHelpersTest : public test::GuiTest {
protected:
    void SetProjectSpan(const Date& start, const Date& finish)
    {
        InTransaction([&] {
            // Automatic finish is switched off before the finish is set, since the expected
            // rectangles rest on the date given here.
            Project().autoFinishTime.Set(false);
            Project().startTime.Set(start);
            Project().finishTime.Set(finish);
        });
    }

    test::AxisTestView m_view;
};

TEST_F(ViewHelpersTest, ProjectTimeRectSpansTheProjectWithTheAxisMargin)
{
    auto* axis = new CalendarAxis(m_view);
    m_view.SetHorizontalAxis(axis);
    SetProjectSpan(Date(2024, 1, 1), Date(2024, 11, 1));
    const double s = axis->MapToScene(Date(2024, 1, 1));
    const double f = axis->MapToScene(Date(2024, 11, 1));
    const QRectF rect = MakeProjectTimeRect(*axis, 5.0, 25.0);
    // The span of 305 days grows by 30.5 days at each end, while 5 and 25 pass through without a
    // margin.
    EXPECT_NEAR(rect.left(), s - 0.1 * (f - s), 1e-12);
    EXPECT_NEAR(rect.right(), f + 0.1 * (f - s), 1e-12);
    EXPECT_EQ(rect.top(), 5.0);
    EXPECT_EQ(rect.bottom(), 25.0);

}

TEST_F(ViewHelpersTest, CoincidingStartAndFinishGiveAYear)
{
    auto* axis = new CalendarAxis(m_view);
    // On a vertical axis time runs from top to bottom, and the two plain arguments become left and
    // right.
    axis->SetOrientation(Qt::Vertical);
    m_view.SetVerticalAxis(axis);
    SetProjectSpan(Date(2024, 3, 1), Date(2024, 3, 1));
    const double s = axis->MapToScene(Date(2024, 3, 1));
    // Equal dates would give a rectangle without height, so the finish counts as one year later,
    // and the margin is a tenth of that year.
    const double f = axis->MapToScene(Date(2025, 3, 1));
    const QRectF rect = MakeProjectTimeRect(*axis, 0.0, 1.0);
    EXPECT_NEAR(rect.top(), s - 0.1 * (f - s), 1e-12);
    EXPECT_NEAR(rect.bottom(), f + 0.1 * (f - s), 1e-12);
    EXPECT_EQ(rect.left(), 0.0);
    EXPECT_EQ(rect.right(), 1.0);
}

TEST_F(ViewHelpersTest, DependencyLegendHasTheThreeLineStyles)
{
    const std::vector<LegendItem> items = MakeDependencyLegendItems();
    ASSERT_EQ(items.size(), 3u);
    const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine};
    const char* texts[] = {"Hard dependency", "Material dependency", "Soft dependency"};
    for (std::size_t i = 0; i < items.size(); ++i) {
        // std::get throws if the symbol holds something other than a pen, which also fails the
        // test.
        const QPen& pen = std::get<QPen>(items[i].symbol);
        EXPECT_EQ(pen.style(), styles[i]);
        EXPECT_EQ(pen.color(), QColor(Qt::red));
        EXPECT_EQ(pen.width(), 1);
        EXPECT_EQ(pen.capStyle(), Qt::SquareCap);
        EXPECT_EQ(pen.joinStyle(), Qt::BevelJoin);
        EXPECT_EQ(items[i].text, QString::fromLatin1(texts[i]));
    }
}

}  // namespace
}  // namespace mw::gui

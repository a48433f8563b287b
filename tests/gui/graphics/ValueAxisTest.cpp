/*
 * Checks how a vertical value axis maps values to coordinates, picks its step, places ticks and
 * writes labels, and how a map axis picks and paints its ruler. A test puts a new axis into the
 * fixture's view, shows a chosen span so that the pixels per unit are known, and reads back the
 * step, ticks, labels or painted pixels. The step follows from the scale on screen, so a minimum
 * step has to be set before the span is shown. The map axis fixture derives from the value axis
 * fixture to share its view.
 */
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QPainter>

#include <gtest/gtest.h>

#include "AxisTestView.h"
#include "GuiTestUtils.h"
#include "domain/core/Quantity.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/CoordinateAxis.h"
#include "gui/graphics/ValueAxis.h"

namespace mw::gui {
namespace {

using test::CheckText;

class ValueAxisTest : public test::GuiTest {
protected:
    /// A vertical value axis, reversed as the views make it, over `minimum` to `maximum`.
    ValueAxis& ShowValueAxis(double minimum, double maximum)
    {
        auto* axis = new ValueAxis(m_view);
        m_view.Show(nullptr, axis, QSize(400, 600));
        axis->SetReversed(true);
        axis->SetRange(minimum, maximum);
        return *axis;
    }
    /// Shows the values from `from` to `to` of a reversed 0-based axis over its whole height.
    void ShowValues(ValueAxis& axis, double from, double to)
    {
        // Reversal gives `to` the smaller coordinate, so it is passed first: on an axis of 0 to
        // 1000, showing 0 to 1000 passes 0.0 and then 1.0. UpdateScale comes last because it works
        // out the step from the span now shown.
        m_view.ShowRange(0.0, 1.0, axis.ToCoordinate(to), axis.ToCoordinate(from));
        axis.UpdateScale();
    }

    test::AxisTestView m_view;
};

TEST_F(ValueAxisTest, OnlyTheSignOfTheMinimumShapesTheMapping)
{
    ValueAxis& axis = ShowValueAxis(-200, 100);
    struct Case {
        double minimum, maximum;
        bool reversed;
        double value, coordinate;
    };
    // The coordinate is the value divided by the maximum, whatever the minimum: -100 on -200 to
    // 100 gives -100 / 100 = -1, not a share of the 300 units. Reversing gives 1 - 0.25 = 0.75
    // when the minimum is 0, but only flips the sign when it is negative. An empty range and a
    // maximum of 0, which cannot be divided by, both give 0.
    const Case cases[] = {{0, 1000, false, 250, 0.25},  {0, 1000, true, 250, 0.75},   {-200, 100, false, -100, -1.0},
                          {-200, 100, true, -100, 1.0}, {-200, 100, true, 50, -0.5}, {5, 5, false, 5, 0.0},
                          {-50, 0, false, -25, 0.0}};
    for (const Case& c : cases) {
        axis.SetRange(c.minimum, c.maximum);
        axis.SetReversed(c.reversed);
        EXPECT_DOUBLE_EQ(axis.ToCoordinate(c.value), c.coordinate) << c.minimum << " " << c.value;
        // The cases that collapse to coordinate 0 have no inverse, so there ToValue answers 0 even
        // for 0.7.
        if (c.minimum != c.maximum && c.maximum != 0.0) {
            EXPECT_DOUBLE_EQ(axis.ToValue(c.coordinate).toDouble(), c.value);
        } else {
            EXPECT_EQ(axis.ToValue(0.7).toDouble(), 0.0);
        }
    }
}

TEST_F(ValueAxisTest, TheStepIsTheLargestRoundValueAtMostThreeAscentsApart)
{
    ValueAxis& axis = ShowValueAxis(0, 1000);
    // Three ascents of 9 to 12 pixels leave every case below with a single answer.
    const int ascent = QFontMetrics(axis.font()).ascent();
    ASSERT_GE(ascent, 9);
    ASSERT_LE(ascent, 12);
    struct Case {
        double maximum;
        double pixelsPerUnit;
        double minimumStep;
        double step;
    };
    // Between 27 and 36 pixels are allowed. At 0.5 pixels a unit, 100 units would take 50 pixels,
    // so 50 is chosen, but a minimum step of 100 wins over the pixel limit. At 1000 pixels a unit,
    // 0.025 takes 25 pixels and 0.05 would take 50.
    const Case cases[] = {{1000, 0.5, 0, 50},  // from 10^6 down: 50 units are 25 pixels
                          {1000, 2, 0, 10},
                          {1000, 0.5, 100, 100},
                          {1, 1000, 0, 0.025}};
    for (const Case& c : cases) {
        // A new axis for each case keeps the minimum step and scale of one case out of the next.
        ValueAxis& fresh = ShowValueAxis(0, c.maximum);
        fresh.SetMinimumStep(c.minimumStep);
        // Spreading height / pixelsPerUnit units over the whole height gives exactly the wanted
        // scale. The span may pass the maximum: 600 pixels at 0.5 show 1200 units.
        ShowValues(fresh, 0, fresh.height() / c.pixelsPerUnit);
        EXPECT_DOUBLE_EQ(fresh.GetStep(), c.step) << c.maximum << " " << c.pixelsPerUnit;
    }
}

TEST_F(ValueAxisTest, TheSameScaleAgainChangesNothing)
{
    ValueAxis& axis = ShowValueAxis(0, 1000);
    ShowValues(axis, 0, 1000);
    const double step = axis.GetStep();
    ASSERT_GT(step, 0.0);
    // A tenfold minimum would raise the step if it were worked out again, so an equal step shows
    // that UpdateScale does nothing while the scale stays the same.
    axis.SetMinimumStep(step * 10);
    axis.UpdateScale();
    EXPECT_EQ(axis.GetStep(), step);
    // An empty range leaves the step alone as well.
    axis.SetRange(3, 3);
    axis.UpdateScale();
    EXPECT_EQ(axis.GetStep(), step);
}

TEST_F(ValueAxisTest, TicksRunOverTheVisibleRangeUnlessHidden)
{
    ValueAxis& axis = ShowValueAxis(0, 1000);
    ShowValues(axis, 0, axis.height() / 0.5);
    ASSERT_EQ(axis.GetStep(), 50.0);
    const std::vector<double> ticks = axis.GetTicks();
    // 1000 / 50 makes 20 intervals and so 21 ticks, counting both ends. The ticks stop at the
    // range's maximum even where the view shows more.
    ASSERT_EQ(ticks.size(), 21u);
    EXPECT_EQ(ticks.front(), 0.0);
    EXPECT_EQ(ticks.back(), 1000.0);
    // Larger values lie higher.
    EXPECT_LT(axis.ToPixel(1000.0), axis.ToPixel(0.0));
    axis.SetTicksHidden(true);
    EXPECT_TRUE(axis.GetTicks().empty());
}

TEST_F(ValueAxisTest, TicksOfAStepBelowOneStayOnTheStep)
{
    ValueAxis& axis = ShowValueAxis(0, 1);
    // 1000 pixels a unit give the step 0.025; the view starts at 0.3, twelve steps up.
    const double span = axis.height() / 1000.0;
    ShowValues(axis, 0.3, 0.3 + span);
    ASSERT_DOUBLE_EQ(axis.GetStep(), 0.025);
    const std::vector<double> ticks = axis.GetTicks();
    ASSERT_GE(ticks.size(), 3u);
    // Neither 0.3 nor 0.025 is exact in binary, and the visible start goes through the coordinate
    // mapping, hence the tolerance. Rounding must still not move the first tick a whole step away,
    // to 0.275 or 0.325.
    EXPECT_NEAR(ticks.front(), 0.3, 1e-12);
    // The last tick is the first multiple of the step at or above the visible end.
    const double end = std::min(0.3 + span, 1.0);
    EXPECT_GE(ticks.back(), end - 1e-9);
    EXPECT_LT(ticks.back() - 0.025, end);
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        EXPECT_NEAR(ticks[i] - ticks[i - 1], 0.025, 1e-12) << i;
    }
    EXPECT_EQ(axis.MakeLabel(ticks[1]), QStringLiteral("0.325"));
}

TEST_F(ValueAxisTest, LabelsShortenKnownUnitsAndAbbreviateBareNumbers)
{
    ValueAxis& axis = ShowValueAxis(0, 1000);
    EXPECT_EQ(axis.MakeLabel(1500000), ToString(1500000.0, QLocale(), 7, true));
    EXPECT_EQ(axis.MakeLabel(1500000), QStringLiteral("1.5 M"));
    axis.SetUnit(QStringLiteral("mm"));
    EXPECT_EQ(axis.MakeLabel(5000), ToString(domain::Quantity(5.0, "m"), QLocale(), -1, false));
    // A shorter unit whose number the shown decimals would round stays in the axis's unit.
    axis.SetUnit(QStringLiteral("m3"));
    // 1000000 m3 would be 0.001 km3 and lose its digits, while 2000000000 m3 is exactly 2 km3. In
    // the same way 1500 m stays in metres and 3000 m becomes 3 km.
    EXPECT_EQ(axis.MakeLabel(1000000), ToString(domain::Quantity(1000000.0, "m3"), QLocale(), -1, false));
    EXPECT_EQ(axis.MakeLabel(2000000000), ToString(domain::Quantity(2.0, "km3"), QLocale(), -1, false));
    axis.SetUnit(QStringLiteral("m"));
    EXPECT_EQ(axis.MakeLabel(1500), ToString(domain::Quantity(1500.0, "m"), QLocale(), -1, false));
    EXPECT_EQ(axis.MakeLabel(3000), ToString(domain::Quantity(3.0, "km"), QLocale(), -1, false));
    axis.SetUnit(QStringLiteral("bananas"));
    // A unit without a known shorter form leaves the label as a bare abbreviated number. The
    // tooltip, which takes a coordinate and not a value, still names the unit.
    EXPECT_EQ(axis.MakeLabel(1500000), QStringLiteral("1.5 M"));
    EXPECT_EQ(axis.MakeToolTip(axis.ToCoordinate(250.0)),
              ToString(domain::Quantity(250.0, "bananas"), QLocale(), -1, false));
}

TEST_F(ValueAxisTest, AVerticalAxisWidensToItsWidestLabel)
{
    ValueAxis& axis = ShowValueAxis(0, 125000);
    axis.SetUnit(QStringLiteral("m3"));
    ShowValues(axis, 0, 125000);
    // A new width reaches the widget through the event loop, so pending events are handled before
    // it is read.
    QApplication::processEvents();
    const double step = axis.GetStep();
    ASSERT_GT(step, 0.0);
    // Rounding the maximum up to a multiple of the step gives the last tick, whose label is taken
    // as the widest.
    const int widest = QFontMetrics(axis.font()).horizontalAdvance(axis.MakeLabel(std::ceil(125000 / step) * step));
    EXPECT_GT(widest, 40);
    // Labels may use at most four fifths of the width.
    EXPECT_GE(0.8 * axis.width(), widest);
}

TEST_F(ValueAxisTest, AHorizontalValueAxisFailsItsCheckWhenPainted)
{
    auto* axis = new ValueAxis(m_view);
    m_view.Show(axis, nullptr, QSize(400, 300));
    QImage image(100, 50, QImage::Format_ARGB32);
    QPainter painter(&image);
    // Calling Paint directly keeps the failing check inside the lambda, where CheckText can return
    // the text of its condition.
    EXPECT_EQ(CheckText([&] { axis->Paint(painter, QRect(0, 0, 100, 50)); }), "!IsHorizontal()");
}

class CoordinateAxisTest : public ValueAxisTest {
protected:
    CoordinateAxis& ShowCoordinateAxis()
    {
        // Map coordinates from -1e6 to 1e6 leave room for the coarsest scale used below, where 900
        // pixels at 0.0101 show about 89000 units.
        m_view.limitRect = QRectF(-1e6, -1e6, 2e6, 2e6);
        auto* horizontal = new CoordinateAxis(m_view);
        m_view.Show(horizontal, new CoordinateAxis(m_view), QSize(900, 400));
        return *horizontal;
    }
    /// Shows map x from 0 on at `pixelsPerUnit`.
    void ShowScale(CoordinateAxis& axis, double pixelsPerUnit)
    {
        m_view.ShowRange(0.0, axis.width() / pixelsPerUnit, 0.0, 100.0);
    }
};

TEST_F(CoordinateAxisTest, TheStepIsTheFirstRoundValueMoreThanAHundredPixelsApart)
{
    CoordinateAxis& axis = ShowCoordinateAxis();
    struct Case {
        double pixelsPerUnit;
        double step;
    };
    // At 0.8 pixels a unit, 100 units take 80 pixels and 200 take 160, so 200 is the first above
    // 100 pixels. The step stays at 2 even at 8000 pixels a unit, and 10000 units at 0.0101 just
    // pass with 101 pixels.
    for (const Case& c : {Case{0.8, 200}, Case{80, 2}, Case{8000, 2}, Case{0.0101, 10000}}) {
        ShowScale(axis, c.pixelsPerUnit);
        EXPECT_EQ(axis.GetStep(), c.step) << c.pixelsPerUnit;
    }
    EXPECT_EQ(FindRulerStep(0.8), 200.0);
}

TEST_F(CoordinateAxisTest, MajorTicksCrossTheAxisAndSmallerOnesFaceTheScene)
{
    CoordinateAxis& axis = ShowCoordinateAxis();
    ShowScale(axis, 0.8);
    ASSERT_EQ(axis.GetStep(), 200.0);
    const QImage image = axis.grab().toImage();
    const QColor mid = axis.palette().color(QPalette::Current, QPalette::Mid);
    // The highest row of the column that carries the tick colour.
    auto tickTop = [&](double value) {
        const int x = axis.ToPixel(value);
        // The bottom row is left out of the search, so tick colour there does not count as a tick.
        // A column without one returns the image height.
        for (int y = 0; y < image.height() - 1; ++y) {
            if (image.pixelColor(x, y).rgb() == mid.rgb()) {
                return y;
            }
        }
        return image.height();
    };
    const int h = axis.height();
    // With a step of 200, 400 is a major tick over the full height. 500 lies on a half step and
    // starts halfway down, 520 on a tenth (20 units) and starts at three quarters, and 530 on none
    // of them.
    EXPECT_EQ(tickTop(400), 0);
    EXPECT_EQ(tickTop(500), h / 2);
    EXPECT_EQ(tickTop(520), h * 3 / 4);
    EXPECT_EQ(tickTop(530), image.height());
}

TEST_F(CoordinateAxisTest, AReversedCoordinateAxisFailsItsCheckWhenPainted)
{
    CoordinateAxis& axis = ShowCoordinateAxis();
    axis.SetReversed(true);
    QImage image(100, 50, QImage::Format_ARGB32);
    QPainter painter(&image);
    EXPECT_EQ(CheckText([&] { axis.Paint(painter, QRect(0, 0, 100, 50)); }), "!IsReversed()");
    EXPECT_EQ(axis.GetMinimumViewExtent(), 1.0);
    EXPECT_EQ(axis.GetContentsMargin(), 0.1);
}

}  // namespace
}  // namespace mw::gui

/*
 * Tests the arcs that join the source and destination ends of hauls: their geometry, stacking,
 * label, tool tip, pen, hit area and dragging. A test fills the view's ends and hauls, then calls
 * Show or Refresh, which builds the arcs it goes on to read. Mouse events sent to the scene widget
 * take the same route as a user's, and what a drag stores is read back from the haul's properties
 * and the undo text. Some tests construct an arc directly between two ends, to pass hauls the view
 * would not group or to provoke a failed check.
 */
#include <cmath>

#include <QGraphicsEffect>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "../graphics/TestTaskView.h"
#include "GuiTestUtils.h"
#include "HaulArcsFixture.h"
#include "gui/document/Document.h"
#include "gui/properties/ObjectHelpers.h"

namespace mw::gui {
namespace {

using test::HaulArcsTest;
using test::TestHaulEnd;

using test::CheckText;

using test::Opacity;

class MassHaulHaulTest : public HaulArcsTest {
protected:
    // Looks the arc up afresh at each call, because Refresh rebuilds the arcs; a reference kept
    // from before a refresh must not be used after it.
    MassHaulHaul& OnlyArc()
    {
        EXPECT_EQ(view.arcs.size(), 1u);
        return *view.arcs.front();
    }
    // The label's rectangle is in widget pixels, unlike the arc's points, which are in scene
    // units, so its centre can go straight into a mouse event.
    QPoint LabelCenter(const MassHaulHaul& arc) const { return arc.GetLabelRect().center().toPoint(); }
    QString UndoText() const { return Doc().GetUndoText(); }
    // Reads the haul's property under the key this view makes for "x" or "y"; nullopt means that
    // nothing has been stored, which is how the tests tell a default place from a dragged one.
    std::optional<double> Stored(const domain::Haul& haul, const char* key) const
    {
        return GetPropertyValue<double>(haul, view.MakeSettingsKey(QString::fromLatin1(key)));
    }
};

TEST_F(MassHaulHaulTest, EndsSitAtTheQuantityWeightedStationsOnTheSidesFacingTheArc)
{
    AddBars();
    // Weighted by quantity, the source lies at (100 x 30 + 200 x 10) / 40 = 125 and the
    // destination at (700 x 30 + 800 x 10) / 40 = 725. Plain means would give 150 and 750, so the
    // unequal quantities matter.
    view.hauls = {&NewHaul(100.0, 700.0, 30.0, 300.0), &NewHaul(200.0, 800.0, 10.0, 300.0)};
    Show();
    const MassHaulHaul& arc = OnlyArc();
    EXPECT_NEAR(arc.GetSourceX(), X(125.0), 1e-12);
    EXPECT_NEAR(arc.GetDestinationX(), X(725.0), 1e-12);
    // Left to right between two bars: above the line, at the height of a lone arc.
    EXPECT_DOUBLE_EQ(arc.GetControlHeight(), -0.7);
    EXPECT_DOUBLE_EQ(arc.GetSourcePoint().y(), -0.4);
    EXPECT_DOUBLE_EQ(arc.GetDestinationPoint().y(), 0.0);
    EXPECT_FALSE(arc.IsPositionLoaded());
    // The label sits halfway along the horizontal part, at its height.
    const QPointF left = Scene().GetTransform().map(QPointF(arc.GetSourceX(), -0.7));
    const QPointF right = Scene().GetTransform().map(QPointF(arc.GetDestinationX(), -0.7));
    EXPECT_NEAR(arc.GetLabelRect().center().x(), (left.x() + right.x()) / 2.0, 1e-6);
    EXPECT_NEAR(arc.GetLabelRect().center().y(), left.y(), 1e-6);
    // Hauls of the arc select it; its ends stay opaque.
    EXPECT_EQ(view.GetObjectItem(view.hauls[1]), &arc);
    EXPECT_EQ(Opacity(*view.items.at({cut, true})), 1.0);
}

TEST_F(MassHaulHaulTest, ArcsOfOneStretchStackShortestFirstAndArrivalsRunBelow)
{
    domain::Intersection& entry = NewIntersection(990.0);
    domain::Task* other = nullptr;
    InTransaction([&] { other = &domain::test::Create<domain::Task>(*Project().rootTask(), earth, side, 0.0, 100.0, 100.0); });
    AddBars();
    view.ends.push_back({&entry, true, nullptr, QRectF(0.98, 0.9, 0.02, 0.1), TestHaulEnd::IntersectionMarker});
    domain::Haul& wide = NewHaul(10.0, 950.0, 10.0, 300.0);
    domain::Haul& middle = NewHaul(200.0, 800.0, 10.0, 300.0);
    domain::Haul& narrow = NewHaul(450.0, 500.0, 10.0, 300.0);
    // From the intersection's source-side marker: the haul comes in from elsewhere.
    domain::Haul& arrival = NewHaul(50.0, 700.0, 10.0, 3000.0, false, earth, {{&entry, true}, {&entry, false}}, other);
    // The order is deliberately not that of length, so the heights below can only come from
    // sorting: spans of 50, 600 and 940 get -0.6, -0.7 and -0.8, evenly around the -0.7 of a lone
    // arc. The arrival takes no place in that stack and gets the mirrored 0.7.
    view.hauls = {&wide, &arrival, &narrow, &middle};
    Show();
    ASSERT_EQ(view.arcs.size(), 4u);
    const auto arcOf = [this](const domain::Haul& haul) {
        return dynamic_cast<MassHaulHaul*>(view.GetObjectItem(&haul));
    };
    EXPECT_DOUBLE_EQ(arcOf(narrow)->GetControlHeight(), -0.6);
    EXPECT_DOUBLE_EQ(arcOf(middle)->GetControlHeight(), -0.7);
    EXPECT_DOUBLE_EQ(arcOf(wide)->GetControlHeight(), -0.8);
    EXPECT_DOUBLE_EQ(arcOf(arrival)->GetControlHeight(), 0.7);
    EXPECT_EQ(&arcOf(arrival)->GetSource(), view.items.at({&entry, true}));
    // A marker takes hauls at its centre, whatever x the arc asks for.
    EXPECT_DOUBLE_EQ(arcOf(arrival)->GetSourceX(), 0.99);
}

TEST_F(MassHaulHaulTest, LabelSumsEachUnitAndTheToolTipListsEachMaterialEscaped)
{
    InTransaction([&] {
        // Qt tool tips render rich text, so an unescaped name would turn into formatting instead
        // of being shown as typed.
        earth->SetName("<i>Earth</i>");
        sand->SetName("Sand & gravel");
    });
    AddBars();
    domain::Haul* first = nullptr;
    InTransaction([&] {
        // This haul is created in full because it needs dates: they produce the " - " looked for
        // in the tip, which hauls from NewHaul alone do not, as the second half of the test shows.
        first = &domain::test::Create<domain::Haul>(*cut, 5.0, 10.0, 15.0, *fill, 695.0, 700.0, 705.0, 300.0, *earth,
                                                    nullptr, 200.0, domain::Route{}, date::Date(2024, 3, 4),
                                                    date::Date(2024, 3, 8), false);
        first->SetName("<b>First</b>");
    });
    // The view keeps units apart; the arc still writes one line per unit of its hauls.
    const HaulVector hauls{first, &NewHaul(20.0, 700.0, 100.0, 600.0, false, sand),
                           &NewHaul(15.0, 710.0, 50.0, 400.0, false, rock)};
    Show();
    const MassHaulHaul arc(view, *view.items.at({cut, true}), *view.items.at({fill, false}), hauls, false, 400.0);
    // m3: 400 at (300 x 200 + 100 x 600) / 400 = 300 m; t: 50 at 400 m; units in text order.
    EXPECT_EQ(arc.GetLabel(), QStringLiteral("400 m3, 300 m\n50 t, 400 m"));
    const QString tip = arc.MakeToolTipText();
    EXPECT_TRUE(tip.startsWith(QStringLiteral("<p style='white-space: pre'><b>&lt;b&gt;First&lt;/b&gt;</b></p><p>")))
        << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral(" - "))) << tip.toStdString();
    // The tip splits what the label adds up: Earth with 300 m3 and Sand & gravel with 100 m3 stay
    // separate here, while the label shows their 400 m3 in one line. The distances differ for the
    // same reason, 200 m and 600 m against the weighted 300 m.
    EXPECT_TRUE(tip.endsWith(QStringLiteral("<p><u>Amounts</u><br/>&lt;i&gt;Earth&lt;/i&gt;: 300 m3, 200 m<br/>"
                                            "Sand &amp; gravel: 100 m3, 600 m<br/>Rock: 50 t, 400 m</p>")))
        << tip.toStdString();
    EXPECT_FALSE(tip.contains(QStringLiteral("<i>")));

    // Without any valid times the date line is left out.
    view.hauls = {&NewHaul(30.0, 700.0, 10.0, 200.0)};
    Show();
    EXPECT_FALSE(OnlyArc().MakeToolTipText().contains(QStringLiteral(" - ")));
    // The item carries the tip once the pointer has come over it.
    EXPECT_TRUE(OnlyArc().toolTip().isEmpty());
    // The moves are sent directly to the widget with no button held, so they count as hovering and
    // not as a drag, and the system's real pointer plays no part.
    for (const QPoint& point : {LabelCenter(OnlyArc()) + QPoint(1, 0), LabelCenter(OnlyArc())}) {
        QMouseEvent move(QEvent::MouseMove, point, Scene().mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&Scene(), &move);
    }
    EXPECT_EQ(OnlyArc().cursor().shape(), Qt::SizeAllCursor);
    EXPECT_EQ(OnlyArc().toolTip(), OnlyArc().MakeToolTipText());
}

TEST_F(MassHaulHaulTest, PenWidthGrowsWithTheGroupTotalAndTheColourKeepsContrast)
{
    AddBars();
    view.hauls = {&NewHaul(10.0, 700.0, 300.0, 200.0), &NewHaul(400.0, 700.0, 3.0, 200.0, false, sand)};
    struct Case {
        QColor material;
        QColor line;
    };
    // Light colours darken, dark ones lighten.
    const Case cases[] = {{QColor(250, 250, 200), QColor(250, 250, 200).darker(200)},
                          {QColor(20, 40, 60), QColor(20, 40, 60).lighter(150)}};
    for (const Case& c : cases) {
        InTransaction([&] {
            earth->SetProperty("color", serialization::Color::FromArgb(255, c.material.red(), c.material.green(),
                                                                       c.material.blue()));
        });
        Show();
        ASSERT_EQ(view.arcs.size(), 2u);
        const MassHaulHaul& big = *view.arcs[0];
        const MassHaulHaul& small = *view.arcs[1];
        // Both widths fit 1 + 2 x quantity / 300, where 300 is the larger of the two quantities:
        // 300 gives 3.0 and 3 gives 1.02. Even a tiny haul thus keeps a line of at least one
        // pixel's width.
        EXPECT_DOUBLE_EQ(big.GetPen().widthF(), 3.0);
        EXPECT_DOUBLE_EQ(small.GetPen().widthF(), 1.02);
        EXPECT_EQ(big.GetPen().color(), c.line);
        // The small arc's haul is made with sand, yet its line is expected in the colour derived
        // from earth as well.
        EXPECT_EQ(small.GetPen().color(), c.line);
        EXPECT_EQ(big.GetPen().capStyle(), Qt::RoundCap);
        EXPECT_EQ(big.GetPen().joinStyle(), Qt::RoundJoin);
    }
}

TEST_F(MassHaulHaulTest, TheLabelIsWhiteForCalculatedHaulsAndGreyForManualOnes)
{
    AddBars();
    std::vector<QColor> pixels;
    for (const bool calculated : {true, false}) {
        view.hauls = {&NewHaul(10.0, 700.0, 10.0, 200.0, calculated)};
        Show();
        const MassHaulHaul& arc = OnlyArc();
        EXPECT_EQ(arc.IsCalculated(), calculated);
        const QImage image = Scene().grab().toImage();
        // Just inside the label's frame, left of the text, at the same place both times.
        pixels.push_back(image.pixelColor(arc.GetLabelRect().center().toPoint() -
                                          QPoint(arc.GetLabelRect().width() / 2 - 3, 0)));
    }
    // The box covers nine tenths of what lies below it: white against Qt's grey.
    EXPECT_NEAR(pixels[0].red() - pixels[1].red(), 0.9 * (255 - 160), 3.0);
    EXPECT_NEAR(pixels[0].green() - pixels[1].green(), 0.9 * (255 - 160), 3.0);
    EXPECT_NEAR(pixels[0].blue() - pixels[1].blue(), 0.9 * (255 - 164), 3.0);
}

TEST_F(MassHaulHaulTest, AClickOnTheArcStoresNothingAndADragOfTheLabelOneStep)
{
    AddBars();
    domain::Haul& haul = NewHaul(100.0, 700.0, 10.0, 200.0);
    view.hauls = {&haul};
    Show();
    const QString before = UndoText();
    // On the line beside the label, and on the label without moving.
    const QPoint onLine = Scene().MapFromScene(QPointF(OnlyArc().GetSourceX(), -0.55));
    ASSERT_TRUE(OnlyArc().shape().contains(Scene().MapToScene(onLine)));
    ASSERT_FALSE(OnlyArc().GetLabelRect().contains(onLine));
    QTest::mouseClick(&Scene(), Qt::LeftButton, Qt::NoModifier, onLine);
    EXPECT_TRUE(view.GetSelection().count(&haul) == 1);
    QTest::mouseClick(&Scene(), Qt::LeftButton, Qt::NoModifier, LabelCenter(OnlyArc()));
    EXPECT_EQ(UndoText(), before);
    EXPECT_EQ(Stored(haul, "x"), std::nullopt);
    // Rebuilding shows that the clicks left no stored place behind: the arc returns to its default
    // height.
    view.Refresh();
    EXPECT_DOUBLE_EQ(OnlyArc().GetControlHeight(), -0.7);

    // Dragged beyond the destination and down: the place stops at the end, the height follows.
    const QPoint grip = LabelCenter(OnlyArc());
    const QPoint target = Scene().MapFromScene(QPointF(0.95, -0.3));
    test::DragThrough(Scene(), {grip, grip + QPoint(5, 5), target});
    EXPECT_EQ(UndoText(), QStringLiteral("Move haul"));
    // The stored x is a fraction of the way from source to destination, not a scene coordinate, so
    // the target at 0.95 beyond the destination is held at 1.0. The stored y is a scene height,
    // compared loosely because the mouse moves in whole pixels.
    EXPECT_EQ(Stored(haul, "x"), 1.0);
    ASSERT_TRUE(Stored(haul, "y"));
    EXPECT_NEAR(*Stored(haul, "y"), -0.3, 0.01);

    // Rebuilt, the arc keeps the stored place against the default height.
    view.Refresh();
    EXPECT_TRUE(OnlyArc().IsPositionLoaded());
    EXPECT_DOUBLE_EQ(OnlyArc().GetPosition(), 1.0);
    EXPECT_NEAR(OnlyArc().GetControlHeight(), -0.3, 0.01);
    // One undo must take back the whole drag, since x and y are stored in a single step.
    Doc().Undo();
    EXPECT_EQ(Stored(haul, "x"), std::nullopt);
    view.Refresh();
    EXPECT_DOUBLE_EQ(OnlyArc().GetControlHeight(), -0.7);
}

TEST_F(MassHaulHaulTest, HitTestsTakeTheLineWithinItsBandAndTheLabelButNotBesideThem)
{
    AddBars();
    view.hauls = {&NewHaul(100.0, 700.0, 10.0, 200.0)};
    Show();
    const MassHaulHaul& arc = OnlyArc();
    const QTransform& toPixels = Scene().GetTransform();
    // The line sampled finely, in pixels: a point counts when it lies within the band's 2.5
    // pixels of it; points near the band's edge are left out.
    const QPainterPath line = toPixels.map(arc.GetLinePath());
    std::vector<QPointF> samples;
    for (int k = 0; k <= 4000; ++k) {
        samples.push_back(line.pointAtPercent(k / 4000.0));
    }
    const auto distance = [&](const QPointF& pixel) {
        double nearest = 1e9;
        for (const QPointF& sample : samples) {
            // The nearest sample can only be as far as or farther than the true line, so dense
            // sampling is needed to keep the error well below the margins used further down.
            nearest = std::min(nearest, std::hypot(sample.x() - pixel.x(), sample.y() - pixel.y()));
        }
        return nearest;
    };
    const QRectF label = arc.GetLabelRect();
    const QRectF bounds = toPixels.mapRect(arc.boundingRect());
    int onLine = 0;
    int beside = 0;
    for (int i = 0; i < 60; ++i) {
        for (int j = 0; j < 60; ++j) {
            const QPointF pixel(bounds.left() + bounds.width() * (i + 0.37) / 60.0,
                                bounds.top() + bounds.height() * (j + 0.61) / 60.0);
            // The point is mapped back from pixels to scene units and passed to contains as it is,
            // so the test relies on the item's own coordinates being those of the scene.
            const QPointF point = toPixels.inverted().map(pixel);
            // Label, dot and arrow have areas of their own, where the distance to the line does
            // not tell whether a hit is expected; one pixel around each is skipped as well.
            if (label.adjusted(-1.0, -1.0, 1.0, 1.0).contains(pixel) ||
                toPixels.map(arc.GetDotPath()).boundingRect().adjusted(-1.0, -1.0, 1.0, 1.0).contains(pixel) ||
                toPixels.map(arc.GetArrowPath()).boundingRect().adjusted(-1.0, -1.0, 1.0, 1.0).contains(pixel)) {
                continue;
            }
            const double d = distance(pixel);
            // The limits stay 0.3 pixels to either side of the band's 2.5, so points between 2.2
            // and 2.8 are not judged.
            if (d < 2.2) {
                EXPECT_TRUE(arc.contains(point)) << pixel.x() << ", " << pixel.y();
                ++onLine;
            } else if (d > 2.8) {
                EXPECT_FALSE(arc.contains(point)) << pixel.x() << ", " << pixel.y();
                ++beside;
            }
        }
    }
    // Both kinds of points were tried.
    EXPECT_GT(onLine, 5);
    EXPECT_GT(beside, 100);
    EXPECT_TRUE(arc.contains(toPixels.inverted().map(label.center())));
    EXPECT_TRUE(arc.contains(arc.GetDotPath().boundingRect().center()));
}

TEST_F(MassHaulHaulTest, EndsAboveEachOtherKeepTheLabelInTheMiddle)
{
    // A marker and a bar that take hauls at the same x.
    domain::Intersection* exit = &NewIntersection(500.0);
    Show();
    view.ends.push_back({cut, true, road, QRectF(0.0, -0.4, 0.6, 0.4), TestHaulEnd::Bar});
    view.ends.push_back({exit, false, nullptr, QRectF(X(500.0) - 0.01, -1.0, 0.02, 0.1), TestHaulEnd::IntersectionMarker});
    // The haul runs on to station 700, but the arc ends at the exit marker, whose centre is
    // X(500), the same x as its source. The horizontal distance between the ends is therefore
    // zero.
    domain::Haul& haul = NewHaul(500.0, 700.0, 10.0, 3000.0, false, earth, {{exit, true}, {exit, false}}, cut, fill);
    view.hauls = {&haul};
    Show();
    ASSERT_NEAR(OnlyArc().GetSourceX(), OnlyArc().GetDestinationX(), 1e-12);
    const QPoint grip = LabelCenter(OnlyArc());
    test::DragThrough(Scene(), {grip, grip + QPoint(40, -10)});
    ASSERT_EQ(UndoText(), QStringLiteral("Move haul"));
    // With no width between the ends a sideways fraction would mean dividing by zero, so the 40
    // pixels to the right are ignored and x is stored as 0.5. Only the height follows the drag.
    EXPECT_EQ(Stored(haul, "x"), 0.5);
    view.Refresh();
    EXPECT_TRUE(std::isfinite(OnlyArc().GetLabelRect().center().x()));
}

TEST_F(MassHaulHaulTest, AStoredPlaceWithoutAHeightFailsItsCheck)
{
    AddBars();
    domain::Haul& haul = NewHaul(100.0, 700.0, 10.0, 200.0);
    InTransaction([&] { haul.SetProperty(view.MakeSettingsKey(QStringLiteral("x")).toStdString(), 0.3); });
    // The haul is not put into view.hauls, so this refresh serves to supply the two ends; the arc
    // with the incomplete place is built by hand inside CheckText, which returns the failed
    // check's text.
    view.Refresh();
    const auto* first = view.items.at({cut, true});
    const auto* second = view.items.at({fill, false});
    EXPECT_EQ(CheckText([&] { MassHaulHaul arc(view, *first, *second, {&haul}, false, 10.0); }), "py");
    // A place that is no number is passed over for the next haul's.
    domain::Haul& other = NewHaul(120.0, 720.0, 10.0, 200.0);
    InTransaction([&] {
        haul.SetProperty(view.MakeSettingsKey(QStringLiteral("y")).toStdString(), std::nan(""));
        other.SetProperty(view.MakeSettingsKey(QStringLiteral("x")).toStdString(), 0.25);
        other.SetProperty(view.MakeSettingsKey(QStringLiteral("y")).toStdString(), -0.6);
    });
    const MassHaulHaul loaded(view, *first, *second, {&haul, &other}, false, 10.0);
    EXPECT_TRUE(loaded.IsPositionLoaded());
    // Both values come from the second haul: the first one's x of 0.3 is dropped along with its
    // unusable y, never paired with another haul's height.
    EXPECT_DOUBLE_EQ(loaded.GetPosition(), 0.25);
    EXPECT_DOUBLE_EQ(loaded.GetControlHeight(), -0.6);
    // An end whose location is not on the axis has no place for its mean station.
    TestHaulEnd lost(view, *cut, nullptr, QRectF(0.0, -0.4, 0.6, 0.4), TestHaulEnd::Bar);
    EXPECT_EQ(CheckText([&] { MassHaulHaul arc(view, lost, *second, {&NewHaul(100.0, 700.0, 1.0, 1.0)}, false, 10.0); }),
              "position");
}

}  // namespace
}  // namespace mw::gui

/*
 * Checks where hauls attach to bands and markers, how far each side keeps off the centre line,
 * which pixels a band paints, and what its label and tool tip say. The fixture creates a cut task
 * and a fill task and shows the view, then the tests put hand-made items into its scene, so that
 * the expected numbers follow from the given maps and not from the view's own stacking. A band
 * takes its base, its filled part and its amounts, in that order. Scene y grows downwards, so the
 * source side lies at negative y and the destination side at positive y.
 */
#include <gtest/gtest.h>

#include <set>

#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include "MassHaulTestFixture.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/masshaul/DensityMap.h"

namespace mw::gui::test {
namespace {

using Interval = DensityMap::interval_type;

// A segment with the value 0 has to survive as a segment: the tests tell a band of zero thickness
// at some x from a band with no amount there.
DensityMap MakeMap(std::initializer_list<std::tuple<double, double, double>> segments)
{
    DensityMap map;
    for (const auto& [from, to, value] : segments) {
        map += std::make_pair(Interval::right_open(from, to), value);
    }
    return map;
}

// The band's outline colour. The pen that draws the expected image repeats these numbers, so both
// have to follow a change of the band's pen.
constexpr QRgb kOutline = qRgb(100, 100, 100);

/// The pixels of the path's vertices, where the cosmetic stroker puts them: at coordinates
/// cut to 1/64 of a pixel towards zero.
std::set<std::pair<int, int>> FindCornerPixels(const QPainterPath& path, const QTransform& transform)
{
    // A set, because neighbouring pieces and closed outlines repeat vertices; the number of
    // distinct pixels later limits how many may differ.
    std::set<std::pair<int, int>> corners;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPointF point = transform.map(QPointF(path.elementAt(i).x, path.elementAt(i).y));
        // For example, 10.99 becomes 703 sixty-fourths and then pixel 10. The cast cuts towards
        // zero and the shift rounds down, so -0.01 gives pixel 0 but -0.5 gives pixel -1.
        corners.emplace(static_cast<int>(point.x() * 64.0) >> 6, static_cast<int>(point.y() * 64.0) >> 6);
    }
    return corners;
}

class MassHaulItemsTest : public MassHaulTest {
protected:
    MassHaulItemsTest()
    {
        source = &NewTask("Cut", cut, 100.0, 200.0, 1000.0);
        destination = &NewTask("Fill", fill, 100.0, 200.0, 1000.0);
        // The view is shown only after both tasks exist.
        ShowView();
    }
    /// A band over [0.125, 0.25) and [0.5, 0.625), 0.3 thick, on a base of 0.1.
    MassHaulTask& NewBand(const domain::Task& task)
    {
        auto* band = new MassHaulTask(*m_view, task, MakeMap({{0.0, 1.0, 0.1}}), DensityMap(),
                                      MakeMap({{0.125, 0.25, 0.3}, {0.5, 0.625, 0.3}}));
        // The scene takes ownership of the item, so the tests never delete a band.
        m_view->GetScene().addItem(band);
        return *band;
    }

    domain::Task* source = nullptr;
    domain::Task* destination = nullptr;
};

TEST_F(MassHaulItemsTest, HaulsMeetABandAFifthInFromTheEdgeTheyFace)
{
    const MassHaulTask& above = NewBand(*source);
    const MassHaulTask& below = NewBand(*destination);
    struct Case {
        double x;
        // Upper means towards the top of the screen on both sides: the edge far from the line on
        // the source side, but the one next to the line on the destination side.
        bool upper;
        QPointF onSource;
        QPointF onDestination;
    };
    // Above the line the band runs from -0.1 up to -0.4, below it from 0.1 down to 0.4.
    const Case cases[] = {
        {0.2, true, {0.2, -0.34}, {0.2, 0.16}},
        {0.2, false, {0.2, -0.16}, {0.2, 0.34}},
        // In the gap: the nearer end of an amount, the higher one on a tie.
        {0.3, true, {0.25, -0.34}, {0.25, 0.16}},
        {0.375, false, {0.5, -0.16}, {0.5, 0.34}},
        {0.8, true, {0.625, -0.34}, {0.625, 0.16}},
    };
    // A fifth of the thickness 0.3 is 0.06, which gives -0.4 + 0.06 = -0.34 and -0.1 - 0.06 =
    // -0.16 above the line. At x = 0.375 both 0.25 and 0.5 are 0.125 away; all of these are exact
    // in binary, so the tie is a real one.
    for (const Case& c : cases) {
        const QPointF onSource = above.GetHaulPoint(c.x, c.upper);
        const QPointF onDestination = below.GetHaulPoint(c.x, c.upper);
        EXPECT_NEAR(onSource.x(), c.onSource.x(), 1e-12) << c.x;
        EXPECT_NEAR(onSource.y(), c.onSource.y(), 1e-12) << c.x << c.upper;
        EXPECT_NEAR(onDestination.x(), c.onDestination.x(), 1e-12) << c.x;
        EXPECT_NEAR(onDestination.y(), c.onDestination.y(), 1e-12) << c.x << c.upper;
    }
    EXPECT_FALSE(above.HasFixedHaulPoint());
    EXPECT_EQ(above.GetLocation(), road);
    EXPECT_EQ(above.GetObject(), source);
}

TEST_F(MassHaulItemsTest, BandsWithoutAmountOrBaseWhereAHaulEnds)
{
    // Zero thickness: a haul there ends on the base; no amount anywhere: on the line.
    auto* flat = new MassHaulTask(*m_view, *destination, MakeMap({{0.0, 1.0, 0.1}}), DensityMap(),
                                  MakeMap({{0.1, 0.2, 0.0}}));
    m_view->GetScene().addItem(flat);
    EXPECT_EQ(flat->GetHaulPoint(0.15, false), QPointF(0.15, 0.1));
    // With no thickness anywhere there is no end to move to, so x stays at 0.7.
    EXPECT_EQ(flat->GetHaulPoint(0.7, true), QPointF(0.7, 0.0));
    // The nearest end of the amount, 0.3, lies within the base's [0.1, 0.5), but the x asked for,
    // 0.7, does not. The error shows that the base is needed at the x asked for.
    auto* partial = new MassHaulTask(*m_view, *destination, MakeMap({{0.1, 0.5, 0.0}}), DensityMap(),
                                     MakeMap({{0.2, 0.3, 0.1}}));
    m_view->GetScene().addItem(partial);
    try {
        partial->GetHaulPoint(0.7, true);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "baseY");
    }
}

TEST_F(MassHaulItemsTest, EachSideKeepsTwoPixelsOffTheLineAtEveryZoom)
{
    const MassHaulTask& above = NewBand(*source);
    const MassHaulTask& below = NewBand(*destination);
    SceneWidget& scene = m_view->GetSceneWidget();
    // First the whole axis, then a fifth of it at twice the height scale. The gap is fixed in
    // pixels, so its size in scene units has to change with the view.
    for (const QRectF& view : {QRectF(-0.01, -1.0, 1.02, 2.0), QRectF(0.05, -0.5, 0.2, 1.0)}) {
        scene.SetViewRect(view);
        const QTransform& transform = scene.GetTransform();
        // Two pixels mapped back into the scene, as a height there. The sign in the checks below
        // turns it away from the line on each side.
        const double pixel = transform.inverted().mapRect(QRectF(0.0, 0.0, 2.0, 2.0)).height();
        EXPECT_NEAR(above.GetHaulOffset(), -pixel, 1e-12);
        EXPECT_NEAR(below.GetHaulOffset(), pixel, 1e-12);
        const QRectF top = transform.mapRect(above.GetAmountPath().boundingRect());
        const QRectF bottom = transform.mapRect(below.GetAmountPath().boundingRect());
        const double line = transform.map(QPointF(0.0, 0.0)).y();
        // From 0.1 to 0.4 away from the line, 2 pixels further out.
        EXPECT_NEAR(line - top.bottom(), transform.mapRect(QRectF(0, 0, 1, 0.1)).height() + 2.0, 1e-6);
        EXPECT_NEAR(bottom.top() - line, transform.mapRect(QRectF(0, 0, 1, 0.1)).height() + 2.0, 1e-6);
    }
}

TEST_F(MassHaulItemsTest, BandsFillThePixelsThatTheirOutlinesFillAtEveryZoomAndOffset)
{
    // Pieces of several widths on a stepped base, partly hauled, above and below the line;
    // without labels, so that only the fills and the outline are drawn.
    InTransaction([&] { Settings().showTaskLabels.Set(false); });
    ShowView();
    // The base steps at 0.3 while an amount ends at 0.3003, which leaves a sliver 0.0003 wide on
    // the higher base. Of the four amounts, the first and third are partly filled, the second
    // wholly and the last not at all.
    const DensityMap base = MakeMap({{0.0, 0.3, 0.02}, {0.3, 0.31, 0.11}, {0.31, 1.0, 0.057}});
    const DensityMap amounts = MakeMap({{0.1, 0.2, 0.13}, {0.2, 0.3003, 0.3}, {0.3003, 0.45, 0.071}, {0.6, 0.61, 0.2}});
    const DensityMap filled = MakeMap({{0.1, 0.2, 0.05}, {0.2, 0.3003, 0.3}, {0.3003, 0.45, 0.02}});
    std::vector<MassHaulTask*> bands;
    for (const domain::Task* task : {source, destination}) {
        // Both sides use the same maps, so each band is handed copies.
        bands.push_back(new MassHaulTask(*m_view, *task, DensityMap(base), DensityMap(filled), DensityMap(amounts)));
        m_view->GetScene().addItem(bands.back());
    }
    SceneWidget& scene = m_view->GetSceneWidget();
    QImage drawn(scene.size(), QImage::Format_ARGB32_Premultiplied);
    // Same size and format as the drawn image, so that pixels can be compared value by value.
    QImage expected(drawn.size(), drawn.format());
    int compared = 0;
    int differingPixels = 0;
    int cornerPixels = 0;
    // Zooms and offsets of no round size, so that edges fall on every fraction of a pixel.
    for (int k = 0; k < 24; ++k) {
        // The width shrinks from 0.9 at k = 0 to about 0.095 at k = 23, so later views cut off
        // parts of the bands.
        const double width = 0.9 / (1.0 + 0.37 * k);
        scene.SetViewRect(QRectF(0.05 + 0.0131 * k, -0.6 - 0.0077 * k, width, 1.2 - 0.013 * k));
        const QTransform& transform = scene.GetTransform();
        for (MassHaulTask* band : bands) {
            // The band is painted by hand here, without the scene preparing it, so its geometry is
            // first brought up to the view just set.
            band->EnsureGeometry();
            drawn.fill(Qt::white);
            expected.fill(Qt::white);
            {
                // Each painter lives in a block of its own, so it has finished with its image
                // before the pixels are read.
                QPainter painter(&drawn);
                painter.setTransform(transform);
                const QStyleOptionGraphicsItem option;
                band->paint(&painter, &option, nullptr);
            }
            {
                // What the raster engine makes of the band's outlines filled as paths.
                QPainter painter(&expected);
                painter.setTransform(transform);
                painter.setPen(Qt::NoPen);
                const QColor color = GetObjectBrush(*band->GetTask().GetMaterial(), 1.0).color();
                QBrush hatch(color, Qt::DiagCrossPattern);
                // The inverse cancels the painter's transform for the pattern, which keeps the
                // hatch lines at the same pixel spacing at every zoom.
                hatch.setTransform(transform.inverted());
                painter.setBrush(hatch);
                // The order matters: the solid part covers the hatch, and the outline goes over
                // both. Only the whole amount gets an outline, the filled part has none.
                painter.drawPath(band->GetAmountPath());
                painter.setBrush(color);
                painter.drawPath(band->GetFilledPath());
                painter.setBrush(Qt::NoBrush);
                // Width 0 makes the pen cosmetic: one pixel wide whatever the zoom.
                painter.setPen(QPen(QColor(100, 100, 100), 0.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
                painter.drawPath(band->GetAmountPath());
            }
            const char* side = band->IsSourceSide() ? " above" : " below";
            const std::set<std::pair<int, int>> corners = FindCornerPixels(band->GetAmountPath(), transform);
            // The stroker's pixels, but for some next to a corner: it leaves corners open and
            // runs a pixel past others where the outline turns back.
            const auto nearCorner = [&](int x, int y) {
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (corners.contains({x + dx, y + dy})) {
                            return true;
                        }
                    }
                }
                return false;
            };
            int differing = 0;
            for (int y = 0; y < drawn.height(); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    if (drawn.pixel(x, y) != expected.pixel(x, y)) {
                        // A difference away from the corners ends the test at once, rather than
                        // reporting thousands of pixels.
                        ASSERT_TRUE(nearCorner(x, y)) << "view " << k << side << " at " << x << ", " << y;
                        ++differing;
                    }
                }
            }
            for (const auto& [x, y] : corners) {
                // In the closer views many corners lie outside the image and cannot be read.
                if (drawn.rect().contains(x, y)) {
                    ASSERT_EQ(drawn.pixel(x, y), kOutline) << "open corner in view " << k << side << " at " << x << ", " << y;
                }
            }
            // The division rounds down: 43 corners allow 10 differing pixels, and fewer than 4
            // corners allow none.
            EXPECT_LE(differing, static_cast<int>(corners.size()) / 4) << "view " << k << side;
            differingPixels += differing;
            cornerPixels += static_cast<int>(corners.size());
            ++compared;
        }
    }
    // 24 views of 2 bands each; guards against a loop that ends early and compares nothing.
    EXPECT_EQ(compared, 48);
    // Nearly every corner is drawn as the stroker draws it.
    EXPECT_LE(20 * differingPixels, cornerPixels);
}

TEST_F(MassHaulItemsTest, LabelsAndToolTipsCarryEscapedNames)
{
    InTransaction([&] { source->SetName("<b>Cut</b> & co"); });
    ShowView();
    const MassHaulTask& band = *BandOf(*source, true);
    // The label keeps the name as it was typed, while the tool tip needs it escaped, since Qt
    // would take the tags for rich text.
    EXPECT_EQ(band.GetLabel(), QStringLiteral("<b>Cut</b> & co"));
    EXPECT_TRUE(band.GetToolTip().contains(QStringLiteral("&lt;b&gt;Cut&lt;/b&gt; &amp; co")));
    EXPECT_FALSE(band.GetToolTip().contains(QStringLiteral("<b>Cut</b>")));
    InTransaction([&] { Settings().showTaskLabels.Set(false); });
    ShowView();
    // The band is looked up again after the view has been shown anew, rather than through the
    // earlier reference.
    EXPECT_TRUE(BandOf(*source, true)->GetLabel().isEmpty());
}

TEST_F(MassHaulItemsTest, MarkersMeetHaulsAtTheMiddleOfTheirEdges)
{
    const QRectF rect(0.3, 0.9, 0.02, 0.05);
    auto* marker = new MassHaulRect(*m_view, *destination, road, rect, true);
    m_view->GetScene().addItem(marker);
    // The x asked for makes no difference, whether left of, inside or right of the marker: the
    // haul ends at its middle, 0.3 + 0.02 / 2 = 0.31, on the top edge at 0.9 or the bottom edge at
    // 0.9 + 0.05 = 0.95.
    for (const double x : {0.0, 0.31, 0.9}) {
        EXPECT_EQ(marker->GetHaulPoint(x, true), QPointF(0.31, 0.9));
        EXPECT_EQ(marker->GetHaulPoint(x, false), QPointF(0.31, 0.95));
    }
    EXPECT_TRUE(marker->HasFixedHaulPoint());
    // The marker is constructed with the road and still reports no location, unlike a band, which
    // reports its task's.
    EXPECT_EQ(marker->GetLocation(), nullptr);
    EXPECT_TRUE(marker->IsTaskRect());
    EXPECT_EQ(marker->GetToolTip(), MakeTaskToolTip(*destination));
    // A marker of anything else has no tool tip.
    auto* other = new MassHaulRect(*m_view, *road, nullptr, rect, false);
    m_view->GetScene().addItem(other);
    EXPECT_TRUE(other->GetToolTip().isEmpty());
    EXPECT_FALSE(other->IsIntersection());
}

}  // namespace
}  // namespace mw::gui::test

/*
 * Checks that a legend turns brush and pen entries into actions, keeps those actions while the
 * entries stay equal, and prints itself in proportion to the device resolution. SetItems feeds the
 * legend in each test; the effect is then read from the action list, from the pixels of single
 * swatches, or from a page rendered into an image.
 */
#include <QAction>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "gui/graphics/Legend.h"

namespace mw::gui {
namespace {

class LegendTest : public test::GuiTest {};

TEST_F(LegendTest, EntriesBecomeActionsWithSwatches)
{
    Legend legend(nullptr);
    legend.SetItems({});
    EXPECT_TRUE(legend.actions().isEmpty());
    const std::vector<LegendItem> items{{QBrush(Qt::red), QStringLiteral("Cut")},
                                        {QPen(Qt::blue, 2), QStringLiteral("Fill")}};
    legend.SetItems(items);
    // Handing the legend its own entries must leave two actions, neither none nor four, even if
    // the argument is the very list it holds.
    legend.SetItems(legend.GetItems());
    ASSERT_EQ(legend.actions().size(), 2);
    EXPECT_EQ(legend.GetItems().size(), 2U);
    EXPECT_EQ(legend.actions()[0]->text(), QStringLiteral("Cut"));

    const QImage brush = Legend::MakeSwatch(items[0]).toImage();
    EXPECT_EQ(brush.size(), QSize(16, 16));
    EXPECT_EQ(brush.pixelColor(7, 7).rgb(), QColor(Qt::red).rgb());
    // The swatch of a brush has a black outline around the fill, and its last row and column stay
    // transparent at this corner.
    EXPECT_EQ(brush.pixelColor(1, 7).rgb(), QColor(Qt::black).rgb());
    EXPECT_EQ(brush.pixelColor(15, 15).alpha(), 0);
    const QImage pen = Legend::MakeSwatch(items[1]).toImage();
    EXPECT_EQ(pen.pixelColor(8, 8).rgb(), QColor(Qt::blue).rgb());
    // A pen shows as a line through the middle: six pixels above the centre nothing is drawn.
    EXPECT_EQ(pen.pixelColor(8, 2).alpha(), 0);
}

TEST_F(LegendTest, EqualEntriesKeepTheActionsAndAnyChangeRebuildsThem)
{
    Legend legend(nullptr);
    const std::vector<LegendItem> items{{QBrush(Qt::red), QStringLiteral("Cut")},
                                        {QPen(Qt::blue, 2), QStringLiteral("Fill")}};
    legend.SetItems(items);
    // A mark that a rebuilt action does not carry.
    legend.actions().front()->setData(true);
    // Passes a copy, so equality has to be judged by content and not by address.
    legend.SetItems(std::vector<LegendItem>(items));
    ASSERT_EQ(legend.actions().size(), 2);
    EXPECT_TRUE(legend.actions().front()->data().toBool());
    struct Case {
        const char* name;
        std::vector<LegendItem> items;
    };
    // The cases build on each other: each differs in one respect from the entries set just before
    // it, the first from `items`. Reordering them would mix several changes into one step.
    const std::vector<Case> cases = {
        {"text", {{QBrush(Qt::red), QStringLiteral("Rock")}, {QPen(Qt::blue, 2), QStringLiteral("Fill")}}},
        {"brush colour", {{QBrush(Qt::green), QStringLiteral("Rock")}, {QPen(Qt::blue, 2), QStringLiteral("Fill")}}},
        {"pen width", {{QBrush(Qt::green), QStringLiteral("Rock")}, {QPen(Qt::blue, 3), QStringLiteral("Fill")}}},
        {"brush for pen", {{QBrush(Qt::green), QStringLiteral("Rock")}, {QBrush(Qt::blue), QStringLiteral("Fill")}}},
        {"one fewer", {{QBrush(Qt::green), QStringLiteral("Rock")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mark sits on the first action, yet it must also vanish when only the second entry
        // changes, so the whole list is rebuilt.
        legend.actions().front()->setData(true);
        legend.SetItems(c.items);
        ASSERT_EQ(legend.actions().size(), static_cast<qsizetype>(c.items.size()));
        EXPECT_FALSE(legend.actions().front()->data().toBool());
        EXPECT_EQ(legend.actions().back()->text(), c.items.back().text);
    }
}

TEST_F(LegendTest, PrintDrawsATableAtTheDeviceResolution)
{
    Legend legend(nullptr);
    legend.SetItems({{QBrush(Qt::red), QStringLiteral("Cut")}});
    const auto render = [&](double factor) {
        // Pixel size and resolution grow by the same factor, so both images stand for a page of
        // the same physical size.
        QImage image(QSize(400, 200) * factor, QImage::Format_ARGB32);
        const QImage screen(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(static_cast<int>(screen.dotsPerMeterX() * factor));
        image.setDotsPerMeterY(static_cast<int>(screen.dotsPerMeterY() * factor));
        image.fill(Qt::white);
        QPainter painter(&image);
        legend.Print(painter, QRectF(QPointF(0, 0), QSizeF(400, 200) * factor));
        return image;
    };
    // The bounding box of the red swatch, in device pixels.
    const auto redBox = [](const QImage& image) {
        QRect box;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Only pure red counts, which leaves out pixels blended at the edges.
                if (image.pixel(x, y) == QColor(Qt::red).rgba()) {
                    box |= QRect(x, y, 1, 1);
                }
            }
        }
        return box;
    };
    const QImage single = render(1.0);
    const QImage twice = render(2.0);
    const QRect box = redBox(single);
    // Without this, a legend that printed nothing would pass below, as 0 equals 2 * 0.
    ASSERT_FALSE(box.isEmpty());
    // Two pixels of slack for rounding: a box 14 wide may come out 26 to 30 wide at double
    // resolution.
    EXPECT_NEAR(redBox(twice).width(), 2 * box.width(), 2);
    EXPECT_NEAR(redBox(twice).left(), 2 * box.left(), 2);
}

}  // namespace
}  // namespace mw::gui

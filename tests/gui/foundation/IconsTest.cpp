/*
 * Checks the icon, pixmap and widget helpers by comparing rendered pixels, computed positions and
 * tree item states with values worked out by hand. The drawing tests turn pixmaps into images of
 * one format and probe single pixels inside, on and outside the drawn shapes. PopupTest keeps a
 * shown window with an anchor and a pop-up that is only measured, so each test just moves the
 * anchor or changes the pop-up's size. FilterTreeTest rebuilds the same small tree for each test
 * and filters it in place. Widgets are built as locals and fixture members, so a QApplication with
 * a primary screen must exist before the tests run.
 */
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGraphicsRectItem>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "gui/foundation/Icons.h"
#include "gui/foundation/WidgetUtils.h"

namespace mw::gui {
namespace {

// QImage's equality also compares the pixel format, so both sides of a comparison go through this
// one conversion. Without it two equal pictures could differ just because their pixmaps are stored
// differently.
QImage ToImage(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// One opaque colour in every pixel lets a blended result be calculated by hand, whichever pixel is
// probed.
QIcon MakeSolidIcon(const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

TEST(IconsTest, IconHasBothResourceSizes)
{
    for (const char* name : {"missing.png", "plus.png", "minus.png", "calendar.png", "application_side_tree.png"}) {
        SCOPED_TRACE(name);
        const QIcon icon = MakeIcon(QString::fromLatin1(name));
        // The files are looked up apart from the icon, so a failure tells a missing resource from
        // one that was not added to the icon.
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/resources/bitmaps/16x16/%1").arg(QLatin1String(name))));
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/resources/bitmaps/32x32/%1").arg(QLatin1String(name))));
        EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
        EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
        // The large image is drawn for its size, not the small one scaled up.
        EXPECT_NE(ToImage(icon.pixmap(32, 32)), ToImage(icon.pixmap(16, 16)).scaled(32, 32));
    }
    // A helper that gave the same picture for every name would pass the loop above, so two names
    // must also differ in pixels.
    EXPECT_NE(ToImage(MakeIcon(QStringLiteral("plus.png")).pixmap(16, 16)),
              ToImage(MakeIcon(QStringLiteral("minus.png")).pixmap(16, 16)));
    // A command without an image has no icon at all: lists that offer iconed commands skip it.
    EXPECT_TRUE(MakeIcon(QString()).isNull());
    // An unknown name gives a null icon like the empty one does, not the picture of missing.png.
    EXPECT_TRUE(MakeIcon(QStringLiteral("no_such_image.png")).isNull());
    // Only the images that exist are added.
    EXPECT_EQ(MakeIcon(QStringLiteral("cut.png")).availableSizes(), QList<QSize>{QSize(16, 16)});
}

TEST(IconsTest, FadedIconScalesOpacity)
{
    const QIcon icon = MakeIcon(QStringLiteral("calendar.png"));
    const QImage original = ToImage(icon.pixmap(16, 16));
    // Full opacity must return the pixels exactly, with no rounding left by the fading.
    EXPECT_EQ(ToImage(MakeFadedIcon(icon, 1.0).pixmap(16, 16)), original);
    const QImage invisible = ToImage(MakeFadedIcon(icon, 0.0).pixmap(16, 16));
    // An icon faded to nothing still has its size. The assertion also keeps the loop below from
    // reading outside a smaller image.
    ASSERT_EQ(invisible.size(), QSize(16, 16));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(qAlpha(invisible.pixel(x, y)), 0);
        }
    }
    // A null icon stays null; fading it must not create an empty picture that would count as an
    // icon.
    EXPECT_TRUE(MakeFadedIcon(QIcon(), 0.5).isNull());
}

TEST(IconsTest, OverlayFadesOnlyTheOverlay)
{
    const QImage result =
        ToImage(MakeOverlayIcon(MakeSolidIcon(Qt::red), MakeSolidIcon(Qt::blue), 0.5).pixmap(16, 16));
    // Half of the opaque blue over opaque red gives 255 * 0.5 = 127.5 for both channels, while
    // alpha stays 255 because the base is not faded. The tolerance of 2 takes up the rounding of
    // the blend.
    const QRgb pixel = result.pixel(8, 8);
    EXPECT_EQ(qAlpha(pixel), 255);
    EXPECT_NEAR(qRed(pixel), 128, 2);
    EXPECT_NEAR(qBlue(pixel), 128, 2);
}

TEST(IconsTest, RectPixmapIsInsetByOneAndTwo)
{
    // In a pixmap of 10 by 8 the last pixel is (9, 7). The black outline has its corners at (1, 1)
    // and (8, 6), which leaves a transparent border one pixel wide, and the fill begins inside the
    // outline.
    const QImage image = ToImage(MakeRectPixmap(QSize(10, 8), QColor(0, 200, 0)));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(8, 6), qRgb(0, 0, 0));
    EXPECT_EQ(qAlpha(image.pixel(9, 7)), 0);
    EXPECT_EQ(image.pixel(4, 3), qRgb(0, 200, 0));
    // For a plain colour both functions must agree pixel by pixel, so a change to the inset or the
    // outline of one has to reach the other.
    EXPECT_EQ(ToImage(MakeColorPixmap(QSize(10, 8), QColor(0, 200, 0))), image);

    // The brush has a colour but no style, so the inside must stay transparent: the style decides
    // whether anything is filled.
    const QImage hatched = ToImage(MakeRectPixmap(QSize(12, 12), QBrush(Qt::red, Qt::NoBrush)));
    EXPECT_EQ(qAlpha(hatched.pixel(5, 5)), 0);
}

TEST(IconsTest, LinePixmapDrawsThroughTheMiddle)
{
    // With a height of 7 the rows run from 0 to 6 and the middle is 7 / 2 = 3. The line reaches
    // both edges, x = 0 and x = 9, with no inset as in the rectangle.
    const QImage image = ToImage(MakeLinePixmap(QSize(10, 7), QPen(Qt::red, 1)));
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(image.pixel(x, 3), qRgb(255, 0, 0)) << x;
        EXPECT_EQ(qAlpha(image.pixel(x, 1)), 0) << x;
    }
}

TEST(IconsTest, RubberBandUsesTheHighlight)
{
    // The item is never added to a scene, which would take ownership, so the test must delete it
    // itself.
    const std::unique_ptr<QGraphicsRectItem> item(MakeRubberBandItem(QRectF(1, 2, 30, 40)));
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    EXPECT_EQ(item->rect(), QRectF(1, 2, 30, 40));
    EXPECT_EQ(item->zValue(), 1000);
    // A cosmetic pen keeps its width on screen at any zoom of the view.
    EXPECT_TRUE(item->pen().isCosmetic());
    EXPECT_EQ(item->pen().color().rgb(), highlight.rgb());
    EXPECT_EQ(item->pen().color().alpha(), 255);
    EXPECT_EQ(item->brush().color().rgb(), highlight.rgb());
    // Alpha is not held as an exact fraction, so 0.2 is compared with a tolerance. Below, 0.5 *
    // 255 = 127.5 has to round up to 128.
    EXPECT_NEAR(item->brush().color().alphaF(), 0.2, 0.01);
    EXPECT_EQ(GetHighlightColor(QApplication::palette(), 0.5).alpha(), 128);
}

TEST(IconsTest, DevicePixelScaleComparesResolutions)
{
    QWidget widget;
    QImage image(10, 10, QImage::Format_ARGB32);
    // An inch is 0.0254 m, so dots per inch divided by 0.0254 gives dots per metre. At 96 dpi the
    // doubled resolution is 192 / 0.0254 = 7559.06, set as 7559. The factors 2 and 3 differ so
    // that swapped axes would fail, and the tolerance covers the rounding to whole dots.
    image.setDotsPerMeterX(qRound(widget.logicalDpiX() * 2 / 0.0254));
    image.setDotsPerMeterY(qRound(widget.logicalDpiY() * 3 / 0.0254));
    QPainter painter(&image);
    const QPointF scale = GetDevicePixelScale(widget, painter);
    EXPECT_NEAR(scale.x(), 2.0, 0.02);
    EXPECT_NEAR(scale.y(), 3.0, 0.02);
}

TEST(WidgetUtilsTest, FontSizeBoxUsesTypedSizesWithoutAddingThem)
{
    QWidget parent;
    // The box belongs to the parent passed in and is deleted with it.
    QComboBox* box = MakeFontSizeComboBox(&parent);
    EXPECT_EQ(box->parent(), &parent);
    ASSERT_EQ(box->count(), 16);
    EXPECT_EQ(box->itemText(0), QStringLiteral("8"));
    EXPECT_EQ(box->itemText(5), QStringLiteral("14"));
    EXPECT_EQ(box->itemText(15), QStringLiteral("72"));
    EXPECT_EQ(box->width(), 50);
    EXPECT_TRUE(box->isEditable());
    // By default an editable QComboBox appends a typed text as a new item when Return is pressed.
    // Here 13, which lies between listed sizes, must become the current text while the list keeps
    // its 16 entries.
    box->lineEdit()->setText(QStringLiteral("13"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(box->count(), 16);
    EXPECT_EQ(box->currentText(), QStringLiteral("13"));
}

// Places a pop-up against an anchor inside a window that is given the whole available area, so
// anchor positions can be written relative to the screen's edges. The anchor and the content are
// children of the member widgets, which delete them; the pointers only refer to them.
class PopupTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The window is shown last and waited for, because the anchor's global position is settled
        // only once the window is on the screen.
        m_available = QApplication::primaryScreen()->availableGeometry();
        m_window.setGeometry(m_available);
        m_anchor = new QWidget(&m_window);
        m_anchor->resize(40, 20);
        SetPopupSize(200, 150);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    /// The position follows the pop-up's minimum size hint, which its layout gives.
    void SetPopupSize(int width, int height)
    {
        // The layout is built on the first call only; later calls just resize the content. Its
        // margins are zero so that the hint equals the content's size exactly.
        if (m_popup.layout() == nullptr) {
            auto* layout = new QVBoxLayout(&m_popup);
            layout->setContentsMargins(0, 0, 0, 0);
            m_content = new QWidget(&m_popup);
            layout->addWidget(m_content);
        }
        m_content->setFixedSize(width, height);
        ASSERT_EQ(m_popup.minimumSizeHint(), QSize(width, height));
    }

    // The anchor's position is in window coordinates, the result in global ones. The anchor stays
    // where it was put, so a test can map its corners afterwards for the expected value.
    QPoint GetPosition(const QPoint& anchorPosition)
    {
        m_anchor->move(anchorPosition);
        return GetPopupPosition(*m_anchor, m_popup);
    }

    QRect m_available;
    QWidget m_window;
    QWidget* m_anchor = nullptr;
    QWidget m_popup;
    QWidget* m_content = nullptr;
};

TEST_F(PopupTest, OpensBelowTheAnchor)
{
    const QPoint position = GetPosition(QPoint(100, 50));
    // The anchor is 20 high, so its last row is 19. The pop-up starts on that row, not below it,
    // and so overlaps the anchor by one pixel.
    const QPoint anchorBottomLeft = m_anchor->mapToGlobal(QPoint(0, m_anchor->height() - 1));
    EXPECT_EQ(position, anchorBottomLeft);
}

TEST_F(PopupTest, MovesLeftAtTheScreensRightEdge)
{
    // Only 30 pixels remain to the right for a pop-up 200 wide, so it moves left. QRect::right()
    // is left + width - 1: an area from 0 with width 1920 has its right at 1919 and gives x =
    // 1719. The vertical position is unaffected.
    const QPoint position = GetPosition(QPoint(m_available.width() - 30, 50));
    EXPECT_EQ(position.x(), m_available.right() - 200);
    EXPECT_EQ(position.y(), m_anchor->mapToGlobal(QPoint(0, m_anchor->height() - 1)).y());
}

TEST_F(PopupTest, OpensAboveWhenOnlyThereIsRoom)
{
    // The anchor starts 40 pixels above the lower edge and is 20 high, too near for a pop-up of
    // 150. Placed above, the pop-up's last row falls on the anchor's first: with the anchor's top
    // at 1000 it starts at 851, since 851 + 150 - 1 = 1000.
    const QPoint position = GetPosition(QPoint(100, m_available.height() - 40));
    const QPoint anchorTopLeft = m_anchor->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(position.x(), anchorTopLeft.x());
    EXPECT_EQ(position.y() + 150 - 1, anchorTopLeft.y());
}

TEST_F(PopupTest, StaysBelowAtTheAnchorsOwnXWithoutRoom)
{
    // Taller than the available area, the pop-up fits neither below nor above. It then keeps the
    // plain position below the anchor, and even the shift away from the right edge is left out.
    SetPopupSize(200, m_available.height() + 10);
    const QPoint position = GetPosition(QPoint(m_available.width() - 30, m_available.height() / 2));
    EXPECT_EQ(position, m_anchor->mapToGlobal(QPoint(0, m_anchor->height() - 1)));
}

// Three levels are the least that shows whether a match reaches beyond its direct parent. The
// second column holds texts that the first lacks, so a search can be told apart by column. The
// tree owns the items.
class FilterTreeTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_tree.setColumnCount(2);
        m_earthworks = new QTreeWidgetItem(&m_tree, {QStringLiteral("Earthworks"), QStringLiteral("E")});
        m_cuts = new QTreeWidgetItem(m_earthworks, {QStringLiteral("Cuts"), QStringLiteral("C")});
        m_rock = new QTreeWidgetItem(m_cuts, {QStringLiteral("Rock cut 2"), QStringLiteral("granite")});
        m_soil = new QTreeWidgetItem(m_cuts, {QStringLiteral("Soil cut"), QStringLiteral("clay")});
        m_fills = new QTreeWidgetItem(m_earthworks, {QStringLiteral("Fills"), QStringLiteral("F")});
        m_paving = new QTreeWidgetItem(&m_tree, {QStringLiteral("Paving"), QStringLiteral("P")});
    }

    QTreeWidget m_tree;
    QTreeWidgetItem* m_earthworks = nullptr;
    QTreeWidgetItem* m_cuts = nullptr;
    QTreeWidgetItem* m_rock = nullptr;
    QTreeWidgetItem* m_soil = nullptr;
    QTreeWidgetItem* m_fills = nullptr;
    QTreeWidgetItem* m_paving = nullptr;
};

TEST_F(FilterTreeTest, GrandchildMatchShowsItsAncestors)
{
    // Upper case finds "Rock cut 2", so case is ignored. The match and both ancestors are shown
    // and expanded, even the childless match itself; its sibling and the other branches are
    // hidden.
    FilterTreeWidget(m_tree, QStringLiteral("ROCK"), 0);
    for (QTreeWidgetItem* item : {m_rock, m_cuts, m_earthworks}) {
        EXPECT_FALSE(item->isHidden()) << item->text(0).toStdString();
        EXPECT_TRUE(item->isExpanded()) << item->text(0).toStdString();
    }
    for (QTreeWidgetItem* item : {m_soil, m_fills, m_paving}) {
        EXPECT_TRUE(item->isHidden()) << item->text(0).toStdString();
    }
}

TEST_F(FilterTreeTest, MatchesInsideWordsAndByColumn)
{
    FilterTreeWidget(m_tree, QStringLiteral("ear"), 0);
    EXPECT_FALSE(m_earthworks->isHidden());
    EXPECT_TRUE(m_paving->isHidden());
    // A matching parent does not bring its descendants along: they need a match of their own or
    // below them.
    EXPECT_TRUE(m_rock->isHidden());

    FilterTreeWidget(m_tree, QStringLiteral("clay"), 0);
    EXPECT_TRUE(m_soil->isHidden());
    // The word is in column 1 only, so column 0 finds nothing and -1, which names no column, still
    // finds it.
    FilterTreeWidget(m_tree, QStringLiteral("clay"), -1);
    EXPECT_FALSE(m_soil->isHidden());
    EXPECT_TRUE(m_rock->isHidden());
    FilterTreeWidget(m_tree, QStringLiteral("clay"), 1);
    EXPECT_FALSE(m_soil->isHidden());

    // An empty text ends the filtering: every item is shown again and expanded, including those
    // hidden by the steps before.
    FilterTreeWidget(m_tree, QString(), 0);
    for (QTreeWidgetItem* item : {m_earthworks, m_cuts, m_rock, m_soil, m_fills, m_paving}) {
        EXPECT_FALSE(item->isHidden());
        EXPECT_TRUE(item->isExpanded());
    }
}

TEST_F(FilterTreeTest, OpensAndShutsOnlyTheItemsWhoseStateChanges)
{
    // Whatever follows an opened or shut item runs once per item that the filter changes,
    // not for every ancestor of every match on every key.
    const QList<QTreeWidgetItem*> items{m_earthworks, m_cuts, m_rock, m_soil, m_fills, m_paving};
    struct Step {
        const char* text;
        int column;
    };
    // The steps run on one tree, each starting from the state the last one left. A repeated step,
    // or "rock cut" after "ROCK", matches the same item and so has nothing to change.
    const Step steps[] = {{"ROCK", 0}, {"ROCK", 0}, {"rock cut", 0}, {"cut", 0}, {"clay", 1}, {"", 0}, {"", 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        // Each item first goes into the set of the one change it could make: a shut item may open,
        // an open one may shut. After filtering, an unchanged item is taken out of that same set,
        // so what remains are the items whose state really changed.
        QSet<QTreeWidgetItem*> opening;
        QSet<QTreeWidgetItem*> shutting;
        for (QTreeWidgetItem* item : items) {
            (item->isExpanded() ? shutting : opening).insert(item);
        }
        // Lists keep repeated signals, which the sets compared below would swallow; the size
        // checks therefore catch an item reported twice.
        QList<QTreeWidgetItem*> opened;
        QList<QTreeWidgetItem*> shut;
        const QMetaObject::Connection onOpen =
            QObject::connect(&m_tree, &QTreeWidget::itemExpanded, [&opened](QTreeWidgetItem* item) { opened << item; });
        const QMetaObject::Connection onShut =
            QObject::connect(&m_tree, &QTreeWidget::itemCollapsed, [&shut](QTreeWidgetItem* item) { shut << item; });
        FilterTreeWidget(m_tree, QString::fromUtf8(step.text), step.column);
        // The lambdas refer to this round's lists, so they must be disconnected before the lists
        // go out of scope.
        QObject::disconnect(onOpen);
        QObject::disconnect(onShut);
        for (QTreeWidgetItem* item : items) {
            (item->isExpanded() ? shutting : opening).remove(item);
        }
        EXPECT_EQ(QSet<QTreeWidgetItem*>(opened.begin(), opened.end()), opening);
        EXPECT_EQ(opened.size(), opening.size());
        EXPECT_EQ(QSet<QTreeWidgetItem*>(shut.begin(), shut.end()), shutting);
        EXPECT_EQ(shut.size(), shutting.size());
    }
}

}  // namespace
}  // namespace mw::gui

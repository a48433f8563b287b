/*
 * Checks what the cursor of a chart shows as the pointer moves: the cross, the tooltip's HTML and
 * the mark on the nearest series. Most tests fill the fixture's chart, choose a mode, send hover
 * events through MoveTo and then read the text, the highlights or a rendered picture. Distances to
 * curves are measured in pixels, so the chart has to be painted before a hover can be judged. The
 * last tests look at the tooltip itself: its document must match one built afresh from the same
 * text, and it must load no image files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <QBuffer>
#include <QGraphicsScene>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include "ChartTestUtils.h"
#include "charts/TimeSeries.h"
#include "charts/TimeSeriesChart.h"
#include "charts/TimeSeriesCursor.h"
#include "charts/ToolTip.h"

namespace mw::charts {
namespace {

using test::MakeSeries;

// The unit square covers 400 pixels each way, so one pixel is 0.0025 in scene units.
constexpr int kViewSize = 400;

/// A flat line at `value` between x 0.1 and 0.9, rising from 0 at x 0 and falling to 0 at 1.
std::unique_ptr<TimeSeries> MakeLine(const QString& name, double value, const QColor& color = Qt::black)
{
    auto series = MakeSeries(name, {{0.0, 0.0}, {0.1, value}, {0.9, value}, {1.0, 0.0}}, color, false,
                             TimeSeries::LineType::Linear, 1.0);
    // An interpolated series is read at the pointer's own x; without this the cursor would snap to
    // one of the four points, and the heading and highlight would not be at the pointer.
    series->SetInterpolated(true);
    return series;
}

struct CursorFixture : ::testing::Test {
    QGraphicsScene scene;
    TimeSeriesChart* chart = test::AddChart(scene);

    // Goes through `chart` on each call, so a test that points `chart` at another chart gets that
    // one's cursor and text.
    TimeSeriesCursor& Cursor() { return chart->GetCursor(); }
    const QString& Text() { return Cursor().GetToolTip().GetText(); }

    /// A move that the cursor measures in pixels: the first paints it, so that it knows the
    /// device transform, as the moves before it do on screen.
    void MoveTo(const QPointF& point)
    {
        test::Hover(scene, Cursor(), point);
        test::Render(scene, kViewSize);
        test::Hover(scene, Cursor(), point);
    }
};

TEST_F(CursorFixture, ModeAllListsEverySeriesAndMarksNoneFarFromTheCurves)
{
    // Values 1, 2, 3: at scene y 2/3, 1/3 and 0.
    chart->AddSeries(MakeLine("b", 2));
    chart->AddSeries(MakeLine("c", 3));
    chart->AddSeries(MakeLine("a", 1));
    chart->SetCursorMode(TimeSeriesCursor::All);
    // Pixel row 380, while the lowest curve, value 1 of 3, runs at about row 267. That is too far
    // for a mark, so no row is bold.
    MoveTo(QPointF(0.5, 0.95));
    // The heading has a row of its own, above the three series.
    EXPECT_EQ(Text().count(QStringLiteral("<tr>")), 4);
    EXPECT_FALSE(Text().contains(QStringLiteral("<b>")));
    const qsizetype a = Text().indexOf(QStringLiteral("<td>a</td>"));
    const qsizetype b = Text().indexOf(QStringLiteral("<td>b</td>"));
    const qsizetype c = Text().indexOf(QStringLiteral("<td>c</td>"));
    // The series were added as b, c, a, so this order comes from sorting by name. A missing cell
    // would give -1, which the first comparison rules out for `a` and the others rule out for `b`
    // and `c`.
    EXPECT_TRUE(a > 0 && a < b && b < c) << Text().toStdString();
    EXPECT_TRUE(Text().contains(QStringLiteral("<td align='right'>2</td>")));
    for (const TimeSeries* series : chart->GetSeries()) {
        EXPECT_FALSE(series->GetHighlight());
    }
}

TEST_F(CursorFixture, ModeNearestShowsTheNearSeriesAloneAndForgetsItFarAway)
{
    chart->AddSeries(MakeLine("low", 1));
    chart->AddSeries(MakeLine("high", 3));
    // Value 1 of a largest 3 lies at 1 - 1/3. The series "high" runs along the top edge, about 267
    // pixels away, so it never competes.
    const double lowY = 2.0 / 3.0;
    const struct {
        double pixels;
        bool near;
    } cases[] = {{0, true}, {29, true}, {-29, true}, {31, false}, {60, false}};
    // All cases run on one chart in this order, so the far ones come after a near one and also
    // show that the old mark and text are dropped. The limit lies between 29 and 31 pixels, on
    // either side of the curve for the near cases.
    for (const auto& c : cases) {
        MoveTo(QPointF(0.5, lowY + c.pixels / kViewSize));
        const TimeSeries& low = *chart->GetSeries()[0];
        EXPECT_EQ(low.GetHighlight().has_value(), c.near) << c.pixels;
        EXPECT_FALSE(chart->GetSeries()[1]->GetHighlight()) << c.pixels;
        if (c.near) {
            EXPECT_EQ(*low.GetHighlight(), 0.5);
            EXPECT_EQ(Text().count(QStringLiteral("<tr>")), 2) << c.pixels;
            EXPECT_TRUE(Text().contains(QStringLiteral("<td><b>low</b></td><td align='right'><b>1</b></td>")))
                << Text().toStdString();
            EXPECT_TRUE(Text().startsWith(QStringLiteral("<table><tr><td colspan='3'>0.5</td></tr>")));
        } else {
            EXPECT_TRUE(Text().isEmpty()) << c.pixels;
        }
    }
}

TEST_F(CursorFixture, TheNearestSeriesIsNearestAlongXThenAlongYThenFirst)
{
    // Snapping series: "x" has points at 0.1 and 0.5, "y" one at 0.45.
    auto x = MakeSeries("x", {{0.1, 0}, {0.5, 4}}, Qt::red, false, TimeSeries::LineType::Linear, 1.0);
    auto y = MakeSeries("y", {{0.45, 1}}, Qt::blue, false, TimeSeries::LineType::Linear, 1.0);
    chart->AddSeries(std::move(x));
    chart->AddSeries(std::move(y));
    // "x" tops the square at 0.5; the pointer is just below it but nearer to 0.45 along x.
    MoveTo(QPointF(0.47, 0.01));
    EXPECT_FALSE(chart->GetSeries()[0]->GetHighlight());
    EXPECT_FALSE(chart->GetSeries()[1]->GetHighlight());
    // Now 0.5 is 4 pixels away and 0.45 is 16, so "x" is the nearest, and its point is only 4
    // pixels above.
    MoveTo(QPointF(0.49, 0.01));
    EXPECT_EQ(chart->GetSeries()[0]->GetHighlight(), 0.5);
    EXPECT_FALSE(chart->GetSeries()[1]->GetHighlight());
}

TEST_F(CursorFixture, OnATieAlongXTheNearerAlongYWinsAndThenTheEarlierSeries)
{
    chart->AddSeries(MakeLine("one", 2));
    chart->AddSeries(MakeLine("two", 2));
    chart->AddSeries(MakeLine("top", 4));
    // Interpolated series all lie at the pointer's x; "top" is on the top edge.
    MoveTo(QPointF(0.5, 0.05));
    EXPECT_EQ(chart->GetSeries()[2]->GetHighlight(), 0.5);
    // "one" and "two" both run at scene y 0.5, 20 pixels below the pointer, and "top" is 180
    // pixels above it. The tie between the first two goes to the one added first.
    MoveTo(QPointF(0.5, 0.45));
    EXPECT_EQ(chart->GetSeries()[0]->GetHighlight(), 0.5);
    EXPECT_FALSE(chart->GetSeries()[1]->GetHighlight());
    EXPECT_FALSE(chart->GetSeries()[2]->GetHighlight());
}

TEST_F(CursorFixture, RowsFollowTheNamesInNaturalOrderAndEqualNamesKeepTheChartsOrder)
{
    // The C locale's collation knows no numbers in names.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Puts the default locale back on every way out of the test, since it is shared by the whole
    // process and would otherwise change the sorting and number formats of later tests.
    struct Restore {
        QLocale locale;
        ~Restore() { QLocale::setDefault(locale); }
    } restore{before};
    // The two series called "Same" differ only in value, which tells their rows apart: 7 was added
    // first and has to stay first.
    const struct {
        const char* name;
        double value;
    } series[] = {{"Crew 10", 1}, {"Same", 7}, {"crew 2", 2}, {"Same", 5}, {"Crew 1", 3}};
    for (const auto& s : series) {
        chart->AddSeries(MakeLine(QString::fromUtf8(s.name), s.value));
    }
    chart->SetCursorMode(TimeSeriesCursor::All);
    // Below the chart: the lowest curve, 1 of 7, is about 137 pixels away, so no row is bold and
    // the plain cells searched for below can be found. The event goes straight to the cursor item,
    // so the point may lie outside the square.
    MoveTo(QPointF(0.5, 1.2));
    std::vector<qsizetype> positions;
    for (const char* cell : {"<td>Crew 1</td>", "<td>crew 2</td>", "<td>Crew 10</td>",
                             "<td>Same</td><td align='right'>7", "<td>Same</td><td align='right'>5"}) {
        positions.push_back(Text().indexOf(QString::fromUtf8(cell)));
    }
    // Checking the first position is enough: a later cell that is missing would have -1 and break
    // the ascending order.
    EXPECT_GT(positions.front(), 0) << Text().toStdString();
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << Text().toStdString();
}

TEST_F(CursorFixture, NamesAndValuesAreEscapedAndAMissingValueLeavesAnEmptyCell)
{
    auto named = MakeLine(QStringLiteral("<img src='/etc/hosts'>&"), 1);
    // The formatter's result is text as well, not markup, and has to be escaped just like the
    // name.
    named->SetValueFormatter([](double) { return QStringLiteral("<i>1</i>"); });
    chart->AddSeries(std::move(named));
    // No value at x 0.5: only the points at 0.8 and 0.9.
    chart->AddSeries(MakeSeries("late", {{0.8, 1}, {0.9, 1}}, Qt::red, false, TimeSeries::LineType::Linear, 1.0));
    chart->SetCursorMode(TimeSeriesCursor::All);
    MoveTo(QPointF(0.5, 1.2));
    EXPECT_TRUE(Text().contains(QStringLiteral("<td>&lt;img src='/etc/hosts'&gt;&amp;</td>")))
        << Text().toStdString();
    EXPECT_TRUE(Text().contains(QStringLiteral("&lt;i&gt;1&lt;/i&gt;")));
    EXPECT_FALSE(Text().contains(QStringLiteral("<i>")));
    // One tag for each of the two series rows. The name's own tag is written as `&lt;img` and
    // would be the third if it were not escaped.
    EXPECT_EQ(Text().count(QStringLiteral("<img ")), 2);
    EXPECT_TRUE(Text().contains(QStringLiteral("<td>late</td><td align='right'></td>")));
}

TEST_F(CursorFixture, WhereNoSeriesHasAValueTheHeadingIsThePointersXOrThereIsNoBox)
{
    // Read at the pointer's x, with a value between 0.8 and 0.9 only.
    auto late = MakeSeries("late", {{0.8, 1}, {0.9, 1}}, Qt::red, false, TimeSeries::LineType::Linear, 1.0);
    late->SetInterpolated(true);
    chart->AddSeries(std::move(late));
    chart->SetCursorMode(TimeSeriesCursor::All);
    const struct {
        double x;
        bool formatted;  ///< a formatter that has no text left of 0.6
        const char* heading;
    } cases[] = {
        {0.5, false, "0.5"},
        {0.85, false, "0.85"},
        {0.95, false, "0.95"},
        {0.5, true, nullptr},
        {0.7, true, "at 0.7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        // An empty text from the formatter means that there is no heading, and then no box at all,
        // even in the mode that lists every series. An empty function stands for no formatter,
        // which gives the plain number.
        chart->SetXFormatter(c.formatted ? std::function<QString(double)>([](double x) {
            return x < 0.6 ? QString() : QStringLiteral("at %1").arg(x);
        })
                                         : std::function<QString(double)>());
        MoveTo(QPointF(c.x, 0.5));
        if (c.heading == nullptr) {
            EXPECT_TRUE(Text().isEmpty()) << Text().toStdString();
        } else {
            EXPECT_TRUE(Text().startsWith(QStringLiteral("<table><tr><td colspan='3'>%1</td></tr>").arg(c.heading)))
                << Text().toStdString();
        }
    }
}

TEST_F(CursorFixture, TheBoxOpensRightAndBelowAndFlipsAtTheEdges)
{
    // Filled only between pixel columns 180 and 220, which keeps it away from the pixels probed
    // around columns 80 and 380.
    chart->AddSeries(MakeSeries("band", {{0.45, 1}, {0.55, 0}}, Qt::red, false));
    chart->SetCursorMode(TimeSeriesCursor::All);
    const struct {
        QPointF pointer;
        int dx;  ///< the side on which the box lies
        int dy;
    } cases[] = {
        {{0.2, 0.2}, 1, 1},
        {{0.95, 0.2}, -1, 1},
        {{0.2, 0.95}, 1, -1},
        {{0.95, 0.95}, -1, -1},
    };
    for (const auto& c : cases) {
        MoveTo(c.pointer);
        // Rendered again over green, because the box is white and could not be told from the white
        // background that MoveTo uses.
        const QImage image = test::Render(scene, kViewSize, Qt::green);
        // The pointer 0.95, 0.2 becomes pixel 380, 80. Its box must then cover 368, 92 and leave
        // 392, 68 free. Both probes lie diagonally from the pointer, so they miss the arms of the
        // cross.
        const QPoint p = (c.pointer * kViewSize).toPoint();
        // Inside the box's margin on its side, the background elsewhere.
        EXPECT_EQ(image.pixelColor(p + QPoint(12 * c.dx, 12 * c.dy)), QColor(Qt::white)) << c.pointer.x();
        EXPECT_EQ(image.pixelColor(p + QPoint(-12 * c.dx, -12 * c.dy)), QColor(Qt::green)) << c.pointer.x();
    }
}

TEST_F(CursorFixture, LeavingHidesTheCrossTheBoxAndTheMark)
{
    chart->AddSeries(MakeLine("line", 1));
    chart->AddSeries(MakeLine("other", 0.5));
    // Taken before the first hover, as the state to which leaving must return.
    const QImage unhovered = test::Render(scene, kViewSize);
    // Exactly on "line", which has the largest value and so runs along the top edge; "other" is
    // 200 pixels below.
    MoveTo(QPointF(0.5, 0.0));
    // These must hold first, or the checks after leaving would pass without anything having been
    // hidden.
    ASSERT_TRUE(Cursor().IsActive());
    ASSERT_FALSE(Text().isEmpty());
    ASSERT_EQ(chart->GetSeries()[0]->GetHighlight(), 0.5);
    test::Hover(scene, Cursor(), QPointF(2.0, 2.0), QEvent::GraphicsSceneHoverLeave);
    EXPECT_FALSE(Cursor().IsActive());
    EXPECT_TRUE(Text().isEmpty());
    EXPECT_TRUE(Cursor().GetToolTip().GetDocument().isEmpty());
    for (const TimeSeries* series : chart->GetSeries()) {
        EXPECT_FALSE(series->GetHighlight()) << series->GetName().toStdString();
    }
    // Nothing of the hover is left in the picture: it is the chart's as before the pointer came.
    EXPECT_EQ(test::Render(scene, kViewSize), unhovered);
}

TEST_F(CursorFixture, CrossOnlyMovesTheCrossAlone)
{
    chart->AddSeries(MakeLine("line", 1));
    chart->SetCursorMode(TimeSeriesCursor::CrossOnly);
    // On the curve itself, so the missing text and mark come from the mode and not from the
    // distance.
    MoveTo(QPointF(0.5, 0.0));
    EXPECT_TRUE(Cursor().IsActive());
    EXPECT_EQ(Cursor().GetPosition(), QPointF(0.5, 0.0));
    EXPECT_TRUE(Text().isEmpty());
    EXPECT_FALSE(chart->GetSeries()[0]->GetHighlight());
    // The dashed cross passes through the pointer; nothing else is drawn there.
    const QImage image = test::Render(scene, kViewSize);
    // The window is 3 columns by 200 rows around column 200, where the vertical arm runs. The
    // series stays on the top edge there, so a pixel that is not white belongs to the cross. The
    // bound of 50 leaves room for the gaps between dashes.
    int crossPixels = 0;
    for (int y = 100; y < 300; ++y) {
        for (int x = 199; x <= 201; ++x) {
            crossPixels += image.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
        }
    }
    EXPECT_GT(crossPixels, 50);
}

/// The runs of text of a document with their formats, block by block; neighbouring pieces
/// of one format are one run. Without the index of the table the format belongs to, which
/// counts the tables that the document has held.
std::vector<std::pair<QString, QTextFormat>> GetRuns(const QTextDocument& document)
{
    std::vector<std::pair<QString, QTextFormat>> runs;
    const auto withoutIndex = [](QTextFormat format) {
        format.clearProperty(QTextFormat::ObjectIndex);
        return format;
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Each block begins with a run of its own, so `runs` is not empty when the pieces are
        // compared, and text is not joined across blocks: a block format differs from a character
        // format.
        runs.emplace_back(QStringLiteral("\n"), withoutIndex(block.blockFormat()));
        for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
            const QTextFragment fragment = piece.fragment();
            const QTextFormat format = withoutIndex(fragment.charFormat());
            // How a text is cut into fragments may depend on how it was put in, so equal
            // neighbours are joined before documents are compared.
            if (runs.back().second == format) {
                runs.back().first += fragment.text();
            } else {
                runs.emplace_back(fragment.text(), format);
            }
        }
    }
    return runs;
}

TEST_F(CursorFixture, TheBoxShowsTheDocumentOfItsTextAfterEveryMove)
{
    // Steps at different x for each series, so that values change between moves.
    const auto addStairs = [this](const QString& name, double phase, double from = 0.0, double to = 1.0) {
        std::vector<QPointF> points;
        for (int i = 0; i <= 20; ++i) {
            const double x = from + (to - from) * i / 20.0;
            // The values run from 1 to below 4 and jump at each step: with phase 0.7, point 4 has
            // 3.8 and point 5 has 1.5.
            points.emplace_back(x, 1.0 + std::fmod(i * phase, 3.0));
        }
        auto series = MakeSeries(name, points, Qt::blue, false, TimeSeries::LineType::StepAfter, 2.0);
        series->SetInterpolated(true);
        chart->AddSeries(std::move(series));
    };
    const struct {
        const char* name;
        std::vector<QString> names;
    } cases[] = {
        {"plain names", {QStringLiteral("Crew 10"), QStringLiteral("crew 2"), QStringLiteral("Crew 1")}},
        {"markup in names", {QStringLiteral("<b>Cut</b> & co"), QStringLiteral("Fill"), QStringLiteral("x&gt;")}},
        {"spaces that HTML collapses", {QStringLiteral("two  spaces"), QStringLiteral(" lead"), QStringLiteral("b")}},
    };
    // Across the steps, near each curve in turn, far from them all, and past the end of the
    // short series, whose value cell is then empty; into the other mode and back.
    const struct {
        QPointF pointer;
        int mode;
    } moves[] = {
        {{0.12, 0.95}, TimeSeriesCursor::All},  {{0.18, 0.95}, TimeSeriesCursor::All},
        {{0.33, 0.0}, TimeSeriesCursor::All},   {{0.34, 0.5}, TimeSeriesCursor::All},
        {{0.47, 0.3}, TimeSeriesCursor::All},   {{0.55, 0.95}, TimeSeriesCursor::All},
        {{0.55, 0.95}, TimeSeriesCursor::Nearest}, {{0.56, 0.2}, TimeSeriesCursor::Nearest},
        {{0.61, 0.3}, TimeSeriesCursor::All},   {{0.83, 0.6}, TimeSeriesCursor::All},
        {{0.84, 0.95}, TimeSeriesCursor::All},  {{0.2, 0.95}, TimeSeriesCursor::All},
    };
    for (const auto& c : cases) {
        QGraphicsScene caseScene;
        // From here `chart`, and with it Cursor(), Text() and addStairs, means the chart in this
        // case's scene. The scene owns it and deletes it at the end of the round, so `chart` must
        // not be used after the loop.
        chart = test::AddChart(caseScene);
        addStairs(c.names[0], 0.7);
        addStairs(c.names[1], 1.3);
        addStairs(c.names[2], 0.4, 0.1, 0.6);
        // The tooltip lives through all moves of a case, so each one starts from what the last
        // left behind. The pointer stays at 0.55, 0.95 while the mode changes to Nearest: no curve
        // is within 80 pixels, so a full table gives way to an empty text, and later moves fill it
        // again.
        for (std::size_t i = 0; i < std::size(moves); ++i) {
            chart->SetCursorMode(moves[i].mode);
            // The same three steps as MoveTo, which cannot be used because it sends its events to
            // the fixture's own scene.
            test::Hover(caseScene, Cursor(), moves[i].pointer);
            test::Render(caseScene, kViewSize);
            test::Hover(caseScene, Cursor(), moves[i].pointer);
            // Has no history: it gets the present text in one go, as the measure for the tooltip
            // that went through all the moves.
            ToolTip fresh(nullptr);
            fresh.SetText(Text());
            const std::string where = std::string(c.name) + ", move " + std::to_string(i);
            EXPECT_EQ(Cursor().GetToolTip().GetDocument().toPlainText(), fresh.GetDocument().toPlainText()) << where;
            EXPECT_TRUE(GetRuns(Cursor().GetToolTip().GetDocument()) == GetRuns(fresh.GetDocument())) << where;
            // Painted at the same place.
            fresh.SetPosition(Cursor().GetToolTip().GetPosition());
            QImage shown(kViewSize, kViewSize, QImage::Format_ARGB32);
            QImage expected = shown;
            for (auto [image, tip] : {std::pair(&shown, &Cursor().GetToolTip()), std::pair(&expected, &fresh)}) {
                image->fill(Qt::white);
                QPainter painter(image);
                // The tooltip is painted without a scene or view here, so the painter itself has
                // to map the unit square onto the image.
                painter.scale(kViewSize, kViewSize);
                tip->paint(&painter, nullptr, nullptr);
            }
            EXPECT_TRUE(shown == expected) << where;
            EXPECT_EQ(Cursor().GetToolTip().GetDocument().size(), fresh.GetDocument().size()) << where;
        }
    }
}

TEST(ToolTipTest, TheDocumentLoadsOnlyDataImagesAndIsSetOnlyForANewText)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QString file = folder.filePath(QStringLiteral("picture.png"));
    // The file really exists, so a lookup that fails further down is the tooltip's refusal and not
    // a missing picture.
    ASSERT_TRUE(picture.save(file));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QString dataUrl = QStringLiteral("data:image/png;base64, ") + QString::fromLatin1(png.toBase64());

    ToolTip tip(nullptr);
    // Connected before the first SetText, so that its changes are counted.
    QSignalSpy changes(&tip.GetDocument(), &QTextDocument::contentsChanged);
    const QString html = QStringLiteral("<table><tr><td><img src='%1'></td><td><img src='%2'></td></tr></table>")
                             .arg(dataUrl, QUrl::fromLocalFile(file).toString());
    tip.SetText(html);
    const QTextDocument& document = tip.GetDocument();
    // The document looks resources up by the name in the markup, so the URL must be the very one
    // used in the `src` above.
    const QVariant data = document.resource(QTextDocument::ImageResource, QUrl(dataUrl));
    ASSERT_TRUE(data.canConvert<QImage>());
    EXPECT_EQ(data.value<QImage>().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_FALSE(document.resource(QTextDocument::ImageResource, QUrl::fromLocalFile(file)).isValid());
    EXPECT_FALSE(document.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("picture.png"))).isValid());

    // One SetText may emit the signal several times, so the test keeps the count reached and only
    // asks that the same text adds nothing to it.
    const qsizetype set = changes.size();
    EXPECT_GT(set, 0);
    tip.SetText(html);
    EXPECT_EQ(changes.size(), set);
    tip.Clear();
    EXPECT_TRUE(document.isEmpty());
}

}  // namespace
}  // namespace mw::charts

/*
 * Drives a real main window through its chart, resource graph and Gantt views and checks what a
 * planner would see: the curves, the tooltip, the mark under the pointer, the zoom steps, the
 * overload band and the axis labels. Each test makes a quiet window, gives it a new document,
 * edits the project inside transactions, opens a view with NewView and closes the window at the
 * end. Edits and resizes reach the scene through the event loop, so Settle or processEvents has to
 * run between a change and a check of the laid-out result. Free helpers turn the drawn scene into
 * values that can be compared, such as days across, a pixel on a line or labels that are cut. With
 * MW_SCREENSHOT_DIR set, every test also saves pictures there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include <QDir>
#include <QFontMetrics>
#include <QGraphicsSceneHoverEvent>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "ChartViewsFixture.h"
#include "QuietMainWindow.h"
#include "charts/TimeSeries.h"
#include "charts/TimeSeriesChart.h"
#include "charts/TimeSeriesCursor.h"
#include "charts/ToolTip.h"
#include "dock/DockWidget.h"
#include "domain/scheduling/Resource.h"
#include "gui/charts/ChartView.h"
#include "gui/charts/ResourceGraphView.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/CalendarAxis.h"
#include "gui/graphics/ValueAxis.h"
#include "gui/graphics/ZoomIndicatorWidget.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/SceneWidget.h"
#include "presentation/charts/Chart.h"
#include "presentation/views/ChartViewSettings.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/ResourceGraphViewSettings.h"

namespace mw::gui {
namespace {

/// Two materials of a chart, worked and partly done, and three crews, one of them on half
/// units, on one road from 2024-01-01.
void BuildProject(domain::Project& project)
{
    // All objects are made in one transaction, so the views see the project appear as a whole once
    // it is committed.
    Transaction transaction = StartTransaction(TransactionFlags::None);
    // Switched off before any task exists, because the tests count on the exact dates and overlaps
    // set below.
    project.autoLevelResources.Set(false);
    project.startTime.Set(date::Date(2024, 1, 1));
    domain::Location& road =
        domain::test::CreateStraightLocation(project, "Road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
    auto& rock = domain::test::Create<domain::Material>(project);
    rock.SetName("Rock");
    auto& clay = domain::test::Create<domain::Material>(project);
    clay.SetName("Clay");
    auto& chart = domain::test::Create<presentation::Chart>(*presentation::FindSettings(project));
    chart.SetName("Earthworks");
    chart.unit.Set("m3");
    chart.SetMaterialCoefficient(&rock, 1.0);
    chart.SetMaterialCoefficient(&clay, 1.0);
    std::vector<domain::Resource*> crews;
    // The angle brackets in the second name would read as a tag if a view put the name into HTML
    // without escaping it.
    for (const char* name : {"Excavator", "Dozer <D6>", "Truck crew"}) {
        crews.push_back(&domain::test::Create<domain::Resource>(project));
        crews.back()->SetName(name);
    }
    const struct {
        domain::Material* material;
        double amount;
        int first;
        int last;
        // Units in the order of the crews made above. The dozer's 2 units on days 2 to 12 and 1
        // unit on days 8 to 20 overlap to 3, which the violations test relies on; the excavator's
        // two tasks do not overlap.
        double units[3];
    } tasks[] = {
        {&rock, 800.0, 2, 12, {1, 2, 0}},
        {&clay, 500.0, 8, 20, {0, 1, 1.5}},
        {&rock, 300.0, 15, 28, {2, 0, 3}},
    };
    for (const auto& t : tasks) {
        auto& task = domain::test::Create<domain::Task>(*project.rootTask(), t.material, &road, 100.0, 200.0, t.amount);
        task.mustHaul.Set(true);
        task.startTime.Set(date::Date(2024, 1, t.first));
        task.finishTime.Set(date::Date(2024, 1, t.last));
        for (int i = 0; i < 3; ++i) {
            // Zero units are passed on as well, so a crew that is not on a task still goes through
            // the same call.
            task.SetResourceUnits(crews[i], t.units[i]);
        }
        // Half of the amount is done on the first half of the stretch within three days. For the
        // first task that is 400 of 800 from station 100 to 150, between January 2 and January 5.
        task.SetActuals(
            {{100.0, 150.0, t.amount / 2, date::Date(2024, 1, t.first), date::Date(2024, 1, t.first + 3)}});
    }
    transaction.Commit(QStringLiteral("test"));
}

TEST(ChartViewsWindowTest, TheMainWindowMakesTheChartAndResourceGraphViews)
{
    auto window = test::MakeQuietMainWindow();
    // Keyboard focus and shortcuts depend on the active window, and a test run may not have the
    // desktop activate it.
    QApplication::setActiveWindow(window.get());
    window->NewDocument();
    BuildProject(*window->GetDocument()->GetProject());
    const ClassIdType chartKind = presentation::ChartViewSettings::GetStaticClassId();
    const ClassIdType graphKind = presentation::ResourceGraphViewSettings::GetStaticClassId();
    dock::DockWidget* chartPane = window->NewView(chartKind);
    ASSERT_NE(chartPane, nullptr);
    auto* chartView = dynamic_cast<ChartView*>(chartPane->GetWidget());
    ASSERT_NE(chartView, nullptr);
    ASSERT_NE(chartView->GetChartItem(), nullptr);
    // Two materials and three tasks still give four series, so the chart draws neither one per
    // material nor one per task with its default settings.
    EXPECT_EQ(chartView->GetChartItem()->GetSeries().size(), 4U);
    dock::DockWidget* graphPane = window->NewView(graphKind);
    ASSERT_NE(graphPane, nullptr);
    auto* graphView = dynamic_cast<ResourceGraphView*>(graphPane->GetWidget());
    ASSERT_NE(graphView, nullptr);
    ASSERT_NE(graphView->GetChartItem(), nullptr);
    // One band for each crew of BuildProject. No maximum is set here, so no extra band for
    // overload joins them.
    EXPECT_EQ(graphView->GetChartItem()->GetSeries().size(), 3U);
    // Once open, the command shows the same pane again.
    EXPECT_EQ(window->NewView(chartKind), chartPane);
    EXPECT_EQ(window->NewView(graphKind), graphPane);

    // A normal run skips this block. It comes after the checks because it resizes the views and
    // changes the chart's settings.
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        const QDir dir(QString::fromLocal8Bit(folder));
        window->GetDocument()->Save(dir.filePath(QStringLiteral("charts.mwproj")));
        // The list names the common base type because the two pointers have different types, from
        // which no element type could be deduced.
        for (auto* view : std::initializer_list<GraphicalView*>{chartView, graphView}) {
            view->resize(1200, 600);
            view->show();
            QApplication::processEvents();
            // The view rectangle is set after the resize has been processed, so that the contents
            // are fitted to the new size and not to the old one.
            view->GetSceneWidget().SetViewRect(view->GetContentsRect());
            QApplication::processEvents();
        }
        window->resize(1400, 800);
        window->show();
        // The graph's pane was opened last, so the chart's pane is shown again before the window
        // is grabbed.
        chartPane->show();
        chartView->GetSceneWidget().SetViewRect(chartView->GetContentsRect());
        QApplication::processEvents();
        window->grab().save(dir.filePath(QStringLiteral("chartview.png")));
        // The planned amounts alone, stacked by material, then as rates.
        auto* chart = dynamic_cast<presentation::Chart*>(chartView->GetChart());
        for (const char* name : {"chartview-stacked.png", "chartview-rates.png"}) {
            Transaction transaction = StartTransaction(TransactionFlags::None);
            chart->actualQuantities.Set(false);
            chart->plannedHauls.Set(false);
            chart->actualHauls.Set(false);
            chart->stackTypes.Set(true);
            // The view compares the text, where comparing the two pointers would not be reliable.
            // The first picture is therefore cumulative and the second shows rates.
            chart->cumulative.Set(std::string_view(name) != "chartview-rates.png");
            transaction.Commit(QStringLiteral("test"));
            chartView->Refresh();
            chartView->GetSceneWidget().SetViewRect(chartView->GetContentsRect());
            QApplication::processEvents();
            window->grab().save(dir.filePath(QString::fromUtf8(name)));
        }
        // The graph with its tooltip over the middle of January.
        charts::TimeSeriesCursor& cursor = graphView->GetChartItem()->GetCursor();
        for (int i = 0; i < 2; ++i) {
            // The event is sent straight to the cursor item, so the tooltip appears without a real
            // pointer over the window.
            QGraphicsSceneHoverEvent event(QEvent::GraphicsSceneHoverMove);
            event.setScenePos(QPointF(graphView->MapDateToX(date::Date(2024, 1, 10)), 0.4));
            graphView->GetScene().sendEvent(&cursor, &event);
            graphView->GetSceneWidget().update();
            QApplication::processEvents();
        }
        graphView->grab().save(dir.filePath(QStringLiteral("resourcegraph.png")));
    }
    test::CloseQuietMainWindow(window);
}

/// The views lay out and rebuild over a few passes of the event loop.
void Settle()
{
    // Handling one event can post another, such as a layout request that leads to a repaint, so a
    // single pass may stop short. The count is fixed and nothing is waited for: a timer that falls
    // due later is not covered.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

/// Shows the window and opens the view of the kind over the project's whole span; null when it
/// did not open or has no chart.
TimeChartView* OpenChartView(MainWindow& window, const ClassIdType& kind)
{
    window.resize(1200, 700);
    window.show();
    // The view is opened in a window that is already on screen, so it is laid out at its real
    // size. Returning null lets the caller's assertion stop the test.
    if (!QTest::qWaitForWindowExposed(&window)) {
        return nullptr;
    }
    dock::DockWidget* pane = window.NewView(kind);
    // Null covers both a pane that was not made and a widget of another kind, since dynamic_cast
    // yields null for a mismatch.
    auto* view = pane != nullptr ? dynamic_cast<TimeChartView*>(pane->GetWidget()) : nullptr;
    if (view == nullptr) {
        return nullptr;
    }
    // The chart item is looked for after the event loop has run, as the view may build it there.
    Settle();
    if (view->GetChartItem() == nullptr) {
        return nullptr;
    }
    // The contents rectangle is known once the chart is built, which is why this follows the first
    // Settle. The second one lets the axes and the scene follow the new rectangle before the
    // caller measures pixels.
    view->GetSceneWidget().SetViewRect(view->GetContentsRect());
    Settle();
    return view;
}

/// The date heading of a chart tooltip's HTML; empty without a tooltip.
QString ToolTipHeading(const QString& html)
{
    // The match is on the exact opening markup of the tooltip, so a change to that markup gives an
    // empty heading and fails the tooltip test.
    static const QString start = QStringLiteral("<table><tr><td colspan='3'>");
    if (!html.startsWith(start)) {
        return QString();
    }
    // The search starts behind the opening markup, so the first closing tag found is the one of
    // the heading's cell. For "<table><tr><td colspan='3'>1/5/24</td>" the result is "1/5/24". The
    // text is returned as it stands in the HTML, with its escapes.
    const qsizetype end = html.indexOf(QStringLiteral("</td>"), start.size());
    return end < 0 ? QString() : html.mid(start.size(), end - start.size());
}

TEST(ChartViewsWindowTest, TheTooltipNamesTheDateUnderThePointerAndGoesWhenThePointerLeaves)
{
    const ClassIdType chartKind = presentation::ChartViewSettings::GetStaticClassId();
    const ClassIdType graphKind = presentation::ResourceGraphViewSettings::GetStaticClassId();
    const struct {
        const char* name;
        // Refers to the two locals above, which live as long as the table does.
        const ClassIdType& kind;
        bool data;
        /// A graph without resources has no curve and so no tooltip.
        bool shown;
    } cases[] = {
        {"chart-empty", chartKind, false, true},
        {"chart", chartKind, true, true},
        {"graph-empty", graphKind, false, false},
        {"graph", graphKind, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case has a window and document of its own, so no hover state or view settings
        // carry over from the case before.
        auto window = test::MakeQuietMainWindow();
        QApplication::setActiveWindow(window.get());
        window->NewDocument();
        domain::Project& project = *window->GetDocument()->GetProject();
        if (c.data) {
            BuildProject(project);
        } else {
            // A chart over a project without tasks: every curve is one point at the start.
            Transaction transaction = StartTransaction(TransactionFlags::None);
            project.startTime.Set(date::Date(2027, 5, 3));
            // The chart is made for the graph case too. It adds no resource, so the graph still
            // has no curve to show.
            domain::test::Create<presentation::Chart>(*presentation::FindSettings(project)).SetName("Earthworks");
            transaction.Commit(QStringLiteral("test"));
        }
        TimeChartView* view = OpenChartView(*window, c.kind);
        ASSERT_NE(view, nullptr);
        SceneWidget& scene = view->GetSceneWidget();
        const charts::TimeSeriesCursor& cursor = view->GetChartItem()->GetCursor();

        // Near the left edge, in the middle and near the right edge: a widget 1000 pixels wide is
        // probed at x 100, 500 and 900, each at half its height.
        for (const double across : {0.1, 0.5, 0.9}) {
            SCOPED_TRACE(across);
            const QPoint pixel(static_cast<int>(across * scene.width()), scene.height() / 2);
            QTest::mouseMove(&scene, pixel);
            // Status text and tooltip are read after the same move, so both must name the date of
            // the same pixel.
            const QString status = window->GetPositionText();
            ASSERT_FALSE(status.isEmpty());
            // This holds for the empty graph as well: the cross-hair follows the pointer even
            // where there is no tooltip.
            EXPECT_TRUE(cursor.IsActive());
            // The graph's status text goes on with the value under the pointer.
            const QString date = status.section(QStringLiteral("; "), 0, 0);
            const QString& text = cursor.GetToolTip().GetText();
            // The heading is taken from HTML, so the plain date is escaped before the two are
            // compared. Where no tooltip is expected the helper returns an empty string, and the
            // start of the text is printed if they differ.
            EXPECT_EQ(ToolTipHeading(text), c.shown ? date.toHtmlEscaped() : QString()) << text.left(200).toStdString();
            EXPECT_EQ(text.isEmpty(), !c.shown);
        }
        if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
            scene.update();
            QApplication::processEvents();
            window->grab().save(
                QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("tooltip-%1.png").arg(c.name)));
        }

        // Out of the chart onto its calendar axis: the cross-hair and the tooltip go.
        QWidget& axis = *view->GetCalendarAxis();
        QTest::mouseMove(&axis, axis.rect().center());
        EXPECT_FALSE(cursor.IsActive());
        EXPECT_TRUE(cursor.GetToolTip().GetText().isEmpty());
        // The tooltip's text and its document are checked separately, as an emptied text alone
        // would not show that the document is empty too.
        EXPECT_TRUE(cursor.GetToolTip().GetDocument().isEmpty());
        EXPECT_TRUE(window->GetPositionText().isEmpty());
        test::CloseQuietMainWindow(window);
    }
}

/// The pixel of the scene widget where a drawn line of the chart crosses the widget's middle
/// column; null when no line does.
std::optional<QPoint> PixelOnALine(const charts::TimeSeriesChart& chart, const SceneWidget& scene)
{
    // Just the x of the mapped point is used; the row at half height is only there to make a valid
    // pixel.
    const double sceneX = scene.MapToScene(QPoint(scene.width() / 2, scene.height() / 2)).x();
    for (const charts::TimeSeries* series : chart.GetSeries()) {
        // A series without a pen draws no line, so there would be nothing for the pointer to hit
        // or for a mark to sit on.
        if (series->GetLinePen().style() == Qt::NoPen) {
            continue;
        }
        const double x = series->mapFromScene(QPointF(sceneX, 0.0)).x();
        // True asks for the stacked value, the height at which the line is drawn, and not for the
        // series' own amount. The result is empty where the series has no value at x.
        if (const std::optional<double> value = series->GetValueAt(x, true)) {
            const QPoint pixel = scene.MapFromScene(series->mapToScene(QPointF(x, *value)));
            // The margin of 10 pixels keeps the point off the edges, so the caller can move one
            // pixel sideways and still be inside the widget.
            if (scene.rect().adjusted(10, 10, -10, -10).contains(pixel)) {
                return pixel;
            }
        }
    }
    return std::nullopt;
}

/// Whether any series of the chart marks a point.
bool AnyMarked(const charts::TimeSeriesChart& chart)
{
    const std::vector<charts::TimeSeries*>& series = chart.GetSeries();
    // Each series holds its own mark as an optional, so the chart is free of marks when all of
    // them are empty.
    return std::any_of(series.begin(), series.end(),
                       [](const charts::TimeSeries* s) { return s->GetHighlight().has_value(); });
}

TEST(ChartViewsWindowTest, TheMarkOnTheLineGoesWithThePointer)
{
    const struct {
        const char* name;
        ClassIdType kind;
    } cases[] = {
        {"chart", presentation::ChartViewSettings::GetStaticClassId()},
        {"graph", presentation::ResourceGraphViewSettings::GetStaticClassId()},
    };
    for (const auto& [name, kind] : cases) {
        SCOPED_TRACE(name);
        auto window = test::MakeQuietMainWindow();
        QApplication::setActiveWindow(window.get());
        window->NewDocument();
        BuildProject(*window->GetDocument()->GetProject());
        TimeChartView* view = OpenChartView(*window, kind);
        ASSERT_NE(view, nullptr);
        SceneWidget& scene = view->GetSceneWidget();
        const charts::TimeSeriesChart& chart = *view->GetChartItem();
        // A missing pixel stops the test, since hovering beside the lines could not show whether
        // the mark goes away.
        const std::optional<QPoint> onLine = PixelOnALine(chart, scene);
        ASSERT_TRUE(onLine);
        // The reference picture is taken before the pointer first enters the scene. The comparison
        // below is exact to the pixel, so nothing else may change the view between the two grabs.
        const QImage unhovered = scene.grab().toImage();
        QWidget& axis = *view->GetCalendarAxis();

        // On the line, off the chart onto its axis, and once more after a pass along the line.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            // Round 0 hovers the pixel itself and round 1 the one to its right, so the second
            // hover is not a repeat of the first position.
            QTest::mouseMove(&scene, *onLine + QPoint(round, 0));
            ASSERT_TRUE(chart.GetCursor().IsActive());
            ASSERT_TRUE(AnyMarked(chart));
            const QImage hovered = scene.grab().toImage();
            // Shows that a grab includes the hover drawing. Without this, the equality after
            // leaving could hold even if the mark were never painted.
            EXPECT_NE(hovered, unhovered);
            // Both rounds would write the same file name, so only the first one saves.
            if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty() && round == 0) {
                window->grab().save(QDir(QString::fromLocal8Bit(folder))
                                        .filePath(QStringLiteral("mark-%1-on.png").arg(QLatin1String(name))));
            }
            QTest::mouseMove(&axis, axis.rect().center());
            EXPECT_FALSE(chart.GetCursor().IsActive());
            EXPECT_FALSE(AnyMarked(chart));
            // Nothing of the hover is left in the picture.
            EXPECT_EQ(scene.grab().toImage(), unhovered);
            if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty() && round == 0) {
                window->grab().save(QDir(QString::fromLocal8Bit(folder))
                                        .filePath(QStringLiteral("mark-%1-off.png").arg(QLatin1String(name))));
            }
        }
        test::CloseQuietMainWindow(window);
    }
}

/// The days that the view's scene shows across.
double ShownDays(const GraphicalView& view)
{
    // A view without a calendar axis gives 0 days, which fails the caller's check that the whole
    // plan is shown.
    const auto* axis = dynamic_cast<const CalendarAxis*>(view.GetHorizontalAxis());
    if (axis == nullptr) {
        return 0.0;
    }
    // The scene's own unit need not be a day, so the length of one day is measured on the axis.
    // With 2 scene units a day and a view rectangle 62 wide, 31 days are shown.
    const double day = axis->MapToScene(date::Date(2024, 1, 2)) - axis->MapToScene(date::Date(2024, 1, 1));
    return view.GetSceneWidget().GetViewRect().width() / day;
}

TEST(ChartViewsWindowTest, TheResourceGraphZoomsInByEveryControlAsTheOtherTimeViewsDo)
{
    const struct {
        const char* name;
        ClassIdType kind;
    } views[] = {
        {"Gantt", presentation::GanttViewSettings::GetStaticClassId()},
        {"chart", presentation::ChartViewSettings::GetStaticClassId()},
        {"resource graph", presentation::ResourceGraphViewSettings::GetStaticClassId()},
    };
    for (const auto& [name, kind] : views) {
        SCOPED_TRACE(name);
        auto window = test::MakeQuietMainWindow();
        QApplication::setActiveWindow(window.get());
        window->NewDocument();
        BuildProject(*window->GetDocument()->GetProject());
        window->resize(1200, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        dock::DockWidget* pane = window->NewView(kind);
        ASSERT_NE(pane, nullptr);
        auto* view = dynamic_cast<GraphicalView*>(pane->GetWidget());
        ASSERT_NE(view, nullptr);
        Settle();
        SceneWidget& scene = view->GetSceneWidget();
        // The user starts in the view: a click into its scene gives it the keys.
        QTest::mouseClick(&scene, Qt::LeftButton, Qt::NoModifier, QPoint(scene.width() - 5, scene.height() - 5));
        Settle();
        ASSERT_EQ(window->GetCurrentView(), view);
        QLabel* zoomLabel = window->findChild<ZoomIndicatorWidget*>()->GetLabel();
        // The indicator's buttons are taken by position: index 2 zooms in, and index 1, used for
        // the pictures below, zooms out.
        QToolButton* statusZoomIn = window->findChild<ZoomIndicatorWidget*>()->GetButtons()[2];

        // View > Default zoom shows the plan's whole span.
        QToolButton* defaultZoom = test::ShowCommandButton(*window, QStringLiteral("DefaultZoom"));
        ASSERT_NE(defaultZoom, nullptr);
        QTest::mouseClick(defaultZoom, Qt::LeftButton);
        Settle();
        const double whole = ShownDays(*view);
        // The last task finishes on January 28, so a view of the whole plan has to span more than
        // 28 days. This is also the starting width for the zoom steps.
        ASSERT_GT(whole, 28.0);

        // One entry for each way to zoom in: the command button, the shortcut, the wheel and the
        // status bar button. They run in this order, and each starts from the zoom the one before
        // has left.
        const std::function<void()> steps[] = {
            [&] {
                QToolButton* button = test::ShowCommandButton(*window, QStringLiteral("ZoomIn"));
                // A failed assertion leaves just this lambda. The loop goes on, and the unchanged
                // number of days then fails its check as well.
                ASSERT_NE(button, nullptr);
                QTest::mouseClick(button, Qt::LeftButton);
            },
            [&] {
                QAction* action = ActionManager::GetInstance()->GetAction(QStringLiteral("ZoomIn"));
                // The keys go to whichever widget has the focus, so this step depends on the
                // active window and on the click into the scene.
                ASSERT_NE(QApplication::focusWidget(), nullptr);
                QTest::keySequence(QApplication::focusWidget(), action->shortcuts().front());
            },
            // Control and one notch of the wheel away from the user over the scene.
            [&] {
                const QPointF at(scene.width() / 2.0, scene.height() / 2.0);
                // Qt counts wheel angles in eighths of a degree, so 120 is 15 degrees, the usual
                // single notch. The pixel delta is left at zero, as for an ordinary mouse.
                QWheelEvent wheel(at, scene.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                                  Qt::ControlModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(&scene, &wheel);
            },
            [&] { QTest::mouseClick(statusZoomIn, Qt::LeftButton); },
        };
        int step = 0;
        for (const auto& zoomIn : steps) {
            SCOPED_TRACE(step++);
            const double before = ShownDays(*view);
            zoomIn();
            Settle();
            // One step in shows 1/1.3 of the days across.
            EXPECT_NEAR(ShownDays(*view), before / 1.3, before * 1e-6);
            // The label has to follow whichever control was used, not just the status bar's own
            // buttons.
            EXPECT_EQ(zoomLabel->text(), ToPercentage(scene.GetZoom()));
        }
        // Four steps of 1.3 multiply to about 2.856, so the bound holds if every step counted,
        // starting from a zoom of 1.
        EXPECT_GT(scene.GetZoom(), 2.8);

        // On until a week's load fills the view, and on to the closest zoom, one day across.
        for (int i = 0; i < 30 && ShownDays(*view) > 1.0 + 1e-9; ++i) {
            QTest::mouseClick(statusZoomIn, Qt::LeftButton);
        }
        Settle();
        // Steps of 1.3 would not land on one day by themselves, so this shows that the last step
        // is held at the limit.
        EXPECT_NEAR(ShownDays(*view), 1.0, 1e-6);
        if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
            // About a week across, as the planner looks at one week's load.
            QToolButton* statusZoomOut = window->findChild<ZoomIndicatorWidget*>()->GetButtons()[1];
            // Seven steps out from one day multiply to about 6.3 days.
            for (int i = 0; i < 7; ++i) {
                QTest::mouseClick(statusZoomOut, Qt::LeftButton);
            }
            Settle();
            window->grab().save(QDir(QString::fromLocal8Bit(folder))
                                    .filePath(QStringLiteral("zoom-week-%1.png").arg(QString::fromLatin1(name))));
        }
        test::CloseQuietMainWindow(window);
    }
}

TEST(ChartViewsWindowTest, TheUnitsOverAResourcesMaximumAreMarkedWhileViolationsShow)
{
    auto window = test::MakeQuietMainWindow();
    QApplication::setActiveWindow(window.get());
    window->NewDocument();
    domain::Project& project = *window->GetDocument()->GetProject();
    BuildProject(project);
    // The helper returns the common base of the time charts, so the result is cast to reach the
    // graph. A null from the helper stays null.
    auto* view = dynamic_cast<ResourceGraphView*>(
        OpenChartView(*window, presentation::ResourceGraphViewSettings::GetStaticClassId()));
    ASSERT_NE(view, nullptr);
    domain::Resource* dozer = nullptr;
    for (domain::Resource* resource : project.GetResources()) {
        if (resource->GetName() == "Dozer <D6>") {
            dozer = resource;
        }
    }
    ASSERT_NE(dozer, nullptr);
    // 2 units from the 2nd to the 12th and 1 from the 8th to the 20th: 3 in between.
    {
        // The change is committed in a block of its own, so the transaction is over before Settle
        // lets the view rebuild.
        Transaction transaction = StartTransaction(TransactionFlags::None);
        dozer->maxUnits.Set(1);
        transaction.Commit(QStringLiteral("test"));
    }
    Settle();
    const QString overName = QStringLiteral("Dozer <D6> over its maximum of 1");
    // Looks the series up again on each call, since a change of settings can replace them. Names
    // are compared whole, so "Dozer <D6>" does not find the band named "Dozer <D6> over its
    // maximum of 1".
    const auto find = [&view](const QString& name) -> const charts::TimeSeries* {
        for (const charts::TimeSeries* series : view->GetChartItem()->GetSeries()) {
            if (series->GetName() == name) {
                return series;
            }
        }
        return nullptr;
    };
    const auto at = [&view](int day) { return view->MapDateToX(date::Date(2024, 1, day)); };
    // This pointer and the next one belong to the present set of series. They are not used after
    // the second transaction below, where the bands are looked up anew.
    const charts::TimeSeries* over = find(overName);
    ASSERT_NE(over, nullptr);
    const charts::TimeSeries* dozerBand = find(QStringLiteral("Dozer <D6>"));
    ASSERT_NE(dozerBand, nullptr);
    // The use is split at the maximum of 1. Day 5 has 2 units, giving 1 within and 1 beyond; day
    // 10 has 3, giving 1 and 2; day 16 has 1 and nothing beyond; on day 25 the dozer is idle.
    const struct {
        int day;
        double within;
        double beyond;
    } days[] = {{5, 1.0, 1.0}, {10, 1.0, 2.0}, {16, 1.0, 0.0}, {25, 0.0, 0.0}};
    for (const auto& d : days) {
        SCOPED_TRACE(d.day);
        // An empty optional does not equal a number, so on idle days the bands must have the value
        // 0 and not lack one.
        EXPECT_EQ(dozerBand->GetValueAt(at(d.day), false), d.within);
        EXPECT_EQ(over->GetValueAt(at(d.day), false), d.beyond);
        // The mark lies on the resource's own band: the stack keeps its whole use.
        EXPECT_EQ(over->GetValueAt(at(d.day), true).value_or(-1.0) - dozerBand->GetValueAt(at(d.day), true).value_or(0.0),
                  d.beyond);
    }
    // Three crews and the one mark: the crews without a maximum set here get no band for overload.
    EXPECT_EQ(view->GetChartItem()->GetSeries().size(), 4U);
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        view->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("resourcegraph-violations.png")));
    }

    // Switched off, the resource is one band again with its whole use.
    {
        Transaction transaction = StartTransaction(TransactionFlags::None);
        presentation::FindSettings(project)->resourceGraphViewSettings()->showViolations.Set(false);
        transaction.Commit(QStringLiteral("test"));
    }
    Settle();
    EXPECT_EQ(find(overName), nullptr);
    ASSERT_NE(find(QStringLiteral("Dozer <D6>")), nullptr);
    // On day 10 the two tasks add up to 2 + 1 = 3 units, no longer split at the maximum.
    EXPECT_EQ(find(QStringLiteral("Dozer <D6>"))->GetValueAt(at(10), false), 3.0);
    EXPECT_EQ(view->GetChartItem()->GetSeries().size(), 3U);
    test::CloseQuietMainWindow(window);
}

/// The tick labels that do not fit the axis: each is drawn right-aligned at 0.8 of its width
/// and must not begin left of it.
std::vector<QString> CutLabels(const ValueAxis& axis)
{
    std::vector<QString> cut;
    // Measured with the axis's own font, as another font would give other widths.
    const QFontMetrics metrics(axis.font());
    for (double tick : axis.GetTicks()) {
        const QString label = axis.MakeLabel(tick);
        // An axis 100 pixels wide leaves 80 for the text, so a label of 81 pixels counts as cut
        // and one of 80 still fits.
        if (metrics.horizontalAdvance(label) > 0.8 * axis.width()) {
            cut.push_back(label);
        }
    }
    return cut;
}

TEST(ChartViewsWindowTest, TheValueAxisFitsItsLabelsOnceTheUnitIsSetAndAfterMaterialsCome)
{
    auto window = test::MakeQuietMainWindow();
    QApplication::setActiveWindow(window.get());
    window->NewDocument();
    domain::Project& project = *window->GetDocument()->GetProject();
    presentation::Chart* chart = nullptr;
    {
        Transaction transaction = StartTransaction(TransactionFlags::None);
        project.startTime.Set(date::Date(2024, 1, 1));
        // The chart starts without unit and materials, so the axis is first laid out for short
        // labels and has to adapt to each later change.
        chart = &domain::test::Create<presentation::Chart>(*presentation::FindSettings(project));
        chart->SetName("Earthworks");
        transaction.Commit(QStringLiteral("test"));
    }
    window->resize(1200, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    dock::DockWidget* pane = window->NewView(presentation::ChartViewSettings::GetStaticClassId());
    ASSERT_NE(pane, nullptr);
    auto* view = dynamic_cast<ChartView*>(pane->GetWidget());
    ASSERT_NE(view, nullptr);
    ValueAxis& axis = *view->GetValueAxis();
    Settle();
    ASSERT_FALSE(axis.GetTicks().empty());
    // Comparing with an empty list instead of testing for emptiness makes a failure print the
    // labels that are cut.
    EXPECT_EQ(CutLabels(axis), std::vector<QString>());
    // Empty when the variable is not set, which turns the save helper below into a no-op.
    const QString picture = QString::fromLocal8Bit(qgetenv("MW_SCREENSHOT_DIR"));
    const auto save = [&](const QString& name) {
        if (!picture.isEmpty()) {
            window->grab().save(QDir(picture).filePath(name));
        }
    };

    // The unit alone: no material yet, so the range stays as it was.
    {
        Transaction transaction = StartTransaction(TransactionFlags::None);
        chart->unit.Set("m3");
        transaction.Commit(QStringLiteral("Set unit"));
    }
    Settle();
    ASSERT_FALSE(axis.GetTicks().empty());
    // Shows that the unit has reached the labels. Otherwise the check for cut labels would pass on
    // the old, shorter texts.
    EXPECT_TRUE(axis.MakeLabel(axis.GetTicks().back()).endsWith(QStringLiteral("m3")));
    EXPECT_EQ(CutLabels(axis), std::vector<QString>());
    save(QStringLiteral("chart-unit-no-materials.png"));

    // Then a material and its task, and a second one that takes the range to millions.
    domain::Location* road = nullptr;
    // The second amount is about 32 times the first, so its labels need more digits in front of
    // the same unit.
    const struct {
        const char* material;
        double amount;
        const char* picture;
    } steps[] = {{"Rock", 86500.0, "chart-unit-materials.png"}, {"Clay", 2750000.0, "chart-unit-millions.png"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.material);
        // Taken before the edit, so that the check below can tell that the axis did not shrink as
        // the amounts grew.
        const int widthBefore = axis.width();
        Transaction transaction = StartTransaction(TransactionFlags::None);
        // The road is made in the first step's transaction and shared by the second task.
        if (road == nullptr) {
            road = &domain::test::CreateStraightLocation(project, "Road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
        }
        auto& material = domain::test::Create<domain::Material>(project);
        material.SetName(step.material);
        chart->SetMaterialCoefficient(&material, 1.0);
        auto& task = domain::test::Create<domain::Task>(*project.rootTask(), &material, road, 100.0, 200.0, step.amount);
        task.mustHaul.Set(true);
        task.startTime.Set(date::Date(2024, 1, 2));
        task.finishTime.Set(date::Date(2024, 1, 12));
        transaction.Commit(QStringLiteral("Add material"));
        Settle();
        ASSERT_FALSE(axis.GetTicks().empty());
        EXPECT_GE(axis.width(), widthBefore);
        EXPECT_EQ(CutLabels(axis), std::vector<QString>());
        // Each tick reads its own value.
        QStringList labels;
        for (double tick : axis.GetTicks()) {
            labels.append(axis.MakeLabel(tick));
        }
        // Works on a copy and returns how many entries were dropped, so 0 means that all labels
        // differ. Labels rounded too coarsely would repeat; the untouched list is printed in that
        // case.
        EXPECT_EQ(QStringList(labels).removeDuplicates(), 0) << labels.join(QStringLiteral(" | ")).toStdString();
        save(QString::fromLatin1(step.picture));
    }
    test::CloseQuietMainWindow(window);
}

}  // namespace
}  // namespace mw::gui

// The hot paths of the graphical view framework:
//   CalendarUpdateScale  CalendarAxis::UpdateScale, the fit test of the 19 row kinds and the
//                        choice of three Automatic rows, as every wheel step over a 1920-pixel
//                        time axis runs it; visible spans from one day to the whole century.
//                        Target under 1 ms per step.
//   CalendarWheelStep    one whole wheel zoom step about the centre: the view rect, the scroll
//                        bars and the axis's UpdateScale through TransformationChanged, then
//                        one paint of the axis; zooming in and out over 24 steps.
//   CalendarPaintFixedHours  one paint of an axis whose row is fixed to hours while it shows
//                        the whole century, the densest rows a setting can ask for.
// The program runs on Qt's offscreen platform with a main window and a new document; its
// main is GridExportBenchmark.cpp's.

#include <QApplication>
#include <QGraphicsScene>
#include <QImage>

#include <benchmark/benchmark.h>

#include "date/Date.h"
#include "domain/project/Project.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/CalendarAxis.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/views/SceneWidget.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::gui {
namespace {

using Kind = presentation::CalendarAxisInterval;

/// A view manager of the view's own, made before the view registers with it. It does not
/// follow the focus: the view sits in no dock widget.
struct ViewManagerHolder {
    ViewManagerHolder() { QObject::disconnect(qApp, &QApplication::focusChanged, &viewManager, nullptr); }
    DocumentViewManager viewManager{nullptr};
};

/// A scene view over the Gantt settings with nothing of its own but a calendar axis.
class TimeView : private ViewManagerHolder, public GraphicalView {
public:
    TimeView() : GraphicalView(viewManager, presentation::GanttViewSettings::GetStaticClassId(), SceneFeature)
    {
        setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    }
    const presentation::ViewSettings* GetViewSettings() const override { return Settings(); }
    presentation::ViewSettings* GetViewSettings() override { return Settings(); }
    QRectF GetContentsRect() const override { return QRectF(0.0, 0.0, 1.0, 100.0); }

protected:
    void UpdateScene(QGraphicsScene&) override {}

private:
    presentation::GanttViewSettings* Settings() const
    {
        return presentation::FindSettings(*GetProject())->ganttViewSettings();
    }
};

void SetRows(Kind top, Kind mid, Kind bottom)
{
    Transaction transaction = StartTransaction(TransactionFlags::None);
    presentation::GanttViewSettings& settings = *presentation::FindSettings(*GetProject())->ganttViewSettings();
    settings.calendarAxisTopInterval.Set(top);
    settings.calendarAxisMidInterval.Set(mid);
    settings.calendarAxisBottomInterval.Set(bottom);
    transaction.Commit(QStringLiteral("Rows"));
}

/// A shown view, its axis about 1920 pixels wide, showing `days` days from 2024-01-01
/// (36500: the whole century).
struct Fixture {
    explicit Fixture(int days)
    {
        view.SetHorizontalAxis(axis);
        view.resize(1940, 400);
        view.show();
        view.Refresh();
        QApplication::processEvents();
        // The century is the whole scene; shorter spans start at 2024.
        double x0 = 0.0;
        double x1 = 1.0;
        if (days < 36500) {
            date::Date end(2024, 1, 1);
            end.AddDays(days);
            x0 = axis->MapToScene(date::Date(2024, 1, 1));
            x1 = axis->MapToScene(end);
        }
        view.GetSceneWidget().SetViewRect(QRectF(x0, 0.0, x1 - x0, 100.0));
        QApplication::processEvents();
    }
    TimeView view;
    CalendarAxis* axis = new CalendarAxis(view);
};

void CalendarUpdateScale(benchmark::State& state)
{
    SetRows(Kind::Automatic, Kind::Automatic, Kind::Automatic);
    Fixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        fixture.axis->UpdateScale();
        benchmark::ClobberMemory();
    }
    state.counters["width"] = fixture.axis->width();
    state.counters["top"] = static_cast<int>(fixture.axis->GetTopInterval());
    state.counters["bottom"] = static_cast<int>(fixture.axis->GetBottomInterval());
}
BENCHMARK(CalendarUpdateScale)->ArgName("days")->Arg(1)->Arg(7)->Arg(30)->Arg(365)->Arg(1825)->Arg(36500)->Unit(benchmark::kMicrosecond);

void CalendarWheelStep(benchmark::State& state)
{
    SetRows(Kind::Automatic, Kind::Automatic, Kind::Automatic);
    Fixture fixture(365);
    SceneWidget& scene = fixture.view.GetSceneWidget();
    QImage image(fixture.axis->size(), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        // Twelve steps in, twelve out, about the centre.
        const bool zoomIn = (step++ / 12) % 2 == 0;
        scene.ZoomAt(scene.GetViewRect().center(), zoomIn, 1.3, true, false);
        fixture.axis->Render(&image);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CalendarWheelStep)->Unit(benchmark::kMicrosecond);

void CalendarPaintFixedHours(benchmark::State& state)
{
    SetRows(Kind::Hour, Kind::None, Kind::None);
    Fixture fixture(36500);
    QImage image(fixture.axis->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        fixture.axis->Render(&image);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CalendarPaintFixedHours)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mw::gui

/*
 * Sets up a project with one straight road and lets chart view tests add materials and tasks, show
 * a view and read a curve's points. NewMaterial and NewTask each run their own transaction, so the
 * tests call them outside InTransaction. Show builds or refreshes the view and paints its scene
 * once, after which the series can be read.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "../graphics/TestGraphicalView.h"
#include "GuiTestUtils.h"
#include "charts/TimeSeries.h"
#include "charts/TimeSeriesChart.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/views/SceneWidget.h"
#include "presentation/views/Settings.h"

namespace mw::gui::test {

/// A project on one road, stations 0 to 1000, starting on 2024-01-01; tasks are timed by hand.
class ChartViewsTest : public GuiTest, protected TestViewManagerHolder {
protected:
    ChartViewsTest()
    {
        InTransaction([&] {
            Project().autoLevelResources.Set(false);
            Project().startTime.Set(date::Date(2024, 1, 1));
            road = &domain::test::CreateStraightLocation(Project(), "Road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
        });
    }

    domain::Material& NewMaterial(const std::string& name)
    {
        domain::Material* material = nullptr;
        InTransaction([&] {
            material = &domain::test::Create<domain::Material>(Project());
            material->SetName(name);
        });
        return *material;
    }

    /// A must-haul task of `amount` over stations 100 to 200 from day `first` to day `last` of
    /// January 2024.
    domain::Task& NewTask(const domain::Material& material, double amount, int first, int last)
    {
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = &domain::test::Create<domain::Task>(*Project().rootTask(), &material, road, 100.0, 200.0, amount);
            task->mustHaul.Set(true);
            task->startTime.Set(date::Date(2024, 1, first));
            task->finishTime.Set(date::Date(2024, 1, last));
        });
        return *task;
    }

    /// Rebuilt, shown and laid out: the chart has had its first paint.
    template <class View>
    View& Show(std::unique_ptr<View>& view)
    {
        // Only the first call creates the view and waits for its window; later calls keep the same
        // object and refresh it.
        if (!view) {
            view = std::make_unique<View>(viewManager);
            view->resize(900, 500);
            view->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        }
        view->Refresh();
        QApplication::processEvents();
        // The view rectangle is taken from the contents, so this follows the refresh and the
        // events it left pending.
        view->GetSceneWidget().SetViewRect(view->GetContentsRect());
        QApplication::processEvents();
        // The picture is thrown away: rendering makes the scene paint at once, without waiting for
        // the window system. The painter is declared after the image, so it ends before the image
        // is destroyed.
        QImage image(200, 200, QImage::Format_ARGB32);
        QPainter painter(&image);
        view->GetScene().render(&painter, QRectF(0, 0, 200, 200), QRectF(0, 0, 1, 1), Qt::IgnoreAspectRatio);
        return *view;
    }

    static std::vector<QPointF> Points(const charts::TimeSeries& series)
    {
        std::vector<QPointF> points;
        // Copies the series' own values; a stacked band's height is in GetDisplayData instead.
        for (const auto& [x, y] : series.GetData().GetData()) {
            points.emplace_back(x, y);
        }
        return points;
    }

    domain::Location* road = nullptr;
};

}  // namespace mw::gui::test

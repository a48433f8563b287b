#pragma once

#include <QApplication>
#include <QGraphicsScene>
#include <QTest>

#include "../graphics/TestGraphicalView.h"
#include "GuiTestUtils.h"
#include "date/Date.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/graphics/CalendarAxis.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/schedule/TimeLocationTask.h"
#include "gui/schedule/TimeLocationView.h"
#include "gui/views/SceneWidget.h"
#include "presentation/views/Settings.h"
#include "presentation/views/TimeLocationViewSettings.h"

namespace mw::gui::test {

/// A task under `parent` on the location from `from` to `to` (none when `to` is not above it)
/// between the two days of January 2024 (each left out when 0); for a transaction that is open.
inline domain::Task& NewRoadTask(domain::Task& parent, domain::Location& road, const char* name, double from, double to,
                                 int firstDay, int lastDay, domain::TaskOrder order)
{
    auto& task = domain::test::Create<domain::Task>(parent);
    task.SetName(name);
    task.location.Set(&road);
    if (from < to) {
        task.Add(from, to, 100.0, true);
    }
    task.order.Set(order);
    if (firstDay > 0) {
        task.startTime.Set(date::Date(2024, 1, firstDay));
    }
    if (lastDay > 0) {
        task.finishTime.Set(date::Date(2024, 1, lastDay));
    }
    return task;
}

/// A time-location view over one road, stations 0 to 1000, shown over January 2024.
class TimeLocationTest : public GuiTest, private TestViewManagerHolder {
protected:
    TimeLocationTest()
    {
        InTransaction([&] {
            road = &domain::test::CreateStraightLocation(Project(), "Road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
        });
    }

    presentation::TimeLocationViewSettings& Settings()
    {
        return *presentation::FindSettings(Project())->timeLocationViewSettings();
    }

    /// A top-level task on the road from `from` to `to` between the two days of January 2024.
    domain::Task& NewTask(const char* name, double from, double to, int firstDay, int lastDay,
                          domain::TaskOrder order = domain::TaskOrder::LOW, domain::Task* parent = nullptr)
    {
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = &NewRoadTask(parent != nullptr ? *parent : *Project().rootTask(), *road, name, from, to, firstDay,
                                lastDay, order);
        });
        return *task;
    }

    TimeLocationView& ShowView(QSize size = QSize(800, 600))
    {
        m_view = std::make_unique<TimeLocationView>(viewManager);
        m_view->resize(size);
        m_view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->Refresh();
        ShowDays(1, 32);
        return *m_view;
    }

    /// All stations across, the days of January 2024 down.
    void ShowDays(int firstDay, int lastDay)
    {
        SceneWidget& scene = m_view->GetSceneWidget();
        const CalendarAxis& axis = *m_view->GetCalendarAxis();
        const double top = axis.MapToScene(date::Date(2024, 1, firstDay));
        const double bottom = axis.MapToScene(date::Date(2024, 1, 1) + date::Seconds((lastDay - 1) * 86400));
        scene.SetMaximumRect(QRectF(-1.0, 0.0, 3.0, 1.0));
        scene.SetViewRect(QRectF(-0.01, top, 1.02, bottom - top));
        m_view->UpdateContents();
    }

    QPoint Pixel(double station, const date::Date& date) const
    {
        const double x = *m_view->GetLocationAxis()->GetCoordinate(*road, station, false, nullptr, true);
        return m_view->GetSceneWidget().MapFromScene(QPointF(x, m_view->GetCalendarAxis()->MapToScene(date)));
    }

    TimeLocationTask* ItemOf(const domain::Task& task) const
    {
        return dynamic_cast<TimeLocationTask*>(m_view->GetTaskItem(&task));
    }

    /// The scene's items of type T.
    template <class T>
    std::vector<T*> ItemsOf() const
    {
        return FindSceneItems<T>(m_view->GetScene());
    }

    domain::Location* road = nullptr;
    std::unique_ptr<TimeLocationView> m_view;
};

}  // namespace mw::gui::test

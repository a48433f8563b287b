/*
 * Builds a project with one road and two materials, then lets a test add tasks and inspect the
 * scene that a real view draws from them. Objects come first, in transactions; ShowView then
 * creates or refreshes the view, and the item lookups read that view. So a lookup needs a ShowView
 * call before it, and another one after a change that it should reflect. The helpers share the
 * project, its view settings and the view.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QGraphicsScene>
#include <QTest>

#include "../graphics/TestGraphicalView.h"
#include "GuiTestUtils.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/masshaul/MassHaulRect.h"
#include "gui/masshaul/MassHaulTask.h"
#include "gui/masshaul/MassHaulView.h"
#include "gui/views/SceneWidget.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::gui::test {

/// A mass-haul view over one road with stations 0 to 1000 (scene x = station / 1000), a cut
/// material that goes to a fill material.
class MassHaulTest : public GuiTest, private TestViewManagerHolder {
protected:
    MassHaulTest()
    {
        InTransaction([&] {
            road = &NewLocation("Road", 0.0, 1000.0);
            cut = &domain::test::Create<domain::Material>(Project());
            cut->SetName("Earth");
            fill = &domain::test::Create<domain::Material>(Project());
            fill->SetName("Embankment");
            cut->AddOrUpdateDestination(*fill, 1.0);
            // With the road active the axis spans its 1000 stations, so station 300 lies at x =
            // 0.3.
            Settings().activeLocation.Set(road);
        });
    }

    presentation::MassHaulViewSettings& Settings()
    {
        return *presentation::FindSettings(Project())->massHaulViewSettings();
    }

    /// Inside a transaction: a straight location from station `from` to `to`.
    domain::Location& NewLocation(const std::string& name, double from, double to)
    {
        return domain::test::CreateStraightLocation(Project(), name, {from, from, 0.0}, {to, to, 0.0});
    }

    /// A top-level task of the material with `amount` spread evenly over the stations.
    domain::Task& NewTask(const std::string& name, domain::Material* material, double from, double to, double amount,
                          domain::Location* location = nullptr)
    {
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = &domain::test::CreateTopTask(Project());
            task->SetName(name);
            task->location.Set(location != nullptr ? location : road);
            task->material.Set(material);
            // With `from` equal to `to` no amount is recorded, and the task has just its name,
            // location and material.
            if (from < to) {
                task->Add(from, to, amount, true);
            }
        });
        return *task;
    }

    void SetMode(presentation::ViewSettings::DisplayMode mode)
    {
        InTransaction([&] { Settings().displayMode.Set(mode); });
    }

    MassHaulView& ShowView(QSize size = QSize(800, 500))
    {
        // The view is made once per test, so `size` counts at the first call alone; later calls
        // refresh the same view.
        if (!m_view) {
            m_view = std::make_unique<MassHaulView>(viewManager);
            m_view->resize(size);
            m_view->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        }
        m_view->Refresh();
        m_view->UpdateContents();
        // Set after the update, because the contents rect depends on what was just built. Pending
        // events run next, so that a test measures and clicks in the settled view.
        m_view->GetSceneWidget().SetViewRect(m_view->GetContentsRect());
        QApplication::processEvents();
        return *m_view;
    }

    const MassHaulTask* BandOf(const domain::Task& task, bool source) const
    {
        // Also null when the task is drawn as a marker, whose item is a MassHaulRect.
        return dynamic_cast<const MassHaulTask*>(m_view->GetItem(&task, source));
    }

    /// The scene's items of type T, in no particular order.
    template <class T>
    std::vector<T*> ItemsOf() const
    {
        return FindSceneItems<T>(m_view->GetScene());
    }

    domain::Location* road = nullptr;
    domain::Material* cut = nullptr;
    domain::Material* fill = nullptr;
    // As a member of this class it is destroyed before the base classes, and so before the
    // viewManager it was built with.
    std::unique_ptr<MassHaulView> m_view;
};

}  // namespace mw::gui::test

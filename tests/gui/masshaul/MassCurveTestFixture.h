#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QTest>

#include "../graphics/TestGraphicalView.h"
#include "GuiTestUtils.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/masshaul/MassCurveItem.h"
#include "gui/masshaul/MassCurveView.h"
#include "gui/views/SceneWidget.h"
#include "presentation/charts/LocationLayout.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/views/MassCurveViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::gui::test {

/// A mass-curve view over one road, stations 0 to 1000 at scene x 0 to 1, with a cut and a
/// fill material and a mass curve that counts both with coefficient 1.
class MassCurveTest : public GuiTest, private TestViewManagerHolder {
protected:
    MassCurveTest()
    {
        InTransaction([&] {
            road = &NewLine("Road", 0.0, 1000.0);
            fill = &domain::test::Create<domain::Material>(Project());
            fill->SetName("Embankment");
            cut = &domain::test::Create<domain::Material>(Project());
            cut->SetName("Rock");
            fill->AddOrUpdateSource(*cut, 1.0);
            curve = &domain::test::Create<presentation::MassCurve>(*presentation::FindSettings(Project()));
            curve->SetName("Earth balance");
            curve->unit.Set("m3");
            curve->SetMaterialCoefficient(cut, 1.0);
            curve->SetMaterialCoefficient(fill, 1.0);
        });
    }

    presentation::MassCurveViewSettings& Settings()
    {
        return *presentation::FindSettings(Project())->massCurveViewSettings();
    }

    /// A straight location under the project; call inside a transaction.
    domain::Location& NewLine(const std::string& name, double from, double to)
    {
        return domain::test::CreateStraightLocation(Project(), name, {from, 0.0, 0.0}, {to, to - from, 0.0});
    }

    /// Locations "`mainName`" (stations 0 to 1000) and "Side" (200 to 400), the side stacked
    /// on the main one at its station 200, under the layout the view is set to.
    void StackSideOnMain(const std::string& mainName)
    {
        InTransaction([&] {
            domain::Location& main = NewLine(mainName, 0.0, 1000.0);
            domain::Location& side = NewLine("Side", 200.0, 400.0);
            auto* root = new presentation::LocationLayout(*presentation::FindSettings(Project()));
            root->NotifyCreated();
            auto* mainLayout = new presentation::LocationLayout(*root, main);
            mainLayout->NotifyCreated();
            auto* sideLayout = new presentation::LocationLayout(*mainLayout, side);
            sideLayout->NotifyCreated();
            sideLayout->stackStation.Set(200.0);
            sideLayout->stationParent.Set(200.0);
            Settings().activeLocation.Set(root);
        });
    }

    /// A top-level task of the material with `amount` spread evenly over the stations.
    domain::Task& NewTask(const domain::Material* material, double from, double to, double amount,
                          bool mustHaul = true, domain::Location* location = nullptr)
    {
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = &domain::test::Create<domain::Task>(*Project().rootTask(), material,
                                                       location != nullptr ? location : road, from, to, amount);
            task->mustHaul.Set(mustHaul);
        });
        return *task;
    }

    void SetStart(const domain::Location* location, double station)
    {
        InTransaction([&] {
            curve->groundZeroLocation.Set(location);
            curve->groundZeroStation.Set(station);
        });
    }

    /// Shown, rebuilt, and zoomed to its contents.
    MassCurveView& ShowView(QSize size = QSize(800, 600))
    {
        m_view = std::make_unique<MassCurveView>(viewManager);
        m_view->resize(size);
        m_view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        Rebuild();
        return *m_view;
    }

    void Rebuild()
    {
        m_view->Refresh();
        // The value axis widens with its labels: the layout settles before the zoom.
        QApplication::processEvents();
        SceneWidget& scene = m_view->GetSceneWidget();
        scene.SetMaximumRect(QRectF(-1.0, -2.0, 3.0, 4.0));
        scene.SetViewRect(m_view->GetContentsRect());
        QApplication::processEvents();
    }

    MassCurveItem& Curve() const
    {
        EXPECT_NE(m_view->GetCurveItem(), nullptr);
        return *m_view->GetCurveItem();
    }

    /// The curve's y at the station of the road.
    double CurveAt(double station) const { return Curve().GetValueAt(station / 1000.0); }

    QPointF ToPixel(const QPointF& scenePoint) const
    {
        return m_view->GetSceneWidget().GetTransform().map(scenePoint);
    }
    QPointF ToScene(const QPointF& pixel) const
    {
        return m_view->GetSceneWidget().GetTransform().inverted().map(pixel);
    }

    /// The scene's items of type T.
    template <class T>
    std::vector<T*> ItemsOf() const
    {
        return FindSceneItems<T>(m_view->GetScene());
    }

    domain::Location* road = nullptr;
    domain::Material* cut = nullptr;
    domain::Material* fill = nullptr;
    presentation::MassCurve* curve = nullptr;
    std::unique_ptr<MassCurveView> m_view;
};

}  // namespace mw::gui::test

#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGraphicsScene>

#include <gtest/gtest.h>

#include "QuietMainWindow.h"
#include "dock/DockWidget.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "gui/foundation/Transaction.h"
#include "gui/masshaul/MassHaulTask.h"
#include "gui/masshaul/MassHaulView.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/SceneWidget.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/Color.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

using domain::test::Create;

/// A road with a ramp, cuts and fills, a task that needs no haul, a haul and actuals.
void BuildRoad(domain::Project& project)
{
    auto& road = domain::test::CreateStraightLocation(project, "Road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
    auto& ramp = domain::test::CreateStraightLocation(project, "Ramp", {0.0, 0.0, 0.0}, {300.0, 0.0, 300.0});
    Create<domain::Intersection>(road, 600.0, ramp, 0.0, 0.0, true);
    Create<domain::Intersection>(road, 610.0, ramp, 300.0, 0.0, false);
    auto& earth = Create<domain::Material>(project);
    earth.SetName("Earth");
    auto& embankment = Create<domain::Material>(project);
    embankment.SetName("Embankment");
    earth.AddOrUpdateDestination(embankment, 1.0);
    earth.SetProperty("color", serialization::Color(0xFFC08040u));
    embankment.SetProperty("color", serialization::Color(0xFF50A070u));
    const auto task = [&](const char* name, domain::Material& material, domain::Location& location, double from,
                          double to, double amount) -> domain::Task& {
        auto& made = domain::test::CreateTopTask(project);
        made.SetName(name);
        made.location.Set(&location);
        made.material.Set(&material);
        made.Add(from, to, amount, true);
        return made;
    };
    domain::Task& cutA = task("Cut A", earth, road, 100.0, 300.0, 5000.0);
    task("Cut B", earth, road, 150.0, 250.0, 2000.0);
    domain::Task& fillC = task("Fill C", embankment, road, 400.0, 700.0, 6000.0);
    domain::Task& spoil = task("Spoil", embankment, road, 750.0, 950.0, 3000.0);
    task("Ramp fill", embankment, ramp, 50.0, 250.0, 3000.0);
    spoil.mustHaul.Set(false);
    domain::test::CreateHaul(cutA, fillC, 3000.0);
    cutA.AddActual(100.0, 200.0, 2000.0, date::Date(2024, 1, 1), date::Date(2024, 1, 5));
    fillC.AddActual(400.0, 500.0, 1500.0, date::Date(2024, 1, 1), date::Date(2024, 1, 5));
    presentation::FindSettings(project)->massHaulViewSettings()->activeLocation.Set(&road);
}

TEST(MassHaulWindowTest, TheMainWindowOpensTheMassHaulView)
{
    auto window = test::MakeQuietMainWindow();
    QApplication::setActiveWindow(window.get());
    window->NewDocument();
    domain::Project& project = *window->GetDocument()->GetProject();
    {
        Transaction transaction(window->GetDocument()->GetStateManager().GetTransactionManager(),
                                TransactionFlags::None);
        BuildRoad(project);
        transaction.Commit(QStringLiteral("test"));
    }
    const ClassIdType kind = presentation::MassHaulViewSettings::GetStaticClassId();
    dock::DockWidget* pane = window->NewView(kind);
    ASSERT_NE(pane, nullptr);
    auto* view = dynamic_cast<MassHaulView*>(pane->GetWidget());
    ASSERT_NE(view, nullptr);
    int bands = 0;
    for (QGraphicsItem* item : view->GetScene().items()) {
        bands += dynamic_cast<MassHaulTask*>(item) != nullptr ? 1 : 0;
    }
    // The three hauled tasks on the road; the ramp is not shown and the spoil is a marker.
    EXPECT_EQ(bands, 3);
    EXPECT_EQ(window->NewView(kind), pane);

    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        window->resize(1200, 700);
        window->show();
        QApplication::processEvents();
        const char* names[] = {"plan", "actuals", "plan-and-actuals"};
        for (const auto mode : {presentation::ViewSettings::PLAN, presentation::ViewSettings::ACTUALS,
                                presentation::ViewSettings::PLAN_AND_ACTUALS}) {
            Transaction transaction(window->GetDocument()->GetStateManager().GetTransactionManager(),
                                    TransactionFlags::None);
            presentation::FindSettings(project)->massHaulViewSettings()->displayMode.Set(mode);
            transaction.Commit(QStringLiteral("test"));
            view->Refresh();
            view->GetSceneWidget().SetViewRect(view->GetContentsRect());
            QApplication::processEvents();
            window->grab().save(
                QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("masshaul-%1.png").arg(names[mode])));
        }
    }
    window.reset();
    for (const char* name : {"Document", "Object", "View", "DocumentView", "GraphicalView", "MassHaulView"}) {
        ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace mw::gui

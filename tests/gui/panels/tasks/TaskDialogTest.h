#pragma once

#include <string>

#include <QByteArray>
#include <QDialog>
#include <QDir>
#include <QWidget>

#include "GuiTestUtils.h"
#include "common/CancelAtFirstWorkerReport.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/document/Document.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "utils/Exception.h"

namespace mw::gui::test {

/// A main window with a project in metres, and makers of named materials, locations and
/// tasks with one quantity interval, each made in a step of its own.
class TaskDialogTest : public GuiTest {
protected:
    TaskDialogTest()
    {
        InTransaction([&] { Project().lengthUnit.Set("m"); });
    }

    domain::Material& MakeMaterial(const std::string& unit, const std::string& name = "Material")
    {
        domain::Material* material = nullptr;
        InTransaction([&] {
            material = domain::AnnounceCreated(new domain::Material(Project()));
            material->name.Set(name);
            material->unit.Set(unit);
        });
        return *material;
    }
    domain::Location& MakeLocation(const std::string& name)
    {
        domain::Location* location = nullptr;
        InTransaction([&] {
            location = domain::AnnounceCreated(new domain::Location(Project()));
            location->name.Set(name);
        });
        return *location;
    }
    /// A task under the root task with `amount` from station `from` to `to`; no interval for
    /// an amount of 0.
    domain::Task& MakeTask(const std::string& name, domain::Material* material, domain::Location* location,
                           double from, double to, double amount)
    {
        domain::Task* task = nullptr;
        InTransaction([&] {
            task = amount != 0.0
                       ? domain::AnnounceCreated(new domain::Task(*Project().rootTask(), material, location, from, to,
                                                                  amount))
                       : domain::AnnounceCreated(new domain::Task(*Project().rootTask(), material, location));
            task->name.Set(name);
        });
        return *task;
    }
    /// Saves a picture of the widget as `name` in the folder MW_SCREENSHOT_DIR names, if any.
    static void SaveShot(QWidget& widget, const QString& name)
    {
        const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            widget.adjustSize();
            widget.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
        }
    }
    /// Shows the dialog and presses OK, with the progress cancelled when some of the run is
    /// done: the run ends with the user's cancellation and the dialog stays open.
    template <class D>
    static void AcceptCancelled(D& dialog)
    {
        dialog.show();
        mw::test::CancelAtFirstWorkerReport cancel(10);
        EXPECT_THROW(dialog.accept(), utils::UserCancelledException);
        EXPECT_TRUE(cancel.m_pressed);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    std::string Head() const { return History().GetHead().GetMessage(); }
    std::size_t TaskCount() const { return Project().GetTasks(true).size(); }
};

}  // namespace mw::gui::test

// The developers' Debug tab of the main window and the commands behind it.

#include <atomic>
#include <csignal>
#include <functional>
#include <utility>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>

#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "gui/foundation/ActionCommand.h"
#include "gui/foundation/DebugOptions.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/FileDialog.h"
#include "gui/foundation/FormatManager.h"
#include "gui/foundation/Icons.h"
#include "gui/shell/Debug.h"
#include "gui/shell/HaulPointCloudWriter.h"
#include "gui/shell/MainWindow.h"
#include "gui/widgets/ProgressDialog.h"
#include "ribbon/Ribbon.h"
#include "ribbon/RibbonGroup.h"

namespace mw::gui {

namespace {

// Builds a ribbon tab from groups of buttons and check boxes that make test data, provoke
// failures, switch drawing aids and export hauls. CreateDebugTab lays the tab out once; after
// that, work happens only when the user clicks. Most buttons are plain actions from
// AddDebugCommand, the check boxes go straight to a getter and setter pair, and the haul export is
// made through MakeCommand and ends in ExportHauls3D, which needs an open document. Tr names the
// window's translation context explicitly because the free functions here have no class context of
// their own.
QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::MainWindow", text);
}

// The flag is read once, when the box is made, so a later change made elsewhere does not show in
// the box.
QCheckBox* AddFlagCheckBox(ribbon::RibbonGroup& group, const QString& text, bool (*get)(), void (*set)(bool))
{
    auto* checkBox = new QCheckBox(text, &group);
    checkBox->setChecked(get());
    // Listens to clicked, which setChecked does not emit, so only the user's clicks write the
    // flag.
    QObject::connect(checkBox, &QCheckBox::clicked, checkBox, [set](bool checked) { set(checked); });
    group.AddWidget(checkBox, -1);
    return checkBox;
}

/// A command of the tab that no other part of the program reaches: a plain action in the
/// group, running `run` behind the barrier of commands.
void AddDebugCommand(ribbon::RibbonGroup& group, const QString& text, std::function<void()> run)
{
    auto* action = new QAction(MakeIcon(QStringLiteral("missing.png")), text, &group);
    group.AddAction(action, -1);
    ConnectCommand(action, action, std::move(run));
}

}  // namespace

void MainWindow::CreateDebugTab(ribbon::RibbonTab& tab)
{
    ribbon::RibbonGroup& tasks = *tab.AddGroup(QStringLiteral("tasks"), Tr("Tasks"), false);
    // The count is captured by value because the loop variable is gone when the button is clicked:
    // the 10 button reads "Create 10 tasks" and calls AddDebugTasks(10).
    for (const int count : {10, 100, 1000}) {
        AddDebugCommand(tasks, Tr("Create %1 tasks").arg(count), [count] { AddDebugTasks(count); });
    }
    for (const int count : {10, 100, 1000}) {
        AddDebugCommand(tasks, Tr("Create %1 q-tasks").arg(count), [count] { AddDebugQuantities(count); });
    }

    ribbon::RibbonGroup& errors = *tab.AddGroup(QStringLiteral("errors"), Tr("Errors"), false);
    const std::vector<std::pair<const char*, std::function<void()>>> crashes = {
        {"Throw std::runtime_error", &ThrowTestException},
        {"ASSERT(false)", &AssertionFailure},
        {"Null pointer dereference", &DereferenceNullPointer},
        {"abort()", &CallAbort},
        {"printf(nullptr)", &PrintNullFormat},
        {"Pure virtual function call", &CallPureVirtualFunction},
        {"new 1TB", &AllocateTerabyteWithNew},
        {"malloc 1TB", &AllocateTerabyteWithMalloc},
        {"SIGABRT", [] { RaiseSignal(SIGABRT); }},
        {"SIGINT", [] { RaiseSignal(SIGINT); }},
        {"SIGTERM", [] { RaiseSignal(SIGTERM); }},
        {"Crash", &CallAbort},
    };
    // The labels are shown as they stand, without Tr. Each function is copied into its action, so
    // the local table may go when the tab is built.
    for (const auto& [text, run] : crashes) {
        AddDebugCommand(errors, QString::fromLatin1(text), run);
    }

    ribbon::RibbonGroup& drawing = *tab.AddGroup(QStringLiteral("drawing"), Tr("Drawing"), true);
    AddFlagCheckBox(drawing, Tr("Show bounding boxes"), &IsShowBoundingBoxes, &SetShowBoundingBoxes);
    AddFlagCheckBox(drawing, Tr("Show graphics debug tooltip"), &IsShowGraphicsDebugTooltip,
                    &SetShowGraphicsDebugTooltip);

    ribbon::RibbonGroup& hacks = *tab.AddGroup(QStringLiteral("hacks"), Tr("Hacks"), false);
    AddDebugCommand(hacks, Tr("Fix suitabilities"), &FixSuitabilities);
    // Adds a barrier of its own inside the command's, so that a failure is reported with this
    // text.
    AddDebugCommand(hacks, Tr("Make property file"), [] {
        RunCommandBehindBarrier(Tr("Unable to write the property file"), &MakePropertyFile,
                                CommandFailureText::WithReason);
    });
    QAction* exportHauls = MakeCommand(hacks, QStringLiteral("ExportHauls3D"), Tr("Export Hauls 3D"),
                                       QStringLiteral("missing.png"), {}, QStringLiteral("Document"));
    ConnectCommand(exportHauls, this, [this] { ExportHauls3D(); });
}

void MainWindow::ExportHauls3D()
{
    if (!m_document) {
        return;
    }
    domain::Project& project = *m_document->GetProject();
    // With the working directory "/work" and a project named "Road", the dialog proposes
    // "/work/Road.xyz".
    const QString suggestion =
        m_workingDirectory + QLatin1Char('/') + QString::fromStdString(project.GetName()) + QStringLiteral(".xyz");
    const QString path =
        FileDialog::GetSaveFileName(this, Tr("Save As"), suggestion, FormatManager::GetFilter(FormatManager::Xyz));
    // Cancelling the dialog gives an empty path; nothing is written or reported.
    if (path.isEmpty()) {
        return;
    }
    // Project and path are captured by reference, which relies on the export finishing before this
    // method returns. The writer gets the dialog's cancel flag by address, so it can notice a
    // cancel while it is writing.
    RunCommandBehindBarrier(Tr("Unable to export hauls"), [this, &project, &path] {
        HaulPointCloudWriter writer(project);
        ProgressDialog dialog(Tr("Exporting hauls..."), this);
        dialog.RunTask([&writer, &path](std::atomic<bool>& cancelled) { writer.Write(path.toStdString(), &cancelled); });
    });
}

}  // namespace mw::gui

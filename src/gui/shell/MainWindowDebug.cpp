// The developers' Debug tab of the main window and the commands behind it.

#include <atomic>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>

#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "gui/foundation/DebugOptions.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/FormatManager.h"
#include "gui/shell/HaulPointCloudWriter.h"
#include "gui/shell/MainWindow.h"
#include "gui/widgets/ProgressDialog.h"
#include "ribbon/Ribbon.h"
#include "ribbon/RibbonGroup.h"

namespace mw::gui {

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::MainWindow", text);
}

QCheckBox* AddFlagCheckBox(ribbon::RibbonGroup& group, const QString& text, bool (*get)(), void (*set)(bool))
{
    auto* checkBox = new QCheckBox(text, &group);
    checkBox->setChecked(get());
    QObject::connect(checkBox, &QCheckBox::clicked, checkBox, [set](bool checked) { set(checked); });
    group.AddWidget(checkBox, -1);
    return checkBox;
}

}  // namespace

void MainWindow::CreateDebugTab(ribbon::RibbonTab& tab)
{
    ribbon::RibbonGroup& drawing = *tab.AddGroup(QStringLiteral("drawing"), Tr("Drawing"), true);
    AddFlagCheckBox(drawing, Tr("Show bounding boxes"), &IsShowBoundingBoxes, &SetShowBoundingBoxes);
    AddFlagCheckBox(drawing, Tr("Show graphics debug tooltip"), &IsShowGraphicsDebugTooltip,
                    &SetShowGraphicsDebugTooltip);

    ribbon::RibbonGroup& hacks = *tab.AddGroup(QStringLiteral("hacks"), Tr("Hacks"), false);
    QAction* exportHauls = MakeCommand(hacks, QStringLiteral("ExportHauls3D"), Tr("Export Hauls 3D"),
                                       QStringLiteral("missing.png"), {}, QStringLiteral("Document"));
    connect(exportHauls, &QAction::triggered, this, [this] { ExportHauls3D(); });
}

void MainWindow::ExportHauls3D()
{
    if (!m_document) {
        return;
    }
    domain::Project& project = *m_document->GetProject();
    const QString suggestion =
        m_workingDirectory + QLatin1Char('/') + QString::fromStdString(project.GetName()) + QStringLiteral(".xyz");
    const QString path =
        QFileDialog::getSaveFileName(this, Tr("Save As"), suggestion, FormatManager::GetFilter(FormatManager::Xyz));
    if (path.isEmpty()) {
        return;
    }
    RunCommandBehindBarrier(Tr("Unable to export hauls"), [this, &project, &path] {
        HaulPointCloudWriter writer(project);
        ProgressDialog dialog(Tr("Exporting hauls..."), this);
        dialog.RunTask([&writer, &path](std::atomic<bool>& cancelled) { writer.Write(path.toStdString(), &cancelled); });
    });
}

}  // namespace mw::gui

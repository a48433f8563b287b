// The import commands: the File menu's, which asks for the files, and the one for callers
// that have them already.

#include "gui/shell/MainWindow.h"

#include <memory>

#include <QCoreApplication>

#include "gui/foundation/ExceptionBarrier.h"
#include "gui/dialogs/import/ImportWizard.h"

namespace mw::gui {

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::MainWindow", text);
}

}  // namespace

void MainWindow::Import()
{
    RunImportWizard([this] { return std::make_unique<ImportWizard>(this); });
}

void MainWindow::Import(const QStringList& files)
{
    RunImportWizard([this, &files] { return std::make_unique<ImportWizard>(files, this); });
}

void MainWindow::RunImportWizard(const std::function<std::unique_ptr<ImportWizard>()>& makeWizard)
{
    if (!m_document) {
        return;
    }
    // The wizard applies the import itself when the user finishes it; it goes when the
    // command ends, also by an exception. A failure says why below the command's text.
    RunCommandBehindBarrier(
        Tr("Unable to import file"), [&makeWizard] { makeWizard()->exec(); }, CommandFailureText::WithReason);
}

}  // namespace mw::gui

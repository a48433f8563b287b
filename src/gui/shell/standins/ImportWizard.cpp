#include "gui/shell/standins/ImportWizard.h"

#include <QCoreApplication>
#include <QFileDialog>

#include "gui/foundation/Exception.h"
#include "gui/foundation/FormatManager.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::ImportWizard", text);
}

QStringList AskForFiles(QWidget* parent)
{
    const QString filters = FormatManager::GetFilters({FormatManager::Excel, FormatManager::Project,
                                                       FormatManager::Xml, FormatManager::LegacyProject,
                                                       FormatManager::MsProjectXml},
                                                      Tr("All documents"));
    return QFileDialog::getOpenFileNames(parent, Tr("Import"), QString(), filters);
}

}  // namespace

ImportWizard::ImportWizard(QWidget* parent) : ImportWizard(AskForFiles(parent), parent) {}

ImportWizard::ImportWizard(const QStringList& files, QWidget* parent) : QWizard(parent)
{
    setWindowTitle(Tr("Import"));
    if (files.isEmpty()) {
        MW_THROW(utils::UserCancelledException());
    }
}

int ImportWizard::exec()
{
    throw Exception(Tr("Importing is not available yet."));
}

}  // namespace mw::gui

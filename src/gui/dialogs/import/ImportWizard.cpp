/*
 * Reads the chosen files into a project of the wizard's own, from which the pages then copy into
 * the open project. The constructor does the whole set-up in order: manager, transaction, project,
 * naming settings, then the workbook page or the merge of each project file, and last the mapping
 * page. An exception kept by the mapping page leaves `exec` in place of the plain cancellation.
 * Everything rests on the manager and its transaction, which the destructor ends in a fixed order.
 */
#include "gui/dialogs/import/ImportWizard.h"

#include <atomic>
#include <exception>
#include <string>
#include <utility>

#include <QCoreApplication>
#include <QScreen>
#include <QSettings>

#include "domain/project/Project.h"
#include "gui/dialogs/import/ExcelQuantityImportPage.h"
#include "gui/dialogs/import/ImportMappingPage.h"
#include "gui/document/Document.h"
#include "gui/foundation/FileDialog.h"
#include "gui/foundation/FormatManager.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/WaitCursor.h"
#include "gui/services/Help.h"
#include "gui/widgets/ProgressDialog.h"
#include "importexport/projects/TavrikProjectImporter.h"
#include "presentation/views/Settings.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::gui {

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::ImportWizard", text);
}

// Shared by the file dialog's filters and the constructor's choice of files to merge, so an entry
// added here takes effect in both.
const QList<FormatManager::Format> kProjectFormats = {FormatManager::Project, FormatManager::Xml,
                                                      FormatManager::LegacyProject, FormatManager::MsProjectXml};

QStringList AskForFiles(QWidget* parent)
{
    return FileDialog::GetOpenFileNames(parent, Tr("Import"), QString(),
                                         FormatManager::GetFilters(ImportWizard::GetFormats(), Tr("All documents")));
}

/// The settings that name automatically named objects, which the wizard's project takes
/// over so that imported objects read as they would in the open project.
constexpr const char* kNameSettings[] = {"defaultObjectName",     "defaultTaskName",
                                         "defaultIntersectionName", "defaultHaulName",
                                         "defaultDependencyName", "defaultBaselineName"};

/// The first size of the wizard at least: the five columns of the mapping tree share its
/// width, and each should show a usual object name whole.
constexpr QSize kFirstSize(1280, 760);

}  // namespace

const QList<FormatManager::Format>& ImportWizard::GetFormats()
{
    static const QList<FormatManager::Format> formats = [] {
        QList<FormatManager::Format> all = {FormatManager::Excel};
        all.append(kProjectFormats);
        return all;
    }();
    return formats;
}

// The file dialog runs while the argument is evaluated, before any part of the wizard exists,
// hence the wizard's parent as its parent.
ImportWizard::ImportWizard(QWidget* parent) : ImportWizard(AskForFiles(parent), parent) {}

ImportWizard::ImportWizard(const QStringList& files, QWidget* parent) : KernelDialogBase(Tr("Import"), parent)
{
    m_manager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 1);
    m_manager->SetTransactionRequired(true);
    SetHelpTopic(*this, HowToImportDataFromOtherProjects);
    // Checks the whole list before reading anything, so that a refused last file does not surface
    // after the first ones were merged.
    for (const QString& file : files) {
        FormatManager::CheckSupported(file);
    }
    const WaitCursor waitCursor;
    m_sourceTransaction = std::make_unique<serialization::Transaction>(m_manager->GetTransactionManager());
    m_project = domain::AnnounceCreated(new domain::Project(*m_manager));
    domain::AnnounceCreated(new presentation::Settings(*m_project));
    if (const domain::Project* open = GetProject()) {
        m_project->SetNameGenerator(open->GetNameGenerator());
        for (const char* name : kNameSettings) {
            const std::optional<std::string> value = GetPropertyValue<std::string>(*open, QString::fromLatin1(name));
            if (value) {
                m_project->SetProperty(name, *value);
            }
        }
    }
    setButtonText(QWizard::FinishButton, Tr("Import"));
    // When the constructor throws, the destructor does not run; the members then go in reverse
    // order of declaration, which also ends the transaction before the manager.
    if (files.isEmpty()) {
        MW_THROW(utils::UserCancelledException());
    }
    const QStringList workbooks = FormatManager::FindFormat(files, {FormatManager::Excel});
    if (!workbooks.isEmpty()) {
        m_excelPage = new ExcelQuantityImportPage(*m_project, workbooks, this);
        addPage(m_excelPage);
    } else {
        for (const QString& file : FormatManager::FindFormat(files, kProjectFormats)) {
            ImportProjectFile(file);
        }
    }
    m_mappingPage = new ImportMappingPage(*m_project, this);
    addPage(m_mappingPage);
}

ImportWizard::~ImportWizard()
{
    // The transaction works on the manager, so it ends first. The pages are child widgets and are
    // deleted only later, by the base destructor.
    m_sourceTransaction.reset();
    m_manager.reset();
}

int ImportWizard::exec()
{
    try {
        return KernelDialogBase::exec();
    } catch (const utils::UserCancelledException&) {
        // Taking the failure also clears it, so a later `exec` cannot throw it again.
        if (const std::exception_ptr failure = m_mappingPage->TakeFailure()) {
            std::rethrow_exception(failure);
        }
        throw;
    }
}

void ImportWizard::showEvent(QShowEvent* event)
{
    const bool stored = QSettings().contains(GetGeometryKey());
    KernelDialogBase::showEvent(event);
    // The exchange stands left of `||`, so the first show is recorded even when a stored geometry
    // ends the function here.
    if (std::exchange(m_sized, true) || stored) {
        return;
    }
    // Grows first, then caps at 90% of the screen: a 900x800 wizard becomes 1280x800, but 1229x655
    // where 1366x728 is available.
    QSize size = this->size().expandedTo(kFirstSize);
    if (const QScreen* shown = screen()) {
        size = size.boundedTo(shown->availableGeometry().size() * 0.9);
    }
    resize(size);
}

void ImportWizard::ImportProjectFile(const QString& fileName)
{
    MW_LOG(utils::Severity::Info) << "Import: " << fileName.toStdString();
    // Owns the objects that `otherProject` points into, so it must live until the task below has
    // finished.
    std::unique_ptr<serialization::StateManager> other = Document::MakeStateManager(fileName, nullptr);
    const domain::Project* otherProject = nullptr;
    for (const auto& [id, object] : other->GetObjectManager().GetObjects()) {
        if ((otherProject = dynamic_cast<const domain::Project*>(object)) != nullptr) {
            break;
        }
    }
    ASSERT(otherProject);
    // Tasks read from Microsoft Project XML have nothing but their schedule: the tasks of the
    // open project that they match keep the rest.
    const bool scheduleOnly = IsMsProjectXml(fileName);
    // Called from the constructor, when the wizard is not shown yet, so the progress dialog
    // belongs to the wizard's parent.
    ProgressDialog progress(Tr("Importing project..."), parentWidget());
    progress.RunTask([this, otherProject, scheduleOnly](std::atomic<bool>& cancelled) {
        importexport::TavrikProjectImporter importer(*m_project, *otherProject);
        importer.Import(&cancelled);
        if (scheduleOnly) {
            m_project->SetProperty(importexport::kScheduleOnlySource, true);
        }
    });
}

}  // namespace mw::gui

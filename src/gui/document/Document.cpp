#include "gui/document/Document.h"

#include <QLocale>

#include "date/Date.h"
#include "domain/project/Project.h"
#include "gui/foundation/ValueText.h"
#include "presentation/reports/PrintSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/HistoryManager.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::gui {

namespace {

/// Folds everything up to the head into the root step: the state a document starts from
/// cannot be undone, and the bottom of the undo list reads "New project".
void ResetHistory(serialization::HistoryManager& history)
{
    history.MergeInto(history.GetRoot(), history.GetHead());
    history.Commit(QObject::tr("New project").toStdString(),
                   serialization::HistoryManager::AllowEmpty | serialization::HistoryManager::Amend);
}

}  // namespace

Document::Document(const QString& fileName, bool readOnly) : m_fileName(fileName), m_readOnly(readOnly)
{
    // Reading project files comes with the document's file containers.
    ASSERT(fileName.isEmpty());

    MW_LOG(utils::Severity::Info) << "Document: Create";
    m_stateManager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 1);
    auto* project = new domain::Project(*m_stateManager);
    project->NotifyCreated();
    m_project = project;
    InitializeNewProject(*project);

    auto* settings = new presentation::Settings(*m_project);
    settings->NotifyCreated();
    m_settings = settings;
    // Only settings made here take the page size of the locale; read ones keep theirs.
    presentation::PrintSettings* print = settings->printSettings();
    const bool imperial = QLocale().measurementSystem() != QLocale::MetricSystem;
    print->layoutPageSizeWidth.Set(imperial ? 612 : 595);
    print->layoutPageSizeHeight.Set(imperial ? 792 : 842);

    m_stateManager->SetTransactionRequired(true);
    ResetHistory(m_stateManager->GetHistoryManager());
    m_stateManager->GetTransactionManager().GetChangesSignal().Connect(
        *this, [this](const serialization::DiffStats&) { Q_EMIT Modified(); });
}

Document::~Document()
{
    MW_LOG(utils::Severity::Info) << "Document: Destroy";
    DisconnectAll();
}

void Document::InitializeNewProject(domain::Project& project)
{
    project.name.Set(tr("Unnamed project").toStdString());
    const date::Date now = date::Date::Now();
    project.startTime.Set(date::Date(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0));
    const QLocale locale;
    project.firstDayOfWeek.Set(ToWeekDay(locale.firstDayOfWeek()));
    // The United States count the week that holds 1 January as the first.
    project.minimalDaysInFirstWeek.Set(locale.territory() == QLocale::UnitedStates ? 0 : 4);
}

}  // namespace mw::gui

#pragma once

#include <memory>

#include <QStringList>
#include <QWizard>

#include "gui/foundation/FormatManager.h"
#include "gui/services/DialogBase.h"

namespace mw::domain {
class Project;
}

namespace mw::serialization {
class StateManager;
class Transaction;
}  // namespace mw::serialization

namespace mw::gui {

class ExcelQuantityImportPage;
class ImportMappingPage;

/// Brings quantities from workbooks, or the objects of other project files, into the open
/// project. The files are read into a project of the wizard's own first; its last page lets
/// the user choose what is copied into the open project and onto which objects, inside the
/// transaction that the wizard holds from construction to its end. Accepted, `exec`
/// commits it as "Import"; rejected, it throws the user's cancellation. GUI thread only.
class ImportWizard : public KernelDialogBase<QWizard> {
public:
    /// Asks for the files in the "Import" file dialog first; a cancelled dialog is the
    /// user's cancellation.
    explicit ImportWizard(QWidget* parent);
    /// Workbooks win: with one among `files` only the workbooks are read, on the workbook
    /// page. Otherwise each project file is merged into the wizard's project now, behind a
    /// progress dialog with Cancel. Files of other kinds are ignored; an empty list is the
    /// user's cancellation, a retired format or an unreadable file throws.
    ImportWizard(const QStringList& files, QWidget* parent);
    /// The wizard's project goes first, so the pages must not touch it when they go.
    ~ImportWizard() override;

    /// As the base's, except that a run of the last page that failed or was cancelled
    /// rejected the wizard: its exception passes on instead of a plain cancellation.
    int exec() override;

    /// The kinds of file the wizard reads: workbooks, then the project formats.
    static const QList<FormatManager::Format>& GetFormats();

    domain::Project& GetSourceProject() const { return *m_project; }
    /// Null when no workbook was given.
    ExcelQuantityImportPage* GetExcelPage() const { return m_excelPage; }
    ImportMappingPage& GetMappingPage() const { return *m_mappingPage; }

protected:
    /// The first time, without a stored geometry, wider than the pages ask for, so that the
    /// mapping tree shows names whole.
    void showEvent(QShowEvent* event) override;

private:
    void ImportProjectFile(const QString& fileName);

    std::unique_ptr<serialization::StateManager> m_manager;
    /// Open on the wizard's project for as long as it lives; never committed.
    std::unique_ptr<serialization::Transaction> m_sourceTransaction;
    domain::Project* m_project = nullptr;
    ExcelQuantityImportPage* m_excelPage = nullptr;
    ImportMappingPage* m_mappingPage = nullptr;
    bool m_sized = false;
};

}  // namespace mw::gui

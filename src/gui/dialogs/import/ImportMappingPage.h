#pragma once

#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include <QLocale>

#include <QWizardPage>

#include "signals/Signal.h"

class QAction;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace mw::domain {
class Material;
class Object;
class Project;
}  // namespace mw::domain

namespace mw::importexport {
class TavrikProjectImporter;
}

namespace mw::gui {

class DateTimeEdit;

/// The import's last page: every importable object of a private source project,
/// grouped by class, with the choice per object whether it is imported and onto
/// which object of the open project it is merged, and the policy for imported
/// tasks. Accepting runs the import into the open project inside the caller's
/// transaction. GUI thread only.
class ImportMappingPage : public QWizardPage, public signals::Observer {
    Q_OBJECT

public:
    /// Columns of the mapping tree.
    enum Column { NAME = 0, DETAIL1 = 1, DETAIL2 = 2, DETAIL3 = 3, TARGET = 4 };

    /// Does not take ownership: `project`, the source of the import, must outlive
    /// the page.
    ImportMappingPage(domain::Project& project, QWidget* parent);
    ~ImportMappingPage() override;

    /// Builds a new importer over the source project and the tree of its objects.
    void initializePage() override;
    /// Runs the import into the open project behind a progress dialog with Cancel; a
    /// finish before the start of the actuals period fails with the date exception. On a
    /// wizard, a failed or cancelled run rejects it and is kept for TakeFailure, so that
    /// it reaches the wizard's caller rather than Qt's frames; on its own, the page throws.
    bool validatePage() override;
    /// The failure of the last run that rejected the wizard, once; null when none.
    std::exception_ptr TakeFailure() { return std::exchange(m_failure, nullptr); }

    QTreeWidget& GetTree() const { return *m_tree; }
    /// Null before the page was first entered.
    importexport::TavrikProjectImporter* GetImporter() const { return m_importer.get(); }
    QAction& GetCheckAllAction() const { return *m_checkAll; }
    QAction& GetUncheckAllAction() const { return *m_uncheckAll; }
    /// The radio button of policy 0, 1 or 2.
    QRadioButton& GetPolicyButton(int policy) const;
    DateTimeEdit& GetStartEdit() const { return *m_startEdit; }
    DateTimeEdit& GetFinishEdit() const { return *m_finishEdit; }

public Q_SLOTS:
    void OnItemChanged(QTreeWidgetItem* item, int column);

private:
    void OnItemDoubleClicked(QTreeWidgetItem* item, int column);
    void OnPolicyToggled(int policy, bool checked);
    void CheckAll();
    void UncheckAll();
    void FillTree();
    void Refresh();
    /// What every row of one refresh shares.
    struct RowContext {
        bool tasksMapped = true;
        int decimals = 0;
        std::string lengthUnit;
        QLocale locale;
    };
    void RefreshRow(QTreeWidgetItem& item, const RowContext& context);
    int GetCheckedPolicy() const;
    /// Leaves the object out of the import, keeping its target for TakeIn.
    void LeaveOut(const domain::Object& object);
    /// Takes a left-out object into the import again: onto the target it had, else as new.
    void TakeIn(const domain::Object& object);

    domain::Project& m_project;
    std::unique_ptr<importexport::TavrikProjectImporter> m_importer;
    QTreeWidget* m_tree = nullptr;
    QAction* m_checkAll = nullptr;
    QAction* m_uncheckAll = nullptr;
    QRadioButton* m_policyButtons[3] = {};
    DateTimeEdit* m_startEdit = nullptr;
    DateTimeEdit* m_finishEdit = nullptr;
    bool m_updating = false;
    std::unordered_map<const domain::Material*, double> m_materialQuantities;
    /// What each object left out on this page was mapped onto (null: a new object).
    std::unordered_map<const domain::Object*, domain::Object*> m_leftOutTargets;
    std::exception_ptr m_failure;
};

}  // namespace mw::gui

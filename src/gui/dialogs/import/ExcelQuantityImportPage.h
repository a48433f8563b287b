#pragma once

#include <memory>
#include <vector>

#include <QPixmap>
#include <QStringList>
#include <QWizardPage>

#include "importexport/excel/ExcelQuantityImporter.h"

class QFormLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QSpinBox;
class QSplitter;

namespace mw::domain {
class Project;
}

namespace mw::gui {

class ObjectComboBox;
class TableWidget;

/// The import wizard's page for quantity workbooks: lists every sheet of the workbooks,
/// edits how the selected sheets are laid out, previews the current sheet coloured by the
/// role of each cell, names each sheet's problems, and on Next imports the checked sheets
/// into the wizard's own project. The importer keeps the settings; the page edits them in
/// place. GUI thread only.
class ExcelQuantityImportPage : public QWizardPage {
    Q_OBJECT

public:
    using Importer = importexport::ExcelQuantityImporter;
    using SheetId = Importer::SheetId;

    /// Opens every workbook (a file that is no readable workbook throws the importer's
    /// exception) and builds the widgets; `project` is the wizard's own and outlives the page.
    ExcelQuantityImportPage(domain::Project& project, const QStringList& files, QWidget* parent = nullptr);
    ~ExcelQuantityImportPage() override;

    void initializePage() override;
    /// Empties the project of earlier imports and imports the checked sheets into it.
    bool validatePage() override;
    /// A sheet is checked and every checked sheet can be imported.
    bool isComplete() const override;

    Importer& GetImporter() const { return *m_importer; }

private:
    struct SpinRow;

    void OnSelectionChanged();
    void OnItemChanged(QListWidgetItem* item);
    void OnTypeChanged(int row, int column);
    void OnConnectToChanged();
    /// Applies `change` to the settings of each selected sheet and the current one.
    template <class F>
    void ChangeSelectedSheets(F&& change, bool updateStatus = true);
    std::vector<SheetId> GetSelectedSheets() const;
    static SheetId GetSheet(const QListWidgetItem& item);
    void UpdatePreview();
    void UpdateStatusView();
    void ColorPreview();
    void UpdateSummary();
    void ClearProject();

    std::unique_ptr<Importer> m_importer;
    domain::Project& m_project;
    SheetId m_current;
    QListWidget* m_list = nullptr;
    QSpinBox* m_materialRow = nullptr;
    QSpinBox* m_unitRow = nullptr;
    QSpinBox* m_nameRow = nullptr;
    QSpinBox* m_firstAmountRow = nullptr;
    QSpinBox* m_lastAmountRow = nullptr;
    ObjectComboBox* m_connectTo = nullptr;
    TableWidget* m_table = nullptr;
    QFormLayout* m_upper = nullptr;
    QFormLayout* m_lower = nullptr;
    QSplitter* m_splitter = nullptr;
    /// Below the table: how many rows with cells the preview leaves out.
    QLabel* m_moreRows = nullptr;
    /// The sheet's columns by table column, and its rows by table row from row 1 on.
    std::vector<int> m_previewColumns;
    std::vector<int> m_previewRows;
    /// The cells of the preview that hold a value: only these are coloured.
    struct PreviewCell {
        int tableRow;
        int tableColumn;
    };
    std::vector<PreviewCell> m_previewCells;
    /// The role each of those was last coloured for; emptied when the preview is refilled.
    std::vector<signed char> m_shownRoles;
    QPixmap m_criticalPixmap;
    QPixmap m_informationPixmap;
    QPixmap m_filePixmap;
};

}  // namespace mw::gui

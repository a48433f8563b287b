/*
 * Lets the user choose sheets of Excel workbooks, set how their rows and columns are read, and
 * import the quantities into the wizard's project. The importer holds the settings and the status
 * of each sheet; the widgets show those of m_current, which OnSelectionChanged sets. An edit goes
 * through ChangeSelectedSheets into all selected sheets, then UpdateStatusView renews the
 * messages, the preview colours and the summary, and the wizard asks isComplete again. Widgets
 * filled from code have their signals blocked, since they would otherwise write back into the
 * sheets. validatePage runs the import on a worker and empties the project when it fails.
 */
#include "gui/dialogs/import/ExcelQuantityImportPage.h"

#include <atomic>
#include <algorithm>
#include <climits>
#include <optional>
#include <unordered_set>
#include <vector>

#include <QApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/WaitCursor.h"
#include "gui/services/Help.h"
#include "gui/tables/TableWidget.h"
#include "gui/widgets/ObjectComboBox.h"
#include "gui/widgets/ProgressDialog.h"
#include "importexport/projects/TavrikProjectImporter.h"
#include "utils/Exception.h"
#include "utils/StringConversion.h"

namespace mw::gui {
namespace {

using ColumnType = importexport::ExcelQuantityImporter::ColumnType;
using CellRole = importexport::ExcelQuantityImporter::CellRole;

/// What ColorPreview last gave a cell: nothing yet, or no role.
constexpr signed char kRoleUnknown = -2;
// Both marks share m_shownRoles with the role numbers, so no role may be -1 or -2, and each must
// fit in a signed char. They differ so that a cell without a role is still painted white the first
// time.
constexpr signed char kRoleNone = -1;

// Used for the swatches beside the settings as well as for the preview, so that a setting and the
// cells it governs have the same colour.
const QColor kLightGreen = QColor(Qt::green).lighter(150);
const QColor kLightBlue = QColor(Qt::blue).lighter(150);
const QColor kLightCyan = QColor(Qt::cyan).lighter(150);

/// The type row's texts, by column type + 1.
QStringList GetTypeTexts()
{
    // The position is what the type row stores as its option, one above the column type:
    // "(Ignore)" is 0 for type -1, and "Quantity" is 3 for type 2. The order has to follow the
    // ColumnType values, because UpdatePreview adds the 1 and OnTypeChanged takes it off again.
    return {ExcelQuantityImportPage::tr("(Ignore)"),
            ExcelQuantityImportPage::tr("Station"),
            ExcelQuantityImportPage::tr("Location"),
            ExcelQuantityImportPage::tr("Quantity"),
            ExcelQuantityImportPage::tr("Length"),
            ExcelQuantityImportPage::tr("Intersection station"),
            ExcelQuantityImportPage::tr("Intersection length")};
}

// Takes the type as a number; one that is no column type gets the light gray of an ignored column.
QColor GetTypeColor(int type)
{
    switch (static_cast<ColumnType>(type)) {
    case ColumnType::STATION:
    case ColumnType::LENGTH:
        return kLightBlue;
    case ColumnType::LOCATION:
        return Qt::gray;
    case ColumnType::QUANTITY:
        return kLightGreen;
    case ColumnType::INTERSECTION_STATION:
    case ColumnType::INTERSECTION_LENGTH:
        return kLightCyan;
    case ColumnType::IGNORE:
        break;
    }
    return Qt::lightGray;
}

// There is no default case, which lets a compiler point out a role added later without a colour.
// Until then such a role would show white, like a cell without one.
QColor GetRoleColor(CellRole role)
{
    switch (role) {
    case CellRole::QUANTITY_CELL:
        return kLightGreen;
    case CellRole::LOCATION_CELL:
        return Qt::gray;
    case CellRole::MATERIAL_CELL:
        return Qt::magenta;
    case CellRole::STATION_CELL:
    case CellRole::LENGTH_CELL:
        return kLightBlue;
    case CellRole::UNIT_CELL:
        return Qt::yellow;
    case CellRole::NAME_CELL:
        return Qt::red;
    case CellRole::INTERSECTION_CELL:
        return kLightCyan;
    }
    return Qt::white;
}

// The label has no parent yet; the layout of the settings group gives it one when it is added.
QLabel* MakeSwatch(const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    auto* swatch = new QLabel;
    swatch->setPixmap(pixmap);
    return swatch;
}

// Made without a parent for a form row. ClearForm deletes it together with that row.
QLabel* MakeIconLabel(const QPixmap& pixmap)
{
    auto* label = new QLabel;
    label->setPixmap(pixmap);
    return label;
}

/// Texts from workbooks are shown as they are: a label would take markup as rich text.
QLabel* MakePlainLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// removeRow also deletes the widgets of the row, so no pointer to a label of these forms may be
// kept across a refresh.
void ClearForm(QFormLayout& form)
{
    while (form.rowCount() > 0) {
        form.removeRow(0);
    }
}

}  // namespace

// One line of the settings grid. A spin box shows its special text at its minimum, so the rows
// that have one start at 0, which reads "Not set" or "Automatic", and the rows without one start
// at 1. OnSelectionChanged sets these ranges.
struct ExcelQuantityImportPage::SpinRow {
    QString label;
    QColor color;
    QString specialValueText;
};

ExcelQuantityImportPage::ExcelQuantityImportPage(domain::Project& project, const QStringList& files, QWidget* parent)
    : QWizardPage(parent), m_project(project)
{
    // A set, so a workbook named twice with the same path is given to the importer once.
    std::unordered_set<std::string> fileNames;
    fileNames.reserve(static_cast<std::size_t>(files.size()));
    for (const QString& file : files) {
        fileNames.insert(file.toStdString());
    }
    m_importer = std::make_unique<Importer>(fileNames);

    setTitle(tr("Import quantities from Excel"));
    SetHelpTopic(*this, HowToImportQuantitiesFromExcel);
    m_criticalPixmap = style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(16, 16);
    m_informationPixmap = style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16);
    m_filePixmap = style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->addWidget(m_splitter);

    auto* left = new QWidget(m_splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(left);
    m_list->setObjectName(QStringLiteral("sheets"));
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    leftLayout->addWidget(m_list);

    auto* group = new QGroupBox(tr("Settings for selected sheets"), left);
    auto* grid = new QGridLayout(group);
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 0);
    grid->setColumnStretch(2, 1);
    const SpinRow spinRows[] = {
        {tr("Material row:"), Qt::magenta, {}},
        {tr("Unit row:"), Qt::yellow, tr("Not set")},
        {tr("Name row:"), Qt::red, tr("Not set")},
        {tr("First amount row:"), kLightGreen, {}},
        {tr("Last amount row:"), kLightGreen, tr("Automatic")},
    };
    // The three arrays run in parallel: entry 3 is the first amount row in each. A setting added
    // or moved in one has to be added or moved in all, or a box would edit another setting.
    QSpinBox** const spinBoxes[] = {&m_materialRow, &m_unitRow, &m_nameRow, &m_firstAmountRow, &m_lastAmountRow};
    const char* const names[] = {"materialRow", "unitRow", "nameRow", "firstAmountRow", "lastAmountRow"};
    int gridRow = 0;
    for (const SpinRow& spinRow : spinRows) {
        auto* spinBox = new QSpinBox(group);
        spinBox->setObjectName(QString::fromLatin1(names[gridRow]));
        spinBox->setSpecialValueText(spinRow.specialValueText);
        grid->addWidget(MakeSwatch(spinRow.color), gridRow, 0);
        grid->addWidget(new QLabel(spinRow.label, group), gridRow, 1);
        grid->addWidget(spinBox, gridRow, 2);
        *spinBoxes[gridRow] = spinBox;
        ++gridRow;
    }
    // Follows the five spin boxes, with gridRow now at 5. "None" is a valid choice and gives the
    // sheets a null location.
    m_connectTo = new ObjectComboBox({domain::Location::GetStaticClassId()},
                                     ObjectComboBox::AllowNone | ObjectComboBox::AllowNew, {}, group);
    m_connectTo->setObjectName(QStringLiteral("connectTo"));
    grid->addWidget(MakeSwatch(kLightCyan), gridRow, 0);
    grid->addWidget(new QLabel(tr("Connect areas to:"), group), gridRow, 1);
    grid->addWidget(m_connectTo, gridRow, 2);
    leftLayout->addWidget(group);

    auto* right = new QWidget(m_splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_upper = new QFormLayout;
    m_upper->setObjectName(QStringLiteral("sheetStatus"));
    rightLayout->addLayout(m_upper);
    m_table = new TableWidget(right);
    m_table->setObjectName(QStringLiteral("preview"));
    m_table->horizontalHeader()->setVisible(true);
    m_table->verticalHeader()->setVisible(true);
    // One click opens an editor, but only in the type row, the one row UpdatePreview makes
    // editable.
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_table->SetColumnsResizable(true);
    rightLayout->addWidget(m_table, 1);
    m_moreRows = new QLabel(right);
    m_moreRows->setObjectName(QStringLiteral("moreRows"));
    m_moreRows->hide();
    rightLayout->addWidget(m_moreRows);
    auto* lowerRow = new QHBoxLayout;
    lowerRow->addStretch();
    m_lower = new QFormLayout;
    m_lower->setObjectName(QStringLiteral("summary"));
    lowerRow->addLayout(m_lower);
    rightLayout->addLayout(lowerRow);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);

    connect(m_list, &QListWidget::itemSelectionChanged, this, &ExcelQuantityImportPage::OnSelectionChanged);
    connect(m_list, &QListWidget::itemChanged, this, &ExcelQuantityImportPage::OnItemChanged);
    connect(m_table, &TableWidget::ItemChanged, this, &ExcelQuantityImportPage::OnTypeChanged);
    connect(m_connectTo, &ObjectComboBox::SelectionChanged, this, &ExcelQuantityImportPage::OnConnectToChanged);
    connect(m_materialRow, &QSpinBox::valueChanged, this,
            [this](int value) { ChangeSelectedSheets([value](Importer::Settings& s) { s.materialRow = value; }); });
    connect(m_firstAmountRow, &QSpinBox::valueChanged, this, [this](int value) {
        ChangeSelectedSheets([value](Importer::Settings& s) { s.firstAmountRow = value; });
    });
    connect(m_unitRow, &QSpinBox::valueChanged, this, [this](int value) {
        // The box cannot show -1 as such, so its 0, "Not set", stands for it. OnSelectionChanged
        // turns -1 back into 0.
        ChangeSelectedSheets([value](Importer::Settings& s) { s.unitRow = value == 0 ? -1 : value; });
    });
    connect(m_nameRow, &QSpinBox::valueChanged, this, [this](int value) {
        ChangeSelectedSheets([value](Importer::Settings& s) { s.nameRow = value == 0 ? -1 : value; });
    });
    connect(m_lastAmountRow, &QSpinBox::valueChanged, this, [this](int value) {
        ChangeSelectedSheets([this, value](Importer::Settings& s) {
            // "Automatic" is stored as the row count of the sheet being changed, read from its own
            // settings: with sheets of 240 and 80 rows selected, one gets 240 and the other 80.
            // When the sheet is shown again the box therefore reads 240, not "Automatic".
            s.lastAmountRow = value != 0 ? value : m_importer->GetRowCount({s.fileName, std::size_t(s.sheetIndex)});
        });
    });
}

ExcelQuantityImportPage::~ExcelQuantityImportPage() = default;

// The wizard calls this each time the page is entered with Next. The list is built anew with all
// sheets checked, while the settings stay in the importer.
void ExcelQuantityImportPage::initializePage()
{
    {
        // Keeps OnSelectionChanged and OnItemChanged from running on a half-built list. The block
        // ends before the first row is made current, because that signal has to get through.
        const QSignalBlocker blocker(m_list);
        m_list->clear();
        for (const auto& [sheet, settings] : m_importer->GetSheets()) {
            // The index is stored in the item as an int, and GetSheet reads it back as one; a
            // larger index would name another sheet.
            ASSERT(sheet.index <= std::size_t(INT_MAX));
            const QString fileName = QString::fromStdString(sheet.fileName);
            auto* item = new QListWidgetItem(QStringLiteral("%1: %2").arg(
                QFileInfo(fileName).fileName(), QString::fromStdString(settings.sheetName)));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
            // The full path, since the text shows only the file's name and two folders may hold
            // workbooks of the same name.
            item->setData(Qt::UserRole, fileName);
            item->setData(Qt::UserRole + 1, int(sheet.index));
            m_list->addItem(item);
        }
    }
    if (m_list->count() > 0) {
        // Triggers OnSelectionChanged, which sets m_current and fills the spin boxes, the preview
        // and the status. Without a sheet m_current names nothing and must not be used.
        m_list->setCurrentRow(0);
    }
    // The list gets the width of its longest entry, and the preview takes the rest.
    m_splitter->setSizes({m_list->sizeHintForColumn(0) + 2 * m_list->frameWidth(), INT_MAX});
    UpdateSummary();
}

// Decides whether Next is enabled: at least one sheet is checked and each checked one is ready. An
// unchecked sheet with problems does not stand in the way.
bool ExcelQuantityImportPage::isComplete() const
{
    bool anyChecked = false;
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem& item = *m_list->item(row);
        if (item.checkState() != Qt::Checked) {
            continue;
        }
        if (m_importer->GetStatus(GetSheet(item)) != Importer::READY) {
            return false;
        }
        anyChecked = true;
    }
    return anyChecked;
}

bool ExcelQuantityImportPage::validatePage()
{
    // The user may have gone back after a finished import; without this, the second run would add
    // to the results of the first.
    ClearProject();
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem& item = *m_list->item(row);
        // Written for each sheet in both directions, so that a sheet left out in an earlier run
        // and checked since is read again.
        m_importer->GetSettings(GetSheet(item)).skip = item.checkState() != Qt::Checked;
    }
    // The sheets are read on a worker, which touches only the wizard's project: the
    // connect-to locations of the open project are read here first.
    m_importer->CopyConnectTargets();
    // The sheets give locations and materials nothing but names and units: those of the
    // open project that they are mapped onto keep their own.
    m_project.SetProperty(importexport::kQuantitiesOnlySource, true);
    try {
        ProgressDialog progress(tr("Importing quantities..."), this);
        // Import fills the wizard's project and is handed the flag by which the dialog asks it to
        // stop.
        progress.RunTask([this](std::atomic<bool>& cancelled) { m_importer->Import(m_project, &cancelled); });
    } catch (const utils::UserCancelledException&) {
        // A cancelled Next stays on the page, with nothing of the run kept.
        ClearProject();
        return false;
    } catch (const std::exception&) {
        // A workbook that cannot be read is said here, not through the Next button's frames,
        // and the page stays as after a cancel.
        ReportException(std::current_exception());
        // The import may have stopped halfway, so tasks and locations already made are removed.
        ClearProject();
        return false;
    }
    return true;
}

void ExcelQuantityImportPage::ClearProject()
{
    // The list is fetched again after each Destroy, so no pointer is used that an earlier Destroy
    // may have taken along. The loop relies on Destroy removing the task from the project;
    // otherwise it would not end.
    for (std::vector<domain::Task*> tasks = m_project.GetTasks(true); !tasks.empty();
         tasks = m_project.GetTasks(true)) {
        tasks.front()->Destroy();
    }
    for (std::vector<domain::Location*> locations = m_project.GetLocations(true); !locations.empty();
         locations = m_project.GetLocations(true)) {
        locations.front()->Destroy();
    }
    for (domain::Material* material : m_project.GetMaterials()) {
        // Invisible materials stay in the project.
        if (!material->IsInvisible()) {
            material->Destroy();
        }
    }
}

// Reads back what initializePage put into the item; the two have to agree on the roles.
ExcelQuantityImportPage::SheetId ExcelQuantityImportPage::GetSheet(const QListWidgetItem& item)
{
    return {item.data(Qt::UserRole).toString().toStdString(), std::size_t(item.data(Qt::UserRole + 1).toInt())};
}

// The sheets an edit applies to: the selected ones, and the current one even when it is not among
// them, as after a Ctrl+click that deselects it. Its settings are the ones on the screen, so an
// edit must not pass it by.
std::vector<ExcelQuantityImportPage::SheetId> ExcelQuantityImportPage::GetSelectedSheets() const
{
    std::vector<SheetId> sheets;
    bool hasCurrent = false;
    for (const QListWidgetItem* item : m_list->selectedItems()) {
        sheets.push_back(GetSheet(*item));
        hasCurrent = hasCurrent || sheets.back() == m_current;
    }
    // Without a current item m_current is no sheet of the list and is left out.
    if (!hasCurrent && m_list->currentItem() != nullptr) {
        sheets.push_back(m_current);
    }
    return sheets;
}

// The one way from an edit to the sheets. The change is called once per sheet with that sheet's
// own settings, so it must not rely on m_current. The status is worked out before the view is
// refreshed, and the wizard is told last, when isComplete finds the new status.
template <class F>
void ExcelQuantityImportPage::ChangeSelectedSheets(F&& change, bool updateStatus)
{
    for (const SheetId& sheet : GetSelectedSheets()) {
        change(m_importer->GetSettings(sheet));
        if (updateStatus) {
            m_importer->UpdateStatus(sheet);
        }
    }
    UpdateStatusView();
    Q_EMIT completeChanged();
}

// The current item, not the selection, decides which sheet is shown: with five sheets selected,
// the boxes and the preview show one of them, and an edit still reaches all five.
void ExcelQuantityImportPage::OnSelectionChanged()
{
    const QListWidgetItem* item = m_list->currentItem();
    if (item == nullptr) {
        return;
    }
    const WaitCursor waitCursor;
    m_current = GetSheet(*item);
    const Importer::Settings& settings = m_importer->GetSettings(m_current);
    const int rowCount = m_importer->GetRowCount(m_current);
    {
        // Setting a box from code would emit valueChanged, and through ChangeSelectedSheets the
        // values of this sheet would be written into all selected ones.
        const QSignalBlocker blockers[] = {QSignalBlocker(m_materialRow), QSignalBlocker(m_unitRow),
                                           QSignalBlocker(m_nameRow),     QSignalBlocker(m_firstAmountRow),
                                           QSignalBlocker(m_lastAmountRow), QSignalBlocker(m_connectTo)};
        // The ranges go before the values. After a sheet of 10 rows, a unit row of 40 in a sheet
        // of 500 would be cut to 10 if the old range were still in force.
        m_unitRow->setRange(0, rowCount);
        m_materialRow->setRange(1, rowCount);
        m_firstAmountRow->setRange(1, rowCount);
        m_lastAmountRow->setRange(0, rowCount);
        m_nameRow->setRange(0, rowCount);
        const auto shown = [](int value) { return value < 0 ? 0 : value; };
        m_materialRow->setValue(settings.materialRow);
        m_unitRow->setValue(shown(settings.unitRow));
        m_nameRow->setValue(shown(settings.nameRow));
        m_firstAmountRow->setValue(settings.firstAmountRow);
        m_lastAmountRow->setValue(shown(settings.lastAmountRow));
        m_connectTo->UpdateItems();
        m_connectTo->SetCurrentObject(settings.connectTo);
    }
    // The preview is built first, since UpdateStatusView colours the cells listed there. In the
    // other order the new sheet's settings would be applied to the old sheet's cells.
    UpdatePreview();
    UpdateStatusView();
}

void ExcelQuantityImportPage::OnItemChanged(QListWidgetItem* item)
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    // Toggling the box of a selected sheet gives all selected sheets the same state; toggling one
    // outside the selection changes just that one.
    if (item->isSelected()) {
        // setCheckState emits itemChanged, so without the block this method would call itself for
        // each sheet it changes.
        const QSignalBlocker blocker(m_list);
        for (QListWidgetItem* other : selected) {
            other->setCheckState(item->checkState());
        }
    }
    Q_EMIT completeChanged();
    UpdateSummary();
}

// Reached by edits of the user: the methods that fill and colour the table block its signals. Only
// row 0 is editable, hence the assertion.
void ExcelQuantityImportPage::OnTypeChanged(int row, int column)
{
    ASSERT(row == 0);
    const int option = m_table->GetValue<OptionItem>(0, column, OptionItem{}).value;
    ASSERT(column >= 0 && std::size_t(column) < m_previewColumns.size());
    // Empty columns are left out of the preview, so a table column is not a sheet column: with
    // sheet columns 0, 2 and 5 shown, table column 1 means sheet column 2.
    const int sheetColumn = m_previewColumns[std::size_t(column)];
    ChangeSelectedSheets([sheetColumn, option](Importer::Settings& s) {
        // Option 0, "(Ignore)", becomes -1 and removes the entry, as a column without an entry
        // counts as ignored. Option 3 becomes type 2, the quantity. The same sheet column changes
        // in each selected sheet, also where its content differs.
        const int type = option - 1;
        if (type < 0) {
            s.columnTypes.erase(sheetColumn);
        } else {
            s.columnTypes[sheetColumn] = static_cast<ColumnType>(type);
        }
    });
}

void ExcelQuantityImportPage::OnConnectToChanged()
{
    // Null when "none" is chosen, which clears the connection. The sheets keep only the pointer,
    // and validatePage has the importer copy what it needs before the worker starts.
    const auto* location = dynamic_cast<const domain::Location*>(m_connectTo->GetCurrentObject());
    // The statuses are left as they are; the view is still refreshed.
    ChangeSelectedSheets([location](Importer::Settings& s) { s.connectTo = location; }, false);
}

void ExcelQuantityImportPage::UpdatePreview()
{
    const QSignalBlocker blocker(m_table);
    // Has to be emptied here: ColorPreview starts over only when the number of cells differs, and
    // another sheet with as many cells would keep marks that no longer match its colours.
    m_shownRoles.clear();
    m_previewCells.clear();
    m_table->Clear();
    m_table->SetRowCount(0);
    m_table->SetColumnCount(0);
    // Rows and columns without cells are left out, and only the first rows are shown: a
    // single cell far down or far right costs one cell here.
    Importer::SheetPreview preview = m_importer->GetSheetPreview(m_current);
    m_previewRows = std::move(preview.rows);
    m_previewColumns = std::move(preview.columns);
    const int columnCount = int(m_previewColumns.size());
    // One row more than the sheet rows shown, because table row 0 holds the column types.
    m_table->SetRowCount(int(m_previewRows.size()) + 1);
    m_table->SetColumnCount(columnCount);
    m_previewCells.reserve(preview.cells.size());
    std::size_t tableRow = 0;
    for (const auto& [cell, text] : preview.cells) {
        // The cells come ordered by row, so the position only moves forward and the whole table is
        // filled in one pass. With rows 1, 4 and 9, a cell of row 4 moves it to 1 and lands in
        // table row 2. Each cell's row has to be in the list, or the search would run past its
        // end.
        while (m_previewRows[tableRow] != cell.first) {
            ++tableRow;
        }
        // Relies on ascending columns that include the cell's own: with 0, 2 and 5, sheet column 5
        // is found at table column 2.
        const auto column = std::lower_bound(m_previewColumns.begin(), m_previewColumns.end(), cell.second);
        const PreviewCell shown{int(tableRow) + 1, int(column - m_previewColumns.begin())};
        m_table->SetData(shown.tableRow, shown.tableColumn, QString::fromStdString(text));
        m_previewCells.push_back(shown);
    }
    // An index of -1 addresses the header: column -1 names a row, row -1 names a column.
    m_table->SetData(0, -1, tr("Type"));
    for (std::size_t row = 0; row < m_previewRows.size(); ++row) {
        // The header shows the row number in the sheet, the same number the spin boxes take, so
        // rows left out appear as gaps.
        m_table->SetData(int(row) + 1, -1, m_previewRows[row]);
    }
    for (int column = 0; column < columnCount; ++column) {
        m_table->SetData(-1, column,
                         QString::fromStdString(utils::MakeLetterNumber(m_previewColumns[std::size_t(column)], true)));
    }
    m_moreRows->setVisible(preview.moreRows > 0);
    m_moreRows->setText(preview.moreRows == 1 ? tr("1 more row")
                                              : tr("%1 more rows").arg(QLocale().toString(qulonglong(preview.moreRows))));
    const QStringList texts = GetTypeTexts();
    OptionItem::StringMap options;
    for (int i = 0; i < texts.size(); ++i) {
        options.emplace(i, texts[i]);
    }
    m_table->SetRowType(0, qMetaTypeId<OptionItem>());
    // First everything is locked, then the cells of the type row are opened one by one; the
    // reverse order would lock them again.
    m_table->SetAllEditable(false);
    for (int column = 0; column < columnCount; ++column) {
        // The importer's type, -1 included, moves up by one to become the option's position in
        // GetTypeTexts.
        const int type = m_importer->GetColumnType(m_current, m_previewColumns[std::size_t(column)]);
        m_table->SetItemData(0, column, OptionItem{type + 1, options, 0, {}});
        m_table->SetEditable(0, column, true);
        m_table->SetBold(0, column, true);
    }
    m_table->resizeRowToContents(0);
}

void ExcelQuantityImportPage::UpdateStatusView()
{
    ClearForm(*m_upper);
    // All sheets are gone through, not just the current one, because one edit may have changed the
    // status of several.
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem& item = *m_list->item(row);
        const bool ready = m_importer->GetStatus(GetSheet(item)) == Importer::READY;
        item.setBackground(QBrush(ready ? QColor(Qt::white) : QColor(255, 150, 150)));
    }
    const Importer::Settings& settings = m_importer->GetSettings(m_current);
    QLabel* heading = MakePlainLabel(QStringLiteral("%1: %2").arg(
        QFileInfo(QString::fromStdString(m_current.fileName)).fileName(), QString::fromStdString(settings.sheetName)));
    QFont font = heading->font();
    font.setWeight(QFont::Bold);
    heading->setFont(font);
    m_upper->addRow(MakeIconLabel(m_filePixmap), heading);

    const int status = m_importer->GetStatus(m_current);
    std::vector<QString> problems;
    // This status is compared as a whole, while the others are bits that can occur together: a
    // sheet without a quantity column and without a station or location column gets both messages.
    if (status == Importer::NO_QUANTITIES) {
        problems.push_back(tr("No quantities found"));
    } else {
        if ((status & Importer::NO_QUANTITY_COLUMN) != 0) {
            problems.push_back(tr("Specify at least one quantity column"));
        }
        if ((status & Importer::NO_STATION_OR_LOCATION_COLUMN) != 0) {
            problems.push_back(tr("Specify station or location column"));
        }
        if ((status & Importer::NEGATIVE_QUANTITIES) != 0) {
            problems.push_back(tr("Negative quantities found"));
        }
        if ((status & Importer::UNIT_MISMATCH) != 0) {
            problems.push_back(tr("Some materials have the same name, but different units"));
        }
    }
    for (const QString& problem : problems) {
        m_upper->addRow(MakeIconLabel(m_criticalPixmap), MakePlainLabel(problem));
    }
    // Rows of named areas take the whole area or a length: a single station would name no
    // range, so the column the user typed Station in is not read.
    if (m_importer->IsStationColumnUnused(m_current)) {
        m_upper->addRow(MakeIconLabel(m_informationPixmap),
                        MakePlainLabel(tr("The rows are read as areas: the station column is not used")));
    }
    ColorPreview();
    UpdateSummary();
}

void ExcelQuantityImportPage::ColorPreview()
{
    const QSignalBlocker blocker(m_table);
    const Importer::Settings& settings = m_importer->GetSettings(m_current);
    // One type per table column, looked up once here rather than for each cell. A column without
    // an entry stays ignored.
    std::vector<ColumnType> types(m_previewColumns.size(), ColumnType::IGNORE);
    for (std::size_t column = 0; column < m_previewColumns.size(); ++column) {
        const auto it = settings.columnTypes.find(m_previewColumns[column]);
        if (it != settings.columnTypes.end()) {
            types[column] = it->second;
        }
    }
    // The cells with values, as the importer gives roles; only those whose colour changes
    // are set: a setting moves a few rows or columns of a sheet of many thousand cells.
    if (m_shownRoles.size() != m_previewCells.size()) {
        m_shownRoles.assign(m_previewCells.size(), kRoleUnknown);
    }
    for (std::size_t i = 0; i < m_previewCells.size(); ++i) {
        const PreviewCell& cell = m_previewCells[i];
        // The roles depend on the sheet's row number, so the table row is translated back: minus 1
        // for the type row, then through m_previewRows. Table row 2 with sheet rows 1, 4 and 9 is
        // sheet row 4.
        const std::optional<CellRole> role = Importer::GetCellRole(
            settings, types[std::size_t(cell.tableColumn)], m_previewRows[std::size_t(cell.tableRow - 1)]);
        const int shown = role ? static_cast<int>(*role) : kRoleNone;
        if (m_shownRoles[i] != shown) {
            m_shownRoles[i] = static_cast<signed char>(shown);
            m_table->SetBackground(cell.tableRow, cell.tableColumn,
                                   QBrush(role ? GetRoleColor(*role) : QColor(Qt::white)));
        }
    }
    for (std::size_t column = 0; column < types.size(); ++column) {
        m_table->SetBackground(0, int(column), QBrush(GetTypeColor(static_cast<int>(types[column]))));
    }
}

// Counts checked sheets alone, as isComplete does, so a message stands here exactly when Next is
// not available. A problem goes before the empty selection, and the form stays empty when all is
// ready. An empty list reads as no sheets selected.
void ExcelQuantityImportPage::UpdateSummary()
{
    ClearForm(*m_lower);
    bool anyChecked = false;
    bool problems = false;
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem& item = *m_list->item(row);
        if (item.checkState() == Qt::Checked) {
            anyChecked = true;
            problems = problems || m_importer->GetStatus(GetSheet(item)) != Importer::READY;
        }
    }
    if (problems) {
        m_lower->addRow(MakeIconLabel(m_criticalPixmap), MakePlainLabel(tr("One of the selected sheets has problems")));
    } else if (!anyChecked) {
        m_lower->addRow(MakeIconLabel(m_criticalPixmap), MakePlainLabel(tr("No sheets are selected")));
    }
}

}  // namespace mw::gui

/*
 * Lists the findings of a project analysis in a sortable table that can be filtered by severity,
 * shown in the active view and exported to Excel. Analyze collects the messages and hands them to
 * ShowMessages, which turns each into a row. From then on the rows are the only store: counting,
 * filtering, showing and exporting all read the item data back. Severity is therefore kept as a
 * number under Qt::UserRole, and the object as a value that can be resolved later. Update drops
 * the rows once the current project is not the one they were made for.
 */
#include "gui/panels/panes/MessageWidget.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "domain/core/Message.h"
#include "domain/locations/HaulChecker.h"
#include "domain/project/Project.h"
#include "domain/project/ProjectAnalysis.h"
#include "gui/foundation/ActionCommand.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/ExcelFileDialog.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/HaulStatusTranslator.h"
#include "gui/foundation/Icons.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/MainWindowServices.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/ValueText.h"
#include "gui/tables/ExcelExport.h"
#include "gui/tables/ItemDelegate.h"
#include "gui/tables/ItemViewStateManager.h"
#include "gui/views/View.h"
#include "gui/widgets/ProgressDialog.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

// Codes from 1018 to 1032 carry a haul status: subtracting the base of 1017 gives the values 1 to
// 15, so 1020 stands for status 3.
constexpr int kFirstHaulStatusCode = 1018;
constexpr int kLastHaulStatusCode = 1032;
constexpr int kHaulStatusBase = 1017;

// Reads the display role through the virtual data(), so a text set with SetShownText is returned
// where there is one. Sorting and export both use it and agree with the screen.
QString GetObjectText(const QTreeWidgetItem& item)
{
    return ToString(item.data(MessageWidget::ObjectColumn, Qt::DisplayRole));
}

/// A row of the table. The object column sorts by the objects' names; the others by their
/// values, as a tree widget does.
class MessageItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    /// What the object column shows instead of the object's name: the name with the other
    /// objects the finding names. The column's value stays the object.
    void SetShownText(const QString& text) { m_shownText = text; }

    // Only the display role is replaced. The edit role still returns the object, which ShowInView
    // needs.
    QVariant data(int column, int role) const override
    {
        if (column == MessageWidget::ObjectColumn && role == Qt::DisplayRole && !m_shownText.isEmpty()) {
            return m_shownText;
        }
        return QTreeWidgetItem::data(column, role);
    }

    bool operator<(const QTreeWidgetItem& other) const override
    {
        // An item outside a tree has no sort column and is compared by the base class.
        const QTreeWidget* tree = treeWidget();
        if (tree != nullptr && tree->sortColumn() == MessageWidget::ObjectColumn) {
            // Texts only: the collator keeps no object names between sorts.
            static const Collator collator;
            const int order = collator.Compare(GetObjectText(*this), GetObjectText(other));
            if (order != 0) {
                return order < 0;
            }
            // Rows with the same text are ordered by their number, so findings on one object stay
            // in the order of the analysis.
            return data(MessageWidget::NumberColumn, Qt::EditRole).toInt() <
                   other.data(MessageWidget::NumberColumn, Qt::EditRole).toInt();
        }
        return QTreeWidgetItem::operator<(other);
    }

private:
    // Empty for a finding without further objects; the column then shows the object's own name.
    QString m_shownText;
};

}  // namespace

MessageWidget::MessageWidget(QWidget* parent)
    : KernelWidgetBase<QWidget>(parent),
      m_tree(new QTreeWidget(this)),
      m_warningIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning)),
      m_infoIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_analyzeAction = toolBar->addAction(MakeIcon(QStringLiteral("error_checking.png")), tr("Analyze"));
    toolBar->addSeparator();
    m_warningsAction = toolBar->addAction(m_warningIcon, QString());
    toolBar->addSeparator();
    m_infosAction = toolBar->addAction(m_infoIcon, QString());
    toolBar->addSeparator();
    m_showInViewAction = toolBar->addAction(MakeIcon(QStringLiteral("show_in_view.png")), tr("Show in view"));
    toolBar->addSeparator();
    QAction* exportAction = toolBar->addAction(MakeIcon(QStringLiteral("excel_exports.png")), tr("Export to Excel"));
    m_warningsAction->setCheckable(true);
    m_infosAction->setCheckable(true);
    const Preferences& preferences = GetPreferences();
    // Set before the toggled signals are connected, so taking over the saved choice neither saves
    // the preferences again nor filters a table that is still empty.
    m_warningsAction->setChecked(preferences.showWarnings);
    m_infosAction->setChecked(preferences.showInfos);
    layout->addWidget(toolBar);

    m_tree->setHeaderLabels({tr("#"), tr("Severity"), tr("Code"), tr("Description"), tr("Object")});
    m_tree->setSortingEnabled(true);
    // The number column is the initial order and matches the order in which ShowMessages numbers
    // the findings.
    m_tree->sortByColumn(NumberColumn, Qt::AscendingOrder);
    m_tree->setUniformRowHeights(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setItemDelegate(new ItemDelegate(m_tree));
    // One width for each column, in the order of the header labels.
    const int widths[ColumnCount] = {10, 50, 50, 500, 100};
    for (int column = 0; column < ColumnCount; ++column) {
        m_tree->setColumnWidth(column, widths[column]);
    }
    layout->addWidget(m_tree);
    m_stateManager = new ItemViewStateManager(m_tree, QStringLiteral("MessageWidget"), this);
    // Comes after the default widths and sort order, which would otherwise overwrite what is
    // restored here.
    m_stateManager->Restore();

    ConnectCommand(m_analyzeAction, this, [this] { Analyze(); });
    // The choice is saved at once and then applied to the rows at hand; no new analysis is needed
    // and the counts stay the same.
    connect(m_warningsAction, &QAction::toggled, this, [this](bool on) {
        GetPreferences().showWarnings = on;
        GetPreferences().Save();
        FilterMessages();
    });
    connect(m_infosAction, &QAction::toggled, this, [this](bool on) {
        GetPreferences().showInfos = on;
        GetPreferences().Save();
        FilterMessages();
    });
    ConnectCommand(m_showInViewAction, this, [this] { ShowInView(); });
    // A double click does not come from an action, so it is wrapped in RunCommand here, where
    // ConnectCommand serves the buttons.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { RunCommand([this] { ShowInView(); }); });
    ConnectCommand(exportAction, this, [this] { ExportToExcel(); });
    // The two count buttons were made without text; with no rows yet they get their labels with 0.
    UpdateCounts();
}

QSize MessageWidget::sizeHint() const
{
    // Room for a few findings, so that the pane opens at a height that shows some.
    return {fontMetrics().averageCharWidth() * 60, fontMetrics().lineSpacing() * 8};
}

// Rows are dropped only when the project has changed, so an ordinary update keeps the findings of
// the last analysis even if the model was edited since. m_project is only compared here, never
// dereferenced.
void MessageWidget::Update()
{
    setEnabled(GetProject() != nullptr);
    if (GetProject() != m_project && m_tree->topLevelItemCount() > 0) {
        ShowMessages({});
    }
}

void MessageWidget::Analyze()
{
    // The dialog handles events while the analysis runs, so the command can arrive again before
    // the first call has returned; the second call ends here.
    if (m_analyzing) {
        return;
    }
    // Resets the flag on every way out, including the early return on cancel and an exception that
    // passes through.
    const QScopedValueRollback<bool> analyzing(m_analyzing, true);

    // Stays empty when there is no project, and showing it then clears the table.
    std::vector<domain::Message> messages;
    if (const domain::Project* project = GetProject()) {
        // The analysis reads values the model computes on first use, so it stays on this
        // thread while the dialog takes its events between the tasks.
        ProgressDialog dialog(tr("Analyzing..."), this);
        try {
            // `poll` is passed on to the analysis, which lets the dialog take its events and gives
            // a cancel the chance to end the work by an exception.
            dialog.RunHere([&](const std::function<void()>& poll) { messages = domain::MakeMessages(*project, poll); });
        } catch (const utils::UserCancelledException&) {
            // Returning before ShowMessages keeps the findings of the previous analysis in the
            // table.
            return;
        }
    }
    ShowMessages(std::move(messages));
}

// Replaces all rows. The list is taken by value because it is sorted here, and the numbers in the
// first column follow that order. An empty list clears the table and sets the counts to 0.
void MessageWidget::ShowMessages(std::vector<domain::Message> messages)
{
    std::sort(messages.begin(), messages.end());
    // Remembers whose findings these are, for the comparison in Update.
    m_project = GetProject();
    // Stored while the old rows still exist, and restored after the new ones are in and sorted.
    m_stateManager->Store();
    m_tree->clear();
    // Filled unsorted and sorted once: each insertion into a sorted tree would sort again.
    m_tree->setSortingEnabled(false);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(messages.size()));
    for (const domain::Message& message : messages) {
        const domain::Message::Severity severity = message.GetSeverity();
        // The rest of the class knows two severities only: UpdateCounts, for example, counts
        // everything that is not a warning as an info.
        ASSERT_MSG(severity == domain::Message::WARNING || severity == domain::Message::INFO, "false");
        auto* item = new MessageItem();
        // The item is appended at the end of the pass, so the size is still the number of rows
        // before it and the first finding gets 1.
        item->setData(NumberColumn, Qt::EditRole, static_cast<int>(items.size()) + 1);
        item->setData(SeverityColumn, Qt::DecorationRole,
                      severity == domain::Message::WARNING ? m_warningIcon : m_infoIcon);
        // The icon is for the eye only; this number is what counting, filtering and export read.
        item->setData(SeverityColumn, Qt::UserRole, static_cast<int>(severity));
        item->setData(CodeColumn, Qt::EditRole, message.GetCode());
        // Empty for a code without a text; the row is still listed with its code.
        item->setData(DescriptionColumn, Qt::DisplayRole, GetMessageText(message.GetCode()));
        const domain::Object& object = message.GetObject();
        QVariant reference = MakeObjectItemVariant(&object);
        // The name shown stays with the row should the object be removed later.
        auto objectItem = reference.value<ObjectItem>();
        objectItem.text = QString::fromStdString(object.GetName());
        // A finding on "Pit" that also names "Road" and "Dump" is shown as "Pit (Road, Dump)".
        if (!message.GetDetails().empty()) {
            QStringList details;
            for (const domain::Object* detail : message.GetDetails()) {
                details.append(QString::fromStdString(detail->GetName()));
            }
            item->SetShownText(tr("%1 (%2)").arg(objectItem.text, details.join(QStringLiteral(", "))));
        }
        item->setData(ObjectColumn, Qt::EditRole, QVariant::fromValue(objectItem));
        // Has to come after the shown text and the object are set, since it copies what the column
        // displays. The tooltip then gives the full text where the column is too narrow for it.
        item->setData(ObjectColumn, Qt::ToolTipRole, item->data(ObjectColumn, Qt::DisplayRole));
        items.append(item);
    }
    m_tree->addTopLevelItems(items);
    m_tree->setSortingEnabled(true);
    m_stateManager->Restore();
    UpdateCounts();
    // Hiding works only for items that are in a tree, so the filter runs after the rows were
    // added. New rows start out visible and would ignore the two buttons without this call.
    FilterMessages();
}

// Counts from the rows and not from the messages, so it also works before the first analysis.
// Hidden rows are included: the labels tell how many findings there are, not how many are shown.
void MessageWidget::UpdateCounts()
{
    m_warnings = 0;
    m_infos = 0;
    for (int row = 0; row < m_tree->topLevelItemCount(); ++row) {
        const int severity = m_tree->topLevelItem(row)->data(SeverityColumn, Qt::UserRole).toInt();
        ++(severity == domain::Message::WARNING ? m_warnings : m_infos);
    }
    m_warningsAction->setText(tr("%1 Warnings").arg(m_warnings));
    m_infosAction->setText(tr("%1 Messages").arg(m_infos));
    // The main window may not be available, in which case only the button labels are set.
    if (MainWindowServices* window = GetMainWindowServices()) {
        window->SetAnalysisCounts(m_warnings, m_infos);
    }
}

// Rows are hidden and not removed, so switching a button back on brings them back without a new
// analysis.
void MessageWidget::FilterMessages()
{
    const bool showWarnings = m_warningsAction->isChecked();
    const bool showInfos = m_infosAction->isChecked();
    for (int row = 0; row < m_tree->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_tree->topLevelItem(row);
        const int severity = item->data(SeverityColumn, Qt::UserRole).toInt();
        ASSERT_MSG(severity != 2, "false");
        item->setHidden((severity == domain::Message::WARNING && !showWarnings) ||
                        (severity == domain::Message::INFO && !showInfos));
    }
}

// Works on the current row and needs an active document view; if either is missing, nothing
// happens.
void MessageWidget::ShowInView()
{
    MainWindowServices* window = GetMainWindowServices();
    View* view = window != nullptr ? window->FindActiveDocumentView() : nullptr;
    QTreeWidgetItem* item = m_tree->currentItem();
    if (view == nullptr || item == nullptr) {
        return;
    }
    domain::Object* object = ToObject(item->data(ObjectColumn, Qt::EditRole));
    // The row keeps its text when its object is gone, so a visible row need not lead to an object.
    if (object == nullptr) {
        return;
    }
    // The view is activated and focused after the object is shown, so keyboard input goes there
    // and no longer to the table.
    view->ShowObjects({object});
    view->activateWindow();
    view->setFocus();
}

void MessageWidget::ExportToExcel()
{
    // baseName stops at the first dot: a document "site.v2.dat" suggests "site - Analysis.xlsx" in
    // the working directory.
    const QString baseName = QFileInfo(GetDocumentFileName()).baseName();
    const QString fileName = AskExcelFileName(this, tr("Export"), tr("%1/%2 - Analysis.xlsx").arg(GetWorkingDirectory(), baseName));
    // An empty name means that no file was chosen.
    if (fileName.isEmpty()) {
        return;
    }
    RunCommandBehindBarrier(tr("Unable to export Excel file"), [&] {
        // An exception while writing leaves the lambda before the next line, so a workbook that
        // failed to write is not opened.
        WriteWorkbook(fileName);
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
    });
}

// Copies the table into a sheet snapshot and writes that. The rows go out in their present sort
// order, and hidden ones are included, so the two filter buttons do not affect the export.
void MessageWidget::WriteWorkbook(const QString& fileName) const
{
    ExcelSheetSnapshot sheet;
    const int rows = m_tree->topLevelItemCount();
    // One row more than the findings, for the header: 10 findings in 5 columns take 55 cells.
    sheet.cells.reserve(static_cast<std::size_t>(rows + 1) * ColumnCount);
    // Returns a reference into the growing cell list. Each cell is filled in before the next one
    // is added, and the reservation above covers all of them, so the references stay valid.
    const auto add = [&sheet](int row, int column) -> ExcelSheetSnapshot::Cell& {
        ExcelSheetSnapshot::Cell& cell = sheet.cells.emplace_back();
        cell.row = static_cast<unsigned>(row);
        cell.column = static_cast<unsigned>(column);
        return cell;
    };
    for (int column = 0; column < ColumnCount; ++column) {
        ExcelSheetSnapshot::Cell& cell = add(0, column);
        cell.kind = ExcelSheetSnapshot::Kind::Text;
        cell.text = m_tree->headerItem()->text(column).toStdString();
        cell.hasFont = true;
        cell.bold = true;
        cell.centered = true;
    }
    const std::string warning = tr("Warning").toStdString();
    const std::string info = tr("Info").toStdString();
    for (int row = 0; row < rows; ++row) {
        const QTreeWidgetItem& item = *m_tree->topLevelItem(row);
        // Sheet row 0 holds the header, so finding 0 goes to row 1.
        ExcelSheetSnapshot::Cell& number = add(row + 1, NumberColumn);
        number.kind = ExcelSheetSnapshot::Kind::Number;
        number.number = item.data(NumberColumn, Qt::EditRole).toDouble();
        ExcelSheetSnapshot::Cell& severity = add(row + 1, SeverityColumn);
        severity.kind = ExcelSheetSnapshot::Kind::Text;
        // The table shows severity as an icon without text, so the export writes a word in its
        // place.
        severity.text = item.data(SeverityColumn, Qt::UserRole).toInt() == domain::Message::WARNING ? warning : info;
        ExcelSheetSnapshot::Cell& code = add(row + 1, CodeColumn);
        code.kind = ExcelSheetSnapshot::Kind::Number;
        code.number = item.data(CodeColumn, Qt::EditRole).toDouble();
        ExcelSheetSnapshot::Cell& description = add(row + 1, DescriptionColumn);
        description.kind = ExcelSheetSnapshot::Kind::Text;
        description.text = item.text(DescriptionColumn).toStdString();
        ExcelSheetSnapshot::Cell& object = add(row + 1, ObjectColumn);
        object.kind = ExcelSheetSnapshot::Kind::Text;
        // Includes the further objects in brackets, as on screen.
        object.text = GetObjectText(item).toStdString();
    }
    WriteExcelWorkbook(sheet, fileName);
}

QString MessageWidget::GetMessageText(int code)
{
    // The haul codes form one block and are translated elsewhere, so they are taken out before the
    // switch; the texts for all other codes are listed below.
    if (code >= kFirstHaulStatusCode && code <= kLastHaulStatusCode) {
        return HaulStatusTranslator::GetInstance().GetString(static_cast<domain::HaulStatus>(code - kHaulStatusBase));
    }
    switch (code) {
    case 1000:
        return tr("Task start station is outside its location centerline coordinates");
    case 1001:
        return tr("Task end station is outside its location centerline coordinates");
    case 1002:
        return tr("Circular soft dependency");
    case 1003:
        return tr("Task with quantities has no material");
    case 1004:
        return tr("Task with resources has no production rate");
    case 1005:
        return tr("Task start time is outside project time span");
    case 1006:
        return tr("Task finish time is outside project time span");
    case 1007:
        return tr("Task has empty quantity interval");
    case 1008:
        return tr("Task has unhauled mass");
    case 1009:
        return tr("Task has too much hauled mass");
    case 1010:
        return tr("Material has suitabilities from and to itself");
    case 1011:
        return tr("Intersection has zero length");
    case 1012:
        return tr("Task with quantities has no location");
    case 1014:
        return tr("Stockpiling coefficient is greater than 1");
    case 1015:
        return tr("Task constraint broken");
    case 1016:
        return tr("Resource constraint broken");
    case 1017:
        return tr("Task allocates more resources than resource constraint allows");
    case 2000:
        return tr("Object is unused");
    case 2001:
        return tr("Location has no centerline or polygon coordinates");
    case 2002:
        return tr("Project has unreachable locations");
    default:
        // Codes without a text, 1013 among them, give an empty description instead of an error.
        return QString();
    }
}

bool MessageWidget::IsPaneCommandEnabled(PaneCommand command) const
{
    // One row at a time is picked, and a finding can be neither deleted, copied nor renamed.
    return command == PaneCommand::Deselect && !m_tree->selectedItems().isEmpty();
}

void MessageWidget::RunPaneCommand(PaneCommand command)
{
    // The check admits Deselect alone, and only with a selection, so the command needs no further
    // distinction here; any other command does nothing.
    if (IsPaneCommandEnabled(command)) {
        m_tree->clearSelection();
    }
}

}  // namespace mw::gui

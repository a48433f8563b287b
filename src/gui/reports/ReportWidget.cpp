/*
 * Builds the form that edits one report definition and keeps form and report in step in both
 * directions. Update() copies the report into the widgets, rebuilding both trees, while m_updating
 * is set. The signal handlers go the other way: they turn an edit into a change of the report and
 * hand it to Apply(), which runs it in a transaction with an undo text and drops it while
 * m_updating is set, so that filling the form is not taken for editing. Tree items carry a
 * property path as their key, and this key is what links a row to the report's columns, groups,
 * intervals, functions and weights.
 */
#include "gui/reports/ReportWidget.h"

#include <algorithm>
#include <typeindex>
#include <unordered_set>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "domain/locations/ActualHaul.h"
#include "domain/locations/Haul.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/PropertyAccess.h"
#include "gui/foundation/PropertyConversion.h"
#include "gui/foundation/PropertyManager.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/services/Help.h"
#include "gui/tables/ItemDelegate.h"
#include "gui/tables/ItemViewStateManager.h"
#include "gui/widgets/PropertySelectionWidget.h"
#include "gui/widgets/TreeOrderWidget.h"
#include "presentation/reports/Report.h"
#include "utils/Exception.h"
#include "utils/ScopedValueRollback.h"

namespace mw::gui {

namespace {

using presentation::Report;

// The context is spelled out because this is a free function; it has to equal the one in the
// QT_TRANSLATE_NOOP marks below, or the undo texts of the check boxes would not be found.
QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::ReportWidget", text);
}

// The key sits in column 0, where FillColumns stores the property path of a report column. An item
// without such data gives an empty string.
QString KeyOf(const QTreeWidgetItem& item)
{
    return item.data(0, Qt::UserRole).toString();
}

/// The number a Function or Weight cell holds: the delegate writes a plain number, a cell
/// that was never edited may hold the option item.
int CellNumber(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<OptionItem>()) {
        return value.value<OptionItem>().value;
    }
    // An empty cell converts to 0, which stands for "(None)" in the Weight column.
    return value.toInt();
}

/// What a tree's selection and current item were, by key, to be put back after a rebuild.
struct TreeSelection {
    // Keys instead of item pointers, because a rebuild deletes the items.
    std::unordered_set<QString> selected;
    QString current;
    // Tells "no current item" from a current item whose key is empty.
    bool hasCurrent = false;

    // Has to run before the tree is cleared, since it reads the live items.
    static TreeSelection Take(const QTreeWidget& tree)
    {
        TreeSelection selection;
        for (const QTreeWidgetItem* item : tree.selectedItems()) {
            selection.selected.insert(KeyOf(*item));
        }
        if (const QTreeWidgetItem* current = tree.currentItem()) {
            selection.current = KeyOf(*current);
            selection.hasCurrent = true;
        }
        return selection;
    }

    // Walks the whole tree, nested items included. It only adds to the selection, so it expects a
    // freshly built tree; keys that are gone from the tree are skipped silently.
    void Restore(QTreeWidget& tree) const
    {
        for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
            const QString key = KeyOf(**it);
            if (selected.contains(key)) {
                (*it)->setSelected(true);
            }
            if (hasCurrent && key == current) {
                // NoUpdate moves the current item without touching the selection; the default
                // command would replace the selection that this loop is restoring.
                tree.setCurrentItem(*it, 0, QItemSelectionModel::NoUpdate);
            }
        }
    }
};

}  // namespace

// Builds the widgets first, then fills the subject list, then connects the signals, so that the
// filling triggers no handler. The closing Update() brings the widgets in line with the report
// pointer.
ReportWidget::ReportWidget(QWidget* parent, bool refreshAfterEdit)
    : KernelWidgetBase<QWidget>(parent), m_refreshAfterEdit(refreshAfterEdit)
{
    // The name is what the report stores, the text is what the user sees, and the position in this
    // table is the number the Interval cell holds: "WEEK" is 2, for example. Positions are never
    // written to the report, so entries may change places, but a changed name no longer matches
    // reports that store the old one.
    m_intervals = {{"HOUR", Tr("Hourly")},       {"DAY", Tr("Daily")},         {"WEEK", Tr("Weekly")},
                   {"MONTH", Tr("Monthly")},     {"QUARTER", Tr("Quarterly")}, {"HALFYEAR", Tr("Half-yearly")},
                   {"YEAR", Tr("Yearly")},       {"DECADE", Tr("Decennially")}};
    SetHelpTopic(*this, ViewsReports);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* form = new QFormLayout;
    m_nameEdit = new QLineEdit(this);
    m_subjectComboBox = new QComboBox(this);
    form->addRow(Tr("Name:"), m_nameEdit);
    form->addRow(Tr("Subject:"), m_subjectComboBox);
    layout->addLayout(form);

    m_propertySelection = new PropertySelectionWidget(
        ListBuilderWidget::Vertical | ListBuilderWidget::ResetButton | ListBuilderWidget::AvailableTree, this);
    layout->addWidget(m_propertySelection, 1);
    m_propertiesState = new ItemViewStateManager(m_propertySelection->GetAvailableTree(),
                                                 QStringLiteral("ReportWidgetProperties"), this);

    layout->addWidget(new QLabel(Tr("Selected:"), this));
    m_columnsWidget = new TreeOrderWidget(this);
    QTreeWidget& tree = *m_columnsWidget->GetTreeWidget();
    // The labels and the widths below follow the order of the column constants. Name has to stay
    // column 0, because FillColumns stores the key under NameColumn and KeyOf reads it from column
    // 0.
    tree.setHeaderLabels({Tr("Name"), Tr("Group"), Tr("Interval"), Tr("Function"), Tr("Weight")});
    const int widths[] = {150, 50, 50, 100, 50};
    for (int column = 0; column < 5; ++column) {
        tree.setColumnWidth(column, widths[column]);
    }
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree.setRootIsDecorated(false);
    tree.setUniformRowHeights(true);
    layout->addWidget(m_columnsWidget);
    m_columnsState = new ItemViewStateManager(&tree, QStringLiteral("ReportWidgetColumns"), this);

    // No editor type is set for this delegate, unlike the two below: the Interval cells differ by
    // row, holding an OptionItem for dates and a string list for numbers.
    auto* intervalDelegate = new ItemDelegate(this);
    intervalDelegate->m_selectAll = false;
    tree.setItemDelegateForColumn(IntervalColumn, intervalDelegate);
    auto* functionDelegate = new ItemDelegate(this);
    functionDelegate->m_selectAll = false;
    functionDelegate->SetEditorType(qMetaTypeId<OptionItem>());
    // ItemChanged casts the cell's number straight to Report::Function and FillColumns casts it
    // back, so the option numbers have to agree with the enum's values.
    functionDelegate->SetOptions(PropertyManager::GetInstance().GetOptionStrings(typeid(Report::Function)));
    tree.setItemDelegateForColumn(FunctionColumn, functionDelegate);
    // Kept as a member because its options are the report's own columns, which FillColumns sets
    // anew on every rebuild.
    m_weightDelegate = new ItemDelegate(this);
    m_weightDelegate->m_selectAll = false;
    m_weightDelegate->SetEditorType(qMetaTypeId<OptionItem>());
    tree.setItemDelegateForColumn(WeightColumn, m_weightDelegate);

    auto* options = new QGroupBox(Tr("Options"), this);
    auto* optionsLayout = new QVBoxLayout(options);
    m_hierarchyCheckBox = new QCheckBox(Tr("Show hierarchy"), options);
    m_totalsCheckBox = new QCheckBox(Tr("Show grand totals"), options);
    m_summariesCheckBox = new QCheckBox(Tr("Show only summary rows"), options);
    m_crosstabCheckBox = new QCheckBox(Tr("Format as cross tabulation report"), options);
    for (QCheckBox* box : {m_hierarchyCheckBox, m_totalsCheckBox, m_summariesCheckBox, m_crosstabCheckBox}) {
        optionsLayout->addWidget(box);
    }
    layout->addWidget(options);
    layout->addStretch();

    std::vector<serialization::ClassIdType> subjects = {domain::Haul::GetStaticClassId(),
                                                        domain::Task::GetStaticClassId(),
                                                        domain::ActualHaul::GetStaticClassId()};
    const Collator collator;
    // Sorted by the displayed names, so the order depends on the language. The class id travels as
    // item data, and handlers and Update() go by that, not by the index.
    std::sort(subjects.begin(), subjects.end(), [&](const auto& a, const auto& b) {
        return collator.Compare(GetClassName(a, true), GetClassName(b, true)) < 0;
    });
    for (const serialization::ClassIdType& classId : subjects) {
        m_subjectComboBox->addItem(GetClassIcon(classId, true), GetClassName(classId, true), ToQUuid(classId));
    }

    connect(m_nameEdit, &QLineEdit::editingFinished, this, [this] {
        // Leaving the field, by click or Tab, ends its editing too: only a new text is a rename,
        // since a rename also turns the automatic name off.
        if (m_report == nullptr || m_nameEdit->text().toStdString() == m_report->GetName()) {
            return;
        }
        Apply(Tr("Change report name"), [this] { m_report->SetName(m_nameEdit->text().toStdString()); });
    });
    // Connected after the subjects were added, since adding the first item to an empty combo box
    // already moves its index from -1 to 0.
    connect(m_subjectComboBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        Apply(Tr("Change report subject area"), [this, index] {
            m_report->classId.Set(ToUuid(m_subjectComboBox->itemData(index).toUuid()));
        });
    });
    // New columns go to the end of the list in the order given. Capturing the paths by reference
    // is fine because Apply() runs the change before it returns.
    connect(m_propertySelection, &ListBuilderWidget::ItemAdded, this, [this](const QStringList& paths) {
        Apply(Tr("Change report columns"), [this, &paths] {
            Report::ColumnList columns = m_report->columns();
            for (const QString& path : paths) {
                columns.push_back(path.toStdString());
            }
            m_report->columns.Set(columns);
        });
    });
    connect(m_propertySelection, &ListBuilderWidget::ItemRemoved, this, [this] { RemoveSelectedColumns(); });
    connect(m_propertySelection, &ListBuilderWidget::ItemsReset, this,
            [this] { Apply(Tr("Reset report columns"), [this] { m_report->ClearColumns(); }); });
    // The report's column list is rebuilt from the rows in their new order, so each row's data has
    // to hold its property path.
    connect(m_columnsWidget, &OrderWidgetBase::OrderChanged, this, [this] {
        Apply(Tr("Change report column order"), [this] {
            Report::ColumnList columns;
            for (const ListWidgetAdapterItem& item : m_columnsWidget->GetItems()) {
                columns.push_back(item.data.toString().toStdString());
            }
            m_report->columns.Set(columns);
        });
    });
    // This signal also fires for changes made by code, which ItemChanged turns away through
    // m_updating. The barrier is needed here besides the one in Apply(), because ItemChanged reads
    // and converts cells before it gets there.
    connect(&tree, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) { RunBehindBarrier([&] { ItemChanged(item, column); }); });
    connect(&tree, &QTreeWidget::itemDoubleClicked, this, [this] { RemoveSelectedColumns(); });
    // Takes the option as a pointer to a member of Report, so one handler serves the four boxes.
    // The undo text stays an untranslated literal until the box is toggled, hence the
    // QT_TRANSLATE_NOOP marks at the calls.
    const auto connectOption = [this](QCheckBox* box, const char* undoText, auto property) {
        connect(box, &QCheckBox::toggled, this, [this, undoText, property](bool on) {
            Apply(Tr(undoText), [this, on, property] { (m_report->*property).Set(on); });
        });
    };
    connectOption(m_hierarchyCheckBox, QT_TRANSLATE_NOOP("mw::gui::ReportWidget", "Change report hierarchy option"),
                  &Report::useHierarchy);
    connectOption(m_totalsCheckBox, QT_TRANSLATE_NOOP("mw::gui::ReportWidget", "Change report totals option"),
                  &Report::grandTotals);
    connectOption(m_summariesCheckBox, QT_TRANSLATE_NOOP("mw::gui::ReportWidget", "Change report summaries option"),
                  &Report::onlySummaries);
    connectOption(m_crosstabCheckBox, QT_TRANSLATE_NOOP("mw::gui::ReportWidget", "Change report crosstab option"),
                  &Report::crosstab);
    Update();
}

// The trees are children of this widget and are deleted by the base class destructor, so they can
// still be read in this body.
ReportWidget::~ReportWidget()
{
    // The state managers write what the trees show now, not what they had before the last
    // rebuild.
    m_propertiesState->Store();
    m_columnsState->Store();
}

// Null is allowed and leaves the form empty and disabled. The report is not owned here and has to
// stay valid until another pointer is set, as the handlers dereference it.
void ReportWidget::SetReport(presentation::Report* report)
{
    m_report = report;
    Update();
}

// The way of every edit into the report. The change runs synchronously, so callers may capture
// locals by reference. If it throws, Commit() is not reached and no update is requested.
template <class Change>
void ReportWidget::Apply(const QString& undoText, Change&& change)
{
    if (m_updating || m_report == nullptr) {
        return;
    }
    RunBehindBarrier([&] {
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        change();
        transaction.Commit(undoText);
        // Without the flag no refresh is asked for here, and whatever depends on the edit, such as
        // the editors of a newly grouped column, waits for another call of Update().
        if (m_refreshAfterEdit) {
            RequestUpdate();
        }
    });
}

// Works on a copy of the column list and sets it once, so removing several rows is one change with
// one undo text. The selected items are read by key, and every occurrence of a key is dropped.
void ReportWidget::RemoveSelectedColumns()
{
    Apply(Tr("Change report columns"), [this] {
        Report::ColumnList columns = m_report->columns();
        for (const QTreeWidgetItem* item : m_columnsWidget->GetTreeWidget()->selectedItems()) {
            const std::string key = KeyOf(*item).toStdString();
            columns.erase(std::remove(columns.begin(), columns.end(), key), columns.end());
        }
        m_report->columns.Set(columns);
    });
}

// Carries an edited cell over to the report; the column decides which setting it is. The guards of
// Apply() are repeated because the code below uses the report and the item before Apply() is
// called.
void ReportWidget::ItemChanged(QTreeWidgetItem* item, int column)
{
    if (m_updating || m_report == nullptr || item == nullptr) {
        return;
    }
    const std::string key = KeyOf(*item).toStdString();
    QTreeWidget& tree = *m_columnsWidget->GetTreeWidget();
    switch (column) {
    case GroupColumn:
        // The group list is collected anew from all rows instead of adding or removing the one
        // key, so groups follow the row order and not the order of ticking: with rows A, B, C,
        // ticking C and then A gives A, C.
        Apply(Tr("Change report column groups"), [&] {
            Report::ColumnList groups;
            for (int row = 0; row < tree.topLevelItemCount(); ++row) {
                const QTreeWidgetItem& top = *tree.topLevelItem(row);
                if (top.checkState(GroupColumn) == Qt::Checked) {
                    groups.push_back(KeyOf(top).toStdString());
                }
            }
            m_report->groupBy.Set(groups);
        });
        return;
    case IntervalColumn: {
        const QVariant cell = item->data(IntervalColumn, Qt::EditRole);
        Report::IntervalList intervals;
        if (cell.metaType() == QMetaType::fromType<OptionItem>()) {
            const int position = cell.value<OptionItem>().value;
            // A position outside the interval table (a stored name it does not know)
            // writes nothing.
            if (position < -1 || position >= static_cast<int>(m_intervals.size())) {
                return;
            }
            // Position -1 means no interval and leaves the list empty, which FillColumns shows as
            // -1 again. Position 3 stores the name "MONTH".
            if (position != -1) {
                intervals.push_back(m_intervals[static_cast<std::size_t>(position)].name);
            }
        } else if (cell.metaType() == QMetaType::fromType<QStringList>()) {
            const QStringList entries = cell.toStringList();
            for (const QString& entry : entries) {
                bool ok = false;
                const double value = ToDouble(entry, QLocale(), &ok);
                if (ok) {
                    intervals.push_back(value);
                }
            }
            // The dots count only as the last of several entries and are stored as text behind the
            // numbers: "10", "abc", "20", "..." becomes 10, 20, "...", while a lone "..." leaves
            // the list empty.
            if (entries.size() > 1 && entries.back() == QStringLiteral("...")) {
                intervals.push_back(std::string("..."));
            }
        }
        Apply(Tr("Change report column intervals"), [&] { m_report->SetGroupInterval(key, intervals); });
        return;
    }
    case FunctionColumn: {
        const int function = CellNumber(item->data(FunctionColumn, Qt::EditRole));
        Apply(Tr("Change report column function"),
              [&] { m_report->SetAggregate(key, static_cast<Report::Function>(function)); });
        return;
    }
    case WeightColumn: {
        const int position = CellNumber(item->data(WeightColumn, Qt::EditRole));
        const Report::ColumnList& columns = m_report->columns();
        // A stale position past the columns writes nothing; -1 and 0 clear the weight.
        if (position > static_cast<int>(columns.size())) {
            return;
        }
        // Positions start at 1 because 0 is "(None)": position 2 means columns[1]. The name is
        // copied here, before the change to the report begins.
        const std::string weight = position >= 1 ? columns[static_cast<std::size_t>(position - 1)] : std::string();
        Apply(Tr("Change report column weight"), [&] { m_report->SetAggregateWeightColumn(key, weight); });
        return;
    }
    // Name cells are filled under m_updating and their items lack the editable flag, so a change
    // there is not expected to get this far.
    default: ASSERT(false);
    }
}

// Reads everything from the report and writes nothing to it, so it can be called at any time to
// discard what the widgets show.
void ReportWidget::Update()
{
    // Setting texts, indexes and check marks below emits the same signals as a user's edit; the
    // flag makes the handlers ignore them. The earlier value comes back on every way out, the
    // early return included.
    const utils::ScopedValueRollback updating(m_updating, true);
    QTreeWidget& tree = *m_columnsWidget->GetTreeWidget();
    if (m_report == nullptr) {
        setEnabled(false);
        m_nameEdit->clear();
        m_subjectComboBox->setCurrentIndex(-1);
        m_propertySelection->Clear();
        tree.clear();
        for (QCheckBox* box : {m_hierarchyCheckBox, m_totalsCheckBox, m_summariesCheckBox, m_crosstabCheckBox}) {
            box->setChecked(false);
        }
        return;
    }
    setEnabled(true);
    m_nameEdit->setText(QString::fromStdString(m_report->GetName()));
    const int subject = m_subjectComboBox->findData(ToQUuid(m_report->classId()));
    if (subject != -1) {
        m_subjectComboBox->setCurrentIndex(subject);
    }
    UpdatePropertyTree();
    UpdateColumnsTree();

    const Report::ColumnList& groups = m_report->groupBy();
    m_hierarchyCheckBox->setChecked(m_report->useHierarchy());
    // The boxes show the stored options even where they are disabled, so a change of groups alters
    // what can be clicked and not what is stored. With two groups, for example, totals and cross
    // tabulation are enabled and the hierarchy is disabled, which needs a task report without
    // groups.
    m_hierarchyCheckBox->setEnabled(m_report->classId() == domain::Task::GetStaticClassId() && groups.empty());
    m_totalsCheckBox->setChecked(m_report->grandTotals());
    m_totalsCheckBox->setEnabled(!groups.empty());
    m_summariesCheckBox->setChecked(m_report->onlySummaries());
    m_crosstabCheckBox->setChecked(m_report->crosstab());
    m_crosstabCheckBox->setEnabled(groups.size() == 2);
}

void ReportWidget::UpdatePropertyTree()
{
    QTreeWidget& tree = *m_propertySelection->GetAvailableTree();
    // Selection and view state have to be taken before SetAvailableProperties() refills the tree,
    // and are put back after it.
    const TreeSelection selection = TreeSelection::Take(tree);
    m_propertiesState->Store();
    m_propertySelection->SetAvailableProperties(m_report->classId());
    // Expanded before Restore(), so that a remembered state is applied over this default. An empty
    // tree has no first item.
    if (QTreeWidgetItem* first = tree.topLevelItem(0)) {
        first->setExpanded(true);
    }
    m_propertiesState->Restore();
    selection.Restore(tree);
}

// Follows the same order as UpdatePropertyTree: remember, rebuild, restore. The items are deleted
// by clear(), so nothing may hold on to them across this call.
void ReportWidget::UpdateColumnsTree()
{
    QTreeWidget& tree = *m_columnsWidget->GetTreeWidget();
    const TreeSelection selection = TreeSelection::Take(tree);
    m_columnsState->Store();
    tree.clear();
    FillColumns();
    m_columnsState->Restore();
    selection.Restore(tree);
}

// Adds one row per report column to a tree the caller has cleared. Which editors a row gets
// depends on the groups: a grouped column may get an interval, the others get a function, and an
// average also gets a weight. Without groups there are no editors at all.
void ReportWidget::FillColumns()
{
    QTreeWidget& tree = *m_columnsWidget->GetTreeWidget();
    const Report::ColumnList& columns = m_report->columns();
    const Report::ColumnList& groups = m_report->groupBy();
    // "(None)" takes position 0, which shifts the column at index i to position i + 1; ItemChanged
    // and the weight position below count the same way.
    QStringList weightTexts{Tr("(None)")};
    for (const std::string& column : columns) {
        weightTexts << GetPropertyPathText(QString::fromStdString(column));
    }
    m_weightDelegate->SetOptions(weightTexts);
    OptionItem::StringMap intervalTexts;
    for (std::size_t position = 0; position < m_intervals.size(); ++position) {
        intervalTexts[static_cast<qint32>(position)] = m_intervals[position].text;
    }
    const serialization::ClassIdType classId = m_report->classId();
    for (const std::string& column : columns) {
        const QString path = QString::fromStdString(column);
        auto* item = new QTreeWidgetItem;
        // Rows cannot be dropped onto each other, only between each other, which keeps the list
        // flat when it is reordered by dragging.
        item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
        item->setData(NameColumn, Qt::UserRole, path);
        item->setText(NameColumn, GetPropertyPathText(path));
        const bool grouped = std::find(groups.begin(), groups.end(), column) != groups.end();
        item->setCheckState(GroupColumn, grouped ? Qt::Checked : Qt::Unchecked);
        // The item has to be in the tree before openPersistentEditor() is called for it; from here
        // on the tree owns it.
        tree.addTopLevelItem(item);
        if (grouped) {
            const int type = GetPropertyMetaType(classId, path);
            const Report::IntervalList intervals = m_report->GetGroupInterval(column);
            if (type == qMetaTypeId<WorkDateItem>()) {
                OptionItem choice;
                choice.options = intervalTexts;
                choice.value = -1;
                if (!intervals.empty()) {
                    if (const std::string* name = std::get_if<std::string>(&intervals.front())) {
                        const auto found = std::find_if(m_intervals.begin(), m_intervals.end(),
                                                        [&](const Interval& entry) { return entry.name == *name; });
                        // A stored name missing from the table gives the position past its end, 8
                        // with the eight entries above. ItemChanged refuses to write that
                        // position, so the stored name is kept until the user picks another.
                        choice.value = static_cast<qint32>(found - m_intervals.begin());
                    }
                }
                item->setData(IntervalColumn, Qt::EditRole, QVariant::fromValue(choice));
                // Persistent editors open regardless of the item's flags, which do not include the
                // editable one, so a cell can be edited exactly where one is opened.
                tree.openPersistentEditor(item, IntervalColumn);
            } else if (type != 0 && IsNumericType(type)) {
                QStringList texts;
                for (const domain::Variant& value : intervals) {
                    // The list may mix numbers with the closing "..." text, so each entry is
                    // converted by its own type.
                    texts << ToString(ToVariant(value), QLocale(), {}, nullptr, QString());
                }
                item->setData(IntervalColumn, Qt::EditRole, texts);
                tree.openPersistentEditor(item, IntervalColumn);
            }
        } else if (!groups.empty()) {
            const Report::Function function = m_report->GetAggregate(column);
            item->setData(FunctionColumn, Qt::EditRole, static_cast<int>(function));
            tree.openPersistentEditor(item, FunctionColumn);
            // The weight is offered for averages only, so a row gets or loses its weight editor
            // when the tree is rebuilt after a change of function.
            if (function == Report::AVERAGE) {
                const std::string weight = m_report->GetAggregateWeightColumn(column);
                const auto found = weight.empty() ? columns.end() : std::find(columns.begin(), columns.end(), weight);
                // A weight in the third column is found at offset 2 and becomes position 3. No
                // weight, or one that is no longer among the columns, becomes 0 and shows as
                // "(None)".
                const int position = found != columns.end() ? static_cast<int>(found - columns.begin()) + 1 : 0;
                item->setData(WeightColumn, Qt::EditRole, position);
                tree.openPersistentEditor(item, WeightColumn);
            }
        }
    }
}

}  // namespace mw::gui

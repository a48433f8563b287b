/*
 * Fills a table with a row per task, keeps the split quantity and the percentage of a row in step,
 * and hands the percentages to the tasks on Ok. The original quantity is the fixed base: a row
 * whose base is not above 0 is locked and passed over. The constructor writes the cells with
 * m_updating set; later change reports of the table reach OnItemChanged, which works out the other
 * cell. The percentage cells are what accept reads, so an edited split quantity counts only
 * through the percentage derived from it.
 */
#include "gui/panels/tasks/SplitByPercentageDialog.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <vector>

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

#include "domain/core/Variant.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/tasks/TaskRun.h"
#include "gui/services/Help.h"
#include "gui/tables/TableWidget.h"

namespace mw::gui {

namespace {

enum Column { kTaskColumn, kQuantityColumn, kSplitQuantityColumn, kPercentageColumn };

QVariant MakeQuantity(double value, const std::string& unit)
{
    return ToVariant(domain::Variant(domain::Quantity(value, unit)));
}

// The value is a fraction of 1, not a number of percent: half the quantity is 0.5. The same
// fraction goes to SplitByPercentage without scaling.
NumberItem MakePercentage(double fraction)
{
    NumberItem item;
    item.value = fraction;
    item.type = 2;
    return item;
}

/// The number of a cell; none for a cell without one.
std::optional<double> GetNumber(const TableWidget& table, int row, int column)
{
    // A cell may hold a NumberItem, whose own value can be missing, or another variant that Qt
    // turns into a double if it can.
    const QVariant value = table.GetData(row, column);
    if (value.canConvert<NumberItem>()) {
        return value.value<NumberItem>().value;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

/// The row's quantity when it can be shared, that is greater than 0.
std::optional<double> GetShareableQuantity(const TableWidget& table, int row)
{
    // Missing, zero and negative quantities all give none. OnItemChanged relies on this before it
    // divides by the quantity.
    const std::optional<double> quantity = GetNumber(table, row, kQuantityColumn);
    return quantity && *quantity > 0.0 ? quantity : std::nullopt;
}

}  // namespace

SplitByPercentageDialog::SplitByPercentageDialog(const domain::TaskSet& tasks, QWidget* parent)
    : DialogBase<QDialog>(tr("Split Tasks by Percentage"), parent), m_table(new TableWidget(this))
{
    SetHelpTopic(*this, HelpTopic::HowToSplitAndMergeTasks);
    m_table->SetColumnCount(4);
    m_table->SetHorizontalHeaderLabels(
        {tr("Task"), tr("Original quantity"), tr("Split quantity"), tr("Split percentage")});
    connect(m_table, &TableWidget::ItemChanged, this, &SplitByPercentageDialog::OnItemChanged);

    const std::vector<const domain::Object*> sorted =
        SortObjectsByName(std::unordered_set<const domain::Object*>(tasks.begin(), tasks.end()));
    // The change signal is already connected here, so without the flag a cell written below could
    // be answered while its row is still half filled.
    m_updating = true;
    int row = 0;
    for (const domain::Object* object : sorted) {
        const auto& task = static_cast<const domain::Task&>(*object);
        const domain::Quantity quantity = task.get_quantity_u();
        m_table->SetObject(row, kTaskColumn, &task, Qt::UserRole);
        m_table->SetData(row, kTaskColumn, QString::fromStdString(task.GetName()));
        m_table->SetEditable(row, kTaskColumn, false);
        m_table->SetData(row, kQuantityColumn, ToVariant(domain::Variant(quantity)));
        m_table->SetEditable(row, kQuantityColumn, false);
        m_table->SetData(row, kSplitQuantityColumn, MakeQuantity(quantity.GetValue() * 0.5, quantity.GetUnit()));
        // Reads back the quantity cell, so that cell has to be written before this test.
        if (GetShareableQuantity(*m_table, row)) {
            m_table->SetItemData(row, kPercentageColumn, MakePercentage(0.5));
        } else {
            // No share of nothing: the row is shown, and splits nothing.
            m_table->SetData(row, kPercentageColumn, tr("N/A"));
            m_table->SetEditable(row, kSplitQuantityColumn, false);
            m_table->SetEditable(row, kPercentageColumn, false);
        }
        ++row;
    }
    m_updating = false;
    // Wide enough for the header texts as well, and the whole table shown without scrolling
    // sideways.
    m_table->resizeColumnsToContents();
    const QFontMetrics metrics(m_table->horizontalHeader()->font());
    int width = m_table->verticalHeader()->sizeHint().width() + 2 * m_table->frameWidth();
    for (int column = 0; column < m_table->GetColumnCount(); ++column) {
        const QString header = m_table->GetModel().headerData(column, Qt::Horizontal).toString();
        // 16 pixels are added to the header text: a header 90 wide needs 106, so a column fitted
        // to 70 grows to 106 and one of 120 stays.
        m_table->setColumnWidth(column, std::max(m_table->columnWidth(column), metrics.horizontalAdvance(header) + 16));
        width += m_table->columnWidth(column);
    }
    m_table->setMinimumWidth(width + m_table->verticalScrollBar()->sizeHint().width());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &SplitByPercentageDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SplitByPercentageDialog::reject);
}

void SplitByPercentageDialog::OnItemChanged(int row, int column)
{
    if (m_updating || (column != kSplitQuantityColumn && column != kPercentageColumn)) {
        return;
    }
    const std::optional<double> quantity = GetShareableQuantity(*m_table, row);
    if (!quantity) {
        return;
    }
    // Each column answers a write to the other once; the answer itself is not answered.
    m_updating = true;
    if (column == kPercentageColumn) {
        // With a quantity of 80, a percentage of 0.25 gives a split quantity of 20 in the unit of
        // the original. A cell without a number counts as 0.
        const double share = m_table->GetValue<NumberItem>(row, column, MakePercentage(0.0)).value.value_or(0.0);
        const QString unit = m_table->GetValue<NumberItem>(row, kQuantityColumn, NumberItem()).unit;
        m_table->SetData(row, kSplitQuantityColumn, MakeQuantity(share * *quantity, unit.toStdString()));
    } else {
        const double split = GetNumber(*m_table, row, kSplitQuantityColumn).value_or(0.0);
        // The reverse way: 20 of 80 gives 0.25. The quantity is above 0 here, since other rows
        // returned earlier.
        m_table->SetItemData(row, kPercentageColumn, MakePercentage(split / *quantity));
    }
    m_updating = false;
}

void SplitByPercentageDialog::accept()
{
    std::vector<std::pair<domain::Task*, double>> shares;
    for (int row = 0; row < m_table->GetRowCount(); ++row) {
        auto* task = domain::AsTask(ToObject(m_table->GetData(row, kTaskColumn, Qt::UserRole)));
        // Rows without a quantity to share carry text instead of a percentage and are left out, so
        // shares can be shorter than the table and its indexes are not row numbers.
        if (task == nullptr || !GetShareableQuantity(*m_table, row)) {
            continue;
        }
        const double share =
            m_table->GetValue<NumberItem>(row, kPercentageColumn, MakePercentage(0.0)).value.value_or(0.0);
        shares.emplace_back(task, share);
    }
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    RunTaskSteps(tr("Splitting tasks..."), this, shares.size(),
                 [&](std::size_t index) { shares[index].first->SplitByPercentage(shares[index].second); });
    // Reached only when RunTaskSteps returns; an exception from a step passes by both the commit
    // and the closing of the dialog.
    transaction.Commit(tr("Split quantities by percentage"));
    QDialog::accept();
}

}  // namespace mw::gui

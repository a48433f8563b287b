/*
 * Shows a task's actual records as table rows and writes edits back to the task as a whole list.
 * Update copies the records from the task into m_actuals and fills the cells; OnItemChanged and
 * OnDeletePressed alter that copy by row index and set it on the task inside a transaction. Row
 * indexes and m_actuals therefore have to match, with the row after the last record standing for a
 * new one.
 */
#include "gui/panels/tasks/ActualsWidget.h"

#include <algorithm>
#include <functional>
#include <set>

#include "domain/tasks/Task.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Global.h"
#include "gui/services/Help.h"

namespace mw::gui {

namespace {

// The order follows the header labels given to the base class.
enum Column : int { StartStation = 0, EndStation = 1, Amount = 2, StartTime = 3, FinishTime = 4 };

}  // namespace

ActualsWidget::ActualsWidget(domain::Task* task, QWidget* parent)
    : KernelTableWidget({tr("Start station"), tr("End station"), tr("Amount"), tr("Start time"), tr("Finish time")},
                        parent),
      m_task(task)
{
    SetHelpTopic(*this, ConceptsActualQuantities);
    m_newEntryRow = true;
    // The column delegates are made once: each SetColumnType makes a new one.
    SetColumnType(StartStation, QMetaType::Double);
    SetColumnType(EndStation, QMetaType::Double);
    SetColumnType(Amount, QMetaType::Double);
    SetColumnType(StartTime, qMetaTypeId<date::Date>());
    SetColumnType(FinishTime, qMetaTypeId<date::Date>());
}

void ActualsWidget::Update()
{
    const bool sumTask = m_task->IsSumTask();
    setEnabled(!sumTask);
    m_actuals = sumTask ? domain::TaskActualList() : m_task->GetActuals();
    for (int row = 0; row < static_cast<int>(m_actuals.size()); ++row) {
        const auto& [start, end, amount, startTime, finishTime] = m_actuals[static_cast<std::size_t>(row)];
        SetData(row, StartStation, start);
        SetData(row, EndStation, end);
        SetData(row, Amount, amount);
        SetItemData(row, StartTime, startTime);
        SetItemData(row, FinishTime, finishTime);
    }
}

void ActualsWidget::OnItemChanged(int row, int)
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    // Cells not filled in yet get fallbacks, so one entry is enough for a record: typing 100 as
    // the start in the new row gives 100 to 101 with amount 0 and default dates.
    const double start = GetValue<double>(row, StartStation, 0.0);
    domain::TaskActual record{start, GetValue<double>(row, EndStation, start + 1.0), GetValue<double>(row, Amount, 0.0),
                              GetValue<date::Date>(row, StartTime, date::Date()),
                              GetValue<date::Date>(row, FinishTime, date::Date())};
    if (row >= 0 && row < static_cast<int>(m_actuals.size())) {
        m_actuals[static_cast<std::size_t>(row)] = std::move(record);
    } else {
        // The new-entry row has index m_actuals.size(), so its first edit appends.
        m_actuals.push_back(std::move(record));
    }
    m_task->actuals.Set(m_actuals);
    transaction.Commit(tr("Edit actuals"));
}

void ActualsWidget::OnDeletePressed()
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    // A set, because several selected cells can share a row and each record may be erased only
    // once.
    std::set<int, std::greater<>> rows;
    for (const QModelIndex& index : GetSelectedIndexes()) {
        // The new-entry row has no record behind it and is passed over.
        if (index.row() < static_cast<int>(m_actuals.size())) {
            rows.insert(index.row());
        }
    }
    // Highest first, so that the lower rows keep their places.
    for (const int row : rows) {
        m_actuals.erase(m_actuals.begin() + row);
    }
    m_task->actuals.Set(m_actuals);
    transaction.Commit(tr("Delete actual"));
}

bool ActualsWidget::CanInsert() const
{
    return false;
}

}  // namespace mw::gui

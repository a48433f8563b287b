/*
 * Lets the user arrange the selected tasks and links each one to the next. The constructor fills
 * the list in the order from OrderTasks; accept reads the rows back, turns neighbours into links,
 * checks the whole chain for circles and only then creates the dependencies in one transaction.
 * MakeCircleRefusal runs after a failed check, to find the link to name. Closing the dialog is the
 * last step behind the barrier, so a failure before it leaves the dialog open.
 */
#include "gui/panels/tasks/ChainTasksDialog.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "domain/project/Project.h"
#include "domain/scheduling/TaskGraph.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/tasks/TaskRun.h"
#include "gui/schedule/GanttView.h"
#include "gui/widgets/ListOrderWidget.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

/// The tasks in the order that the view suggests: a Gantt view's rows from the top (a task
/// without a row counts as the first row), else by start time; ties keep their order.
std::vector<domain::Task*> OrderTasks(std::vector<domain::Task*> tasks, const View* view)
{
    // The cast also gives null for a null view, which then sorts by start time.
    if (const auto* gantt = dynamic_cast<const GanttView*>(view)) {
        std::unordered_map<const domain::Object*, std::size_t> rows;
        const std::vector<domain::Object*> objects = gantt->GetRowObjects();
        rows.reserve(objects.size());
        for (std::size_t row = 0; row < objects.size(); ++row) {
            // emplace keeps the first entry, so an object shown in several rows counts at its
            // topmost one.
            rows.emplace(objects[row], row);
        }
        const auto rowOf = [&](const domain::Task* task) {
            const auto found = rows.find(task);
            return found != rows.end() ? found->second : std::size_t{0};
        };
        // For tasks B, X, A with A in row 0, B in row 1 and X in none, the keys are 1, 0, 0 and
        // the result is X, A, B.
        std::stable_sort(tasks.begin(), tasks.end(),
                         [&](const domain::Task* a, const domain::Task* b) { return rowOf(a) < rowOf(b); });
    } else {
        std::stable_sort(tasks.begin(), tasks.end(), [](const domain::Task* a, const domain::Task* b) {
            return a->startTime() < b->startTime();
        });
    }
    return tasks;
}

}  // namespace

ChainTasksDialog::ChainTasksDialog(const ObjectSet& selection, QWidget* parent, View* view)
    : DialogBase<QDialog>(tr("Chain Tasks"), parent), m_orderWidget(new ListOrderWidget(this))
{
    std::vector<domain::Task*> tasks;
    for (domain::Object* object : selection) {
        if (domain::Task* task = domain::AsTask(object)) {
            tasks.push_back(task);
        }
    }
    const QIcon& icon = GetClassIcon(domain::Task::GetStaticClassId(), true);
    for (const domain::Task* task : OrderTasks(std::move(tasks), view)) {
        m_orderWidget->AddItem({QString::fromStdString(task->GetName()), MakeObjectItemVariant(task, -1), icon, {}});
    }

    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("Create dependencies to chain tasks in the following order:"), this);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    layout->addWidget(m_orderWidget);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &ChainTasksDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ChainTasksDialog::reject);
}

ChainTasksDialog::~ChainTasksDialog() = default;

void ChainTasksDialog::accept()
{
    const std::vector<ListWidgetAdapterItem> items = m_orderWidget->GetItems();
    std::vector<domain::HardLink> links;
    std::vector<domain::TaskGraph::LinkEnds> ends;
    // Written as i + 1 < size because size - 1 would wrap around for an empty list. Rows A, B, C
    // give the links A to B and B to C; fewer than two rows give none.
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        domain::Task* task1 = domain::AsTask(ToObject(items[i].data));
        domain::Task* task2 = domain::AsTask(ToObject(items[i + 1].data));
        ASSERT_MSG(task1 != nullptr, "task1");
        ASSERT_MSG(task2 != nullptr, "task2");
        links.push_back({task1, task2, domain::DependencyType::FinishStart, date::Seconds(0)});
        // The same pairs as in links, in the form the loop check takes.
        ends.emplace_back(task1, task2);
    }
    // Called from the button box's signal: a refusal or failure is shown here, and the
    // dialog stays open with nothing changed.
    RunBehindBarrier([&] {
        // The links are checked together because each may pass alone: with C to A in the project,
        // A to B and B to C pass singly but close a circle as a pair. front() needs the test for
        // empty before it.
        if (!links.empty() && !domain::CanAddDependencies(links.front().predecessor->GetProject(), ends)) {
            MW_THROW(Exception(MakeCircleRefusal(links)));
        }
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        // The whole chain passed the loop check, so each batch does too; batches give the
        // progress something to count and the cancel a place to act.
        constexpr std::size_t kBatch = 64;
        std::vector<domain::HardLink> batch;
        RunTaskSteps(tr("Chaining tasks..."), this, links.size(), [&](std::size_t index) {
            // With 150 links the batches are made at indexes 63, 127 and 149, holding 64, 64 and
            // 22; the test for the last index keeps the remainder from being dropped.
            batch.push_back(links[index]);
            if (batch.size() == kBatch || index + 1 == links.size()) {
                domain::CreateHardDependencies(batch);
                batch.clear();
            }
        });
        transaction.Commit(tr("Chain tasks"));
        QDialog::accept();
    });
}

// Needs at least one link, for front(). With C to A in the project, A to B passes and is added;
// then B to C fails, since C now reaches B through A, and this is the pair named.
QString ChainTasksDialog::MakeCircleRefusal(const std::vector<domain::HardLink>& links) const
{
    // Only a refused chain is searched, link by link with those before it taken as made.
    domain::LinkReachability reach(links.front().predecessor->GetProject());
    for (const domain::HardLink& link : links) {
        reach.SetPredecessor(*link.predecessor);
        if (!reach.CanLink(*link.successor)) {
            return tr("A link from \"%1\" to \"%2\" would close a circle of dependencies, so no tasks were "
                      "chained. Change their order or leave one of them out.")
                .arg(QString::fromStdString(link.predecessor->GetName()),
                     QString::fromStdString(link.successor->GetName()));
        }
        reach.AddLink(*link.predecessor, *link.successor);
    }
    return tr("The chain would close a circle of dependencies, so no tasks were chained.");
}

}  // namespace mw::gui

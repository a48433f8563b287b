#include "haulcalc/Model.h"

#include <exception>
#include <unordered_set>

#include "haulcalc/ModelTask.h"
#include "haulcalc/SimplexRunner.h"
#include "utils/Exception.h"

namespace mw::haulcalc {

Model::Model() = default;

Model::~Model()
{
    // Facilities and fills first: the hauls go with their sources.
    m_facilities.clear();
    m_fills.clear();
    m_cuts.clear();
}

Cut& Model::AddCut(const domain::Material& material, int rows, int firstTimeSlot, int timeSlotCount)
{
    return *m_cuts.emplace_back(std::make_unique<Cut>(material, rows, firstTimeSlot, timeSlotCount));
}

Fill& Model::AddFill(const domain::Material& material, int rows, int firstTimeSlot, int timeSlotCount)
{
    return *m_fills.emplace_back(std::make_unique<Fill>(material, rows, firstTimeSlot, timeSlotCount));
}

Facility& Model::AddFacility(const domain::Material& material, int firstTimeSlot, int timeSlotCount)
{
    return *m_facilities.emplace_back(std::make_unique<Facility>(material, firstTimeSlot, timeSlotCount));
}

std::vector<Task*> Model::GetTasks(std::optional<int> closure) const
{
    std::vector<Task*> tasks;
    tasks.reserve(m_cuts.size() + m_fills.size() + m_facilities.size());
    auto add = [&](Task* task) {
        if (!closure || task->GetClosure() == closure) {
            tasks.push_back(task);
        }
    };
    for (const auto& cut : m_cuts) {
        add(cut.get());
    }
    for (const auto& fill : m_fills) {
        add(fill.get());
    }
    for (const auto& facility : m_facilities) {
        add(facility.get());
    }
    return tasks;
}

void Model::CheckCancel() const
{
    if (m_cancel && m_cancel->load()) {
        MW_THROW(utils::UserCancelledException());
    }
}

void Model::MakeConstraints()
{
    for (Task* task : GetTasks()) {
        task->MakeConstraints();
    }
}

void Model::FindClosures()
{
    m_closureCount = 0;
    for (Task* p : GetTasks()) {
        if (p->GetClosure() || (p->GetOutgoingHauls().empty() && p->GetIncomingHauls().empty())) {
            continue;
        }
        std::vector<Task*> work{p};
        std::unordered_set<Task*> queued{p};
        while (!work.empty()) {
            Task* q = work.back();
            work.pop_back();
            ASSERT_MSG(!q->GetClosure(), "!p->GetClosure()");
            q->SetClosure(m_closureCount);
            auto visit = [&](Task& other) {
                if (!other.GetClosure() && queued.insert(&other).second) {
                    work.push_back(&other);
                }
            };
            for (const auto& haul : q->GetOutgoingHauls()) {
                visit(haul->GetDestination());
            }
            for (Haul* haul : q->GetIncomingHauls()) {
                visit(haul->GetSource());
            }
        }
        ++m_closureCount;
    }
}

std::vector<const Haul*> Model::Solve(const std::atomic<bool>* cancel)
{
    m_cancel = cancel;
    CheckCancel();
    MakeConstraints();
    CheckCancel();
    FindClosures();
    CheckCancel();

    std::vector<const Haul*> result;
    // An exception must not leave the parallel region: the first one is kept and raised
    // after the join, the other workers skip what is left.
    std::exception_ptr failure;
    std::atomic<bool> failed{false};
    const int count = m_closureCount;
#pragma omp parallel for schedule(static)
    for (int index = 0; index < count; ++index) {
        if ((m_cancel && m_cancel->load()) || failed.load()) {
            continue;
        }
        try {
            SimplexRunner runner(GetTasks(index));
            std::vector<const Haul*> hauls = runner.Run();
#pragma omp critical(mw_haulcalc_result)
            result.insert(result.end(), hauls.begin(), hauls.end());
        } catch (...) {
#pragma omp critical(mw_haulcalc_failure)
            {
                if (!failure) {
                    failure = std::current_exception();
                }
            }
            failed = true;
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    CheckCancel();
    return result;
}

double Model::GetObjective() const
{
    double objective = 0;
    for (Task* task : GetTasks()) {
        for (const auto& haul : task->GetOutgoingHauls()) {
            objective += haul->GetCostCoefficient() * haul->GetAmount();
        }
    }
    return objective;
}

void Model::Reset()
{
    const std::vector<Task*> tasks = GetTasks();
    // Every maximum first: fills and facilities read hauls that their sources own.
    for (Task* task : tasks) {
        task->UpdateMaximums();
    }
    for (Task* task : tasks) {
        task->Reset();
    }
    m_closureCount = 0;
}

}  // namespace mw::haulcalc

#include "haulcalc/HaulCalculator.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <unordered_set>

#include <omp.h>

#include "date/Calendar.h"
#include "domain/locations/Haul.h"
#include "domain/locations/HaulChecker.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/QuantityIntervalMap.h"
#include "domain/tasks/Task.h"
#include "haulcalc/Exception.h"
#include "haulcalc/Model.h"
#include "haulcalc/ModelTask.h"
#include "haulcalc/ParallelFor.h"
#include "haulcalc/RouterCache.h"
#include "utils/Exception.h"
#include "utils/Memory.h"
#include "utils/Numeric.h"
#include "utils/Progress.h"

namespace mw::haulcalc {

namespace {

using domain::MassUsage;

bool IsZero(double value)
{
    return utils::AreEqual(value, 0.0, 1e-9, 1e-9);
}

/// The zero-based position of the date among the slot boundaries.
int GetTimeSlot(const date::Date& date, const std::vector<date::Date>& dates)
{
    auto it = std::lower_bound(dates.begin(), dates.end(), date);
    if (it == dates.end() || !(*it == date)) {
        MW_THROW(std::runtime_error("Unknown timeslot"));
    }
    return static_cast<int>(it - dates.begin());
}

MassUsage GetMassUsage(const domain::Material& material)
{
    return material.GetMassUsage();
}

/// The refinings kept for a source, ordered by the refined material's object id so that
/// the column order does not depend on hash order.
std::vector<const domain::Material*> GetRefinedMaterials(const domain::Material& facility,
                                                         const domain::Material& source)
{
    std::vector<const domain::Material*> refined;
    for (const auto& [material, coefficient] : facility.GetRefinings(source)) {
        refined.push_back(material);
    }
    std::sort(refined.begin(), refined.end(), [](const domain::Material* a, const domain::Material* b) {
        return a->GetObjectId() < b->GetObjectId();
    });
    return refined;
}

/// A progress level over work that the OpenMP team shares. Levels belong to a thread, so the
/// thread that opened it reports what the whole team has done whenever it finishes a unit.
class TeamProgress {
public:
    explicit TeamProgress(std::size_t total) : m_scope(total), m_reporter(std::this_thread::get_id()) {}

    /// One unit done, on any thread of the team.
    void Done()
    {
        const std::size_t done = ++m_done;
        if (std::this_thread::get_id() == m_reporter && done > m_reported) {
            m_scope.Advance(done - m_reported);
            m_reported = done;
        }
    }

private:
    utils::ProgressScope m_scope;
    std::thread::id m_reporter;
    std::atomic<std::size_t> m_done{0};
    /// Read and written by the reporter alone.
    std::size_t m_reported = 0;
};

/// One step of progress per closure solved, reported by the thread that owns the level while
/// the closures are solved on a thread of their own (a closure can hold a thread of the team
/// for as long as the whole solve takes); busy while exactly one closure is being solved.
class ClosureProgress {
public:
    explicit ClosureProgress(std::size_t closures) : m_scope(closures) {}

    /// A closure's solve starts or ends, on any thread.
    void Started() { Change(1, 0); }
    void Solved() { Change(-1, 1); }

    /// Runs `solve` on a new thread with this thread's team size and reports until it ends;
    /// raises what `solve` raised.
    void Run(const std::function<void()>& solve)
    {
        const int threads = omp_get_max_threads();
        std::exception_ptr failure;
        std::thread solver([&] {
            omp_set_num_threads(threads);
            try {
                solve();
            } catch (...) {
                failure = std::current_exception();
            }
            {
                const std::lock_guard lock(m_mutex);
                m_finished = true;
                // A closure that failed never ends its solve.
                if (m_inFlight == 1) {
                    utils::ReportBusy(false);
                }
            }
            m_changed.notify_all();
        });
        // The solver ends on its own; whatever the reports do, it is waited for.
        struct Join {
            std::thread& thread;
            ~Join()
            {
                if (thread.joinable()) {
                    thread.join();
                }
            }
        } join{solver};
        ReportSolved();
        join.thread.join();
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

private:
    void Change(int inFlight, std::size_t solved)
    {
        {
            const std::lock_guard lock(m_mutex);
            const bool wasBusy = m_inFlight == 1;
            m_inFlight += inFlight;
            m_solved += solved;
            // Under the lock, so that the observers hear the changes in their order.
            if ((m_inFlight == 1) != wasBusy) {
                utils::ReportBusy(!wasBusy);
            }
        }
        m_changed.notify_all();
    }

    /// One report per closure solved, so that every closure moves the bar, until the end.
    void ReportSolved()
    {
        std::size_t reported = 0;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] { return m_finished || m_solved != reported; });
            const std::size_t solved = m_solved;
            const bool finished = m_finished;
            lock.unlock();
            for (; reported < solved; ++reported) {
                m_scope.Advance();
            }
            if (finished) {
                return;
            }
            lock.lock();
        }
    }

    utils::ProgressScope m_scope;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_inFlight = 0;
    std::size_t m_solved = 0;
    bool m_finished = false;
};

}  // namespace

std::vector<const domain::Material*> GetSuitableFacilityOutputs(const domain::Material& facility,
                                                                const domain::Material& destination)
{
    std::vector<const domain::Material*> outputs;
    for (const domain::Material* output : domain::GetFacilityOutputs(facility)) {
        if (domain::IsSuitable(*output, destination, false)) {
            outputs.push_back(output);
        }
    }
    return outputs;
}

void SetManualHauledAmounts(const domain::Task& task, domain::ChunkVector& chunks)
{
    const domain::Material* material = task.GetMaterial();
    const MassUsage usage = material != nullptr ? material->GetMassUsage() : MassUsage::None;
    std::vector<std::pair<const domain::Haul*, bool>> hauls;  // (haul, counted at its source end)
    if (usage == MassUsage::Cut) {
        for (const domain::Haul* haul : task.GetOutgoingHauls()) {
            hauls.emplace_back(haul, true);
        }
    } else if (usage == MassUsage::Fill || usage == MassUsage::Facility) {
        for (const domain::Haul* haul : task.incomingHauls.GetStored()) {
            hauls.emplace_back(haul, false);
        }
    }
    for (domain::Chunk& chunk : chunks) {
        chunk.hauledAmount = 0.0;
    }
    if (chunks.empty()) {
        return;
    }
    if (!task.IsMustHaul()) {
        ASSERT(chunks.size() == 1);
        for (const auto& [haul, atSource] : hauls) {
            if (!haul->calculated.Get()) {
                chunks.front().hauledAmount += atSource ? haul->quantity.Get() : haul->destinationQuantity.Get();
            }
        }
        return;
    }
    domain::QuantityIntervalMap spread;
    for (const auto& [haul, atSource] : hauls) {
        if (haul->calculated.Get()) {
            continue;
        }
        if (atSource) {
            spread.add(domain::Task::MakeMapValue(haul->sourceStartStation(), haul->sourceEndStation(),
                                                  haul->quantity()));
        } else {
            spread.add(domain::Task::MakeMapValue(haul->destinationStartStation(), haul->destinationEndStation(),
                                                  haul->destinationQuantity()));
        }
    }
    double remaining = domain::GetAmount(spread);
    if (IsZero(remaining)) {
        return;
    }
    for (domain::Chunk& chunk : chunks) {
        chunk.hauledAmount = std::min(chunk.amount, domain::GetAmount(domain::Intersect(spread, chunk.cellStart,
                                                                                          chunk.cellEnd)));
        remaining -= chunk.hauledAmount;
    }
    // What the cells could not take goes to chunks with room, in the direction of the work.
    auto give = [&remaining](domain::Chunk& chunk) {
        const double room = chunk.amount - chunk.hauledAmount;
        if (IsZero(remaining) || IsZero(room)) {
            return;
        }
        const double taken = std::min(room, remaining);
        chunk.hauledAmount += taken;
        remaining -= taken;
    };
    if (task.GetOrder() == domain::Task::Order::HIGH) {
        std::for_each(chunks.rbegin(), chunks.rend(), give);
    } else {
        std::for_each(chunks.begin(), chunks.end(), give);
    }
}

HaulCalculator::HaulCalculator(domain::Project& project, domain::Task& task)
    : m_project(project),
      m_task(task),
      m_useSchedule(project.useSchedule()),
      m_precision(utils::RoundToInt(project.stationResolution())),
      m_interval(project.timeResolution()),
      m_model(std::make_unique<Model>())
{
    if (project.stationResolution() < 0) {
        MW_THROW(std::runtime_error("HaulCalculator: negative precision"));
    }
    // The candidate hauls are millions of small blocks made on the team's threads: without
    // this, what they took stays resident in the threads' arenas after they are freed.
    utils::KeepHeapTrimmed();
    m_routerCaches.push_back(std::make_unique<RouterCache>(project, m_useSchedule, false, m_interval));
}

HaulCalculator::~HaulCalculator()
{
    m_routerCaches.clear();
    m_chunks.clear();
    m_timeSlotTasks.clear();
    m_model.reset();
}

void HaulCalculator::CheckCancel() const
{
    if (m_cancel != nullptr && m_cancel->load()) {
        MW_THROW(utils::UserCancelledException());
    }
}

std::pair<double, int> HaulCalculator::Calculate(const std::atomic<bool>& cancel)
{
    // The model tasks, the groups solved, then the hauls written; the end of the scope
    // reports the whole run done.
    utils::ProgressScope progress(3);
    Prepare(cancel);
    progress.Advance();
    Solve(cancel);
    progress.Advance();
    CheckCancel();
    return Apply();
}

void HaulCalculator::Release() noexcept
{
    // The model with the candidate hauls and rows, the chunks and the route caches are what
    // a large calculation holds; none of them is needed once the groups are solved.
    m_model->Clear();
    m_timeSlotTasks.clear();
    m_chunks.clear();
    m_domainTasks.clear();
    m_routerCaches.clear();
    // Freed on the team's threads, all this stays in their heap arenas, resident, until it is
    // given back.
    utils::ReleaseFreeMemory();
}

void HaulCalculator::Prepare(const std::atomic<bool>& cancel)
{
    ASSERT(m_stage == Stage::Constructed);
    m_cancel = &cancel;
    try {
        CheckCancel();
        if (m_useSchedule) {
            CreateScheduleModelTasks();
        } else {
            CreatePlanModelTasks();
        }
    } catch (...) {
        Release();
        throw;
    }
    m_stage = Stage::Prepared;
}

void HaulCalculator::Solve(const std::atomic<bool>& cancel)
{
    ASSERT(m_stage == Stage::Prepared);
    m_cancel = &cancel;
    try {
        SolveGroups();
    } catch (...) {
        // A cancelled or failed run keeps nothing of its model.
        Release();
        throw;
    }
    Release();
    m_stage = Stage::Solved;
}

void HaulCalculator::SolveGroups()
{
    const auto groups = domain::Task::GetHaulCalculationScopes(m_task);
    // Before any search: a run past the budget is refused while it has made nothing.
    CheckCandidateBudget(groups);
    utils::ProgressScope groupProgress(groups.size());
    for (const domain::Task* group : groups) {
        CheckCancel();
        {
            // The candidate hauls, then the closures one by one.
            utils::ProgressScope stepProgress(2);
            CreateCandidateHauls(*group);
            stepProgress.Advance();
            // Each closure's results are made on the thread that solved it and kept in closure
            // order.
            std::vector<std::vector<SolvedHaul>> byClosure(static_cast<std::size_t>(m_model->MakeClosures(m_cancel)));
            ClosureProgress closureProgress(byClosure.size());
            double objective = 0.0;
            closureProgress.Run([&] {
                objective = m_model->SolveAndReset(
                    [&](int closure, const std::vector<const Haul*>& hauls) {
                        std::vector<SolvedHaul>& results = byClosure[static_cast<std::size_t>(closure)];
                        results.reserve(hauls.size());
                        for (const Haul* haul : hauls) {
                            results.push_back(MakeSolvedHaul(*haul));
                        }
                        closureProgress.Solved();
                    },
                    [&](int) { closureProgress.Started(); });
            });
            CheckCancel();
            for (std::vector<SolvedHaul>& results : byClosure) {
                m_solvedHauls.insert(m_solvedHauls.end(), std::make_move_iterator(results.begin()),
                                     std::make_move_iterator(results.end()));
            }
            m_objective += objective;
        }
        groupProgress.Advance();
    }
}

std::pair<double, int> HaulCalculator::Apply()
{
    ASSERT(m_stage == Stage::Solved);
    m_task.DeleteHauls(6);
    utils::ProgressScope progress(m_solvedHauls.size());
    for (const SolvedHaul& haul : m_solvedHauls) {
        CreateDomainHaul(haul);
        progress.Advance();
    }
    m_stage = Stage::Applied;
    const int count = static_cast<int>(m_solvedHauls.size());
    // The project holds the hauls now.
    std::vector<SolvedHaul>().swap(m_solvedHauls);
    utils::ReleaseFreeMemory();
    return {m_objective, count};
}

Task& HaulCalculator::AddModelTask(domain::Task& task, domain::ChunkVector chunks, int firstSlot, int slotCount)
{
    Task* created = nullptr;
    const domain::Material* material = task.GetMaterial();
    ASSERT(material != nullptr);
    const int rows = static_cast<int>(chunks.size());
    switch (GetMassUsage(*material)) {
    case MassUsage::Cut:
        created = &m_model->AddCut(*material, rows, firstSlot, slotCount);
        break;
    case MassUsage::Fill:
        created = &m_model->AddFill(*material, rows, firstSlot, slotCount);
        break;
    case MassUsage::Facility:
        created = &m_model->AddFacility(*material, firstSlot, slotCount);
        break;
    case MassUsage::None:
        ASSERT(false);
    }
    ASSERT(created != nullptr);
    created->SetMustHaul(task.IsMustHaul());
    m_chunks.emplace(created, std::move(chunks));
    m_domainTasks.emplace(created, &task);
    return *created;
}

void HaulCalculator::CreatePlanModelTasks()
{
    m_timeSlots = 1;
    m_timeSlotDates = {date::Date::GetMinimum(), date::Date::GetMaximum()};
    std::vector<domain::Task*> eligible;
    for (domain::Task* task : m_task.GetTasks(true)) {
        if (domain::GetTaskHaulStatus(*task, false) == domain::HaulStatus::Ok) {
            eligible.push_back(task);
        }
    }
    if (domain::GetTaskHaulStatus(m_task, false) == domain::HaulStatus::Ok) {
        eligible.push_back(&m_task);
    }
    utils::ProgressScope progress(eligible.size());
    for (domain::Task* task : eligible) {
        CheckCancel();
        progress.Advance();
        domain::ChunkVector chunks = domain::GetChunks(*task, m_precision, true);
        SetManualHauledAmounts(*task, chunks);
        chunks = domain::GetUnhauledChunks(chunks);
        if (chunks.empty()) {
            continue;
        }
        const domain::Material& qt = *task->GetMaterial();
        Task* created = &AddModelTask(*task, std::move(chunks), 0, 1);
        const domain::ChunkVector& stored = m_chunks.at(created);
        for (int row = 0; row < created->GetRows(); ++row) {
            const domain::Chunk& chunk = stored[static_cast<std::size_t>(row)];
            if (!IsZero(chunk.amount)) {
                created->SetRowMaximum(row, chunk.amount - chunk.hauledAmount);
            } else {
                ASSERT_MSG(qt.massUsage() == domain::MassUsage::Facility,
                           "qt.massUsage() == domain::MassUsage::Facility");
            }
        }
        m_timeSlotTasks[0].push_back(created);
    }
}

void HaulCalculator::CreateScheduleModelTasks()
{
    const date::WeekDay weekStart = m_project.firstDayOfWeek();
    std::vector<domain::Task*> candidates = m_task.GetTasks(true);
    candidates.insert(candidates.begin(), &m_task);
    // Visited in tree order: the order carries no meaning, a fixed one keeps runs alike.
    std::vector<std::pair<domain::Task*, domain::ChunkVector>> staying;
    std::set<date::Date> boundaries = m_routerCaches.front()->GetChangeDates();
    boundaries.insert(date::Date::GetMinimum());
    boundaries.insert(date::Date::GetMaximum());
    // The chunks of every task, then the model tasks.
    utils::ProgressScope progress(2);
    std::optional<utils::ProgressScope> chunkProgress(std::in_place, candidates.size());
    for (domain::Task* task : candidates) {
        CheckCancel();
        chunkProgress->Advance();
        if (domain::GetTaskHaulStatus(*task, true) != domain::HaulStatus::Ok) {
            continue;
        }
        domain::ChunkVector chunks = domain::GetScheduledChunks(*task, m_precision, true);
        SetManualHauledAmounts(*task, chunks);
        chunks = domain::GetUnhauledChunks(chunks);
        if (chunks.empty()) {
            continue;
        }
        for (domain::Chunk& chunk : chunks) {
            chunk.earliestHaulTime = date::RoundDown(chunk.earliestHaulTime, m_interval, weekStart);
            chunk.latestHaulTime = date::RoundUp(chunk.latestHaulTime, m_interval, weekStart, true);
            boundaries.insert(chunk.earliestHaulTime);
            boundaries.insert(chunk.latestHaulTime);
        }
        staying.emplace_back(task, std::move(chunks));
    }
    chunkProgress.reset();
    progress.Advance();
    m_timeSlotDates.assign(boundaries.begin(), boundaries.end());
    m_timeSlots = static_cast<int>(m_timeSlotDates.size()) - 1;
    ASSERT(m_timeSlots > 0);
    ASSERT(static_cast<int>(m_timeSlotDates.size()) == m_timeSlots + 1);

    utils::ProgressScope taskProgress(staying.size());
    for (auto& [task, chunks] : staying) {
        CheckCancel();
        taskProgress.Advance();
        const domain::Material& qt = *task->GetMaterial();
        const std::unordered_map<const domain::Material*, double> rates = task->GetResourceProductionRates();
        if (!task->IsMustHaul()) {
            ASSERT(chunks.size() == 1);
        }
        date::Date earliest = date::Date::GetMaximum();
        date::Date latest = date::Date::GetMinimum();
        for (const domain::Chunk& chunk : chunks) {
            earliest = std::min(earliest, chunk.earliestHaulTime);
            latest = std::max(latest, chunk.latestHaulTime);
        }
        const int firstSlot = GetTimeSlot(earliest, m_timeSlotDates);
        const int endSlot = GetTimeSlot(latest, m_timeSlotDates);
        const double productionRate = task->GetProductionPerSecond().value_or(0.0);

        Task* created = &AddModelTask(*task, std::move(chunks), firstSlot, endSlot - firstSlot);
        const domain::ChunkVector& stored = m_chunks.at(created);
        for (int row = 0; row < created->GetRows(); ++row) {
            const domain::Chunk& chunk = stored[static_cast<std::size_t>(row)];
            const double rowMaximum = chunk.amount;
            ASSERT_MSG(!utils::AreEqual(rowMaximum, 0) || qt.massUsage() == domain::MassUsage::Facility,
                       "!mw::utils::AreEqual(rowMaximum, 0) || qt.massUsage() == domain::MassUsage::Facility");
            if (!IsZero(chunk.amount)) {
                created->SetRowMaximum(row, chunk.amount - chunk.hauledAmount);
            }
            created->SetChunkFirstTimeSlot(row, GetTimeSlot(chunk.earliestHaulTime, m_timeSlotDates));
            created->SetChunkLastTimeSlot(row, GetTimeSlot(chunk.latestHaulTime, m_timeSlotDates) - 1);
        }
        const domain::Calendar* calendar = task->calendar();
        ASSERT(calendar != nullptr);
        auto* facility = dynamic_cast<Facility*>(created);
        for (int slot = firstSlot; slot < endSlot; ++slot) {
            const date::TimeDuration work = calendar->GetWorkDuration(GetTimeSlotBegin(slot), GetTimeSlotEnd(slot));
            const double seconds = work.IsValid() ? static_cast<double>(work.GetTotalSeconds()) : 0.0;
            if (!IsZero(productionRate)) {
                created->SetTimeSlotMaximum(slot, seconds * productionRate);
            }
            if (facility != nullptr) {
                for (const auto& [material, production] : rates) {
                    facility->SetOutputMaximum(slot, *material, material == &qt ? 0.0 : production * seconds);
                }
            }
            m_timeSlotTasks[slot].push_back(created);
        }
    }
}

/// What the candidate search of one group asks of every model task, worked out once before
/// the search so that the workers only read it, and which pairs of tasks it offers.
struct HaulCalculator::SearchPlan {
    struct Node {
        Task* task = nullptr;
        Cut* cut = nullptr;
        Fill* fill = nullptr;
        Facility* facility = nullptr;
        const domain::Task* domainTask = nullptr;
        const domain::Location* location = nullptr;
        const domain::ChunkVector* chunks = nullptr;
        /// Per row: the row has capacity left (maxima do not change during the search).
        std::vector<char> rowCapacity;
        bool inGroup = false;
        /// The position in `nodeList`.
        std::size_t index = 0;
    };
    struct Slot {
        int slot = 0;
        date::Date queryDate;
        std::vector<const Node*> nodes;
    };
    /// One unit of the search: the hauls of one source in one slot.
    struct Item {
        const Slot* slot = nullptr;
        const Node* source = nullptr;
    };

    explicit SearchPlan(const domain::Task& group) : checker(group) {}

    /// The hauls that the search offers for each pair of rows of a source and a destination
    /// in a slot that a route joins: 0 when it offers none. `refined` receives the materials
    /// into which a destination facility refines a cut's material.
    std::size_t GetPairHauls(const Node& s, const Node& d, int slot,
                             std::vector<const domain::Material*>& refined) const
    {
        refined.clear();
        if (!s.domainTask->IsHaulAllowed(d.domainTask)) {
            return 0;
        }
        if ((d.fill == nullptr && d.facility == nullptr) || !d.inGroup) {
            return 0;
        }
        const domain::Material& sourceMaterial = s.task->GetMaterial();
        const domain::Material& destinationMaterial = d.task->GetMaterial();
        std::size_t hauls = 1;
        if (s.cut != nullptr) {
            if (!domain::IsSuitable(sourceMaterial, destinationMaterial, false)) {
                return 0;
            }
            if (d.facility != nullptr) {
                refined = GetRefinedMaterials(destinationMaterial, sourceMaterial);
                hauls = refined.size();
            }
        } else {
            const auto outputs = GetSuitableFacilityOutputs(sourceMaterial, destinationMaterial);
            hauls = outputs.size();
            if (d.facility != nullptr) {
                hauls = 0;
                for (const domain::Material* output : outputs) {
                    hauls += GetRefinedMaterials(destinationMaterial, *output).size();
                }
            }
        }
        if (hauls == 0 || checker.IsHaulExternalBetween(*s.domainTask, *d.domainTask)) {
            return 0;
        }
        // A pair the model tasks would refuse for want of capacity needs no route.
        if ((s.cut != nullptr && !s.task->HasTimeSlotCapacity(slot)) || !d.task->HasTimeSlotCapacity(slot)) {
            return 0;
        }
        return hauls;
    }

    /// The rows of a node that the search pairs in a slot.
    static std::size_t CountSearchedRows(const Node& node, int slot, bool asSource)
    {
        std::size_t rows = 0;
        for (int row = 0; row < node.task->GetRows(); ++row) {
            const bool capacity = node.rowCapacity[static_cast<std::size_t>(row)] != 0;
            if ((capacity || (asSource && node.facility != nullptr)) && node.task->IsActiveInTimeSlot(row, slot)) {
                ++rows;
            }
        }
        return rows;
    }

    const domain::ExternalHaulChecker checker;
    std::unordered_map<const Task*, Node> nodes;
    std::vector<const Node*> nodeList;
    std::vector<Slot> slots;
    std::vector<Item> items;
};

std::unique_ptr<HaulCalculator::SearchPlan> HaulCalculator::MakeSearchPlan(const domain::Task& group) const
{
    auto plan = std::make_unique<SearchPlan>(group);
    using Node = SearchPlan::Node;
    auto getNode = [&](Task* task) -> const Node& {
        auto [it, inserted] = plan->nodes.try_emplace(task);
        if (inserted) {
            Node& node = it->second;
            node.index = plan->nodeList.size();
            plan->nodeList.push_back(&node);
            node.task = task;
            node.cut = dynamic_cast<Cut*>(task);
            node.fill = dynamic_cast<Fill*>(task);
            node.facility = dynamic_cast<Facility*>(task);
            node.domainTask = &GetDomainTask(*task);
            node.location = node.domainTask->location();
            node.inGroup = group.IsAncestorOf(*node.domainTask) && node.location != nullptr;
            node.chunks = &m_chunks.at(task);
            node.rowCapacity.resize(static_cast<std::size_t>(task->GetRows()));
            for (int row = 0; row < task->GetRows(); ++row) {
                node.rowCapacity[static_cast<std::size_t>(row)] = task->HasRowCapacity(row) ? 1 : 0;
            }
        }
        return it->second;
    };
    plan->slots.reserve(m_timeSlotTasks.size());
    for (const auto& [slot, tasks] : m_timeSlotTasks) {
        SearchPlan::Slot& entry = plan->slots.emplace_back();
        entry.slot = slot;
        entry.queryDate = m_useSchedule ? GetTimeSlotBegin(slot) : date::Date();
        entry.nodes.reserve(tasks.size());
        for (Task* task : tasks) {
            entry.nodes.push_back(&getNode(task));
        }
    }
    for (const SearchPlan::Slot& slot : plan->slots) {
        for (const Node* s : slot.nodes) {
            if ((s->cut != nullptr || s->facility != nullptr) && s->inGroup) {
                plan->items.push_back({&slot, s});
            }
        }
    }
    return plan;
}

double HaulCalculator::EstimateCandidateHauls(const SearchPlan& plan, const std::vector<double>& rowScale) const
{
    // Every pair of rows the search would ask a route for, as if a route joined each: no
    // more hauls than this can come, however the routes turn out.
    std::vector<double> byItem(plan.items.size(), 0.0);
    ParallelFor(static_cast<int>(plan.items.size()), [&](int index) {
        CheckCancel();
        const SearchPlan::Item& item = plan.items[static_cast<std::size_t>(index)];
        const int slot = item.slot->slot;
        const SearchPlan::Node& s = *item.source;
        std::vector<const domain::Material*> refined;
        double destinations = 0.0;
        for (const SearchPlan::Node* d : item.slot->nodes) {
            if (const std::size_t hauls = plan.GetPairHauls(s, *d, slot, refined); hauls != 0) {
                destinations += static_cast<double>(hauls) *
                                static_cast<double>(SearchPlan::CountSearchedRows(*d, slot, false)) *
                                rowScale[d->index];
            }
        }
        byItem[static_cast<std::size_t>(index)] =
            destinations * static_cast<double>(SearchPlan::CountSearchedRows(s, slot, true)) * rowScale[s.index];
    });
    double total = 0.0;
    for (double hauls : byItem) {
        total += hauls;
    }
    return total;
}

std::optional<double> HaulCalculator::FindFittingResolution(
    const std::vector<std::unique_ptr<SearchPlan>>& plans) const
{
    // A task cut into rows at the resolution has about as many rows more or fewer as it
    // has chunks at the other: its rows are scaled by that ratio.
    auto countChunks = [this](const domain::Task& task, double resolution) {
        const domain::ChunkVector chunks = m_useSchedule ? domain::GetScheduledChunks(task, resolution, true)
                                                         : domain::GetChunks(task, resolution, true);
        return static_cast<double>(chunks.size());
    };
    // The chunks of every node of several rows at the run's resolution, per plan: 0 for the
    // others, whose rows are not scaled.
    std::vector<std::vector<double>> chunksNow;
    chunksNow.reserve(plans.size());
    for (const auto& plan : plans) {
        std::vector<double>& chunks = chunksNow.emplace_back(plan->nodeList.size(), 0.0);
        for (const SearchPlan::Node* node : plan->nodeList) {
            if (node->task->GetRows() > 1) {
                chunks[node->index] = countChunks(*node->domainTask, m_precision);
            }
        }
    }
    static constexpr double kResolutions[] = {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 5000, 10000};
    for (const double resolution : kResolutions) {
        if (resolution <= m_precision) {
            continue;
        }
        bool fits = true;
        for (std::size_t p = 0; p < plans.size(); ++p) {
            const SearchPlan& plan = *plans[p];
            std::vector<double> scale(plan.nodeList.size(), 1.0);
            for (const SearchPlan::Node* node : plan.nodeList) {
                if (const double now = chunksNow[p][node->index]; now > 0) {
                    scale[node->index] = countChunks(*node->domainTask, resolution) / now;
                }
            }
            if (EstimateCandidateHauls(plan, scale) > static_cast<double>(m_candidateBudget)) {
                fits = false;
                break;
            }
        }
        if (fits) {
            return resolution;
        }
    }
    return std::nullopt;
}

void HaulCalculator::CheckCandidateBudget(const std::vector<domain::Task*>& groups) const
{
    if (m_candidateBudget == 0) {
        return;
    }
    // The groups are searched one after another, each with what the ones before left: each
    // is bounded by its search with all the capacity there is now.
    std::vector<std::unique_ptr<SearchPlan>> plans;
    double largest = 0.0;
    for (const domain::Task* group : groups) {
        plans.push_back(MakeSearchPlan(*group));
        largest = std::max(largest, EstimateCandidateHauls(*plans.back(),
                                                           std::vector<double>(plans.back()->nodeList.size(), 1.0)));
    }
    if (largest > static_cast<double>(m_candidateBudget)) {
        MW_THROW(Exception(largest, m_candidateBudget, FindFittingResolution(plans)));
    }
}

void HaulCalculator::SetMemoryBudget(std::uint64_t bytes)
{
    m_candidateBudget = std::max<std::uint64_t>(1, bytes / kCandidateBytes);
}

void HaulCalculator::CreateCandidateHauls(const domain::Task& group)
{
    const std::unique_ptr<SearchPlan> plan = MakeSearchPlan(group);
    using Node = SearchPlan::Node;
    using Item = SearchPlan::Item;
    const std::vector<Item>& items = plan->items;
    const std::vector<const Node*>& nodeList = plan->nodeList;
    // The hauls kept so far over all threads, counted in batches: the search stops once they
    // pass the budget, whatever the estimate said.
    std::atomic<std::size_t> kept{0};
    constexpr std::size_t kCountBatch = 4096;

    /// What the search of one item found: its hauls, and the runs in which they go to one
    /// destination (its node index and the end of the run in `hauls`).
    struct Found {
        std::vector<std::unique_ptr<Haul>> hauls;
        std::vector<std::pair<std::size_t, std::size_t>> runs;
    };
    // The hauls of one item in the order of the loops; nothing of the model changes.
    auto search = [&](const Item& item, RouterCache& routerCache, Found& found) {
        const int slot = item.slot->slot;
        const Node* s = item.source;
        std::size_t uncounted = 0;
        auto keep = [&found, &kept, &uncounted, s, this](const Node* destination, std::unique_ptr<Haul> haul) {
            if (!haul) {
                return;
            }
            if (++uncounted == kCountBatch) {
                uncounted = 0;
                if (m_candidateBudget != 0 && (kept += kCountBatch) > m_candidateBudget) {
                    MW_THROW(Exception(static_cast<double>(kept.load()), m_candidateBudget, std::nullopt));
                }
            }
            // Checked here, while the haul is at hand: the lists take it unread.
            ASSERT(&haul->GetSource() == s->task && &haul->GetDestination() == destination->task);
            if (found.runs.empty() || found.runs.back().first != destination->index) {
                found.runs.emplace_back(destination->index, 0);
            }
            found.hauls.push_back(std::move(haul));
            found.runs.back().second = found.hauls.size();
        };
        CheckCancel();
        const domain::Material& sourceMaterial = s->task->GetMaterial();
        std::vector<const domain::Material*> refined;
        for (const Node* d : item.slot->nodes) {
            if (plan->GetPairHauls(*s, *d, slot, refined) == 0) {
                continue;
            }
            const domain::Material& destinationMaterial = d->task->GetMaterial();
            for (int i = 0; i < s->task->GetRows(); ++i) {
                if ((s->cut != nullptr && s->rowCapacity[static_cast<std::size_t>(i)] == 0) ||
                    !s->task->IsActiveInTimeSlot(i, slot)) {
                    continue;
                }
                const domain::Chunk& from = (*s->chunks)[static_cast<std::size_t>(i)];
                for (int j = 0; j < d->task->GetRows(); ++j) {
                    CheckCancel();
                    if (d->rowCapacity[static_cast<std::size_t>(j)] == 0 || !d->task->IsActiveInTimeSlot(j, slot)) {
                        continue;
                    }
                    const domain::Chunk& to = (*d->chunks)[static_cast<std::size_t>(j)];
                    const std::optional<RouteResult> route =
                        routerCache.FindRoute(*s->location, from.amountCenter, *d->location, to.amountCenter,
                                              item.slot->queryDate, s->domainTask, d->domainTask, &sourceMaterial);
                    if (!route) {
                        continue;
                    }
                    if (s->cut != nullptr && d->fill != nullptr) {
                        keep(d, s->cut->MakeHaul(i, slot, *d->fill, j, route->cost, route->distance, route->route));
                    } else if (s->cut != nullptr) {
                        for (const domain::Material* material : refined) {
                            keep(d, s->cut->MakeHaul(i, slot, *d->facility, *material, route->cost,
                                                     route->distance, route->route));
                        }
                    } else {
                        for (const domain::Material* output :
                             GetSuitableFacilityOutputs(sourceMaterial, destinationMaterial)) {
                            if (d->fill != nullptr) {
                                keep(d, s->facility->MakeHaul(slot, *d->fill, j, *output, route->cost,
                                                              route->distance, route->route));
                                continue;
                            }
                            for (const domain::Material* material : GetRefinedMaterials(destinationMaterial, *output)) {
                                keep(d, s->facility->MakeHaul(slot, *d->facility, *output, *material, route->cost,
                                                              route->distance, route->route));
                            }
                        }
                    }
                }
            }
        }
    };

    // The items run on the OpenMP team, each thread with its own route cache; the hauls
    // are linked afterwards in item order, so the model is the same for any team size.
    const std::size_t threads = static_cast<std::size_t>(std::max(1, omp_get_max_threads()));
    if (m_routerCaches.size() < threads) {
        m_routerCaches.resize(threads);
    }
    std::vector<Found> found(items.size());
    {
        TeamProgress progress(items.size());
        ParallelFor(static_cast<int>(items.size()), [&](int index) {
            const auto position = static_cast<std::size_t>(index);
            // Filled apart and moved in whole: neighbouring items run on different threads,
            // and their entries in `found` share cache lines.
            Found local;
            search(items[position], GetRouterCache(omp_get_thread_num()), local);
            found[position] = std::move(local);
            progress.Done();
        });
    }

    // Each task's lists are filled by one thread of the team, in item order and within an
    // item in the order found: the lists that linking the hauls one after another gives.
    struct Run {
        std::size_t item = 0;
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    std::vector<std::vector<Run>> incoming(nodeList.size());
    std::vector<std::vector<std::size_t>> outgoing(nodeList.size());
    for (std::size_t item = 0; item < items.size(); ++item) {
        if (found[item].hauls.empty()) {
            continue;
        }
        outgoing[items[item].source->index].push_back(item);
        std::size_t begin = 0;
        for (const auto& [destination, end] : found[item].runs) {
            incoming[destination].push_back({item, begin, end});
            begin = end;
        }
    }
    // The destinations first: they take the hauls' addresses before the sources take the hauls.
    ParallelFor(static_cast<int>(nodeList.size()), [&](int index) {
        const auto position = static_cast<std::size_t>(index);
        Task& task = *nodeList[position]->task;
        std::size_t count = 0;
        for (const Run& run : incoming[position]) {
            count += run.end - run.begin;
        }
        task.ReserveIncomingHauls(count);
        for (const Run& run : incoming[position]) {
            const std::unique_ptr<Haul>* hauls = found[run.item].hauls.data();
            task.AddIncomingHauls(hauls + run.begin, hauls + run.end);
        }
    });
    // A source's first list is taken whole, so this costs next to nothing per task and needs
    // no team (whose start would cost more when the machine is busy).
    for (std::size_t position = 0; position < nodeList.size(); ++position) {
        Task& task = *nodeList[position]->task;
        for (std::size_t item : outgoing[position]) {
            task.AddOutgoingHauls(found[item].hauls);
        }
    }
}

RouterCache& HaulCalculator::GetRouterCache(int thread)
{
    std::unique_ptr<RouterCache>& cache = m_routerCaches.at(static_cast<std::size_t>(thread));
    if (!cache) {
        cache = std::make_unique<RouterCache>(m_project, m_useSchedule, false, m_interval);
    }
    return *cache;
}

date::Date HaulCalculator::GetTimeSlotBegin(int slot) const
{
    if (slot < 0 || slot >= m_timeSlots) {
        MW_THROW(std::runtime_error("Invalid timeslot"));
    }
    return m_timeSlotDates[static_cast<std::size_t>(slot)];
}

date::Date HaulCalculator::GetTimeSlotEnd(int slot) const
{
    if (slot < 0 || slot >= m_timeSlots) {
        MW_THROW(std::runtime_error("Invalid timeslot"));
    }
    return m_timeSlotDates[static_cast<std::size_t>(slot) + 1];
}

const domain::Task& HaulCalculator::GetDomainTask(const Task& task) const
{
    const domain::ChunkVector& chunks = m_chunks.at(&task);
    ASSERT(!chunks.empty() && chunks.front().task != nullptr);
    return *chunks.front().task;
}

const domain::Chunk& HaulCalculator::GetChunk(const Task& task, int row) const
{
    auto it = m_chunks.find(&task);
    if (it == m_chunks.end()) {
        MW_THROW(std::runtime_error("HaulCalculator::GetChunk: task not found"));
    }
    if (row < 0 || row >= static_cast<int>(it->second.size())) {
        MW_THROW(std::runtime_error("HaulCalculator::GetChunk: invalid row"));
    }
    return it->second[static_cast<std::size_t>(row)];
}

SolvedHaul HaulCalculator::MakeSolvedHaul(const Haul& haul) const
{
    const domain::Chunk& from = GetChunk(haul.GetSource(), haul.GetSourceRow());
    const domain::Chunk& to = GetChunk(haul.GetDestination(), haul.GetDestinationRow());
    SolvedHaul solved;
    solved.source = m_domainTasks.at(&haul.GetSource());
    solved.sourceStartStation = from.amountStart;
    solved.sourceCenterStation = from.amountCenter;
    solved.sourceEndStation = from.amountEnd;
    solved.destination = m_domainTasks.at(&haul.GetDestination());
    solved.destinationStartStation = to.amountStart;
    solved.destinationCenterStation = to.amountCenter;
    solved.destinationEndStation = to.amountEnd;
    solved.quantity = haul.GetAmount();
    solved.sourceMaterial = &haul.GetSourceMaterial();
    solved.refined = haul.GetDestinationMaterial();
    solved.distance = haul.GetDistance();
    solved.route = haul.GetRoute();
    if (m_useSchedule) {
        solved.startTime = GetTimeSlotBegin(haul.GetTimeSlot());
        solved.finishTime = GetTimeSlotEnd(haul.GetTimeSlot());
    }
    return solved;
}

void HaulCalculator::CreateDomainHaul(const SolvedHaul& haul)
{
    auto created = std::make_unique<domain::Haul>(
        *haul.source, haul.sourceStartStation, haul.sourceCenterStation, haul.sourceEndStation, *haul.destination,
        haul.destinationStartStation, haul.destinationCenterStation, haul.destinationEndStation, haul.quantity,
        *haul.sourceMaterial, haul.refined, haul.distance, haul.route, haul.startTime, haul.finishTime, true);
    created->NotifyCreated();
    created.release();
}

}  // namespace mw::haulcalc

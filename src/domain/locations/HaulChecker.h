#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/describe/enum.hpp>

namespace mw::domain {

class Haul;
class Material;
class Project;
class Router;
class Task;

/// Why a haul between two tasks is not allowed (0: it is). Stored as a 32-bit int; a
/// status N of a stored haul is reported as warning 1017 + N.
enum class HaulStatus : std::int32_t {
    Ok = 0,
    NoAmount = 1,
    SumTask = 2,
    ZeroAmount = 3,
    NoLocation = 4,
    InvalidMassUsage = 5,
    NotSuitable = 6,
    BlockedByHaulPriority = 7,
    NoTiming = 8,
    ZeroDuration = 9,
    NoRoute = 10,
    SourceMaxDistanceExceeded = 11,
    DestinationMaxDistanceExceeded = 12,
    ProjectMaxDistanceExceeded = 13,
    MaterialMaxDistanceExceeded = 14,
    ManuallyBlocked = 15,
};
BOOST_DESCRIBE_ENUM(HaulStatus, Ok, NoAmount, SumTask, ZeroAmount, NoLocation, InvalidMassUsage, NotSuitable,
                    BlockedByHaulPriority, NoTiming, ZeroDuration, NoRoute, SourceMaxDistanceExceeded,
                    DestinationMaxDistanceExceeded, ProjectMaxDistanceExceeded, MaterialMaxDistanceExceeded,
                    ManuallyBlocked)

/// The text the program shows for a status ("OK", "Task has no amount", ...); empty for a
/// value outside the enumeration.
std::string GetHaulStatusText(HaulStatus status);

/// The first problem of one task for hauling, or Ok; the timing tests only when asked.
HaulStatus GetTaskHaulStatus(const Task& task, bool checkTiming);

/// Knows which tasks are confined to hauling among themselves: every OnlyInternal task
/// opens a group that its subtree shares (except the subtrees of OnlyInternal tasks below
/// it). A snapshot of the task tree at construction.
class ExternalHaulChecker {
public:
    explicit ExternalHaulChecker(const Task& rootTask);

    /// True when a haul between the two tasks crosses a group boundary; a task that was not
    /// in the tree at construction fails the internal check.
    bool IsHaulExternalBetween(const Task& a, const Task& b) const;

private:
    std::unordered_map<const Task*, int> m_closures;
};

/// Judges pairs of tasks for hauling. Owns a router over the whole project (no usage
/// breaks, directions obeyed) and an external-haul checker, both made on first use. Made
/// for one job and used by one thread.
class HaulChecker {
public:
    explicit HaulChecker(Project& project);
    HaulChecker(const HaulChecker&) = delete;
    HaulChecker& operator=(const HaulChecker&) = delete;
    ~HaulChecker();

    /// Every problem of hauling `material` (null: let the check choose) from source to
    /// destination, in a fixed order; empty when all is well. The distance test runs only
    /// with `checkDistance`, the manual block test only with `checkAllowed`.
    std::vector<HaulStatus> Check(const Task& source, const Task& destination, const Material* material,
                                  bool checkAllowed, const std::optional<double>& distance, bool checkDistance);
    /// The first problem (or Ok) and the route distance between the two tasks (limits
    /// ignored), without the manual block test.
    std::pair<HaulStatus, std::optional<double>> GetHaulStatus(const Task& source, const Task& destination,
                                                               const Material* material);
    /// GetHaulStatus(task, partner, nullptr) for every partner, or GetHaulStatus(partner,
    /// task, nullptr) when the task is the destination; the distances come from one search
    /// of the network from the task.
    std::vector<std::pair<HaulStatus, std::optional<double>>> GetHaulStatuses(const Task& task,
                                                                              const std::vector<const Task*>& partners,
                                                                              bool taskIsSource);
    /// Every problem of a stored haul, with its own material and distance.
    std::vector<HaulStatus> CheckHaul(const Haul& haul);

private:
    void MakeParts();

    Project& m_project;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<ExternalHaulChecker> m_externalHaulChecker;
};

}  // namespace mw::domain

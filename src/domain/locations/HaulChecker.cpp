/*
 * Decides whether material may be hauled from one task to another and names what stands in the
 * way. Each task is first judged alone, then the pair is judged on materials, haul groups,
 * distance limits and manual blocks, and Check gathers the problems in a fixed order.
 * GetHaulStatus and GetHaulStatuses find distances with the router, pass them to Check and keep
 * only the first problem, so that order decides what a caller sees. CheckHaul feeds a stored haul
 * through the same tests with the distance it carries. The router and the group snapshot are built
 * once per checker and shared by the calls that follow.
 */
#include "domain/locations/HaulChecker.h"

#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/locations/Router.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Task.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::domain {

std::string GetHaulStatusText(HaulStatus status)
{
    // Without a default label a compiler can warn when a new enumerator has no text here.
    switch (status) {
    case HaulStatus::Ok:
        return "OK";
    case HaulStatus::NoAmount:
        return "Task has no amount";
    case HaulStatus::SumTask:
        return "Task is a sum task";
    case HaulStatus::ZeroAmount:
        return "Task amount is zero";
    case HaulStatus::NoLocation:
        return "Task has no location";
    case HaulStatus::InvalidMassUsage:
        return "Invalid mass usage";
    case HaulStatus::NotSuitable:
        return "Not suitable";
    case HaulStatus::BlockedByHaulPriority:
        return "Blocked by task haul priority";
    case HaulStatus::NoTiming:
        return "Task has no timing";
    case HaulStatus::ZeroDuration:
        return "Task duration is zero";
    case HaulStatus::NoRoute:
        return "No route";
    case HaulStatus::SourceMaxDistanceExceeded:
        return "Distance exceeds source task maximum haul distance";
    case HaulStatus::DestinationMaxDistanceExceeded:
        return "Distance exceeds destination task maximum haul distance";
    case HaulStatus::ProjectMaxDistanceExceeded:
        return "Distance exceeds project maximum haul distance";
    case HaulStatus::MaterialMaxDistanceExceeded:
        return "Distance exceeds material maximum haul distance";
    case HaulStatus::ManuallyBlocked:
        return "Haul has been manually blocked";
    }
    // Reached only by a number cast to the enumeration that matches no enumerator, such as 16.
    return {};
}

// The order of the tests is part of the result, since the first failure hides the later ones: a
// sum task that also lacks a location reports SumTask.
HaulStatus GetTaskHaulStatus(const Task& task, bool checkTiming)
{
    if (task.IsSumTask()) {
        return HaulStatus::SumTask;
    }
    if (task.GetHaulConstraint() == TaskHaulConstraint::Prevent) {
        return HaulStatus::BlockedByHaulPriority;
    }
    const Location* location = task.location.Get();
    // A location counts only with at least two levels above it; one without a parent, or whose
    // parent has none, is treated like a missing location.
    if (location == nullptr || location->parent() == nullptr || location->parent()->parent() == nullptr) {
        return HaulStatus::NoLocation;
    }
    if (task.GetIntervals().empty()) {
        return HaulStatus::NoAmount;
    }
    const Material* material = task.GetMaterial();
    // A task without material gets usage None and so ends as InvalidMassUsage.
    const MassUsage usage = material != nullptr ? material->GetMassUsage() : MassUsage::None;
    if (usage == MassUsage::None) {
        return HaulStatus::InvalidMassUsage;
    }
    // A missing quantity counts as 0. Facility tasks are exempt and may haul without an amount of
    // their own.
    if (usage != MassUsage::Facility && utils::AreEqual(task.GetQuantity().value_or(0.0), 0.0)) {
        return HaulStatus::ZeroAmount;
    }
    if (checkTiming) {
        if (!task.HasValidTiming()) {
            return HaulStatus::NoTiming;
        }
        const date::TimeDuration& duration = task.duration.Get();
        if (!duration.IsValid() || duration.GetTotalSeconds() == 0) {
            return HaulStatus::ZeroDuration;
        }
    }
    return HaulStatus::Ok;
}

ExternalHaulChecker::ExternalHaulChecker(const Task& rootTask)
{
    // Group 0 is left for tasks with no OnlyInternal task at or above them, so numbering starts at
    // 1. Under a plain root, an OnlyInternal task A and its plain children get 1, an OnlyInternal
    // task C below A gets 2, and a plain sibling of A stays in 0. A haul between A and C is
    // therefore external.
    int counter = 1;
    // Depth-first pre-order; each OnlyInternal task opens a group for its subtree.
    std::vector<std::pair<const Task*, int>> pending{{&rootTask, 0}};
    while (!pending.empty()) {
        // The binding copies the pair, which matters because the element is popped next and the
        // vector may reallocate while children are added.
        auto [task, closure] = pending.back();
        pending.pop_back();
        if (task->GetHaulConstraint() == TaskHaulConstraint::OnlyInternal) {
            closure = counter++;
        }
        m_closures[task] = closure;
        const std::vector<Task*> children = task->GetTasks(false);
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            pending.emplace_back(*child, closure);
        }
    }
}

bool ExternalHaulChecker::IsHaulExternalBetween(const Task& a, const Task& b) const
{
    // Answered before the lookup, so a task paired with itself passes even if the snapshot does
    // not hold it.
    if (&a == &b) {
        return false;
    }
    const auto it1 = m_closures.find(&a);
    ASSERT(it1 != m_closures.end());
    const auto it2 = m_closures.find(&b);
    ASSERT(it2 != m_closures.end());
    return it1->second != it2->second;
}

HaulChecker::HaulChecker(Project& project) : m_project(project) {}

HaulChecker::~HaulChecker() = default;

void HaulChecker::MakeParts()
{
    // Each part is tested separately and kept once made. Tasks added after the snapshot are
    // unknown to it and fail the assertion in IsHaulExternalBetween.
    if (!m_router) {
        m_router = std::make_unique<Router>(m_project, false);
    }
    if (!m_externalHaulChecker) {
        const Task* rootTask = m_project.rootTask.Get();
        ASSERT_MSG(rootTask != nullptr, "rootTask()");
        m_externalHaulChecker = std::make_unique<ExternalHaulChecker>(*rootTask);
    }
}

std::vector<HaulStatus> HaulChecker::Check(const Task& source, const Task& destination, const Material* material,
                                           bool checkAllowed, const std::optional<double>& distance,
                                           bool checkDistance)
{
    MakeParts();
    std::vector<HaulStatus> result;
    // Timing tests are off for both tasks, so NoTiming and ZeroDuration do not come from here.
    // Source and destination add their status independently, so two sum tasks yield SumTask twice.
    if (const HaulStatus status = GetTaskHaulStatus(source, false); status != HaulStatus::Ok) {
        result.push_back(status);
    }
    if (const HaulStatus status = GetTaskHaulStatus(destination, false); status != HaulStatus::Ok) {
        result.push_back(status);
    }
    const Material* sourceMaterial = source.GetMaterial();
    const Material* destinationMaterial = destination.GetMaterial();
    // The null tests come first because the later operands dereference both pointers. A missing
    // material adds InvalidMassUsage here and NotSuitable in the next test.
    if (sourceMaterial == nullptr || destinationMaterial == nullptr || !CanBeHaulSource(*sourceMaterial) ||
        !CanBeHaulDestination(*destinationMaterial)) {
        result.push_back(HaulStatus::InvalidMassUsage);
    }
    if (sourceMaterial == nullptr || destinationMaterial == nullptr ||
        !IsSuitable(*sourceMaterial, *destinationMaterial, true)) {
        result.push_back(HaulStatus::NotSuitable);
    }
    if (m_externalHaulChecker->IsHaulExternalBetween(source, destination)) {
        result.push_back(HaulStatus::BlockedByHaulPriority);
    }
    // The hauled material only takes part in the distance limits.
    if (material == nullptr && sourceMaterial != nullptr && sourceMaterial->GetMassUsage() == MassUsage::Cut) {
        material = sourceMaterial;
    }
    if (checkDistance) {
        // Only an empty optional means no route; a distance of 0 is a real one and goes on to the
        // limits.
        if (!distance) {
            result.push_back(HaulStatus::NoRoute);
        } else if (const int code = CheckMaximumHaulDistance(*distance, m_project, &source, &destination, material);
                   code != 0) {
            // The enumerators after NoRoute must keep the order of the limit codes: code 1 becomes
            // 11, SourceMaxDistanceExceeded, and code 3 becomes 13, ProjectMaxDistanceExceeded.
            result.push_back(static_cast<HaulStatus>(static_cast<int>(HaulStatus::NoRoute) + code));
        }
    }
    if (checkAllowed && !source.IsHaulAllowed(&destination)) {
        result.push_back(HaulStatus::ManuallyBlocked);
    }
    return result;
}

std::pair<HaulStatus, std::optional<double>> HaulChecker::GetHaulStatus(const Task& source, const Task& destination,
                                                                        const Material* material)
{
    MakeParts();
    // Uses the same fallback to a Cut source material as Check, so route and limits are judged for
    // the same material.
    const Material* routeMaterial = material;
    if (routeMaterial == nullptr) {
        const Material* sourceMaterial = source.GetMaterial();
        if (sourceMaterial != nullptr && sourceMaterial->GetMassUsage() == MassUsage::Cut) {
            routeMaterial = sourceMaterial;
        }
    }
    std::optional<double> distance;
    if (const Router::Result route = m_router->GetRoute(source, destination, routeMaterial, true)) {
        distance = route->first;
    }
    const std::vector<HaulStatus> problems = Check(source, destination, material, false, distance, true);
    // The distance is returned even when the haul is refused: a source with zero amount and a
    // route beyond the limit gives ZeroAmount together with that distance.
    return {problems.empty() ? HaulStatus::Ok : problems.front(), distance};
}

std::vector<std::pair<HaulStatus, std::optional<double>>> HaulChecker::GetHaulStatuses(
    const Task& task, const std::vector<const Task*>& partners, bool taskIsSource)
{
    MakeParts();
    // Without a material of their own the routes ignore the limits, which Check applies.
    const std::vector<std::optional<double>> distances = m_router->GetTaskDistances(task, partners, taskIsSource);
    std::vector<std::pair<HaulStatus, std::optional<double>>> result;
    result.reserve(partners.size());
    // Distances and results are matched to partners by index, and no partner may be null.
    for (std::size_t i = 0; i < partners.size(); ++i) {
        const Task& source = taskIsSource ? task : *partners[i];
        const Task& destination = taskIsSource ? *partners[i] : task;
        const std::vector<HaulStatus> problems = Check(source, destination, nullptr, false, distances[i], true);
        result.emplace_back(problems.empty() ? HaulStatus::Ok : problems.front(), distances[i]);
    }
    return result;
}

std::vector<HaulStatus> HaulChecker::CheckHaul(const Haul& haul)
{
    const Task* source = haul.GetSource();
    const Task* destination = haul.destination();
    ASSERT_MSG(source != nullptr, "source()");
    ASSERT_MSG(destination != nullptr, "destination()");
    // The stored distance always fills the optional, so no route is searched and the limits are
    // tested against the haul's own value.
    return Check(*source, *destination, haul.sourceMaterial(), true, haul.distance(), true);
}

}  // namespace mw::domain

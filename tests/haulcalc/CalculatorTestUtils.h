#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include <omp.h>

#include "HaulcalcTestUtils.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/tasks/Task.h"
#include "haulcalc/HaulCalculator.h"

namespace mw::haulcalc::test {

/// Puts back the OpenMP team size of the other tests however a test that changes it ends.
class RestoreThreadCount {
public:
    RestoreThreadCount() : m_count(omp_get_max_threads()) {}
    RestoreThreadCount(const RestoreThreadCount&) = delete;
    RestoreThreadCount& operator=(const RestoreThreadCount&) = delete;
    ~RestoreThreadCount() { omp_set_num_threads(m_count); }

private:
    int m_count;
};

/// Builders of small road projects for the calculator; each expects an open transaction.
/// "embankment" takes cut sand 1:1, so amounts add up without conversion.
class CalculatorTest : public HaulcalcTest {
public:
    using HaulcalcTest::crusher;
    using HaulcalcTest::gravel;
    using HaulcalcTest::gravelFill;
    using HaulcalcTest::MakeMaterial;
    using HaulcalcTest::sand;
    using HaulcalcTest::sandFill;
    using DomainTest::GetProject;

protected:
    CalculatorTest()
    {
        InTransaction([this] {
            embankment = MakeMaterial("embankment");
            embankment->AddOrUpdateSource(*sand, 1.0);
            GetProject().stationResolution.Set(0.0);
        });
    }

public:
    domain::Location& NewLocation(const std::string& name)
    {
        auto* location = new domain::Location(GetProject());
        location->NotifyCreated();
        location->name.Set(name);
        return *location;
    }

    domain::Intersection& NewIntersection(domain::Location& from, double stationFrom, domain::Location& to,
                                          double stationTo, double length)
    {
        auto* intersection = new domain::Intersection(from, stationFrom, to, stationTo, length, true);
        intersection->NotifyCreated();
        return *intersection;
    }

    /// A sum task under `parent` (the root task when null).
    domain::Task& NewGroup(domain::Task* parent = nullptr)
    {
        domain::Task& owner = parent != nullptr ? *parent : *GetProject().rootTask.Get();
        auto* task = new domain::Task(owner);
        task->NotifyCreated();
        return *task;
    }

    /// A leaf task with an even density over [from, to).
    domain::Task& NewTask(const domain::Material& material, domain::Location& location, double from, double to,
                          double amount, domain::Task* parent = nullptr)
    {
        domain::Task& owner = parent != nullptr ? *parent : *GetProject().rootTask.Get();
        auto* task = new domain::Task(owner, &material, &location, from, to, amount);
        task->NotifyCreated();
        return *task;
    }

    /// A haul over both tasks' whole stretches.
    domain::Haul& NewHaul(domain::Task& source, domain::Task& destination, double quantity, bool calculated,
                          const domain::Material* refined = nullptr)
    {
        auto* haul = new domain::Haul(source, *source.GetStartStation(), *source.GetCenterOfMass(),
                                      *source.GetEndStation(), destination, *destination.GetStartStation(),
                                      *destination.GetCenterOfMass(), *destination.GetEndStation(), quantity,
                                      *source.GetMaterial(), refined, 0.0, {}, date::Date(), date::Date(),
                                      calculated);
        haul->NotifyCreated();
        return *haul;
    }

    /// (source, destination, quantity, calculated) of one domain haul.
    struct HaulRecord {
        const domain::Task* source;
        const domain::Task* destination;
        double quantity;
        bool calculated;
    };

    /// Every haul of the project, outgoing hauls task by task in tree order.
    std::vector<const domain::Haul*> GetAllHauls()
    {
        std::vector<const domain::Haul*> hauls;
        for (const domain::Task* task : GetProject().GetTasks(true)) {
            for (const domain::Haul* haul : task->GetOutgoingHauls()) {
                hauls.push_back(haul);
            }
        }
        return hauls;
    }

    /// Runs a whole calculation for `scope` (the root task when null) in one committed
    /// transaction.
    std::pair<double, int> Calculate(domain::Task* scope = nullptr)
    {
        return InTransaction([&] {
            std::atomic<bool> cancel{false};
            HaulCalculator calculator(GetProject(), scope != nullptr ? *scope : *GetProject().rootTask.Get());
            return calculator.Calculate(cancel);
        });
    }

    domain::Material* embankment = nullptr;
};

}  // namespace mw::haulcalc::test

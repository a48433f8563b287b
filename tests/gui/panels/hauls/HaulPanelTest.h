/*
 * Builds a material, location or task in the fixture's project in one pattern: construct, announce
 * with NotifyCreated, then set the fields. No maker opens a transaction, so calls belong inside
 * one that the test has started, and a task comes after the material and location it refers to.
 */
#pragma once

#include <string>

#include "GuiTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"

namespace mw::gui::test {

/// Makers of the named objects that the haul pages' fixtures lay out; each is announced in
/// the caller's transaction.
class HaulPanelTest : public GuiTest {
protected:
    domain::Material* NewMaterial(const std::string& name, const std::string& unit)
    {
        auto* material = new domain::Material(Project());
        material->NotifyCreated();
        material->name.Set(name);
        material->unit.Set(unit);
        return material;
    }
    domain::Location* NewLocation(const std::string& name)
    {
        auto* location = new domain::Location(Project());
        location->NotifyCreated();
        location->name.Set(name);
        return location;
    }
    domain::Task& NewTask(const std::string& name, const domain::Material& material, domain::Location& location,
                          double from, double to, double amount)
    {
        // The task is placed under the project's root task, so the project must already have one.
        auto* task = new domain::Task(*Project().rootTask(), &material, &location, from, to, amount);
        task->NotifyCreated();
        task->name.Set(name);
        return *task;
    }
};

}  // namespace mw::gui::test

#pragma once

#include "gui/foundation/Global.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/filters/RouteCriterion.h"

namespace mw::gui::test {

/// A new route criterion under a new object filter of a new filter of the project's settings,
/// all announced; needs an open transaction.
inline presentation::RouteCriterion* MakeRouteCriterion()
{
    auto* filter = new presentation::Filter(*GetSettings());
    filter->NotifyCreated();
    auto* objectFilter = new presentation::ObjectFilter(*filter);
    objectFilter->NotifyCreated();
    auto* criterion = new presentation::RouteCriterion(*objectFilter);
    criterion->NotifyCreated();
    return criterion;
}

}  // namespace mw::gui::test

#pragma once

namespace mw::domain {

/// Registers Haul and ActualHaul with the object factory; called by the registration of
/// the locations folder.
void RegisterHaulClasses();

}  // namespace mw::domain

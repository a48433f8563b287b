#pragma once

#include <string>

namespace mw::domain {

/// Rewrites a stored property name or dotted property path from the names of older project
/// files to the current ones, component by component. Never fails.
void UpdateLegacyPropertyName(std::string& name);

}  // namespace mw::domain

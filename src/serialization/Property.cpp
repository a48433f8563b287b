/*
 * Keeps the parts of a property that need no value type: the changed signal, the masking of
 * sensitive values and the helpers of the change path. Signals are made on first request and live
 * in a list held by the owner; m_hasChangedSignal tells a property whether it has an entry there,
 * so an unwatched one pays for a single test instead of a search.
 */
#include "serialization/Property.h"

#include <algorithm>

#include "serialization/DeferredSubjects.h"
#include "serialization/StateManager.h"

namespace mw::serialization {

Property::~Property() = default;

// An empty answer means that no comparison was made, not that the values differ.
std::optional<bool> Property::IsValueEqual(const std::any&) const
{
    return std::nullopt;
}

Property::ChangedSignal& Property::GetChangedSignal() const
{
    StateObject& owner = *GetOwner();
    if (!owner.m_propertySignals) {
        owner.m_propertySignals = std::make_unique<StateObject::PropertySignals>();
    }
    StateObject::PropertySignals& signals = *owner.m_propertySignals;
    for (const auto& [property, signal] : signals) {
        if (property == this) {
            return *signal;
        }
    }
    // The unique_ptr keeps the returned reference valid when the list grows or is reordered.
    ChangedSignal& signal = *signals.emplace_back(this, std::make_unique<ChangedSignal>()).second;
    m_hasChangedSignal = true;
    return signal;
}

void Property::EmitChanged() const
{
    if (m_hasChangedSignal) {
        GetChangedSignal().Emit();
    }
}

void Property::DropChangedSignal(StateObject& owner) noexcept
{
    if (m_hasChangedSignal && owner.m_propertySignals) {
        // The signal's own destruction ends its connections and never throws.
        StateObject::PropertySignals& signals = *owner.m_propertySignals;
        const auto found = std::find_if(signals.begin(), signals.end(),
                                        [this](const auto& entry) { return entry.first == this; });
        if (found != signals.end()) {
            // Moved out first, so the signal ends only after its entry has left the list.
            const std::unique_ptr<ChangedSignal> dropped = std::move(found->second);
            *found = std::move(signals.back());
            signals.pop_back();
        }
        m_hasChangedSignal = false;
    }
}

void Property::PrintValue(std::ostream& stream) const
{
    if (m_sensitive) {
        stream << kHiddenValue << "\n";
        return;
    }
    PrintCurrentValue(stream);
}

bool Property::IsChangeLogOn(const StateObject& owner)
{
    return owner.GetManager().GetLogMode() == 1;
}

void Property::RestoreOwnerSubjects(StateObject& owner)
{
    if (detail::HoldBackSubjects(owner)) {
        return;
    }
    owner.RestoreSubjects();
}

}  // namespace mw::serialization

#include "serialization/Property.h"

#include "serialization/StateManager.h"

namespace mw::serialization {

Property::~Property() = default;

Property::ChangedSignal& Property::GetChangedSignal() const
{
    StateObject& owner = *GetOwner();
    if (!owner.m_propertySignals) {
        owner.m_propertySignals = std::make_unique<StateObject::PropertySignals>();
    }
    ChangedSignal& signal = (*owner.m_propertySignals)[this];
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
        owner.m_propertySignals->erase(this);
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
    owner.RestoreSubjects();
}

}  // namespace mw::serialization

#include "serialization/Property.h"

#include "serialization/StateManager.h"

namespace mw::serialization {

Property::~Property()
{
    try {
        m_changedSignal.DisconnectAll();
    } catch (const std::exception& exception) {
        MW_LOG(utils::Severity::Error) << "property destruction: " << exception.what();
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

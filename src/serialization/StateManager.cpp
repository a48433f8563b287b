#include "serialization/StateManager.h"

#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "serialization/HistoryManager.h"
#include "serialization/ObjectManager.h"
#include "serialization/Snapshot.h"
#include "serialization/StateObject.h"
#include "serialization/Transaction.h"
#include "utils/Log.h"

namespace mw::serialization {

StateManager::StateManager(const ClassIdType& rootClassId, const Snapshot* initial, std::uint8_t logMode)
    : m_objectManager(std::make_unique<ObjectManager>(*this)),
      m_historyManager(std::make_unique<HistoryManager>(*m_objectManager, rootClassId, logMode)),
      m_transactionManager(std::make_unique<TransactionManager>(*m_historyManager)),
      m_logMode(logMode)
{
    if (initial == nullptr) {
        return;
    }
    try {
        m_historyManager->LoadSnapshot(*initial);
    } catch (const std::exception&) {
        // The services are deleted by the members' destructors; the objects first.
        DestroyAllObjects();
        throw;
    }
}

StateManager::StateManager(const ClassIdType& rootClassId, std::uint8_t logMode)
    : StateManager(rootClassId, nullptr, logMode)
{
}

StateManager::StateManager(const Snapshot* initial, std::uint8_t logMode) : StateManager(ClassIdType{}, initial, logMode)
{
}

StateManager::StateManager(std::uint8_t logMode) : StateManager(ClassIdType{}, nullptr, logMode) {}

StateManager::~StateManager()
{
    DestroyAllObjects();
}

void StateManager::DestroyAllObjects() noexcept
{
    SetTransactionRequired(false);
    // The history goes with the objects: their destructions are not recorded in it.
    m_objectManager->m_tearingDown = true;
    try {
        m_historyManager->ClearPendingChanges();
        m_objectManager->DestroyObjects();
        return;
    } catch (const std::exception& exception) {
        MW_LOG(utils::Severity::Error) << "destroying the objects of a state manager: " << exception.what();
    }
    // One object refused: the others must still go, each on its own.
    std::vector<ObjectIdType> ids;
    for (const auto& entry : m_objectManager->GetObjects()) {
        ids.push_back(entry.first);
    }
    for (const ObjectIdType& id : ids) {
        try {
            if (StateObject* object = m_objectManager->GetObject(id)) {
                m_objectManager->DestroyObject(*object);
            }
        } catch (const std::exception& exception) {
            MW_LOG(utils::Severity::Error) << "destroying an object of a state manager: " << exception.what();
        }
    }
}

boost::posix_time::ptime StateManager::GetCurrentTime() const
{
    if (m_fixedTime) {
        return *m_fixedTime;
    }
    return boost::posix_time::second_clock::universal_time();
}

bool StateManager::IsTransactionRequired() const noexcept
{
    return m_transactionManager->IsTransactionRequired();
}

void StateManager::SetTransactionRequired(bool required) noexcept
{
    m_transactionManager->SetTransactionRequired(required);
}

}  // namespace mw::serialization

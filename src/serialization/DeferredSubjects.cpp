#include "serialization/DeferredSubjects.h"

#include <exception>

#include "serialization/Property.h"
#include "serialization/StateObject.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::serialization {

namespace {

/// The object of the innermost scope of this thread, and whether a change of it was held back.
thread_local StateObject* t_deferredObject = nullptr;
thread_local bool t_heldBack = false;

/// The way a property has its owner follow its subjects again, for End.
struct OwnerSubjects : Property {
    static void Follow(StateObject& owner) { RestoreOwnerSubjects(owner); }
};

}  // namespace

DeferredSubjects::DeferredSubjects(StateObject& object)
    : m_object(&object), m_outerObject(t_deferredObject), m_outerHeldBack(t_heldBack)
{
    ASSERT(t_deferredObject != &object);
    t_deferredObject = &object;
    t_heldBack = false;
}

DeferredSubjects::~DeferredSubjects()
{
    try {
        End();
    } catch (const std::exception& error) {
        MW_LOG(utils::Severity::Error) << "DeferredSubjects: " << *m_object << " follows its subjects only in part: "
                                       << error.what();
    }
}

void DeferredSubjects::End()
{
    if (m_ended) {
        return;
    }
    m_ended = true;
    ASSERT(t_deferredObject == m_object);
    const bool heldBack = t_heldBack;
    t_deferredObject = m_outerObject;
    t_heldBack = m_outerHeldBack;
    if (heldBack) {
        OwnerSubjects::Follow(*m_object);
    }
}

namespace detail {

bool HoldBackSubjects(const StateObject& owner) noexcept
{
    if (t_deferredObject != &owner) {
        return false;
    }
    t_heldBack = true;
    return true;
}

}  // namespace detail

}  // namespace mw::serialization

#pragma once

#include <type_traits>

#include "serialization/StateObject.h"
#include "serialization/StringConversion.h"
#include "serialization/Types.h"

/// States the identity of a persistent class once: the class, the base it derives from,
/// its stored class name, class id and version. Placed in a public section of the class,
/// it defines GetStaticClassName, GetStaticClassId and GetStaticClassVersion, the virtual
/// GetClassName, GetClassId and GetClassVersion that answer with them, and IsKindOf (this
/// class's id, then whatever the base accepts). The constructors stay the class's own, and
/// the class registers with the ObjectFactory as before:
///
///     class Node : public StateObject {
///     public:
///         MW_PERSISTENT_CLASS(Node, StateObject, "mw::test::Node", "5e4d7e57-0000-4000-8000-000000000002", 1)
///         Node(StateManager& manager, const ObjectIdType& id);
///     };
///
/// A macro rather than a base template: a base between the class and its base would have
/// to be named in every constructor's initialiser list, and could not return the class
/// itself from Clone (see MW_OBJECT_CLASS in domain/core/Object.h).
#define MW_PERSISTENT_CLASS(ClassName, BaseName, classNameText, classIdText, classVersion)                            \
    static const char* GetStaticClassName() { return classNameText; }                                                 \
    static const ::mw::serialization::ClassIdType& GetStaticClassId()                                                 \
    {                                                                                                                 \
        static const ::mw::serialization::ClassIdType staticId = ::mw::serialization::UuidFromString(classIdText);    \
        return staticId;                                                                                              \
    }                                                                                                                 \
    static ::mw::serialization::VersionType GetStaticClassVersion() { return classVersion; }                          \
    const char* GetClassName() const override { return GetStaticClassName(); }                                        \
    ::mw::serialization::ClassIdType GetClassId() const override { return GetStaticClassId(); }                       \
    ::mw::serialization::VersionType GetClassVersion() const override { return GetStaticClassVersion(); }             \
    bool IsKindOf(const ::mw::serialization::ClassIdType& classId) const override                                     \
    {                                                                                                                 \
        static_assert(std::is_same_v<ClassName, std::remove_cvref_t<decltype(*this)>>,                                \
                      "MW_PERSISTENT_CLASS names another class than the one it stands in");                           \
        static_assert(std::is_base_of_v<BaseName, ClassName> && !std::is_same_v<BaseName, ClassName>,                 \
                      "MW_PERSISTENT_CLASS names a base that the class does not derive from");                        \
        return classId == GetStaticClassId() || BaseName::IsKindOf(classId);                                          \
    }

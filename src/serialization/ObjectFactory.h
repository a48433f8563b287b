#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "serialization/Types.h"

namespace mw::serialization {

class StateManager;
class StateObject;

/// The registry of persistent classes: creates objects by class id, names classes and
/// their versions, maps class types to their ids and keeps one prototype per class.
///
/// Registration is explicit. Static initialisers are not used because the linker drops
/// object files of a static library that nothing references, and with them their
/// registration. Instead every module that defines persistent classes offers
///
///     namespace mw::<module> { void RegisterClasses(); }
///
/// which registers each of its classes once and is safe to call again:
///
///     void RegisterClasses()
///     {
///         static std::once_flag once;
///         std::call_once(once, [] {
///             mw::serialization::RegisterClasses();   // the modules below first
///             auto& factory = mw::serialization::ObjectFactory::Instance();
///             factory.Register<Task>(Task::GetStaticClassId());
///         });
///     }
///
/// The program calls the top module's function before it opens a document; every test
/// that restores or creates objects by class id calls the functions it needs first.
class ObjectFactory {
public:
    using VersionType = mw::serialization::VersionType;
    using Creator = std::function<StateObject*(StateManager&, const ObjectIdType&)>;

    /// The process-wide factory, built on first use.
    static ObjectFactory& Instance();

    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;
    ~ObjectFactory();

    /// Registers `T` under `classId`: `T` is constructible from (StateManager&, const
    /// ObjectIdType&). Builds the prototype at once, so the class's name and version come
    /// from it. A class id registered before fails with "class id already registered: <id>".
    template <class T>
    void Register(const ClassIdType& classId)
    {
        RegisterClass(
            classId, typeid(T),
            [](StateManager& manager, const ObjectIdType& objectId) -> StateObject* {
                return new T(manager, objectId);
            });
    }

    /// A new object of the class, constructed but not yet announced as created; null for
    /// an unregistered class id.
    StateObject* CreateInstance(StateManager& manager, const ClassIdType& classId,
                                const ObjectIdType& objectId) const;

    /// Fail with "unknown class id" for an unregistered class id.
    const char* GetClassName(const ClassIdType& classId) const;
    VersionType GetClassVersion(const ClassIdType& classId) const;

    bool IsRegistered(const ClassIdType& classId) const;
    /// The class id of a registered class's type; nil for every other type.
    ClassIdType GetClassId(std::type_index type) const;
    /// The prototype of the class (created, initial property values), or null.
    StateObject* GetPrototype(const ClassIdType& classId) const;
    std::vector<ClassIdType> GetClassIds() const;

private:
    struct Entry {
        Creator creator;
        std::string name;
        VersionType version = 0;
    };

    ObjectFactory();

    void RegisterClass(const ClassIdType& classId, std::type_index type, Creator creator);

    // Declared in reverse order of destruction: the prototypes go first.
    std::unordered_map<ClassIdType, Entry, ObjectIdHash> m_classes;
    std::unordered_map<std::type_index, ClassIdType> m_types;
    std::unordered_map<ClassIdType, std::unique_ptr<StateManager>, ObjectIdHash> m_prototypes;
};

/// Registers the persistent classes of this module (there are none of its own: the
/// function exists so that every module's registration follows one pattern).
void RegisterClasses();

}  // namespace mw::serialization

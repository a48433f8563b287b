#pragma once

#include <any>
#include <functional>
#include <memory>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "domain/core/Object.h"
#include "gui/foundation/PropertyManager.h"
#include "gui/foundation/ViewTypes.h"
#include "serialization/Types.h"

namespace mw::serialization {
class Property;
class StateObject;
}
namespace mw::domain {
class Calendar;
class Object;
class Project;
class Task;
enum class TaskStatus : std::int32_t;
}

// The objects of the project as values: lookup by id, property values with the defaults
// that the property catalogue registers, creation, colours and fonts, tool tips, and the
// values kept per project on this machine.

namespace mw::gui {

/// The live object with that id in the project's object manager (null: the current
/// project); null without a project or such an object.
domain::Object* FindObject(const serialization::ObjectIdType& id, const domain::Project* project = nullptr);

/// The value of the object's property of that name, else the presentation default that
/// the property editor registers for its class, else empty. A sensitive property (a
/// password) gives empty. `editable`, when given, tells whether the value can be edited.
std::any GetPropertyValue(const serialization::StateObject& object, const QString& name, bool* editable = nullptr);
/// The same for a caller that reads one name of many objects: `property` is what
/// `object.FindProperty` gives for the name and `data` what FindPropertyText gives (either
/// may be null).
std::any GetPropertyValue(const serialization::StateObject& object, const QString& name,
                          const serialization::Property* property, const PropertyManager::PropertyData* data,
                          bool* editable);

/// The same value as T; none when the object has no such property and its class no default.
/// A value of another type is a programming error and throws std::bad_any_cast.
template <class T>
std::optional<T> GetPropertyValue(const serialization::StateObject& object, const QString& name)
{
    const std::any value = GetPropertyValue(object, name, nullptr);
    if (!value.has_value()) {
        return std::nullopt;
    }
    return std::any_cast<T>(value);
}

/// True for the classes whose objects the object selection dialogs may create.
bool IsCreatableClassId(const serialization::ClassIdType& classId);

/// A new object of the class in the current project, the context objects choosing its
/// parent and references (a task goes under the first selected task, with the first
/// selected material and location). Needs a transaction; the project owns the object.
/// Fails "GetProject()" without a project and "false" for a class it cannot make.
domain::Object* CreateObjectFromClassId(const serialization::ClassIdType& classId, const ObjectSet& context);

/// Builds a T and announces it; a failed announcement destroys it again, and the failure
/// passes on. The project's object manager owns the result.
template <class T, class... Arguments>
T* Create(Arguments&&... arguments)
{
    return domain::AnnounceCreated(new T(std::forward<Arguments>(arguments)...));
}

/// The objects of the set whose class is exactly T's.
template <class T>
std::unordered_set<T*> GetObjectsOfClass(const ObjectSet& set)
{
    std::unordered_set<T*> result;
    for (domain::Object* object : set) {
        if (object && object->GetClassId() == T::GetStaticClassId()) {
            result.insert(static_cast<T*>(object));
        }
    }
    return result;
}

/// The first object of the set, in its iteration order, whose class is exactly T's; null for none.
template <class T>
T* FindFirstOfClass(const ObjectSet& set)
{
    for (domain::Object* object : set) {
        if (object && object->GetClassId() == T::GetStaticClassId()) {
            return static_cast<T*>(object);
        }
    }
    return nullptr;
}

/// The objects of the list that are T's or of a class derived from it, in list order.
template <class T>
std::vector<T*> CastObjects(const domain::Object::ObjectList& objects)
{
    std::vector<T*> result;
    for (domain::Object* object : objects) {
        if (auto* cast = dynamic_cast<T*>(object)) {
            result.push_back(cast);
        }
    }
    return result;
}

/// The colour a view draws the object in: a task in its material's colour, a location in its
/// status colour when asked, else the object's "color" or the preferences' default.
QColor GetObjectColor(const domain::Object& object, double alpha, bool useStatusColor);
/// The location presentation property of a task status' colour; empty for none.
QString GetStatusColorName(domain::TaskStatus status);
QBrush GetObjectBrush(const domain::Object& object, double alpha);
QPen GetObjectPen(const domain::Object& object, double alpha);
QFont GetObjectFont(const domain::Object& object);
/// Always opaque.
QColor GetObjectFontColor(const domain::Object& object);

/// Values of one project on this machine, in the user's settings ("Properties/<id>/<name>"),
/// never in the project file.
void SetDefaultPropertyValue(const serialization::StateObject& owner, const QString& name, const QVariant& value);
QVariant GetDefaultPropertyValue(const serialization::StateObject& owner, const QString& name,
                                 const QVariant& defaultValue);
void SetDefaultPropertyObject(const serialization::StateObject& owner, const QString& name,
                              const domain::Object* object);
/// Null for none or an id of no live object; text that is no id fails "invalid uuid string".
domain::Object* GetDefaultPropertyObject(const serialization::StateObject& owner, const QString& name);

/// Rich text: the title (or the object's name) in bold, a line per property with its
/// display text and value, then the comment. Every text from the project is escaped.
QString MakeToolTip(const domain::Object& object, const QStringList& propertyNames, const QString& title);
/// "Text: value" of the object's property `name` in plain text, as a line of MakeToolTip shows it.
QString MakePropertyLine(const domain::Object& object, const QString& name);
/// The name, followed by a memo sign when the object has a comment.
QString GetObjectName(const domain::Object& object);
/// The material's name, or the task class's name for a task without a real material.
QString MakeTaskMaterialName(const domain::Task& task);
/// The calendar in which the object's dates and durations count: its "calendar" property;
/// null for an object without one.
const domain::Calendar* GetObjectCalendar(const serialization::StateObject& object);
/// Appends the objects of the object's class whose link properties name it, found from its
/// own links, which both ends keep: the tasks at the other ends of a task's dependencies; for
/// a material the materials linked to it in time, its sources and destinations, and the
/// refined materials whose refining sources name it as source or as facility. Nothing for
/// other objects.
void AddLinkedObjects(const domain::Object& object, std::vector<domain::Object*>& linked);

/// While one is open on this thread, what the automatic names of many objects share (a
/// material's name for each of its tasks, a class's name template) is worked out once, and
/// by default each object's whole name too. Open one only around reads: nothing may change
/// the project while it is open. One opened inside another keeps the outer one's memory
/// and what it keeps.
class NameReadBatch {
public:
    enum class Keep {
        /// For reads that may ask an object's name more than once (a cell, its row height, a bar).
        WholeNames,
        /// For reads that ask each name once: remembering whole names would only cost.
        SharedParts,
    };

    explicit NameReadBatch(Keep keep = Keep::WholeNames);
    ~NameReadBatch();
    NameReadBatch(const NameReadBatch&) = delete;
    NameReadBatch& operator=(const NameReadBatch&) = delete;

    struct Memo;
    /// The remembered text for the key, else `make()`'s, remembered. Without a batch, `make()`.
    static QString Remember(const void* owner, const void* key, const std::function<QString()>& make);
    /// Whether a batch open on this thread remembers whole names.
    static bool KeepsWholeNames();

private:
    std::unique_ptr<Memo> m_memo;
};

}  // namespace mw::gui

#pragma once

#include <functional>
#include <initializer_list>
#include <unordered_set>

#include <QString>

#include "gui/widgets/OptionComboBox.h"
#include "serialization/Types.h"

namespace mw::domain {
class Object;
}

namespace mw::gui {

/// The picker of an object of the open project among some classes whose objects pass a
/// filter, optionally with an entry for no object and entries that create a new object.
/// Does not own the objects: items hold references, looked up again when read. The list
/// follows the project only when the owner calls UpdateItems.
class ObjectComboBox : public OptionComboBox {
    Q_OBJECT

public:
    using ClassIdSet = std::unordered_set<serialization::ClassIdType, serialization::ObjectIdHash>;
    using Filter = std::function<bool(const domain::Object&)>;
    /// Makes a new object of the class inside the open transaction and runs its object dialog
    /// modally over `parent`; throws utils::UserCancelledException when the dialog is cancelled.
    using NewObjectHook = std::function<domain::Object*(const serialization::ClassIdType& classId, QWidget* parent)>;

    enum Flag {
        /// An entry for no object comes first.
        AllowNone = 1,
        /// Entries that create a new object come last (only with a new-object hook installed).
        AllowNew = 2,
        NoneEntry = AllowNone,
        NewEntries = AllowNew,
    };

    /// An empty filter offers every object of the classes; the class of every object stands
    /// for tasks and locations.
    ObjectComboBox(ClassIdSet classIds, int flags, Filter filter, QWidget* parent = nullptr);
    ObjectComboBox(std::initializer_list<serialization::ClassIdType> classIds, int flags, Filter filter,
                   QWidget* parent = nullptr);
    ~ObjectComboBox() override;

    /// The hook that the object dialog installs; an empty hook removes it.
    static void SetNewObjectHook(NewObjectHook hook);
    static bool HasNewObjectHook();

    const ClassIdSet& GetClassIds() const { return m_classIds; }
    int GetFlags() const { return m_flags; }
    const Filter& GetFilter() const { return m_filter; }
    const QString& GetNoneText() const { return m_noneText; }

    /// Rebuilds the list from the open project; afterwards no item is current.
    void UpdateItems();
    /// Null for no object, a creation entry, no current item or an object gone meanwhile.
    domain::Object* GetCurrentObject() const;
    /// A null or unlisted object selects the entry for no object, or no item without it.
    void SetCurrentObject(const domain::Object* object);
    /// An empty text is ignored.
    void SetNoneText(const QString& text);

Q_SIGNALS:
    void ObjectCreated();
    void SelectionChanged();

private:
    void OnCurrentIndexChanged(int index);
    void CreateObject(const serialization::ClassIdType& classId);

    ClassIdSet m_classIds;
    bool m_updating = false;
    int m_flags;
    QString m_noneText;
    Filter m_filter;
};

}  // namespace mw::gui

#pragma once

#include <functional>
#include <unordered_set>

#include <QComboBox>

#include "serialization/Types.h"

namespace mw::domain {
class Object;
}

namespace mw::gui {

/// The picker of an object of some classes that pass a filter.
class ObjectComboBox : public QComboBox {
    Q_OBJECT

public:
    using ClassIdSet = std::unordered_set<serialization::ClassIdType, serialization::ObjectIdHash>;
    using Filter = std::function<bool(const domain::Object&)>;

    enum Flag {
        /// An empty choice, whose text can be set.
        NoneEntry = 1,
        /// The entries that create a new object.
        NewEntries = 2,
    };

    /// An empty filter offers every object of the classes.
    ObjectComboBox(ClassIdSet classIds, int flags, Filter filter, QWidget* parent = nullptr);

    const ClassIdSet& GetClassIds() const { return m_classIds; }
    int GetFlags() const { return m_flags; }
    const Filter& GetFilter() const { return m_filter; }

private:
    ClassIdSet m_classIds;
    int m_flags;
    Filter m_filter;
};

}  // namespace mw::gui

#pragma once

#include <string>
#include <vector>

#include "presentation/views/ViewSettings.h"

namespace mw::presentation {

/// The settings of a grid view of all objects of one class: besides the view settings,
/// the names of the properties shown as columns, left to right.
class ObjectGridViewSettings : public ViewSettings {
public:
    using ColumnList = std::vector<std::string>;

    ObjectGridViewSettings(StateManager& manager, const ObjectIdType& objectId);
    /// No columns.
    explicit ObjectGridViewSettings(domain::Object& parent);
    /// The default columns of `classId`, from this class's own table.
    ObjectGridViewSettings(domain::Object& parent, const ClassIdType& classId);
    ObjectGridViewSettings(const ObjectGridViewSettings& other);
    ~ObjectGridViewSettings() override;

    MW_OBJECT_CLASS(ObjectGridViewSettings, ViewSettings, "mw::presentation::ObjectGridViewSettings",
                    "6d0e21b5-2409-4284-a3e4-17b68fb4a852", 1)

    void ManageState(Memento& memento) override;

    /// A copy of the default columns of the grid of `classId` (task, material, resource,
    /// haul resource, location, intersection, usage break); empty for any other class.
    virtual ColumnList GetDefaultColumns(const ClassIdType& classId) const;

    /// The class whose objects are the rows of this grid: the table under which the
    /// presentation settings hold it; nil when it is not one of theirs.
    virtual ClassIdType GetRowClassId() const;

    /// Property names shown as columns; duplicates are allowed.
    domain::ValueProperty<ColumnList, "columns"> columns;

private:
    static ColumnList GetTableColumns(const ClassIdType& classId);
};

}  // namespace mw::presentation

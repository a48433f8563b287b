#pragma once

#include <unordered_map>

#include "domain/core/Object.h"
#include "presentation/filters/Criterion.h"
#include "serialization/Property.h"

namespace mw::presentation {

/// Decides which objects of one kind pass: a criterion tree (its first Criterion child)
/// and hand-picked objects (cherries), each included or excluded. A cherry always wins over
/// the criterion; without a criterion only included cherries pass.
///
/// The cherries own nothing: the filter watches each cherry object and drops its entry when
/// the object is destroyed.
class ObjectFilter : public domain::Object {
    template <auto F>
    using Getter = serialization::CustomGet<decltype(F), F>;

public:
    /// Hand-picked object -> included (true) or excluded (false).
    using CherryMap = std::unordered_map<const domain::Object*, bool>;

    /// Factory constructor, for loading.
    ObjectFilter(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// A new, empty object filter, the last child of `parent` (the Filter that holds it);
    /// the caller announces it.
    explicit ObjectFilter(domain::Object& parent);
    /// The same cherries and a clone of the criterion tree, whose root becomes a child of
    /// the copy.
    ObjectFilter(const ObjectFilter& other);
    ObjectFilter& operator=(const ObjectFilter&) = delete;
    ~ObjectFilter() override;

    MW_OBJECT_CLASS(ObjectFilter, domain::Object, "mw::presentation::ObjectFilter",
                    "ea4aca43-dd85-57d9-80ac-1efc6eb661a2", 1)

    void CheckObject() const override;
    /// On validation drops the entry of a cherry that could not be resolved.
    void ManageState(serialization::Memento& memento) override;
    /// The cherry's flag when the object is one, else the criterion's answer (false
    /// without criterion).
    bool IsPresent(const Object& object) const override;

    // Cherry edits; each needs a transaction. A null object is ignored.
    void SetCherry(const domain::Object* object, bool include);
    void RemoveCherry(const domain::Object* object);
    void ClearCherries();
    bool IsIncluded(const domain::Object* object) const;
    bool IsExcluded(const domain::Object* object) const;

    /// The first child that is a criterion, or null.
    Criterion* GetCriterion() const;

protected:
    void RestoreSubjects() override;

private:
    template <class Edit>
    void EditCherries(Edit&& edit);
    /// Drops the cherry of `picked` when that object is destroyed.
    void WatchCherry(const domain::Object& picked);

public:
    domain::ReadValueProperty<CherryMap, "cherries"> cherries{this};
    domain::ReadProxyProperty<Criterion*, "criterion", Getter<&ObjectFilter::GetCriterion>> criterion{this};
};

}  // namespace mw::presentation

#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace mw::domain {

class Object;

// The one rule for numbers that a restored object read from a file: a value that is not a
// finite number in its range is replaced (or its entry dropped) at validation, and each
// repair is noted through the object manager, which shows the notes after opening.

/// The numbers a stored value may take; not-a-number and the infinities are never in it.
enum class NumberRange { Finite, NonNegative, Positive };

bool IsInRange(double value, NumberRange range);

/// How a repair note names an object: `Task "Cut 3"`, or the class and the object id when
/// the object has no name.
std::string Describe(const Object& object);

/// The short form of a number in a repair note: "nan", "inf", "-3", "0.25".
std::string FormatNumber(double value);

/// Notes "<object>: <what>" as a repair of a restored object.
void RecordRepair(const Object& object, const std::string& what);

/// Replaces a value outside `range` by `replacement` and notes "<object>: invalid <name>
/// <value> replaced by <replacement>"; the object is notified before the value changes.
/// For members the caller reaches itself (elements of containers). True when it repaired.
bool RepairNumber(const Object& object, std::string_view name, double& value, double replacement, NumberRange range);
/// The same for an optional number; the replacement none is noted as "removed".
bool RepairNumber(const Object& object, std::string_view name, std::optional<double>& value,
                  std::optional<double> replacement, NumberRange range);

/// The rule for a number property of `object` (a stored value, written through Assign):
/// `RepairNumber(*this, offset, 0.0, NumberRange::NonNegative)`.
template <class P>
bool RepairNumber(const Object& object, P& property, typename P::ValueType replacement, NumberRange range)
{
    typename P::ValueType value = property.GetStored();
    if (!RepairNumber(object, property.GetName(), value, replacement, range)) {
        return false;
    }
    property.Assign(value);
    return true;
}

/// Notes the drop of an entry of `key` (null allowed) and notifies the object, before the
/// caller erases the entry.
void NoteDroppedNumber(const Object& object, std::string_view name, double value, const Object* key);

/// Drops the entries of a map from objects to numbers whose number is outside `range`,
/// noting each as "<object>: invalid <name> <value> of <key> dropped". True when it dropped.
template <class Map>
bool DropInvalidNumbers(const Object& object, std::string_view name, Map& map, NumberRange range)
{
    bool dropped = false;
    for (auto it = map.begin(); it != map.end();) {
        if (IsInRange(it->second, range)) {
            ++it;
            continue;
        }
        NoteDroppedNumber(object, name, it->second, it->first);
        it = map.erase(it);
        dropped = true;
    }
    return dropped;
}

/// After a restore: `entry` names `owner` at one of its ends, so it belongs in the list
/// property `list` of `owner`; when it is missing there it is appended, noted as "<owner>:
/// <what> <entry> added". For the lists a file states apart from the objects they list.
template <class O, class P, class E>
void EnsureListed(O& owner, P& list, E& entry, std::string_view what)
{
    const auto& entries = list.Get();
    if (std::find(entries.begin(), entries.end(), &entry) != entries.end()) {
        return;
    }
    owner.NotifyChange();
    list.GetMutable().push_back(&entry);
    RecordRepair(owner, std::string(what) + " " + Describe(entry) + " added");
}

}  // namespace mw::domain

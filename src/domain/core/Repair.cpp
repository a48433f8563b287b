/*
 * Checks restored numbers against a range, replaces the bad ones and words the notes about it. The
 * RepairNumber overloads test with IsInRange, record a note through the object manager, notify the
 * object and only then write the new value. NoteDroppedNumber records and notifies in the same
 * order but leaves the erasing to its caller.
 */
#include "domain/core/Repair.h"

#include <charconv>
#include <cmath>

#include "domain/core/Object.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"

namespace mw::domain {

bool IsInRange(double value, NumberRange range)
{
    // Must come first: positive infinity would otherwise pass the comparisons below.
    if (!std::isfinite(value)) {
        return false;
    }
    switch (range) {
    case NumberRange::Finite:
        return true;
    case NumberRange::NonNegative:
        // Negative zero passes here, since it compares equal to zero.
        return value >= 0.0;
    case NumberRange::Positive:
        return value > 0.0;
    }
    return false;
}

std::string Describe(const Object& object)
{
    return serialization::DescribeObject(object.GetClassName(), object.GetName(), object.GetObjectId());
}

std::string FormatNumber(double value)
{
    // Gives every NaN the same text, whatever its sign.
    if (std::isnan(value)) {
        return "nan";
    }
    // The shortest form of a double takes at most 24 characters, so the conversion cannot run out
    // of room. No terminator is written, hence the end pointer.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof(text), value).ptr;
    return std::string(text, end);
}

void RecordRepair(const Object& object, const std::string& what)
{
    object.GetManager().GetObjectManager().RecordRepair(Describe(object) + ": " + what);
}

bool RepairNumber(const Object& object, std::string_view name, double& value, double replacement, NumberRange range)
{
    if (IsInRange(value, range)) {
        return false;
    }
    // Built while value still holds the bad number: -3 for "offset" with replacement 0 reads
    // "invalid offset -3 replaced by 0".
    RecordRepair(object, "invalid " + std::string(name) + " " + FormatNumber(value) + " replaced by " +
                             FormatNumber(replacement));
    object.NotifyChange();
    value = replacement;
    return true;
}

bool RepairNumber(const Object& object, std::string_view name, std::optional<double>& value,
                  std::optional<double> replacement, NumberRange range)
{
    // An empty optional counts as valid and stays empty.
    if (!value || IsInRange(*value, range)) {
        return false;
    }
    RecordRepair(object, "invalid " + std::string(name) + " " + FormatNumber(*value) +
                             (replacement ? " replaced by " + FormatNumber(*replacement) : std::string(" removed")));
    object.NotifyChange();
    value = replacement;
    return true;
}

void NoteDroppedNumber(const Object& object, std::string_view name, double value, const Object* key)
{
    // The key is described here, so it must still be a live object.
    RecordRepair(object, "invalid " + std::string(name) + " " + FormatNumber(value) + " of " +
                             (key != nullptr ? Describe(*key) : std::string("no object")) + " dropped");
    object.NotifyChange();
}

}  // namespace mw::domain

/*
 * Decides whether an object passes one node of a filter expression, and maintains that node while
 * it is loaded, copied and edited. IsPresent splits on the operator: boolean nodes ask their child
 * criteria in turn, while comparisons fetch a property of the tested object through ToComparable
 * and set it against the stored value, which may itself name another property in square brackets.
 * Both sides must end up as the same kind of variant before a helper for that kind applies the
 * operator. The setters drop what a new operator or value leaves without a use.
 */
#include "presentation/filters/Criterion.h"

#include <cmath>
#include <typeinfo>

#include "domain/core/LegacyPropertyNames.h"
#include "presentation/filters/ObjectFilter.h"
#include "serialization/Memento.h"
#include "serialization/ObjectManager.h"
#include "serialization/PropertyAccess.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"

namespace mw::presentation {

namespace {

using Operator = Criterion::Operator;

}  // namespace

// An enumeration is caught before its value is read, so it compares as a number. Widening float to
// double puts both sides under one variant alternative; otherwise EvaluateComparison would turn
// them away as different kinds.
domain::Variant ToComparable(const serialization::Property* property)
{
    if (property == nullptr) {
        return domain::ToVariant(std::any());
    }
    if (const std::optional<std::int64_t> number = property->GetEnumNumber()) {
        return domain::Variant(static_cast<double>(*number));
    }
    const std::any value = property->GetValue();
    // Numbers and texts, the common kinds, as ToVariant makes them without its type search.
    if (const auto* number = std::any_cast<double>(&value)) {
        return domain::Variant(*number);
    }
    if (const auto* text = std::any_cast<std::string>(&value)) {
        return domain::Variant(*text);
    }
    if (const auto* number = std::any_cast<float>(&value)) {
        return domain::Variant(static_cast<double>(*number));
    }
    return domain::ToVariant(value);
}

namespace {

domain::Variant GetComparable(const domain::Object& object, const std::string& name)
{
    return ToComparable(object.FindProperty(name));
}

/// Whole hundredths, or nothing when they do not fit a signed 64-bit integer.
std::optional<std::int64_t> ToHundredths(double value)
{
    const double scaled = value * 100.0;
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    // Just below 2^63 doubles lie 1024 apart, so the bound is the largest double under the limit
    // and llround cannot overflow. NaN and infinities also leave here, before the conversion.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= kLimit - 1024.0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(std::llround(scaled));
}

template <class T>
bool CompareOrdered(Operator op, const T& left, const T& right)
{
    switch (op) {
    case Operator::EQUAL:
        return left == right;
    case Operator::NOT_EQUAL:
        return !(left == right);
    case Operator::LESS:
        return left < right;
    case Operator::LESS_EQUAL:
        return left < right || left == right;
    case Operator::GREATER:
        return right < left;
    case Operator::GREATER_EQUAL:
        return right < left || left == right;
    default:
        return false;
    }
}

// An unordered result, which NaN gives, satisfies NOT_EQUAL alone. With 1.004 against 1.0 both
// sides round to 100 hundredths, so EQUAL and LESS_EQUAL hold; 1.006 rounds to 101 and is greater.
bool CompareNumbers(Operator op, double left, double right)
{
    const std::partial_ordering order = CompareHundredths(left, right);
    switch (op) {
    case Operator::EQUAL:
        return order == 0;
    case Operator::NOT_EQUAL:
        return order != 0;
    case Operator::LESS:
        return order < 0;
    case Operator::LESS_EQUAL:
        return order <= 0;
    case Operator::GREATER:
        return order > 0;
    case Operator::GREATER_EQUAL:
        return order >= 0;
    default:
        return false;
    }
}

/// Upper case for ASCII letters only, as the classic locale does; other bytes, those of
/// UTF-8 sequences included, stay as they are.
std::string ToUpperAscii(const std::string& text)
{
    std::string result = text;
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

// An empty right-hand text counts as contained in nothing, so DOES_NOT_CONTAIN holds for it, while
// STARTS_WITH and ENDS_WITH accept it. The ordering operators give false for texts.
bool CompareStrings(Operator op, const std::string& leftText, const std::string& rightText)
{
    const std::string left = ToUpperAscii(leftText);
    const std::string right = ToUpperAscii(rightText);
    switch (op) {
    case Operator::EQUAL:
        return left == right;
    case Operator::NOT_EQUAL:
        return left != right;
    case Operator::CONTAINS:
        return !right.empty() && left.find(right) != std::string::npos;
    case Operator::DOES_NOT_CONTAIN:
        return right.empty() || left.find(right) == std::string::npos;
    case Operator::STARTS_WITH:
        return left.starts_with(right);
    case Operator::ENDS_WITH:
        return left.ends_with(right);
    default:
        return false;
    }
}

/// Dates and durations: validity decides before the values do.
template <class T>
bool CompareTimes(Operator op, const T& left, const T& right)
{
    // Relies on the enumeration keeping EQUAL to GREATER_EQUAL as one unbroken run, 5 to 10;
    // another operator placed inside that run would be let through.
    if (op < Operator::EQUAL || op > Operator::GREATER_EQUAL) {
        return false;
    }
    const bool leftValid = left.IsValid();
    const bool rightValid = right.IsValid();
    if (leftValid != rightValid) {
        return op == Operator::NOT_EQUAL;
    }
    // Two invalid times are equal to each other, yet LESS_EQUAL and GREATER_EQUAL still fail for
    // them, because neither has a place in the order.
    if (!leftValid) {
        return op == Operator::EQUAL;
    }
    return CompareOrdered(op, left, right);
}

/// Invisible objects (the root task, the null material, ...) count as no object.
const domain::Object* Visible(const domain::Object* object)
{
    return object != nullptr && !object->IsInvisible() ? object : nullptr;
}

// EQUAL compares identity, so two missing or invisible objects are equal. Membership is asked of
// the right-hand object through its IsPresent; if either side is missing, "is in" fails and "is
// not in" holds.
bool CompareObjects(Operator op, const domain::Object* leftObject, const domain::Object* rightObject)
{
    const domain::Object* left = Visible(leftObject);
    const domain::Object* right = Visible(rightObject);
    const auto isIn = [&] { return left != nullptr && right != nullptr && right->IsPresent(*left); };
    switch (op) {
    case Operator::MAX_BOOLEAN_OPERATORS:
        return isIn();
    case Operator::IS_NOT_IN:
        return !isIn();
    case Operator::EQUAL:
        return left == right;
    case Operator::NOT_EQUAL:
        return left != right;
    default:
        return false;
    }
}

}  // namespace

// Falls back to the raw doubles unless both sides fit, so a rounded value is never ordered against
// an unrounded one.
std::partial_ordering CompareHundredths(double left, double right)
{
    const std::optional<std::int64_t> a = ToHundredths(left);
    const std::optional<std::int64_t> b = ToHundredths(right);
    if (a && b) {
        return *a <=> *b;
    }
    return left <=> right;
}

const char* GetOperatorText(Criterion::Operator op)
{
    switch (op) {
    case Operator::AND:
        return "(All of the following are true)";
    case Operator::OR:
        return "(Any of the following are true)";
    case Operator::NOT:
        return "";
    case Operator::MAX_BOOLEAN_OPERATORS:
        return "is in";
    case Operator::IS_NOT_IN:
        return "is not in";
    case Operator::EQUAL:
        return "equals";
    case Operator::NOT_EQUAL:
        return "does not equal";
    case Operator::LESS:
        return "is less than";
    case Operator::LESS_EQUAL:
        return "is less than or equal to";
    case Operator::GREATER:
        return "is greater than";
    case Operator::GREATER_EQUAL:
        return "is greater than or equal to";
    case Operator::CONTAINS:
        return "contains";
    case Operator::DOES_NOT_CONTAIN:
        return "does not contain";
    case Operator::STARTS_WITH:
        return "starts with";
    case Operator::ENDS_WITH:
        return "ends with";
    case Operator::MAX_OPERATORS:
        break;
    }
    return "";
}

// The header gives op no initialiser, so each constructor has to set it; AND is the starting value
// for loading.
Criterion::Criterion(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : Object(manager, objectId), op{this, Operator::AND}
{
}

Criterion::Criterion(ObjectFilter& parent, Operator oper) : Object(static_cast<domain::Object&>(parent)), op{this, oper}
{
}

Criterion::Criterion(Criterion& parent, Operator oper) : Object(static_cast<domain::Object&>(parent)), op{this, oper}
{
}

Criterion::Criterion(ObjectFilter& parent, const std::string& propertyName, Operator oper,
                     const domain::Variant& comparand)
    : Object(static_cast<domain::Object&>(parent)), property{this, propertyName}, op{this, oper}, value{this, comparand}
{
}

Criterion::Criterion(Criterion& parent, const std::string& propertyName, Operator oper,
                     const domain::Variant& comparand)
    : Object(static_cast<domain::Object&>(parent)), property{this, propertyName}, op{this, oper}, value{this, comparand}
{
}

Criterion::Criterion(const Criterion& other)
    : Object(other), property{this, other.property()}, op{this, other.op()}, value{this, other.value()}
{
    // GetCriteria returns a separate vector, which matters because a clone starts under its
    // source's parent, here the copied node, whose child list thus changes while the loop runs.
    // Setting the parent then moves the clone under this node.
    for (const Criterion* child : other.GetCriteria()) {
        auto* copy = static_cast<Criterion*>(child->Clone());
        copy->parent.Set(this);
    }
}

Criterion::~Criterion() = default;

void Criterion::CheckObject() const
{
    Object::CheckObject();
}

void Criterion::ManageState(serialization::Memento& memento)
{
    Object::ManageState(memento);
    if (memento.GetOperation() == serialization::Memento::VALIDATE) {
        NotifyChange();
        std::string name = property.GetStored();
        domain::UpdateLegacyPropertyName(name);
        property.Assign(name);
    }
}

void Criterion::RestoreSubjects()
{
    // The base call goes first because it ends earlier links, an effect SetValue uses on purpose;
    // a link made before it would be lost.
    Object::RestoreSubjects();
    // A criterion that outlived its compared object would hold a dangling pointer, so it destroys
    // itself together with that object.
    if (const auto* held = std::get_if<domain::Object*>(&value().AsBase()); held != nullptr && *held != nullptr) {
        WhenDestroyedSelfDestruct(**held);
    }
}

std::vector<Criterion*> Criterion::GetCriteria() const
{
    std::vector<Criterion*> result;
    for (domain::Object* child : children()) {
        if (auto* criterion = dynamic_cast<Criterion*>(child)) {
            result.push_back(criterion);
        }
    }
    return result;
}

Criterion* Criterion::GetCriterionParent() const
{
    return dynamic_cast<Criterion*>(parent());
}

bool Criterion::IsPresent(const Object& object) const
{
    return IsBooleanOperator(op()) ? EvaluateBoolean(object) : EvaluateComparison(object);
}

// Stops at the first child that settles the answer: a failure for AND, a pass for OR. NOT looks at
// its first child criterion and ignores later ones. Without child criteria the result is false for
// all three, AND included.
bool Criterion::EvaluateBoolean(const Object& object) const
{
    const Operator oper = op();
    bool any = false;
    for (const domain::Object* child : children()) {
        const auto* criterion = dynamic_cast<const Criterion*>(child);
        if (criterion == nullptr) {
            continue;
        }
        any = true;
        const bool passes = criterion->IsPresent(object);
        if (oper == Operator::NOT) {
            return !passes;
        }
        if (oper == Operator::OR && passes) {
            return true;
        }
        if (oper == Operator::AND && !passes) {
            return false;
        }
    }
    // An OR that gets here had no passing child and a NOT had no child criterion; an AND has seen
    // all of them pass, provided there was one.
    return any && oper == Operator::AND;
}

// Resolves both sides and dispatches on their common type. A mismatch of kinds, such as a number
// against a text, fails under every operator, NOT_EQUAL included, so an object lacking the
// property does not pass as different.
bool Criterion::EvaluateComparison(const Object& object) const
{
    // The stored value is read in place; only a reference to another property makes one.
    const domain::Variant& stored = value();
    domain::Variant referenced;
    const domain::Variant* compared = &stored;
    // A text such as [cost] names a property of the tested object: of its 6 characters, substr(1,
    // 4) keeps cost. Below three characters there is no room for a name, so [] stays plain text.
    if (const auto* text = std::get_if<std::string>(&stored.AsBase());
        text != nullptr && text->size() >= 3 && text->front() == '[' && text->back() == ']') {
        referenced = GetComparable(object, text->substr(1, text->size() - 2));
        compared = &referenced;
    }
    const domain::Variant& right = *compared;
    const domain::Variant left = ToComparable(object.FindProperty(GetPropertyKey()));
    // Equal indexes also let the visitor call std::get for the left side's type without it
    // throwing.
    if (left.index() != right.index()) {
        return false;
    }
    const Operator oper = op();
    return std::visit(
        [&](const auto& leftValue) -> bool {
            using T = std::decay_t<decltype(leftValue)>;
            const T& rightValue = std::get<T>(right.AsBase());
            if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, serialization::Color>) {
                return (oper == Operator::EQUAL && leftValue == rightValue) ||
                       (oper == Operator::NOT_EQUAL && !(leftValue == rightValue));
            } else if constexpr (std::is_same_v<T, double>) {
                return CompareNumbers(oper, leftValue, rightValue);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return CompareStrings(oper, leftValue, rightValue);
            } else if constexpr (std::is_same_v<T, date::Date> || std::is_same_v<T, date::TimeDuration>) {
                return CompareTimes(oper, leftValue, rightValue);
            } else if constexpr (std::is_same_v<T, domain::Object*>) {
                return CompareObjects(oper, leftValue, rightValue);
            } else {
                // Empty values and quantities have no rule.
                return false;
            }
        },
        left.AsBase());
}

// The name is compared on each call instead of the setters resetting the key, so a name written
// directly, as ManageState does, is noticed too. The returned reference is valid until a call
// finds another name.
const serialization::PropertyKey& Criterion::GetPropertyKey() const
{
    const std::string& name = property();
    if (!m_propertyKey || m_propertyKey->GetName() != name) {
        m_propertyKey.emplace(name);
    }
    return *m_propertyKey;
}

// Switching between boolean and comparison operators clears what the old kind used: children one
// way, property name and value the other. Otherwise nothing is lost: AND to OR keeps the children,
// LESS to GREATER keeps the value.
void Criterion::SetOperator(Operator newOp)
{
    const Operator current = op.GetStored();
    if (IsBooleanOperator(current) && !IsBooleanOperator(newOp)) {
        // Ids are gathered first because destroying a child can change the list being walked;
        // looking each one up again skips a child that is already gone.
        std::vector<serialization::ObjectIdType> ids;
        for (const domain::Object* child : children()) {
            ids.push_back(child->GetObjectId());
        }
        for (const auto& id : ids) {
            if (serialization::StateObject* child = GetManager().GetObjectManager().GetObject(id)) {
                child->Destroy();
            }
        }
    } else if (!IsBooleanOperator(current) && IsBooleanOperator(newOp)) {
        property.Set("");
        value.Set(domain::Variant());
    }
    NotifyChange();
    op.Assign(newOp);
}

// VariantProperty::Set calls this, so the new value is written with Assign, as Set would lead back
// here. A filter held as the old value is destroyed when it is replaced.
void Criterion::SetValue(const domain::Variant& newValue)
{
    NotifyChange();
    const domain::Variant& current = value.Get();
    if (current.index() == newValue.index() && !domain::Variant::IsDifferent(current, newValue)) {
        return;
    }
    if (const auto* held = std::get_if<domain::Object*>(&current.AsBase())) {
        if (auto* filter = dynamic_cast<ObjectFilter*>(*held)) {
            // The criterion follows its value to destruction; stop following first, or
            // destroying the filter would take this criterion with it mid-assignment.
            domain::Object::RestoreSubjects();
            filter->Destroy();
        }
    }
    NotifyChange();
    value.Assign(newValue);
}

// Matches the exact C++ type, and info.type must not be null. A type not listed gets no operators
// unless the property has a class id or is an enumeration, which are recognised whatever their C++
// type.
std::vector<Criterion::Operator> Criterion::GetOperatorChoices(const serialization::PropertyInfo& info)
{
    const std::type_info& type = *info.type;
    const std::vector<Operator> ordered{Operator::EQUAL, Operator::NOT_EQUAL,  Operator::LESS,
                                        Operator::LESS_EQUAL, Operator::GREATER, Operator::GREATER_EQUAL};
    const std::vector<Operator> equality{Operator::EQUAL, Operator::NOT_EQUAL};
    if (type == typeid(std::monostate)) {
        return {};
    }
    if (type == typeid(bool)) {
        return equality;
    }
    if (type == typeid(double) || type == typeid(std::optional<double>) || type == typeid(date::Date) ||
        type == typeid(boost::posix_time::ptime) || type == typeid(date::TimeDuration) ||
        type == typeid(boost::posix_time::time_duration)) {
        return ordered;
    }
    if (type == typeid(std::string)) {
        return {Operator::EQUAL,    Operator::NOT_EQUAL,   Operator::CONTAINS,
                Operator::DOES_NOT_CONTAIN, Operator::STARTS_WITH, Operator::ENDS_WITH};
    }
    if (!info.classId.is_nil() || info.isEnum || type == typeid(serialization::Color)) {
        return equality;
    }
    return {};
}

}  // namespace mw::presentation

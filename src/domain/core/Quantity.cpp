/*
 * Does arithmetic and comparison on amounts that carry a unit text and an optional material.
 * Addition, subtraction, ordering and equality bring the right operand into the left one's unit
 * through ConvertTo, which takes its factor from the unit utilities. Failure travels as an invalid
 * quantity through conversion and sums, while ordering throws when two valid amounts cannot be
 * related. The remaining functions handle the unit suffix of property names, turn property values
 * into quantities and look up unit texts.
 */
#include "domain/core/Quantity.h"

#include <optional>
#include <utility>

#include "domain/core/Exception.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"
#include "utils/Units.h"

namespace mw::domain {

namespace {

// Serves equality only, as both tolerance arguments; ordering compares values exactly.
constexpr double kTolerance = 1e-9;

std::string MaterialUnitText(const Material* material)
{
    return material != nullptr ? material->unit() : std::string();
}

}  // namespace

Quantity::Quantity(double value) : m_valid(true), m_value(value) {}

Quantity::Quantity(double value, std::string unit) : m_valid(true), m_value(value), m_unit(std::move(unit)) {}

Quantity::Quantity(double value, const Material* material)
    : m_valid(true), m_value(value), m_unit(MaterialUnitText(material)), m_material(material)
{
}

Quantity::Quantity(double value, const Material* material, std::string unit)
    : m_valid(true), m_value(value), m_unit(std::move(unit)), m_material(material)
{
    // Tests the member because the parameter has already been moved from.
    if (m_unit.empty() && m_material != nullptr) {
        m_unit = m_material->unit();
    }
    ASSERT(m_valid);
}

void Quantity::Reset()
{
    *this = Quantity();
}

Quantity Quantity::ConvertTo(const std::string& unit, const Material* material) const
{
    // A quantity without unit is taken to be in the target unit already.
    const std::string& source = m_unit.empty() ? unit : m_unit;
    // A quantity without a material adopts the one passed in, so the result can use that
    // material's conversions.
    const Material* target = material != nullptr ? material : m_material;
    // Two different materials are rejected even when their unit texts match.
    if (m_material != nullptr && target != nullptr && m_material != target) {
        return Quantity();
    }

    Quantity result;
    if (source == unit) {
        result.m_valid = m_valid;
        result.m_value = m_value;
    } else {
        std::optional<double> factor;
        if (target != nullptr) {
            // With a material, its own unit and conversion table take part in finding the factor;
            // without one, only the two parsed units count.
            factor = utils::GetConversionFactor(source, unit, target->unit(), target->unitConversions());
        } else {
            factor = utils::GetConversionFactor(utils::ParseUnit(source), utils::ParseUnit(unit));
        }
        // An invalid quantity stays invalid, rather than becoming a valid zero.
        result.m_valid = factor.has_value() && m_valid;
        // The factor multiplies the value: with a factor of 1000, a value of 2 becomes 2000.
        result.m_value = factor ? *factor * m_value : 0.0;
    }
    result.m_material = target;
    // An empty target unit is filled from the material, so 5 without a unit, converted to an empty
    // unit for a material measured in "kg", becomes 5 "kg".
    result.m_unit = unit.empty() ? MaterialUnitText(target) : unit;
    return result;
}

Quantity& Quantity::operator+=(const Quantity& other)
{
    if (!m_valid || !other.m_valid) {
        // Reset clears the unit and material too, and later additions keep the sum invalid.
        Reset();
        return *this;
    }
    const Quantity converted = other.ConvertTo(m_unit, m_material);
    if (!converted.m_valid) {
        Reset();
        return *this;
    }
    m_value += converted.m_value;
    return *this;
}

Quantity& Quantity::operator-=(const Quantity& other)
{
    // Negation turns an invalid operand into an invalid one, so the addition resets this quantity
    // in that case as well.
    return *this += -other;
}

Quantity& Quantity::operator*=(double factor)
{
    m_value *= factor;
    return *this;
}

Quantity& Quantity::operator/=(double divisor)
{
    m_value /= divisor;
    return *this;
}

Quantity operator-(const Quantity& quantity)
{
    if (!quantity.IsValid()) {
        return Quantity();
    }
    return Quantity(-quantity.GetValue(), quantity.GetMaterial(), quantity.GetUnit());
}

bool operator<(const Quantity& a, const Quantity& b)
{
    // Two invalid quantities tie, as neither sorts before the other.
    if (!a.IsValid() || !b.IsValid()) {
        return !a.IsValid() && b.IsValid();
    }
    // A missing unit on either side compares the bare values, whatever the materials.
    if (a.GetUnit().empty() || b.GetUnit().empty()) {
        return a.GetValue() < b.GetValue();
    }
    if (a.GetMaterial() == b.GetMaterial()) {
        // Null keeps b's own material, which is the same as a's here.
        const Quantity converted = b.ConvertTo(a.GetUnit(), nullptr);
        if (converted.IsValid()) {
            return a.GetValue() < converted.GetValue();
        }
    }
    MW_THROW(Exception(ExceptionCode::INCOMPATIBLE_UNITS));
}

bool operator==(const Quantity& a, const Quantity& b)
{
    if (!a.IsValid() || !b.IsValid()) {
        return !a.IsValid() && !b.IsValid();
    }
    // Identical quantities are settled without looking up a conversion.
    if (a.GetValue() == b.GetValue() && a.GetUnit() == b.GetUnit() && a.GetMaterial() == b.GetMaterial()) {
        return true;
    }
    if (a.GetUnit().empty() || b.GetUnit().empty()) {
        return utils::AreEqual(a.GetValue(), b.GetValue(), kTolerance, kTolerance);
    }
    const Quantity converted = b.ConvertTo(a.GetUnit(), a.GetMaterial());
    // Amounts that do not convert into each other are never equal, whatever their values.
    if (!converted.IsValid()) {
        return false;
    }
    return utils::AreEqual(a.GetValue(), converted.GetValue(), kTolerance, kTolerance);
}

bool IsUnitPropertyName(const std::string& name)
{
    // The length test keeps size() - 2 from wrapping around on shorter names. The bare name "_u"
    // counts as a unit name, and removing its suffix leaves an empty string.
    return name.size() >= 2 && name.compare(name.size() - 2, 2, "_u") == 0;
}

std::string MakeUnitPropertyName(const std::string& name)
{
    return IsUnitPropertyName(name) ? name : name + "_u";
}

std::string RemoveUnitSuffix(const std::string& name)
{
    return IsUnitPropertyName(name) ? name.substr(0, name.size() - 2) : name;
}

Quantity GetQuantity(const std::any& value)
{
    // The pointer form of any_cast gives null on a mismatch instead of throwing. It matches exact
    // types only, so a float or a long ends up invalid.
    if (const auto* quantity = std::any_cast<Quantity>(&value)) {
        return *quantity;
    }
    if (const auto* number = std::any_cast<int>(&value)) {
        return Quantity(*number);
    }
    if (const auto* number = std::any_cast<double>(&value)) {
        return Quantity(*number);
    }
    if (const auto* number = std::any_cast<std::optional<int>>(&value)) {
        // An empty optional becomes invalid, not zero.
        return *number ? Quantity(**number) : Quantity();
    }
    if (const auto* number = std::any_cast<std::optional<double>>(&value)) {
        return *number ? Quantity(**number) : Quantity();
    }
    return Quantity();
}

std::string LengthUnit::operator()() const
{
    // A non-null object must lie in a project tree, or GetProject fails.
    return object != nullptr ? object->GetProject().lengthUnit.Get() : std::string();
}

std::string CurrencyUnit::operator()() const
{
    return object != nullptr ? object->GetProject().currencySymbol.Get() : std::string();
}

std::string MaterialUnit::operator()() const
{
    return MaterialUnitText(material);
}

}  // namespace mw::domain

#pragma once

#include <any>
#include <string>

namespace mw::domain {

class Material;
class Object;

/// A number with a unit text and, optionally, the material it measures. A plain value; the
/// material is not owned and must outlive the quantity.
class Quantity {
public:
    /// Invalid: value 0, no unit, no material.
    Quantity() = default;
    explicit Quantity(double value);
    Quantity(double value, std::string unit);
    /// The unit is the material's unit (none for a null material).
    Quantity(double value, const Material* material);
    /// An empty unit text takes the material's unit.
    Quantity(double value, const Material* material, std::string unit);

    bool IsValid() const noexcept { return m_valid; }
    double GetValue() const noexcept { return m_value; }
    const std::string& GetUnit() const noexcept { return m_unit; }
    const Material* GetMaterial() const noexcept { return m_material; }

    void Reset();

    /// The same amount in `unit`, for `material` (this quantity's material when null). An
    /// invalid result when the materials differ or no factor relates the units; a quantity
    /// without unit converts to any unit with its value unchanged. An invalid quantity
    /// always converts to an invalid one.
    Quantity ConvertTo(const std::string& unit, const Material* material) const;

    /// Adds `other` converted to this unit and material; an invalid operand or a failed
    /// conversion makes the sum invalid.
    Quantity& operator+=(const Quantity& other);
    Quantity& operator-=(const Quantity& other);
    /// Scale the value; the validity flag is left as it is.
    Quantity& operator*=(double factor);
    Quantity& operator/=(double divisor);

private:
    bool m_valid = false;
    double m_value = 0.0;
    std::string m_unit;
    const Material* m_material = nullptr;
};

Quantity operator-(const Quantity& quantity);
/// Invalid quantities sort first. Different materials, or units that do not convert, fail
/// with INCOMPATIBLE_UNITS.
bool operator<(const Quantity& a, const Quantity& b);
/// Tolerant (1e-9) after converting `b` into `a`'s unit and material; quantities whose
/// units or materials do not convert are not equal.
bool operator==(const Quantity& a, const Quantity& b);

/// Names of unit proxy properties: "quantity_u" shows "quantity" as a Quantity.
bool IsUnitPropertyName(const std::string& name);
std::string MakeUnitPropertyName(const std::string& name);
std::string RemoveUnitSuffix(const std::string& name);

/// A property value as a quantity: Quantity, int, double and their optionals; anything
/// else (and an empty optional) gives an invalid quantity.
Quantity GetQuantity(const std::any& value);

/// The project's length unit of an object; empty for a null object.
struct LengthUnit {
    const Object* object = nullptr;
    std::string operator()() const;
};

/// The project's currency symbol of an object; empty for a null object.
struct CurrencyUnit {
    const Object* object = nullptr;
    std::string operator()() const;
};

/// The unit of a material; empty for a null material.
struct MaterialUnit {
    const Material* material = nullptr;
    std::string operator()() const;
};

}  // namespace mw::domain

#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <boost/describe/enum.hpp>

namespace mw::utils {

/// The known units; the values are stored, so the order is fixed.
enum class Unit : std::int32_t {
    Unknown = -1,
    mm, cm, m, km,
    mm2, cm2, m2, km2, a, ha,
    mm3, cm3, m3, km3,
    kg, t,
    in, ft, yd, mi,
    in2, ft2, yd2, mi2,
    in3, ft3, yd3, mi3,
    lb, ton,
    usft, usft2, usft3,
    tn,
};
BOOST_DESCRIBE_ENUM(Unit, Unknown, mm, cm, m, km, mm2, cm2, m2, km2, a, ha, mm3, cm3, m3, km3, kg, t, in, ft, yd,
                    mi, in2, ft2, yd2, mi2, in3, ft3, yd3, mi3, lb, ton, usft, usft2, usft3, tn)

constexpr int kUnitCount = 34;

enum UnitDimension : std::int32_t { kLength = 0, kArea = 1, kVolume = 2, kMass = 3 };
enum UnitSystem : std::int32_t { kMetric = 0, kImperial = 1 };

struct UnitInfo {
    std::int32_t dimension = kLength;
    /// Size of one unit in the base unit of its dimension (m, m2, m3, kg).
    double factor = 1.0;
    std::int32_t system = kMetric;
    const char* name = "";
};

/// A material's own units: unit text as the user typed it -> base units of the material in one such unit.
using ConversionTable = std::map<std::string, double>;

/// The table row of a unit; the neutral record (length, 1, metric, "") for Unknown and values outside the table.
UnitInfo GetUnitInfo(Unit unit);

/// Every unit name with its unit, "uston" included. Built once, safe to read from any thread.
const std::unordered_map<std::string, Unit>& GetUnitNameMap();

/// ASCII lower case, superscript two and three as digits, everything but a-z and 0-9 dropped.
std::string NormalizeUnitName(std::string_view text);
Unit ParseUnit(std::string_view text);

/// Factors convert a value given in `from` into `to` by multiplication.
std::optional<double> GetConversionFactor(Unit from, Unit to);
std::optional<double> Convert(double value, Unit from, Unit to);

/// The value in the unit of the same dimension and system that writes it with the fewest digits.
std::pair<double, Unit> Shorten(double value, Unit unit);

/// Factor from `from` to `to` through the known units or the table; the flag tells that it is a table entry.
std::optional<std::pair<double, bool>> GetConversionFactor(std::string_view from, std::string_view to,
                                                           const ConversionTable& table);
std::pair<double, bool> GetConversionFactorOrOne(std::string_view from, std::string_view to,
                                                 const ConversionTable& table);

/// Factor from `from` to `to`, both related to the material's unit `base` through the table.
std::optional<double> GetConversionFactor(std::string_view from, std::string_view to, std::string_view base,
                                          const ConversionTable& table);
double GetConversionFactorOrOne(std::string_view from, std::string_view to, std::string_view base,
                                const ConversionTable& table);

/// `unit`, the table's keys and every known name of a dimension that one of them has.
std::unordered_set<std::string> GetAvailableUnits(std::string_view unit, const ConversionTable& table);

}  // namespace mw::utils

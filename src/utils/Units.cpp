/*
 * Converts between units of a fixed table, where each row holds a factor to its dimension's base
 * unit, and extends this with caller-supplied tables for other names. Unit names are normalised
 * before they are looked up, and ParseUnit maps the result to a table row. The string overloads
 * try the fixed factors first, then LookUp on a table reduced by NormalizeTable. Failure travels
 * as an empty optional, which the OrOne variants turn into 1. The unit table and the name map are
 * built on first use and then just read.
 */
#include "utils/Units.h"

#include <array>
#include <cmath>
#include <limits>

#include "utils/Exception.h"

namespace mw::utils {
namespace {

using UnitTable = std::array<UnitInfo, kUnitCount>;

double Square(double f)
{
    return f * f;
}

double Cube(double f)
{
    // The grouping fixes the order of rounding, on which the last bits of a floating-point product
    // depend.
    return (f * f) * f;
}

/// Factors are derived at run time in the order of their definition, so the doubles
/// match the ones stored in existing projects (the foot is 0.30479999999999996).
UnitTable MakeUnitTable()
{
    // A row's factor says how many m, m2, m3 or kg one unit holds, such as 0.01 for cm.
    const double m = 1.0;
    const double mm = m * 0.001;
    const double cm = m * 0.01;
    const double km = m * 1000;
    const double kg = 1.0;
    const double in = mm * 25.4;
    const double ft = in * 12;
    const double yd = ft * 3;
    const double mi = yd * 1760;
    const double lb = kg * 0.45359237;
    const double usft = m * 0.3048006096012192;
    // GetUnitInfo indexes these rows by the numeric value of Unit, so they must stay in the order
    // of the enumerators. Each name must already be in the form NormalizeUnitName returns, or
    // ParseUnit could not find it.
    return {{
        {kLength, mm, kMetric, "mm"},
        {kLength, cm, kMetric, "cm"},
        {kLength, m, kMetric, "m"},
        {kLength, km, kMetric, "km"},
        {kArea, Square(mm), kMetric, "mm2"},
        {kArea, Square(cm), kMetric, "cm2"},
        {kArea, Square(m), kMetric, "m2"},
        {kArea, Square(km), kMetric, "km2"},
        {kArea, m * 100, kMetric, "a"},
        {kArea, m * 10000, kMetric, "ha"},
        {kVolume, Cube(mm), kMetric, "mm3"},
        {kVolume, Cube(cm), kMetric, "cm3"},
        {kVolume, Cube(m), kMetric, "m3"},
        {kVolume, Cube(km), kMetric, "km3"},
        {kMass, kg, kMetric, "kg"},
        {kMass, kg * 1000, kMetric, "t"},
        {kLength, in, kImperial, "in"},
        {kLength, ft, kImperial, "ft"},
        {kLength, yd, kImperial, "yd"},
        {kLength, mi, kImperial, "mi"},
        {kArea, Square(in), kImperial, "in2"},
        {kArea, Square(ft), kImperial, "ft2"},
        {kArea, Square(yd), kImperial, "yd2"},
        {kArea, Square(mi), kImperial, "mi2"},
        {kVolume, Cube(in), kImperial, "in3"},
        {kVolume, Cube(ft), kImperial, "ft3"},
        {kVolume, Cube(yd), kImperial, "yd3"},
        {kVolume, Cube(mi), kImperial, "mi3"},
        {kMass, lb, kImperial, "lb"},
        {kMass, lb * 2240, kImperial, "ton"},
        {kLength, usft, kImperial, "usft"},
        {kArea, Square(usft), kImperial, "usft2"},
        {kVolume, Cube(usft), kImperial, "usft3"},
        {kMass, lb * 2000, kImperial, "tn"},
    }};
}

const UnitTable& GetUnitTable()
{
    static const UnitTable table = MakeUnitTable();
    return table;
}

bool IsKnown(Unit unit)
{
    // Guards the table index, since a Unit can hold a number that has no row.
    const auto value = static_cast<std::int32_t>(unit);
    return value >= 0 && value < kUnitCount;
}

/// Number of digits needed before or after the point: 0 for [1, 10), 1 for [10, 100), 3 for [0.1, 1).
int GetScore(double value)
{
    const double exponent = std::floor(std::log10(std::abs(value)));
    // The logarithm of zero is minus infinity; the largest score makes such a value lose to any
    // usable one.
    if (!std::isfinite(exponent)) {
        return std::numeric_limits<int>::max();
    }
    const int d = static_cast<int>(exponent);
    // The added 2 penalises fractions: 0.15 has exponent -1 and scores 3, so 150 with score 2 is
    // preferred to it.
    return d >= 0 ? d : 2 - d;
}

/// The table keyed by normalised names; of the known units only the first of each dimension stays.
ConversionTable NormalizeTable(const ConversionTable& table)
{
    ConversionTable normalized;
    std::array<bool, 4> dimensionSeen{};
    for (const auto& [key, factor] : table) {
        std::string name = NormalizeUnitName(key);
        const Unit unit = ParseUnit(name);
        if (IsKnown(unit)) {
            const auto dimension = static_cast<std::size_t>(GetUnitInfo(unit).dimension);
            // One entry per dimension is enough, since LookUp derives the others through the fixed
            // factors. If both m and cm are in the table, the one met first in iteration counts.
            if (dimensionSeen[dimension]) {
                continue;
            }
            dimensionSeen[dimension] = true;
        }
        // Unknown keys that normalise alike, such as Box and box, share one entry, and the later
        // factor replaces the earlier.
        normalized[std::move(name)] = factor;
    }
    return normalized;
}

/// The factor of normalised `unit` relative to normalised `base` in a normalised table.
std::optional<std::pair<double, bool>> LookUp(const std::string& unit, const std::string& base,
                                              const ConversionTable& normalized)
{
    if (unit == base) {
        return std::pair{1.0, false};
    }
    if (auto it = normalized.find(unit); it != normalized.end()) {
        // The flag is true when the factor was read from the table under this very name, and false
        // when it is implied or computed.
        return std::pair{it->second, true};
    }
    const Unit known = ParseUnit(unit);
    if (!IsKnown(known)) {
        return std::nullopt;
    }
    const UnitInfo info = GetUnitInfo(known);
    // After NormalizeTable at most one key of a dimension is a known unit, so the order of
    // iteration does not affect the result.
    for (const auto& [key, factor] : normalized) {
        const Unit keyUnit = ParseUnit(key);
        if (IsKnown(keyUnit) && GetUnitInfo(keyUnit).dimension == info.dimension) {
            // With m at 2 in the table, cm gives 0.01 / 1 * 2 = 0.02.
            return std::pair{info.factor / GetUnitInfo(keyUnit).factor * factor, false};
        }
    }
    return std::nullopt;
}

}  // namespace

UnitInfo GetUnitInfo(Unit unit)
{
    if (!IsKnown(unit)) {
        return {};
    }
    return GetUnitTable()[static_cast<std::size_t>(unit)];
}

const std::unordered_map<std::string, Unit>& GetUnitNameMap()
{
    // A function-local static: its initialisation completes before any thread reads it.
    static const std::unordered_map<std::string, Unit> map = [] {
        std::unordered_map<std::string, Unit> names;
        for (int i = 0; i < kUnitCount; ++i) {
            names.emplace(GetUnitTable()[static_cast<std::size_t>(i)].name, static_cast<Unit>(i));
        }
        // An alias: it parses to tn, while GetUnitInfo still reports the name tn.
        names.emplace("uston", Unit::tn);
        return names;
    }();
    return map;
}

std::string NormalizeUnitName(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // UTF-8 encodes superscript 2 and 3 as C2 B2 and C2 B3, so a superscript in a unit becomes
        // a plain digit, as in m2. The length check keeps the look-ahead inside the text.
        if (c == '\xC2' && i + 1 < text.size() && (text[i + 1] == '\xB2' || text[i + 1] == '\xB3')) {
            result += text[i + 1] == '\xB2' ? '2' : '3';
            ++i;
        } else if (c >= 'A' && c <= 'Z') {
            result += static_cast<char>(c - 'A' + 'a');
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            result += c;
        }
    }
    return result;
}

Unit ParseUnit(std::string_view text)
{
    const auto& map = GetUnitNameMap();
    // Normalising a normalised name changes nothing, so callers may pass either form.
    auto it = map.find(NormalizeUnitName(text));
    return it == map.end() ? Unit::Unknown : it->second;
}

std::optional<double> GetConversionFactor(Unit from, Unit to)
{
    if (!IsKnown(from) || !IsKnown(to)) {
        return std::nullopt;
    }
    if (from == to) {
        return 1.0;
    }
    const UnitInfo fromInfo = GetUnitInfo(from);
    const UnitInfo toInfo = GetUnitInfo(to);
    if (fromInfo.dimension != toInfo.dimension) {
        return std::nullopt;
    }
    // Multiplying a value in the first unit by this gives the value in the second: km to m is 1000
    // / 1 = 1000.
    return fromInfo.factor / toInfo.factor;
}

std::optional<double> Convert(double value, Unit from, Unit to)
{
    if (!IsKnown(from) || !IsKnown(to)) {
        return std::nullopt;
    }
    if (from == to) {
        return value;
    }
    auto factor = GetConversionFactor(from, to);
    if (!factor) {
        return std::nullopt;
    }
    return *factor * value;
}

std::pair<double, Unit> Shorten(double value, Unit unit)
{
    // Zero stays zero in whatever unit, and infinity and NaN have no usable score, so these come
    // back unchanged.
    if (!IsKnown(unit) || !std::isfinite(value) || value == 0.0) {
        return {value, unit};
    }
    const UnitInfo info = GetUnitInfo(unit);
    std::pair<double, Unit> best{value, unit};
    int bestScore = GetScore(value);
    // One pass over the table: a second pass could not find a lower score than the first.
    for (int i = 0; i < kUnitCount && bestScore != 0; ++i) {
        const auto candidate = static_cast<Unit>(i);
        const UnitInfo candidateInfo = GetUnitInfo(candidate);
        // Candidates stay within the unit's own system, so a metric value is not shortened to an
        // imperial one.
        if (candidateInfo.dimension != info.dimension || candidateInfo.system != info.system) {
            continue;
        }
        // For 1500 m, which scores 3, mm and cm score higher; km then gives 1.5 with score 0,
        // which ends the loop.
        const auto valueCandidate = Convert(value, unit, candidate);
        ASSERT(valueCandidate);
        const int score = GetScore(*valueCandidate);
        // A tie keeps the current choice, so the given unit stays unless another is strictly
        // better.
        if (score < bestScore) {
            best = {*valueCandidate, candidate};
            bestScore = score;
        }
    }
    return best;
}

std::optional<std::pair<double, bool>> GetConversionFactor(std::string_view from, std::string_view to,
                                                           const ConversionTable& table)
{
    const Unit fromUnit = ParseUnit(from);
    const Unit toUnit = ParseUnit(to);
    if (auto factor = GetConversionFactor(fromUnit, toUnit)) {
        return std::pair{*factor, false};
    }
    // Here the table's factors are read as relative to the target unit. Two known units of
    // different dimensions get here as well, so a table entry can relate kg to m.
    return LookUp(NormalizeUnitName(from), NormalizeUnitName(to), NormalizeTable(table));
}

std::pair<double, bool> GetConversionFactorOrOne(std::string_view from, std::string_view to,
                                                 const ConversionTable& table)
{
    return GetConversionFactor(from, to, table).value_or(std::pair{1.0, true});
}

std::optional<double> GetConversionFactor(std::string_view from, std::string_view to, std::string_view base,
                                          const ConversionTable& table)
{
    // When both units are known and share a dimension, the fixed factor wins and neither the table
    // nor the base plays a part.
    if (auto factor = GetConversionFactor(ParseUnit(from), ParseUnit(to))) {
        return factor;
    }
    const ConversionTable normalized = NormalizeTable(table);
    const std::string normalizedBase = NormalizeUnitName(base);
    const auto fromFactor = LookUp(NormalizeUnitName(from), normalizedBase, normalized);
    const auto toFactor = LookUp(NormalizeUnitName(to), normalizedBase, normalized);
    if (!fromFactor || !toFactor) {
        return std::nullopt;
    }
    // Both factors are relative to the base, which cancels out: with box at 12 and pallet at 480,
    // pallet to box is 480 / 12 = 40.
    return fromFactor->first / toFactor->first;
}

double GetConversionFactorOrOne(std::string_view from, std::string_view to, std::string_view base,
                                const ConversionTable& table)
{
    return GetConversionFactor(from, to, base, table).value_or(1.0);
}

std::unordered_set<std::string> GetAvailableUnits(std::string_view unit, const ConversionTable& table)
{
    std::unordered_set<std::string> names;
    // The given unit and the table's keys go in as written, not normalised, and even when they are
    // unknown.
    names.emplace(unit);
    for (const auto& entry : table) {
        names.insert(entry.first);
    }
    std::array<bool, 4> dimensions{};
    for (const auto& name : names) {
        const Unit known = ParseUnit(name);
        if (IsKnown(known)) {
            dimensions[static_cast<std::size_t>(GetUnitInfo(known).dimension)] = true;
        }
    }
    // Both systems are offered, so m brings in ft too. The dimensions were collected beforehand
    // because inserting into names while iterating over it could rehash the set and invalidate the
    // iterator.
    for (const auto& [name, known] : GetUnitNameMap()) {
        if (dimensions[static_cast<std::size_t>(GetUnitInfo(known).dimension)]) {
            names.insert(name);
        }
    }
    return names;
}

}  // namespace mw::utils

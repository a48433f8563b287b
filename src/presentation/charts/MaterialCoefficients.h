#pragma once

#include <unordered_map>

#include "domain/locations/Material.h"

namespace mw::serialization {
class Memento;
}  // namespace mw::serialization

namespace mw::presentation {

/// Material -> coefficient by which its amounts are multiplied; the stored form shared by
/// the chart and the mass curve.
using MaterialCoefficientMap = std::unordered_map<const domain::Material*, double>;

/// On restore: reads the older key "materialTypes" over what the current key gave, then
/// drops the entries whose material the file could not resolve (they read as null).
void RestoreOlderMaterials(serialization::Memento& memento, MaterialCoefficientMap& materials);

inline bool ContainsMaterial(const MaterialCoefficientMap& materials, const domain::Material* material)
{
    return materials.count(material) != 0;
}

}  // namespace mw::presentation

/*
 * Rebuilds materials from legacy records: the unit, the links to destination materials with their
 * coefficients, the refining yields and the graphic style. Linked materials are fetched through
 * GetOrCreateObject, so a record may name a material that has not been restored yet. Unit factors
 * are kept in m_unitFactors under the material's address and the unit's text.
 */
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "domain/locations/Material.h"
#include "importexport/legacy/MarlowenInputArchive.h"
#include "serialization/Memento.h"
#include "serialization/SnapshotObject.h"
#include "utils/Exception.h"

namespace mw::importexport {

namespace {

using UuidType = MarlowenInputArchive::UuidType;
using FactorMap = std::map<UuidType, double>;

double FindFactor(const FactorMap& factors, const UuidType& unit)
{
    const auto it = factors.find(unit);
    // A unit without an entry converts one to one, so a missing factor leaves the coefficient
    // neutral instead of zero.
    return it != factors.end() ? it->second : 1.0;
}

}  // namespace

void MarlowenInputArchive::RestoreMaterial(const Memento& record)
{
    domain::Material& material = *GetOrCreateObject<domain::Material>(record.GetObject().GetObjectId());
    material.unit.Set(MakeMemento(record, "210")->Get<std::string>("100"));
    const auto factors = record.Get<FactorMap>("408");
    for (const UuidType& destinationId : record.Get<std::vector<UuidType>>("405")) {
        const std::unique_ptr<Memento> destinationRecord = MakeMemento(destinationId);
        const auto destinationUnit = destinationRecord->Get<UuidType>("210");
        // Looked up by the destination's unit, because the factors of this record are keyed by
        // unit id.
        const double coefficient = FindFactor(factors, destinationUnit);
        domain::Material& destination = *GetOrCreateObject<domain::Material>(destinationId);
        material.AddOrUpdateDestination(destination, coefficient);
        const int kind = destinationRecord->Get<int>("404");
        if (kind == 3) {
            destination.AddOrUpdateRefining(material, material, 1.0);
        } else if (kind == 4) {
            for (const UuidType& outputId : record.Get<std::vector<UuidType>>("400")) {
                const double outputFactor = FindFactor(MakeMemento(outputId)->Get<FactorMap>("408"), destinationUnit);
                domain::Material& output = *GetOrCreateObject<domain::Material>(outputId);
                // A factor of 0 stands for none; dividing by it would store an infinite yield.
                const double refined = coefficient / outputFactor;
                // A coefficient of 6 and an output factor of 4 give 1.5; 6 / 0 is infinite and 0 /
                // 0 is not a number, and both are skipped.
                if (std::isfinite(refined)) {
                    destination.AddOrUpdateRefining(material, output, refined);
                }
            }
        }
    }
    auto& unitFactors = m_unitFactors[&material];
    for (const auto& [unitId, factor] : factors) {
        // Keyed by the unit's text, not its id; of two units with the same text, the later one in
        // id order stays.
        unitFactors[MakeMemento(unitId)->Get<std::string>("100")] = factor;
    }
    RestoreGraphicStyle(material, *MakeMemento(record, "201"));
}

void MarlowenInputArchive::RestorePlainMaterial(const Memento& record)
{
    domain::Material& material = *GetOrCreateObject<domain::Material>(record.GetObject().GetObjectId());
    material.unit.Set(MakeMemento(record, "210")->Get<std::string>("100"));
    RestoreGraphicStyle(material, *MakeMemento(record, "201"));
}

}  // namespace mw::importexport

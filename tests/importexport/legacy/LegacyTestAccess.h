#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "importexport/legacy/MarlowenInputArchive.h"

namespace mw::importexport {

/// What the conversions keep for the passes after the last record, for the tests of
/// conversions whose passes are not there yet.
struct MarlowenInputArchiveTestAccess {
    /// The namespace of the import's name-based ids.
    static const MarlowenInputArchive::UuidType& GetNamespace(const MarlowenInputArchive& archive)
    {
        return archive.m_namespace;
    }
    /// Before Open: the namespace of the ids, so that two reads of a file give equal ids.
    static void SetNamespace(MarlowenInputArchive& archive, const MarlowenInputArchive::UuidType& space)
    {
        archive.m_namespace = space;
    }
    /// Before Open: the bytes of records that make a part for the decoder threads (0: none).
    static void SetPartBytes(MarlowenInputArchive& archive, std::size_t bytes) { archive.m_partBytes = bytes; }
    /// The records of the last read that a decoder thread read.
    static std::size_t GetRecordsFromParts(const MarlowenInputArchive& archive)
    {
        return archive.m_recordsFromParts;
    }
    static const std::vector<MarlowenInputArchive::UuidType>& GetShapeOrder(const MarlowenInputArchive& archive)
    {
        return archive.m_shapeOrder;
    }
    static const std::vector<MarlowenInputArchive::UuidType>& GetGanttRows(const MarlowenInputArchive& archive)
    {
        return archive.m_ganttRows;
    }
    static const std::string& GetMassCurveUnit(const MarlowenInputArchive& archive)
    {
        return archive.m_massCurveUnit;
    }
    /// The second task of a work-site record, or null.
    static domain::Task* GetSecondTask(const MarlowenInputArchive& archive, const MarlowenInputArchive::UuidType& id)
    {
        const auto it = archive.m_secondTasks.find(id);
        return it != archive.m_secondTasks.end() ? it->second : nullptr;
    }
    /// The unit factors of a material; empty when it has none.
    static std::unordered_map<std::string, double> GetUnitFactors(const MarlowenInputArchive& archive,
                                                                  const domain::Material* material)
    {
        const auto it = archive.m_unitFactors.find(material);
        return it != archive.m_unitFactors.end() ? it->second : std::unordered_map<std::string, double>{};
    }
};

}  // namespace mw::importexport

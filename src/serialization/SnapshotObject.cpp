#include "serialization/SnapshotObject.h"

#include <stdexcept>
#include <utility>

#include "serialization/Exception.h"
#include "utils/Exception.h"

namespace mw::serialization {

SnapshotObject::SnapshotObject(const ClassIdType& classId, const ObjectIdType& objectId, const VersionType& version,
                               const DateType& creationTime, const DateType& modificationTime)
    : m_classId(classId),
      m_objectId(objectId),
      m_version(version),
      m_creationTime(creationTime),
      m_modificationTime(modificationTime)
{
    ASSERT_MSG(!classId.is_nil(), "class id cannot be null");
    ASSERT_MSG(!objectId.is_nil(), "object id cannot be null");
    // Compared as tick counts, so not-a-date-time sorts above every real time.
    ASSERT_MSG(ToTicks(modificationTime) >= ToTicks(creationTime), "mtime is before ctime");
}

SnapshotField& SnapshotObject::AddField(SnapshotField&& field)
{
    auto [it, inserted] = m_fields.try_emplace(field.GetId(), std::move(field));
    ASSERT_MSG(inserted, "field already exists");
    return it->second;
}

const SnapshotField* SnapshotObject::GetField(const SnapshotField::IdType& id) const
{
    const auto it = m_fields.find(id);
    if (it == m_fields.end()) {
        return nullptr;
    }
    if (!it->second.IsValid()) {
        MW_THROW(Exception(ExceptionCode::InvalidFieldFormat));
    }
    return &it->second;
}

SnapshotField* SnapshotObject::GetField(const SnapshotField::IdType& id)
{
    return const_cast<SnapshotField*>(std::as_const(*this).GetField(id));
}

bool SnapshotObject::operator==(const SnapshotObject& other) const
{
    if (m_classId != other.m_classId || m_objectId != other.m_objectId || m_version != other.m_version ||
        ToTicks(m_creationTime) != ToTicks(other.m_creationTime) ||
        ToTicks(m_modificationTime) != ToTicks(other.m_modificationTime) ||
        m_fields.size() != other.m_fields.size()) {
        return false;
    }
    for (const auto& [id, field] : m_fields) {
        const auto it = other.m_fields.find(id);
        if (it == other.m_fields.end() || !(it->second == field)) {
            return false;
        }
    }
    return true;
}

}  // namespace mw::serialization

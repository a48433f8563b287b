#include "gui/foundation/Collator.h"

#include <cstring>

#include <QString>

#include "domain/core/Object.h"
#include "utils/Exception.h"
#include "utils/StringConversion.h"

namespace mw::gui {

Collator::Collator()
{
    setNumericMode(true);
    setCaseSensitivity(Qt::CaseInsensitive);
}

const std::string& Collator::GetLabel(const domain::Object& object) const
{
    auto it = m_labels.find(&object);
    if (it == m_labels.end()) {
        it = m_labels.emplace(&object, object.GetName()).first;
    }
    return it->second;
}

int Collator::Compare(const domain::Object* a, const domain::Object* b) const
{
    ASSERT(a && b);
    if (a == b) {
        return 0;
    }
    const std::string& nameA = GetLabel(*a);
    const std::string& nameB = GetLabel(*b);
    if (const int result = utils::NaturalCompare(nameA.c_str(), nameB.c_str(), true); result != 0) {
        return result;
    }
    if (a->GetClassId() == b->GetClassId()) {
        const int idA = a->id();
        const int idB = b->id();
        if (idA != idB) {
            return idA < idB ? -1 : 1;
        }
    }
    const auto objectIdA = a->GetObjectId();
    const auto objectIdB = b->GetObjectId();
    const int bytes = std::memcmp(objectIdA.data, objectIdB.data, objectIdA.size());
    if (bytes == 0) {
        // Two distinct objects never share an object id.
        ASSERT(false);
    }
    return bytes < 0 ? -1 : 1;
}

int Collator::Compare(const std::string& a, const std::string& b) const
{
    return compare(QString::fromStdString(a), QString::fromStdString(b));
}

int Collator::Compare(const QString& a, const QString& b) const
{
    return compare(a, b);
}

}  // namespace mw::gui

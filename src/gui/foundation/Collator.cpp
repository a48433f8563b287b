/*
 * Orders objects by name and texts by locale. An object's name is copied into m_labels at first
 * sight and found again through m_labelIndex, so a later rename goes unnoticed and the objects
 * must live as long as the collator is used. Compare and Sort both decide through CompareNamed,
 * which keeps single comparisons and whole sorts in agreement. The text overloads do not touch the
 * kept names.
 */
#include "gui/foundation/Collator.h"

#include <algorithm>
#include <cstring>

#include <QLocale>
#include <QString>

#include "domain/core/Object.h"
#include "utils/Exception.h"
#include "utils/StringConversion.h"

namespace mw::gui {

Collator::Collator() : m_plain(locale().language() == QLocale::C)
{
    setNumericMode(true);
    setCaseSensitivity(Qt::CaseInsensitive);
}

// The index is taken before the push: with three names kept, a new object gets 3 and its name
// lands in m_labels[3].
std::size_t Collator::GetLabelIndex(const domain::Object& object) const
{
    // One probe for a new object as for a known one.
    const auto [it, added] = m_labelIndex.try_emplace(&object, m_labels.size());
    if (added) {
        try {
            m_labels.push_back(object.GetName());
        } catch (...) {
            // When the name cannot be fetched or stored, the new index would point past the end of
            // m_labels, so it is taken back.
            m_labelIndex.erase(it);
            throw;
        }
    }
    return it->second;
}

const std::string& Collator::GetName(const domain::Object& object) const
{
    return m_labels[GetLabelIndex(object)];
}

int Collator::Compare(const domain::Object* a, const domain::Object* b) const
{
    ASSERT(a && b);
    if (a == b) {
        return 0;
    }
    // Both indices first: fetching b's name may move a's.
    const std::size_t labelA = GetLabelIndex(*a);
    const std::size_t labelB = GetLabelIndex(*b);
    return CompareNamed(*a, m_labels[labelA].c_str(), *b, m_labels[labelB].c_str());
}

int Collator::CompareNamed(const domain::Object& a, const char* nameA, const domain::Object& b, const char* nameB)
{
    if (const int result = utils::NaturalCompare(nameA, nameB, true); result != 0) {
        return result;
    }
    // Numeric ids are compared within one class; across classes the object id decides.
    if (a.GetClassId() == b.GetClassId()) {
        const int idA = a.id();
        const int idB = b.id();
        if (idA != idB) {
            return idA < idB ? -1 : 1;
        }
    }
    const auto objectIdA = a.GetObjectId();
    const auto objectIdB = b.GetObjectId();
    const int bytes = std::memcmp(objectIdA.data, objectIdB.data, objectIdA.size());
    if (bytes == 0) {
        // Two distinct objects never share an object id.
        ASSERT(false);
    }
    return bytes < 0 ? -1 : 1;
}

void Collator::Sort(std::vector<const domain::Object*>& objects) const
{
    // The names stay where m_labels keeps them: reserved below, so that no push moves them.
    struct Key {
        const char* name;
        const domain::Object* object;
    };
    std::vector<Key> keys;
    keys.reserve(objects.size());
    m_labelIndex.reserve(m_labelIndex.size() + objects.size());
    m_labels.reserve(m_labels.size() + objects.size());
    for (const domain::Object* object : objects) {
        ASSERT(object);
        keys.push_back({m_labels[GetLabelIndex(*object)].c_str(), object});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        // The same object may stand in the list twice, and the sort may compare an element with
        // itself. Both must give false, and neither may reach CompareNamed, which expects distinct
        // objects.
        return a.object != b.object && CompareNamed(*a.object, a.name, *b.object, b.name) < 0;
    });
    for (std::size_t i = 0; i < keys.size(); ++i) {
        objects[i] = keys[i].object;
    }
}

int Collator::Compare(const std::string& a, const std::string& b) const
{
    return Compare(QString::fromStdString(a), QString::fromStdString(b));
}

int Collator::Compare(const QString& a, const QString& b) const
{
    // QCollator drops numeric mode in the C locale: texts then sort in natural order.
    if (m_plain) {
        // utf16() gives null-terminated text, so no length is passed.
        return utils::NaturalCompare(reinterpret_cast<const char16_t*>(a.utf16()),
                                     reinterpret_cast<const char16_t*>(b.utf16()), true);
    }
    return compare(a, b);
}

std::vector<const domain::Object*> SortObjectsByName(const std::unordered_set<const domain::Object*>& objects)
{
    std::vector<const domain::Object*> sorted(objects.begin(), objects.end());
    Collator().Sort(sorted);
    return sorted;
}

}  // namespace mw::gui

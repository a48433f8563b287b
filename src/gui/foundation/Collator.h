#pragma once

#include <string>
#include <unordered_map>

#include <QCollator>

class QString;

namespace mw::domain {
class Object;
}

namespace mw::gui {

/// The order of sorted lists: texts by the default locale's numeric, case-insensitive
/// collation; objects by name in natural order with fixed tie-breaks, so that a sort is
/// total and repeatable. Made for one sort: each object's name is fetched once and kept
/// for the collator's life. One thread at a time.
class Collator : public QCollator {
public:
    Collator();

    /// Negative when `a` sorts first. Names in natural order, then the numeric id within a
    /// class, then the object ids as bytes. Null pointers fail "a && b".
    int Compare(const domain::Object* a, const domain::Object* b) const;
    int Compare(const std::string& a, const std::string& b) const;
    int Compare(const QString& a, const QString& b) const;

private:
    const std::string& GetLabel(const domain::Object& object) const;

    mutable std::unordered_map<const domain::Object*, std::string> m_labels;
};

}  // namespace mw::gui

#pragma once

#include <unordered_map>

#include <QIcon>
#include <QString>

#include "serialization/Types.h"

namespace mw::gui {

using ClassIdType = serialization::ClassIdType;
/// A page of the online help, 1 to 64; 0 means none. The table lives with the help command.
enum HelpTopic : int;

/// Names the project tree's group of reports, mass curves and charts; no class has this id.
/// Constant-initialised, so it is set before any dynamic initialisation reads it.
inline constexpr ClassIdType DatasetClassId = {{0xa0, 0xf9, 0x7b, 0x89, 0xc6, 0xd5, 0x41, 0x83, 0xae, 0xd0, 0xba,
                                                0xdf, 0xcd, 0xa7, 0xbd, 0x8b}};

/// Display names, icons and help topics of the persistent classes by class id. Built, and its
/// texts translated, on first use: the translation catalogue must be installed before that.
class ClassIdTranslator {
public:
    struct Entry {
        QString name;
        QString pluralName;
        QIcon icon;
        /// The icon at opacity 0.1, for disabled or hidden things.
        QIcon fadedIcon;
        HelpTopic helpTopic{};
    };

    static const ClassIdTranslator& GetInstance();

    /// The row's (plural) name; the shared translated "Unknown" for an id without a row.
    const QString& GetName(const ClassIdType& classId, bool plural) const;
    /// The row's icon, or its faded icon when not enabled; the shared "missing.png" icon for an
    /// id without a row. A row without a 16x16 image fails an internal check.
    const QIcon& GetIcon(const ClassIdType& classId, bool enabled) const;
    HelpTopic GetHelpTopic(const ClassIdType& classId) const;
    /// The row of the id, or null.
    const Entry* Find(const ClassIdType& classId) const;
    /// Every row, in no particular order.
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    ClassIdTranslator();

    std::unordered_map<ClassIdType, Entry, serialization::ObjectIdHash> m_entries;
};

const QString& GetClassName(const ClassIdType& classId, bool plural = false);
const QIcon& GetClassIcon(const ClassIdType& classId, bool enabled = true);
/// The factory's class name without its namespaces ("Calendar"); empty for an id the class
/// factory does not know.
QString GetClassIdentifier(const ClassIdType& classId);

}  // namespace mw::gui

#pragma once

#include <map>

#include <QString>

#include "utils/Units.h"

namespace mw::gui {

/// Full names of the units, translated on every call so that they follow the loaded language.
class UnitTranslator {
public:
    static const UnitTranslator& GetInstance();

    /// The unit's name; "invalid" for Unit::Unknown. A value outside the enumeration fails the
    /// internal check "false".
    QString GetString(utils::Unit unit) const;
    /// The names of the units 0 to 33 by value, without Unknown.
    std::map<int, QString> GetStrings() const;
};

}  // namespace mw::gui

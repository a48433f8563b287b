/*
 * Turns unit values into display names through one table of marked source texts and Qt's
 * translation lookup. GetString finds the table entry and translates it at the moment of the call,
 * and GetStrings runs it over the known units. The single shared instance holds no state, so a
 * language change needs no refresh here.
 */
#include "gui/foundation/UnitTranslator.h"

#include <iterator>

#include <QCoreApplication>

#include "utils/Exception.h"

namespace mw::gui {

namespace {

// Has to equal the context literal in the QT_TRANSLATE_NOOP entries below, since Qt looks a
// translation up by context and source text together.
constexpr const char* kUnitContext = "mw::gui::UnitTranslator";

/// Indexed by the unit's value plus one, so that Unknown (-1) comes first.
constexpr const char* kNames[] = {
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "invalid"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "millimeter"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "centimeter"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "meter"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "kilometer"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "square millimeter"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "square centimeter"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "square meter"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "square kilometer"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "are"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "hectare"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "cubic millimeter"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "cubic centimeter"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "cubic meter"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "cubic kilometer"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "kilogram"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "metric ton"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "inch"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "foot"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "yard"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "mile"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "square inch"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "square foot"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "square yard"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "square mile"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "cubic inch"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "cubic foot"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "cubic yard"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "cubic mile"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "pound"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "long ton"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "US survey foot"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "square US survey foot"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "cubic US survey foot"),
    QT_TRANSLATE_NOOP("mw::gui::UnitTranslator", "short ton"),
};
// One entry more than there are units, for Unknown. This catches a missing or extra name, but not
// two swapped ones: the order has to follow the enumeration.
static_assert(std::size(kNames) == utils::kUnitCount + 1);

}  // namespace

const UnitTranslator& UnitTranslator::GetInstance()
{
    // Constructed on the first call; the language makes that initialization thread-safe.
    static const UnitTranslator instance;
    return instance;
}

QString UnitTranslator::GetString(utils::Unit unit) const
{
    // Unknown (-1) gives index 0, "invalid"; the unit with value 1 gives index 2, "centimeter".
    const int index = static_cast<int>(unit) + 1;
    if (index < 0 || index >= static_cast<int>(std::size(kNames))) {
        ASSERT(false);
    }
    // QT_TRANSLATE_NOOP only marks the texts for extraction; the translation itself happens here.
    return QCoreApplication::translate(kUnitContext, kNames[index]);
}

std::map<int, QString> UnitTranslator::GetStrings() const
{
    std::map<int, QString> strings;
    // Starting at 0 is what leaves Unknown out of the map.
    for (int value = 0; value < utils::kUnitCount; ++value) {
        strings.emplace(value, GetString(static_cast<utils::Unit>(value)));
    }
    return strings;
}

}  // namespace mw::gui

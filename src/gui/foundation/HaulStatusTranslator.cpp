/*
 * Turns haul status values into user texts by way of a hash map filled from one constant table.
 * The first request for the shared instance runs every row through the Qt translation function,
 * and later look-ups only read the map. Translators therefore have to be installed before that
 * first request, because texts already stored do not follow a later change of language.
 */
#include "gui/foundation/HaulStatusTranslator.h"

#include <iterator>
#include <utility>

#include <QCoreApplication>

#include "domain/locations/HaulChecker.h"

namespace mw::gui {

namespace {

// Has to equal the context literal repeated in each row below. Qt's extraction tool reads those
// literals, while the run-time look-up uses this constant; if they differ, the source text is
// shown untranslated.
constexpr const char* kHaulStatusContext = "mw::gui::HaulStatusTranslator";

using domain::HaulStatus;

// The macro only marks a text for extraction and leaves it as it is, so this table can be a
// compile-time constant. A new status needs a row here, otherwise its text is empty.
constexpr std::pair<HaulStatus, const char*> kTexts[] = {
    {HaulStatus::Ok, QT_TRANSLATE_NOOP("mw::gui::HaulStatusTranslator", "OK")},
    {HaulStatus::NoAmount, QT_TRANSLATE_NOOP("mw::gui::HaulStatusTranslator", "Task has no amount")},
    {HaulStatus::SumTask, QT_TRANSLATE_NOOP("mw::gui::HaulStatusTranslator", "Task is a sum task")},
    {HaulStatus::ZeroAmount, QT_TRANSLATE_NOOP("mw::gui::HaulStatusTranslator", "Task amount is zero")},
    {HaulStatus::NoLocation, QT_TRANSLATE_NOOP("mw::gui::HaulStatusTranslator", "Task has no location")},
    {HaulStatus::InvalidMassUsage, QT_TRANSLATE_NOOP("mw::gui::HaulStatusTranslator", "Invalid mass usage")},
    {HaulStatus::NotSuitable, QT_TRANSLATE_NOOP("mw::gui::HaulStatusTranslator", "Not suitable")},
    {HaulStatus::BlockedByHaulPriority,
     QT_TRANSLATE_NOOP("mw::gui::HaulStatusTranslator", "Blocked by task haul priority")},
    {HaulStatus::NoTiming, QT_TRANSLATE_NOOP("mw::gui::HaulStatusTranslator", "Task has no timing")},
    {HaulStatus::ZeroDuration, QT_TRANSLATE_NOOP("mw::gui::HaulStatusTranslator", "Task duration is zero")},
    {HaulStatus::NoRoute, QT_TRANSLATE_NOOP("mw::gui::HaulStatusTranslator", "No route")},
    {HaulStatus::SourceMaxDistanceExceeded,
     QT_TRANSLATE_NOOP("mw::gui::HaulStatusTranslator", "Distance exceeds source task maximum haul distance")},
    {HaulStatus::DestinationMaxDistanceExceeded,
     QT_TRANSLATE_NOOP("mw::gui::HaulStatusTranslator", "Distance exceeds destination task maximum haul distance")},
    {HaulStatus::ProjectMaxDistanceExceeded,
     QT_TRANSLATE_NOOP("mw::gui::HaulStatusTranslator", "Distance exceeds project maximum haul distance")},
    {HaulStatus::MaterialMaxDistanceExceeded,
     QT_TRANSLATE_NOOP("mw::gui::HaulStatusTranslator", "Distance exceeds material maximum haul distance")},
    {HaulStatus::ManuallyBlocked, QT_TRANSLATE_NOOP("mw::gui::HaulStatusTranslator", "Haul has been manually blocked")},
};

}  // namespace

HaulStatusTranslator::HaulStatusTranslator()
{
    m_strings.reserve(std::size(kTexts));
    // A status listed twice would keep its first text, since emplace does not replace an existing
    // key.
    for (const auto& [status, text] : kTexts) {
        m_strings.emplace(status, QCoreApplication::translate(kHaulStatusContext, text));
    }
}

const HaulStatusTranslator& HaulStatusTranslator::GetInstance()
{
    // Built on the first call rather than at program load, when no translator could be installed
    // yet.
    static const HaulStatusTranslator instance;
    return instance;
}

const QString& HaulStatusTranslator::GetString(domain::HaulStatus status) const
{
    // Static because the method returns a reference, which must outlive the call when no row
    // matches.
    static const QString empty;
    const auto it = m_strings.find(status);
    return it == m_strings.end() ? empty : it->second;
}

}  // namespace mw::gui

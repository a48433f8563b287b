/*
 * Fills lookup tables keyed by property name, enumeration type or class while the single instance
 * is constructed, then answers queries from them through const methods. Registration runs through
 * AddProperty, which gives each new name the next position; PropertyNameLess later sorts by that
 * position, so the order of the catalogue calls is visible in lists. FindPropertyText is the
 * common way in for names and dotted paths, and GetDateKind and the comparison both build on it.
 * The free functions at the end handle the prefix that marks custom properties.
 */
#include "gui/foundation/PropertyManager.h"

#include <boost/numeric/conversion/cast.hpp>

#include <QCoreApplication>

#include "domain/core/Quantity.h"
#include "presentation/views/ChartViewSettings.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/MassCurveViewSettings.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/ObjectGridViewSettings.h"
#include "presentation/views/ResourceGraphViewSettings.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "presentation/views/ViewSettings.h"

namespace mw::gui {

namespace {

const QString kCustomPrefix = QStringLiteral("custom/");

QString Translate(const char* text)
{
    // The lookup runs on every call, so a text follows the translator installed at that moment;
    // without a match Qt returns the source text.
    return QCoreApplication::translate("mw::gui::PropertyManager", text);
}

}  // namespace

const PropertyManager& PropertyManager::GetInstance()
{
    // A throwing constructor leaves the static unconstructed; the next call tries again.
    static const PropertyManager instance;
    return instance;
}

PropertyManager::PropertyManager(bool empty)
{
    if (empty) {
        return;
    }
    // Moving one of the calls that register properties shifts the order numbers of the names it
    // adds, and with them their place in sorted lists.
    AddOptionStrings();
    AddProperties();
    AddPresentationProperties();
    AddGeneralProperties();
    AddLocationProperties();
    AddQuantityProperties();
    AddScheduleProperties();
    AddResourceProperties();
    AddActualProperties();
    AddBaselineProperties();
    AddFloatProperties();
    AddHaulCalculationProperties();
    AddAdvancedProperties();
    HideViewSettingsCategories();
}

void PropertyManager::HideViewSettingsCategories()
{
    const ClassIdType classIds[] = {
        presentation::ViewSettings::GetStaticClassId(),
        presentation::GanttViewSettings::GetStaticClassId(),
        presentation::MassHaulViewSettings::GetStaticClassId(),
        presentation::TimeLocationViewSettings::GetStaticClassId(),
        presentation::MapViewSettings::GetStaticClassId(),
        presentation::MassCurveViewSettings::GetStaticClassId(),
        presentation::ChartViewSettings::GetStaticClassId(),
        presentation::ObjectGridViewSettings::GetStaticClassId(),
        presentation::ResourceGraphViewSettings::GetStaticClassId(),
    };
    // IsCategoryHidden matches the exact class, so the entry for ViewSettings does not cover the
    // classes derived from it and each needs its own. The nine classes and three categories give
    // 27 pairs.
    for (const ClassIdType& classId : classIds) {
        for (const Category category : {Category::General, Category::Custom, Category::Advanced}) {
            m_hiddenCategories.emplace(classId, category);
        }
    }
}

void PropertyManager::AddProperty(const QString& name, const QString& text, Category category)
{
    const auto found = m_properties.find(name);
    if (found != m_properties.end()) {
        // The same name may be registered again, as happens when several classes share a
        // presentation property. An identical repeat keeps the first entry with its order and
        // hints; a different text or category throws, which makes the construction in GetInstance
        // fail.
        if (found->second.text == text && found->second.category == category) {
            return;
        }
        MW_THROW(std::runtime_error("property data already exists"));
    }
    PropertyData data;
    data.text = text;
    data.category = category;
    // The size is read before the insertion, so the first name gets 0 and the next new one 1; a
    // repeated name uses up no number.
    data.order = boost::numeric_cast<int>(m_properties.size());
    m_properties.emplace(name, std::move(data));
}

PropertyManager::PropertyData& PropertyManager::GetPropertyData(const QString& name)
{
    // Throws std::out_of_range for a name not yet registered, so a property must be added before
    // its options or hints are set.
    return m_properties.at(name);
}

void PropertyManager::SetPropertyOptions(const QString& name, const std::map<int, QString>& options)
{
    GetPropertyData(name).options = options;
}

const PropertyManager::PropertyData* PropertyManager::FindPropertyText(const QString& name) const
{
    QString key = name;
    // The suffix goes first, then the path: "work.length_u" becomes "work.length" and then
    // "length". A name without a dot is looked up whole.
    if (key.endsWith(QLatin1String("_u"))) {
        key = QString::fromStdString(domain::RemoveUnitSuffix(key.toStdString()));
    }
    const qsizetype dot = key.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        key = key.mid(dot + 1);
    }
    const auto found = m_properties.find(key);
    return found == m_properties.end() ? nullptr : &found->second;
}

OptionItem::StringMap PropertyManager::GetOptionStrings(const std::type_index& enumType) const
{
    const auto found = m_optionStrings.find(enumType);
    return found == m_optionStrings.end() ? OptionItem::StringMap{} : found->second;
}

const QString PropertyManager::GetCategoryString(const Category category) const
{
    switch (category) {
    case Category::General: return Translate("General");
    case Category::Location: return Translate("Location");
    case Category::Quantity: return Translate("Quantity");
    case Category::Schedule: return Translate("Schedule");
    case Category::Resources: return Translate("Resources");
    case Category::Actuals: return Translate("Actuals");
    case Category::Baseline: return Translate("Baseline");
    case Category::Float: return Translate("Float");
    case Category::Attributes: return Translate("Attributes");
    case Category::Custom: return Translate("Custom");
    case Category::Presentation: return Translate("Presentation");
    case Category::Font: return Translate("Font");
    case Category::MassHaulView: return Translate("Mass Haul View");
    case Category::GanttView: return Translate("Gantt View");
    case Category::TimeLocationView: return Translate("Time Location View");
    case Category::MassCurveView: return Translate("Mass Curve View");
    case Category::MapView: return Translate("Map View");
    case Category::HaulCalculation: return Translate("Haul Calculation");
    case Category::Advanced: return Translate("Advanced");
    case Category::Invalid:
    // These two bound the enumeration and have no text, so they reach the assertion together with
    // any number outside the listed categories.
    case Category::Max:
        break;
    }
    ASSERT(false);
    return {};
}

const PropertyManager::PresentationMap* PropertyManager::FindPresentationProperties(const ClassIdType& classId) const
{
    const auto found = m_presentationProperties.find(classId);
    return found == m_presentationProperties.end() ? nullptr : &found->second;
}

bool PropertyManager::IsCategoryHidden(const ClassIdType& classId, Category category) const
{
    return m_hiddenCategories.count({classId, category}) != 0;
}

int PropertyManager::GetDateKind(const QString& name) const
{
    const PropertyData* data = FindPropertyText(name);
    return data ? data->dateKind : 0;
}

bool PropertyNameLess(const QString& a, const QString& b)
{
    const PropertyManager& manager = PropertyManager::GetInstance();
    const PropertyManager::PropertyData* da = manager.FindPropertyText(a);
    const PropertyManager::PropertyData* db = manager.FindPropertyText(b);
    // Names that resolve to the same descriptor, such as "length" and "length_u" or two paths with
    // the same last step, have equal order, so neither is less. An ordered set or map using this
    // comparison would treat them as one key.
    if (da && db) {
        return da->order < db->order;
    }
    if (da || db) {
        // Exactly one name is registered here, and it sorts first: the result is true only if that
        // is a.
        return da != nullptr;
    }
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

bool PropertyNameLess(const std::string& a, const std::string& b)
{
    return PropertyNameLess(QString::fromStdString(a), QString::fromStdString(b));
}

bool PropertyNameLessUtf8::operator()(const std::string& a, const std::string& b) const
{
    return PropertyNameLess(a, b);
}

bool IsCustomPropertyName(const QString& name)
{
    return name.startsWith(kCustomPrefix, Qt::CaseSensitive);
}

QString GetCustomPropertyName(const QString& name)
{
    // Cuts the prefix's seven characters without testing for them, so "custom/Crew" gives "Crew";
    // callers check with IsCustomPropertyName first.
    return name.mid(kCustomPrefix.size());
}

QString MakeCustomPropertyName(const QString& name)
{
    // The prefix is added even if the name already starts with it, so a user's name "custom/Crew"
    // survives the round trip through GetCustomPropertyName, which removes just one.
    return kCustomPrefix + name;
}

}  // namespace mw::gui

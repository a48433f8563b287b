#pragma once

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "gui/foundation/ItemTypes.h"
#include "serialization/PropertyAccess.h"
#include "serialization/Types.h"
#include "utils/Exception.h"

namespace mw::serialization {
class StateObject;
}

namespace mw::gui {

/// The process-wide registry of what the GUI knows about properties by name: display texts,
/// categories, display order, option texts of enumerations, accessors and the presentation
/// properties of each class. Built once on first use and read-only afterwards, so lookups
/// from any thread need no lock.
class PropertyManager {
public:
    using ClassIdType = serialization::ClassIdType;
    using StateObject = serialization::StateObject;

    /// The group under which the pane shows a property; the order is the pane's order.
    enum class Category : int {
        Invalid = -1,
        General = 0,
        Location,
        Quantity,
        Schedule,
        Resources,
        Actuals,
        Baseline,
        Float,
        Attributes,
        Custom,
        Presentation,
        Font,
        MassHaulView,
        GanttView,
        TimeLocationView,
        MassCurveView,
        MapView,
        HaulCalculation,
        Advanced,
        Max
    };

    using TextListGetter = std::function<QStringList(const StateObject* owner, const std::any& value)>;
    using TextListSetter = std::function<void(StateObject& owner, const QStringList& lines)>;
    using OptionsGetter = std::function<OptionItem::StringMap(const StateObject* owner, const std::any& value)>;
    using MultiOptionGetter = std::function<MultiOptionItem(const StateObject* owner, const std::any& value)>;
    using MultiOptionSetter = std::function<void(StateObject& owner, const MultiOptionItem& chosen)>;
    using DateGetter = std::function<date::Date(const StateObject& owner)>;

    /// What the GUI knows about one property name; shared by every class with that name.
    struct PropertyData {
        QString text;
        Category category = Category::Invalid;
        TextListGetter textListGetter;
        TextListSetter textListSetter;
        OptionItem::StringMap options;
        /// 1 the start of a span, 2 its finish, 0 neither.
        int dateKind = 0;
        /// 0 default, 1 percentage, 2 all significant digits, 3 font family, 4 date with time
        /// of day, 5 symbol, 6 elapsed time (a duration between two dates, not work time).
        int formatKind = 0;
        DateGetter dateGetter;
        OptionsGetter optionsGetter;
        MultiOptionGetter multiOptionGetter;
        MultiOptionSetter multiOptionSetter;
        /// The classes of the plan's other objects that the getters above read besides their
        /// owner, its value and the project's settings; unset while that is not known, which
        /// stands for every class.
        std::optional<std::vector<ClassIdType>> readClasses;
        /// optionsGetter offers the same options for every owner and value, so that a table
        /// asks once for all its cells.
        bool sharedOptions = false;
        /// Position in property lists: the number of descriptors registered before it.
        int order = 0;
    };

    /// A presentation property of one class: a listing entry (nil class id, not an
    /// enumeration, read-only) followed by the default that holds until an object sets one.
    struct PresentationPropertyData : serialization::PropertyInfo {
        std::any defaultValue;
    };
    using PresentationMap = std::unordered_map<QString, PresentationPropertyData>;

    static const PropertyManager& GetInstance();

    PropertyManager(const PropertyManager&) = delete;
    PropertyManager& operator=(const PropertyManager&) = delete;

    /// The descriptor of a name or path (its last step, without a "_u" suffix), or null.
    const PropertyData* FindPropertyText(const QString& name) const;
    OptionItem::StringMap GetOptionStrings(const std::type_index& enumType) const;
    const QString GetCategoryString(const Category category) const;
    /// The presentation records of exactly this class (no base-class lookup), or null.
    const PresentationMap* FindPresentationProperties(const ClassIdType& classId) const;
    bool IsCategoryHidden(const ClassIdType& classId, Category category) const;
    /// 1 start, 2 finish, 0 none (also for a name without a descriptor).
    int GetDateKind(const QString& name) const;

    /// The unit names by position in byte order; -1 all units, 0 the length units only.
    static OptionItem::StringMap MakeUnitOptions(int dimension);

private:
    friend struct PropertyManagerTestAccess;

    enum class PresentationView : int { MassHaul = 0, Gantt = 1, TimeLocation = 2, Map = 3, MassCurve = 4 };
    enum class ObjectViewProperty : int { Visible = 0, Label = 1, Locked = 2 };

    struct HiddenCategoryHash {
        std::size_t operator()(const std::pair<ClassIdType, Category>& key) const noexcept
        {
            return serialization::ObjectIdHash()(key.first) * 31u + std::size_t(int(key.second) + 1);
        }
    };

    /// Runs the whole catalogue once; `empty` leaves the tables empty.
    explicit PropertyManager(bool empty = false);

    void AddProperty(const QString& name, const QString& text, Category category);
    /// A catalogue row: the translated text, then the hints that are not 0.
    void AddRow(const char* key, const char* text, Category category, int formatKind, int dateKind);
    PropertyData& GetPropertyData(const QString& name);
    template <class E>
    void SetOptionStrings(const OptionItem::StringMap& options)
    {
        m_optionStrings[std::type_index(typeid(E))] = options;
    }
    void SetPropertyOptions(const QString& name, const std::map<int, QString>& options);

    template <class T, class U>
    void AddPresentationProperty(const QString& name, const QString& text, const U& defaultValue, Category category)
    {
        AddProperty(name, text, category);
        PresentationMap& records = m_presentationProperties[T::GetStaticClassId()];
        if (records.count(name) != 0) {
            MW_THROW(std::runtime_error("presentation property data already exists"));
        }
        PresentationPropertyData record;
        record.name = name.toStdString();
        record.type = &typeid(U);
        record.classId = ClassIdType{};
        record.isEnum = false;
        record.isReadOnly = true;
        record.defaultValue = std::any(defaultValue);
        records.emplace(name, std::move(record));
    }
    template <class T, class U>
    void AddViewProperty(PresentationView view, const QString& name, const QString& text, const U& defaultValue);
    template <class T, class U>
    void AddObjectViewProperty(PresentationView view, ObjectViewProperty kind, const U& defaultValue);
    template <class T>
    void AddFontProperties();
    template <class T>
    void AddLineProperties();

    void AddOptionStrings();
    void AddProperties();
    void AddPresentationProperties();
    void AddGeneralProperties();
    void AddLocationProperties();
    void AddQuantityProperties();
    void AddScheduleProperties();
    void AddResourceProperties();
    void AddActualProperties();
    void AddBaselineProperties();
    void AddFloatProperties();
    void AddHaulCalculationProperties();
    void AddAdvancedProperties();
    void HideViewSettingsCategories();

    std::unordered_map<QString, PropertyData> m_properties;
    std::unordered_map<std::type_index, OptionItem::StringMap> m_optionStrings;
    std::unordered_map<ClassIdType, PresentationMap, serialization::ObjectIdHash> m_presentationProperties;
    std::unordered_set<std::pair<ClassIdType, Category>, HiddenCategoryHash> m_hiddenCategories;
};

/// The order of property names in lists: registered names by registration order (a "_u"
/// twin with its base), then the others in case-sensitive order.
bool PropertyNameLess(const QString& a, const QString& b);
/// The same ordering over UTF-8 names, usable with the standard sort algorithms.
struct PropertyNameLessUtf8 {
    bool operator()(const std::string& a, const std::string& b) const;
};
bool PropertyNameLess(const std::string& a, const std::string& b);

/// Whether the name begins with "custom/" (case-sensitive): a user's custom property.
bool IsCustomPropertyName(const QString& name);
/// The user's part of a custom property name; only for names with the prefix.
QString GetCustomPropertyName(const QString& name);
QString MakeCustomPropertyName(const QString& name);

}  // namespace mw::gui

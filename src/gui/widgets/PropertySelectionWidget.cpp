/*
 * Turns the properties of a class into the tree of category headings that the list builder offers,
 * and a list of property names into its chosen rows. SetAvailableProperties collects the names,
 * sorts them once, spreads them over one bucket per category and wraps the filled buckets in
 * headings. Both methods build Item values and hand them to the base class; nothing is kept here
 * between calls.
 */
#include "gui/widgets/PropertySelectionWidget.h"

#include <algorithm>
#include <array>

#include <QCoreApplication>

#include "domain/project/Project.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/PropertyAccess.h"
#include "gui/foundation/PropertyManager.h"

namespace mw::gui {

namespace {

using Category = PropertyManager::Category;

/// Categories before this one stand at the top level, the others under "Other".
constexpr int kFirstOtherCategory = static_cast<int>(Category::Presentation);

}  // namespace

PropertySelectionWidget::PropertySelectionWidget(int flags, QWidget* parent)
    : ListBuilderWidget((flags & ~(AvailableList | AvailableTree)) | AvailableTree, parent)
{
}

void PropertySelectionWidget::SetAvailableProperties(const serialization::ClassIdType& classId)
{
    domain::Project* project = GetProject();
    serialization::StateManager* manager = project != nullptr ? &project->GetManager() : nullptr;
    std::vector<serialization::PropertyInfo> properties =
        GetObjectProperties(classId, manager, kListPresentation | kListUnitTwins);
    std::vector<QString> names;
    names.reserve(properties.size());
    for (const serialization::PropertyInfo& info : properties) {
        names.push_back(QString::fromStdString(info.name));
    }
    // Sorting before the split is enough: names are appended to their buckets in this order, so
    // each heading's children come out sorted too. Names that compare equal keep the order
    // GetObjectProperties gave them.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return PropertyNameLess(a, b); });

    const PropertyManager& propertyManager = PropertyManager::GetInstance();
    std::array<std::vector<Item>, static_cast<std::size_t>(Category::Max)> buckets;
    for (const QString& name : names) {
        Item item;
        item.data = name;
        std::size_t bucket = 0;
        if (const PropertyManager::PropertyData* data = propertyManager.FindPropertyText(name)) {
            // Properties filed under Invalid are left out, and this has to be settled before the
            // category serves as an index into the buckets.
            if (data->category == Category::Invalid) {
                continue;
            }
            bucket = static_cast<std::size_t>(data->category);
            item.text = data->text;
        } else if (IsCustomPropertyName(name)) {
            bucket = static_cast<std::size_t>(Category::Custom);
            item.text = GetCustomPropertyName(name);
        } else {
            // A name that is neither known to the property manager nor custom has no text to show,
            // so it is dropped.
            continue;
        }
        buckets[bucket].push_back(std::move(item));
    }

    // Moves the bucket's items out, so it may run only once per category; the two loops below keep
    // to that by splitting the range at kFirstOtherCategory.
    const auto makeHeading = [&](std::size_t category) {
        Item heading;
        heading.text = propertyManager.GetCategoryString(static_cast<Category>(category));
        heading.data = QString::number(category);
        heading.isGroup = true;
        heading.children = std::move(buckets[category]);
        return heading;
    };
    std::vector<Item> headings;
    for (std::size_t category = 0; category < static_cast<std::size_t>(kFirstOtherCategory); ++category) {
        if (!buckets[category].empty()) {
            headings.push_back(makeHeading(category));
        }
    }
    Item other;
    other.text = QCoreApplication::translate("mw::gui::PropertySelectionWidget", "Other");
    // Cannot coincide with another heading's data, which is a category index and so never
    // negative.
    other.data = QStringLiteral("-1");
    other.isGroup = true;
    for (std::size_t category = kFirstOtherCategory; category < buckets.size(); ++category) {
        if (!buckets[category].empty()) {
            other.children.push_back(makeHeading(category));
        }
    }
    if (!other.children.empty()) {
        headings.push_back(std::move(other));
    }
    SetAvailableItems(headings);
}

// Names are taken as they come: a repeated name gives a repeated item, and none is checked against
// the available tree.
void PropertySelectionWidget::SetSelectedProperties(const QStringList& names)
{
    std::vector<Item> items;
    items.reserve(static_cast<std::size_t>(names.size()));
    for (const QString& name : names) {
        Item item;
        item.text = GetPropertyPathText(name);
        item.data = name;
        items.push_back(std::move(item));
    }
    SetSelectedItems(items);
}

}  // namespace mw::gui

#include "gui/masshaul/ItemLabel.h"

#include <optional>
#include <string>
#include <unordered_map>

#include "domain/core/Object.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/views/DocumentView.h"
#include "gui/views/TextEdit.h"
#include "gui/views/View.h"

namespace mw::gui {

namespace {

struct TemplateFields {
    /// No field but those that read the object itself or its material.
    bool ownOnly = true;
    bool readsName = false;
};

/// Looks at every stretch from a '[' to the first ']' after the character behind it: the
/// fields that FormatTextEdit fills are among them, so an unknown one is never missed.
TemplateFields ClassifyFields(const QString& text)
{
    constexpr std::size_t kMaxTexts = 256;
    thread_local std::unordered_map<QString, TemplateFields> cache;
    if (const auto found = cache.find(text); found != cache.end()) {
        return found->second;
    }
    TemplateFields fields;
    for (qsizetype open = text.indexOf(QLatin1Char('[')); open >= 0;
         open = text.indexOf(QLatin1Char('['), open + 1)) {
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 2);
        if (close < 0) {
            break;
        }
        const QStringView name = QStringView(text).mid(open + 1, close - open - 1);
        if (name == QLatin1String("name")) {
            fields.readsName = true;
        } else if (name != QLatin1String("material") && name != QLatin1String("materialBasedId") &&
                   name != QLatin1String("uuid") && name != QLatin1String("classId") &&
                   name != QLatin1String("className")) {
            // Paths, references, derived values and document keys may read anything.
            fields.ownOnly = false;
        }
    }
    if (cache.size() >= kMaxTexts) {
        cache.clear();
    }
    cache.emplace(text, fields);
    return fields;
}

}  // namespace

ItemLabel MakeItemLabel(const domain::Object& object, const View& view)
{
    // The template read once for the text and for what it reads.
    const std::optional<std::string> text = GetPropertyValue<std::string>(object, view.MakeSettingsKey(QStringLiteral("label")));
    if (!text) {
        return {};
    }
    const QString pattern = QString::fromStdString(*text);
    ItemLabel label;
    label.text = FormatTextEdit(pattern, dynamic_cast<const DocumentView*>(&view), -1, -1, &object);
    const TemplateFields fields = ClassifyFields(pattern);
    // A generated name fills its class's template; a name that names itself reads no more.
    label.readsOnlyItsObject = fields.ownOnly && (!fields.readsName || !object.autoname() ||
                                                  ClassifyFields(MakeObjectDescription(object)).ownOnly);
    return label;
}

}  // namespace mw::gui

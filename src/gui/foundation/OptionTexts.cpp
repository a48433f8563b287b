/*
 * Turns a selection of options into one line of text and reads such a line back. Writing sorts the
 * texts with the collator and joins them; reading splits at ';' and looks each part up among the
 * options. Nothing is kept between calls.
 */
#include "gui/foundation/OptionTexts.h"

#include <algorithm>

#include "gui/foundation/Collator.h"

namespace mw::gui {

namespace {

/// The first option, in ascending value order, whose text is `text` ignoring case.
const OptionItem::StringMap::value_type* FindOption(const QString& text, const OptionItem::StringMap& options)
{
    for (const auto& entry : options) {
        if (text.compare(entry.second, Qt::CaseInsensitive) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

// The value -1 counts as no match, so the parser goes on to try shorter forms of a part whose
// whole text names that option.
bool IsChoosable(const OptionItem::StringMap::value_type* option)
{
    return option != nullptr && option->first != -1;
}

}  // namespace

QString MakeSelectedOptionsText(const OptionItem::StringMap& selected)
{
    return SortOptionTexts(selected).join(QStringLiteral("; "));
}

OptionItem::StringMap ParseSelectedOptions(const QString& text, const OptionItem::StringMap& options)
{
    OptionItem::StringMap found;
    for (const QString& piece : text.split(QLatin1Char(';'))) {
        const QString part = piece.trimmed();
        const auto* option = FindOption(part, options);
        // A part may carry a remark after a colon or an amount in brackets.
        for (const QChar separator : {QLatin1Char(':'), QLatin1Char('(')}) {
            if (IsChoosable(option)) {
                break;
            }
            const qsizetype cut = part.lastIndexOf(separator);
            if (cut < 0) {
                continue;
            }
            const QString head = part.left(cut).trimmed();
            if (head != part) {
                option = FindOption(head, options);
            }
        }
        if (IsChoosable(option)) {
            // With Road as option 2, "Road: two lanes" fails as a whole, is cut to "Road" and is
            // stored under 2 with its full text, so the remark survives.
            found[option->first] = part;
        }
    }
    return found;
}

QStringList SortOptionTexts(const OptionItem::StringMap& options)
{
    QStringList texts;
    for (const auto& entry : options) {
        texts.append(entry.second);
    }
    const Collator collator;
    // The stable sort leaves texts that the collator holds equal in the order in which the map
    // gave them.
    std::stable_sort(texts.begin(), texts.end(),
                     [&collator](const QString& a, const QString& b) { return collator.Compare(a, b) < 0; });
    return texts;
}

OptionItem::StringMap ToStringMap(const QStringList& texts)
{
    OptionItem::StringMap options;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        options.emplace(static_cast<qint32>(i), texts[i]);
    }
    return options;
}

}  // namespace mw::gui

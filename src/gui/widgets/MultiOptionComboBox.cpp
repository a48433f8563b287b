#include "gui/widgets/MultiOptionComboBox.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QCollator>
#include <QStringList>

namespace mw::gui {

namespace {

// Temporary stand-in for the Collator of the collation share until it lands here: numeric
// mode, case-insensitive, in the default locale.
int CompareTexts(const QString& a, const QString& b)
{
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(a, b);
}

const qint32* FindOption(const QString& part, const MultiOptionComboBox::OptionMap& options)
{
    for (const auto& [value, text] : options) {
        if (part.compare(text, Qt::CaseInsensitive) == 0) {
            return &value;
        }
    }
    return nullptr;
}

}  // namespace

MultiOptionComboBox::MultiOptionComboBox(OptionMap options, OptionMap selected, QWidget* parent)
    : QComboBox(parent), m_options(std::move(options)), m_selected(std::move(selected))
{
}

QString MultiOptionComboBox::MakeText(const OptionMap& selected)
{
    QStringList texts;
    for (const auto& entry : selected) {
        texts.append(entry.second);
    }
    std::stable_sort(texts.begin(), texts.end(),
                     [](const QString& a, const QString& b) { return CompareTexts(a, b) < 0; });
    return texts.join(QStringLiteral("; "));
}

MultiOptionComboBox::OptionMap MultiOptionComboBox::Parse(const QString& text, const OptionMap& options)
{
    OptionMap found;
    for (const QString& piece : text.split(QLatin1Char(';'))) {
        const QString part = piece.trimmed();
        const qint32* value = FindOption(part, options);
        if (value == nullptr) {
            const qsizetype bracket = part.lastIndexOf(QLatin1Char('('));
            if (bracket >= 0) {
                value = FindOption(part.left(bracket).trimmed(), options);
            }
        }
        if (value != nullptr) {
            found.emplace(*value, part);
        }
    }
    return found;
}

}  // namespace mw::gui

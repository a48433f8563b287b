#include "gui/widgets/MultiOptionComboBox.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QStringList>

#include "gui/foundation/Collator.h"

namespace mw::gui {

namespace {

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
    const Collator collator;
    std::stable_sort(texts.begin(), texts.end(),
                     [&collator](const QString& a, const QString& b) { return collator.Compare(a, b) < 0; });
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

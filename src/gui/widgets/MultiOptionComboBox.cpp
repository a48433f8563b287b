#include "gui/widgets/MultiOptionComboBox.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardItemModel>

#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Collator.h"

namespace mw::gui {

namespace {

constexpr int kValueRole = Qt::UserRole + 1;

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

bool IsChoosable(const OptionItem::StringMap::value_type* option)
{
    return option != nullptr && option->first != -1;
}

/// Restores the flag to its former value on every way out.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : m_flag(flag), m_former(flag) { m_flag = true; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;
    ~FlagGuard() { m_flag = m_former; }

private:
    bool& m_flag;
    bool m_former;
};

}  // namespace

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

MultiOptionComboBox::MultiOptionComboBox(const serialization::ClassIdType& classId, const OptionMap& options,
                                         QWidget* parent)
    : QComboBox(parent), m_model(new QStandardItemModel(this)), m_classId(classId)
{
    setModel(m_model);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    std::vector<std::pair<qint32, QString>> sorted(options.begin(), options.end());
    const Collator collator;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&collator](const auto& a, const auto& b) { return collator.Compare(a.second, b.second) < 0; });
    for (const auto& [value, text] : sorted) {
        auto* item = new QStandardItem(text);
        item->setData(value, kValueRole);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setData(Qt::Unchecked, Qt::CheckStateRole);
        if (!m_classId.is_nil()) {
            item->setIcon(GetClassIcon(m_classId, true));
        }
        m_model->appendRow(item);
    }
    connect(m_model, &QStandardItemModel::dataChanged, this, &MultiOptionComboBox::OnCheckChanged);
    view()->setMinimumWidth(view()->sizeHintForColumn(0));
    view()->viewport()->installEventFilter(this);
    setCurrentIndex(-1);
}

MultiOptionComboBox::MultiOptionComboBox(const OptionMap& options, QWidget* parent)
    : MultiOptionComboBox(serialization::ClassIdType{}, options, parent)
{
}

MultiOptionComboBox::MultiOptionComboBox(const OptionMap& options, const OptionMap& selected, QWidget* parent)
    : MultiOptionComboBox(options, parent)
{
    SetSelected(selected);
}

MultiOptionComboBox::~MultiOptionComboBox() = default;

bool MultiOptionComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = view()->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid() && (index.flags() & Qt::ItemIsUserCheckable)) {
            const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            m_model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            // Consumed: the list would otherwise toggle a second time on the check box.
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

MultiOptionComboBox::OptionMap MultiOptionComboBox::GetOptions() const
{
    OptionMap options;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QStandardItem* item = m_model->item(row);
        options.emplace(item->data(kValueRole).toInt(), item->text());
    }
    return options;
}

MultiOptionComboBox::OptionMap MultiOptionComboBox::GetSelected() const
{
    return ParseSelectedOptions(currentText(), GetOptions());
}

void MultiOptionComboBox::SetSelected(const OptionMap& selected)
{
    if (m_settingSelection) {
        return;
    }
    const FlagGuard guard(m_settingSelection);
    // The check marks below must not feed back into the selection.
    const FlagGuard handling(m_handlingChange);
    setEditText(MakeText(selected));
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem* item = m_model->item(row);
        const bool ticked = selected.count(item->data(kValueRole).toInt()) > 0;
        item->setData(ticked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
}

void MultiOptionComboBox::OnCheckChanged()
{
    if (m_handlingChange) {
        return;
    }
    const FlagGuard guard(m_handlingChange);
    const OptionMap before = GetSelected();
    OptionMap after;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QStandardItem* item = m_model->item(row);
        if (item->data(Qt::CheckStateRole).toInt() != Qt::Checked) {
            continue;
        }
        const qint32 value = item->data(kValueRole).toInt();
        const auto previous = before.find(value);
        after[value] = previous != before.end() ? previous->second : item->text();
    }
    SetSelected(after);
}

QString MultiOptionComboBox::MakeText(const OptionMap& selected)
{
    return SortOptionTexts(selected).join(QStringLiteral("; "));
}

MultiOptionComboBox::OptionMap MultiOptionComboBox::Parse(const QString& text, const OptionMap& options)
{
    return ParseSelectedOptions(text, options);
}

}  // namespace mw::gui

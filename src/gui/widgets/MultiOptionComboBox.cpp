/*
 * Fills a combo box with checkable rows and keeps two views of one selection: the edit text, which
 * is what gets read back, and the check marks. A click on a row changes its mark in the model; the
 * model's dataChanged signal leads to OnCheckChanged, which gathers the ticked rows and hands them
 * to SetSelected to rewrite both views. Two flags, set through FlagGuard, keep these writes from
 * setting off the same path again.
 */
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

/// Restores the flag to its former value on every way out.
class FlagGuard {
public:
    // Guards on one flag may nest: OnCheckChanged holds m_handlingChange while SetSelected guards
    // it again. The inner guard puts back true, not false, so the outer one stays in force to its
    // end.
    explicit FlagGuard(bool& flag) : m_flag(flag), m_former(flag) { m_flag = true; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;
    ~FlagGuard() { m_flag = m_former; }

private:
    bool& m_flag;
    bool m_former;
};

}  // namespace

MultiOptionComboBox::MultiOptionComboBox(const serialization::ClassIdType& classId, const OptionMap& options,
                                         QWidget* parent)
    : QComboBox(parent), m_model(new QStandardItemModel(this)), m_classId(classId)
{
    setModel(m_model);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    std::vector<std::pair<qint32, QString>> sorted(options.begin(), options.end());
    const Collator collator;
    // Options whose texts compare equal keep the order they had in the map.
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
    // Connected only after the rows are filled, so that building them does not run the handler.
    connect(m_model, &QStandardItemModel::dataChanged, this, &MultiOptionComboBox::OnCheckChanged);
    view()->setMinimumWidth(view()->sizeHintForColumn(0));
    // Mouse events of an item view arrive at its viewport, so the filter has to sit there and not
    // on the view.
    view()->viewport()->installEventFilter(this);
    // A combo box makes the first row current when rows enter an empty box. Without this reset
    // that row's text would stand in the edit and be read as a selection.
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
            // Emits dataChanged at once, so OnCheckChanged has rewritten the text before this call
            // returns.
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

// The text is written from the selection itself, the marks from the rows. A value without a row
// therefore appears in the text but ticks nothing, and it drops out at the next click, since
// OnCheckChanged collects rows only. A call made from a slot while the selection is being written
// is ignored.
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
    // Read before SetSelected replaces the text, which is the only place that holds the texts the
    // options were chosen under.
    const OptionMap before = GetSelected();
    OptionMap after;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QStandardItem* item = m_model->item(row);
        if (item->data(Qt::CheckStateRole).toInt() != Qt::Checked) {
            continue;
        }
        const qint32 value = item->data(kValueRole).toInt();
        const auto previous = before.find(value);
        // The marks decide which values are selected, the old text only how they are worded. With
        // row 1 "A" ticked and named in the text, ticking row 2 "B" keeps the former wording for 1
        // and takes "B" from the row. An option that was typed but not ticked is lost here.
        after[value] = previous != before.end() ? previous->second : item->text();
    }
    SetSelected(after);
}

QString MultiOptionComboBox::MakeText(const OptionMap& selected)
{
    return MakeSelectedOptionsText(selected);
}

MultiOptionComboBox::OptionMap MultiOptionComboBox::Parse(const QString& text, const OptionMap& options)
{
    return ParseSelectedOptions(text, options);
}

}  // namespace mw::gui

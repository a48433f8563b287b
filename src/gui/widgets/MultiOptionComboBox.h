#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>

#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/OptionTexts.h"
#include "serialization/Types.h"

class QStandardItemModel;

namespace mw::gui {

/// Box of a set of checkable options; its text lists the selected options and is what the
/// getter reads. Ticking a row rewrites the text; typing changes only the text, and the
/// check marks follow at the next change of the selection.
class MultiOptionComboBox : public QComboBox {
    Q_OBJECT

public:
    /// Option value -> option text (for a selection: the text it was chosen under).
    using OptionMap = OptionItem::StringMap;

    /// Rows sorted by text; each shows the class's icon unless the class id is nil.
    MultiOptionComboBox(const serialization::ClassIdType& classId, const OptionMap& options, QWidget* parent = nullptr);
    explicit MultiOptionComboBox(const OptionMap& options, QWidget* parent = nullptr);
    /// The options, then the selection.
    MultiOptionComboBox(const OptionMap& options, const OptionMap& selected, QWidget* parent = nullptr);
    ~MultiOptionComboBox() override;

    /// Every row's value and text.
    OptionMap GetOptions() const;
    /// The selection that the edit text names; the check marks are not consulted.
    OptionMap GetSelected() const;
    /// Writes the text form of the selection and ticks exactly its rows.
    void SetSelected(const OptionMap& selected);

    /// The text form of a selection: its texts in collator order joined with "; ".
    static QString MakeText(const OptionMap& selected);
    /// See ParseSelectedOptions.
    static OptionMap Parse(const QString& text, const OptionMap& options);

protected:
    /// A click anywhere on a row of the list toggles its mark, not only on the check box.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnCheckChanged();

    QStandardItemModel* m_model;
    serialization::ClassIdType m_classId{};
    bool m_settingSelection = false;
    bool m_handlingChange = false;
};

}  // namespace mw::gui

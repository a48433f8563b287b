/*
 * Chooses the editor widget for a cell value from its meta-type id. CreateEditorOfType maps the id
 * to a widget, and createEditor then aligns the text of numeric types, so a new type needs a
 * branch in the former and, if numeric, recognition by IsNumericType.
 */
#include "gui/widgets/ItemEditorFactory.h"

#include <QCheckBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QMetaType>

#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/widgets/ColorEdit.h"
#include "gui/widgets/DateTimeEdit.h"
#include "gui/widgets/DurationEdit.h"
#include "gui/widgets/NumberEdit.h"
#include "gui/widgets/SymbolEdit.h"
#include "gui/widgets/TimeEdit.h"

namespace mw::gui {

namespace {

// Compares with the ids of several C++ types at once. Those of custom types are assigned at run
// time, so they cannot be case labels of a switch.
template <class... T>
bool IsAnyOf(int userType)
{
    return ((userType == qMetaTypeId<T>()) || ...);
}

QWidget* CreateEditorOfType(int userType, QWidget* parent)
{
    if (userType == QMetaType::Bool) {
        return new QCheckBox(parent);
    }
    if (IsAnyOf<std::optional<bool>>(userType)) {
        auto* checkBox = new QCheckBox(parent);
        // The third state leaves room for an optional without a value.
        checkBox->setTristate(true);
        return checkBox;
    }
    if (userType == QMetaType::QDateTime ||
        IsAnyOf<date::Date, WorkDateItem, boost::posix_time::ptime>(userType)) {
        // The format comes from the default locale at the moment the editor is created.
        return new DateTimeEdit(QLocale().dateTimeFormat(QLocale::ShortFormat), parent);
    }
    if (userType == QMetaType::QDate) {
        return CreateDateEdit(parent);
    }
    if (IsAnyOf<TimeItem>(userType)) {
        return new TimeEdit(parent);
    }
    if (IsAnyOf<date::TimeDuration, WorkTimeDurationItem, boost::posix_time::time_duration>(userType)) {
        return new DurationEdit(parent);
    }
    if (userType == QMetaType::Int || userType == QMetaType::Double) {
        return new NumberEdit(parent);
    }
    if (userType == QMetaType::QString || userType == QMetaType::QStringList) {
        return new QLineEdit(parent);
    }
    if (userType == QMetaType::QColor) {
        return new ColorEdit(parent);
    }
    if (IsAnyOf<NumberItem>(userType)) {
        // Until the delegate sets the item's own decimals, numbers show all the digits they need.
        auto* edit = new NumberEdit(parent);
        edit->SetDecimals(QLocale::FloatingPointShortest);
        return edit;
    }
    if (IsAnyOf<SymbolItem>(userType)) {
        return new SymbolEdit(parent);
    }
    if (userType == QMetaType::QFont) {
        return new QFontComboBox(parent);
    }
    // Reached for an id that matches no branch; createEditor passes the null on.
    return nullptr;
}

}  // namespace

QWidget* ItemEditorFactory::createEditor(int userType, QWidget* parent) const
{
    QWidget* editor = CreateEditorOfType(userType, parent);
    // The null test comes first because the alignment below needs a widget.
    if (editor == nullptr || !IsNumericType(userType)) {
        return editor;
    }
    // DurationEdit derives from QLineEdit and is aligned directly, while NumberEdit is reached
    // through its inner line edit. Other widgets keep their own alignment.
    if (auto* lineEdit = qobject_cast<QLineEdit*>(editor)) {
        lineEdit->setAlignment(Qt::AlignRight);
    } else if (auto* numberEdit = qobject_cast<NumberEdit*>(editor)) {
        numberEdit->lineEdit()->setAlignment(Qt::AlignRight);
    }
    return editor;
}

}  // namespace mw::gui

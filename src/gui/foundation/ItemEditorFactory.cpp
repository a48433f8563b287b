/*
 * Chooses the editor widget for a table cell from the meta-type id of its value. Built-in Qt types
 * are matched by id and the program's own types by registered name, so this code needs none of
 * their definitions. The factory method first creates the widget and then right-aligns it if the
 * type counts as numeric. Types that match no branch get no editor.
 */
#include "gui/foundation/ItemEditorFactory.h"

#include <QCheckBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QMetaType>

#include "gui/widgets/ColorEdit.h"
#include "gui/widgets/DateTimeEdit.h"
#include "gui/widgets/DurationEdit.h"
#include "gui/widgets/NumberEdit.h"
#include "gui/widgets/SymbolEdit.h"
#include "gui/widgets/TimeEdit.h"

namespace mw::gui {

namespace {

// Temporary stand-ins until the item types and their meta-type registration land here: the
// types are found by the names under which they are registered. A name that is not (yet)
// registered matches no cell type.
int GetTypeId(const char* name)
{
    // Looked up anew at each call, so a type registered later is found from then on.
    const QMetaType type = QMetaType::fromName(name);
    return type.isValid() ? type.id() : QMetaType::UnknownType;
}

bool IsType(int userType, const char* name)
{
    // An unregistered name also yields UnknownType. Without the first test, a cell of unknown type
    // would match any such name.
    return userType != QMetaType::UnknownType && userType == GetTypeId(name);
}

bool IsAnyType(int userType, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (IsType(userType, name)) {
            return true;
        }
    }
    return false;
}

// Temporary stand-in for IsNumericType of the custom types until it lands here.
bool IsNumericType(int userType)
{
    // Decides alignment only, not which editor is made. Dates, times and durations count as
    // numeric here, while texts, colours, symbols and fonts do not.
    switch (userType) {
    case QMetaType::Int:
    case QMetaType::Double:
    case QMetaType::QDate:
    case QMetaType::QDateTime: return true;
    default:
        return IsAnyType(userType, {"mw::date::Date", "mw::date::TimeDuration", "mw::gui::TimeItem",
                                    "mw::gui::WorkDateItem", "mw::gui::WorkTimeDurationItem",
                                    "boost::posix_time::ptime", "boost::posix_time::time_duration",
                                    "mw::gui::NumberItem"});
    }
}

// The new widget belongs to the parent, if one is given. Names compared here must match the
// registered spelling exactly, including the namespace; a misspelt one silently makes its branch
// unreachable.
QWidget* CreateEditorOfType(int userType, QWidget* parent)
{
    if (userType == QMetaType::Bool) {
        return new QCheckBox(parent);
    }
    if (IsType(userType, "std::optional<bool>")) {
        auto* checkBox = new QCheckBox(parent);
        // The third state lets the editor represent an optional without a value, besides true and
        // false.
        checkBox->setTristate(true);
        return checkBox;
    }
    if (userType == QMetaType::QDateTime ||
        IsAnyType(userType, {"mw::date::Date", "mw::gui::WorkDateItem", "boost::posix_time::ptime"})) {
        // The format comes from the default locale at the moment of creation, so an open editor
        // keeps it if the locale changes.
        return new DateTimeEdit(QLocale().dateTimeFormat(QLocale::ShortFormat), parent);
    }
    if (userType == QMetaType::QDate) {
        return new DateTimeEdit(QLocale().dateFormat(QLocale::ShortFormat), parent);
    }
    if (IsType(userType, "mw::gui::TimeItem")) {
        return new TimeEdit(parent);
    }
    if (IsAnyType(userType,
                  {"mw::date::TimeDuration", "mw::gui::WorkTimeDurationItem", "boost::posix_time::time_duration"})) {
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
    if (IsType(userType, "mw::gui::NumberItem")) {
        // Until the delegate sets the item's own decimals, numbers show all the digits they need.
        auto* edit = new NumberEdit(parent);
        edit->SetDecimals(QLocale::FloatingPointShortest);
        return edit;
    }
    if (IsType(userType, "mw::gui::SymbolItem")) {
        return new SymbolEdit(parent);
    }
    if (userType == QMetaType::QFont) {
        return new QFontComboBox(parent);
    }
    // There is no fallback to Qt's standard factory, so a type such as a 64-bit integer gets a
    // null editor.
    return nullptr;
}

}  // namespace

QWidget* ItemEditorFactory::createEditor(int userType, QWidget* parent) const
{
    QWidget* editor = CreateEditorOfType(userType, parent);
    if (editor == nullptr || !IsNumericType(userType)) {
        return editor;
    }
    // Editors that are line edits themselves are aligned directly, while a number edit is reached
    // through its inner line edit. A numeric type whose editor is neither keeps its default
    // alignment.
    if (auto* lineEdit = qobject_cast<QLineEdit*>(editor)) {
        lineEdit->setAlignment(Qt::AlignRight);
    } else if (auto* numberEdit = qobject_cast<NumberEdit*>(editor)) {
        numberEdit->lineEdit()->setAlignment(Qt::AlignRight);
    }
    return editor;
}

}  // namespace mw::gui

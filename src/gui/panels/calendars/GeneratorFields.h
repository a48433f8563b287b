#pragma once

#include <functional>

#include <QCoreApplication>

class QBoxLayout;
class QDialog;
class QFormLayout;
class QLineEdit;
class QObject;

namespace mw::date {
class Generator;
}

namespace mw::gui {

class DateTimeEdit;

/// The name, start date and finish date rows that both generator dialogs begin with. A
/// generator covers whole days: the start field shows the UTC day of its begin, the finish
/// field the day before its end.
struct GeneratorFields {
    Q_DECLARE_TR_FUNCTIONS(mw::gui::GeneratorFields)

public:
    QLineEdit* name = nullptr;
    DateTimeEdit* startDate = nullptr;
    DateTimeEdit* finishDate = nullptr;

    /// The fields, without a parent until AddRows.
    GeneratorFields();
    GeneratorFields(const GeneratorFields&) = delete;
    GeneratorFields& operator=(const GeneratorFields&) = delete;

    /// Adds the three rows to `form`, which takes the fields.
    void AddRows(QFormLayout& form) const;

    /// Each edit goes into the generator that `generator` gives at the time (none once the
    /// dialog handed it over), then `changed` runs. A field that does not read as a date fails the generator's setter ("Invalid
    /// date"), which passes on to the application's barrier.
    void Connect(QObject& context, std::function<date::Generator*()> generator, std::function<void()> changed) const;
    /// Cuts every connection from the children of `dialog` to it. A dialog's destructor calls
    /// it first: closing ends the editing of a field, which would report into members that
    /// are gone by then.
    static void DisconnectChildren(QDialog& dialog);
    /// Adds the OK and Cancel buttons of `dialog` at the end of `layout`.
    static void AddButtons(QDialog& dialog, QBoxLayout& layout);
    /// Shows the generator without reporting the fields' changes.
    void Show(const date::Generator& generator) const;
};

}  // namespace mw::gui

#include "gui/foundation/ExceptionCodeTranslator.h"

#include <iterator>

#include <QCoreApplication>
#include <QMessageBox>

#include "date/Exception.h"
#include "domain/core/Exception.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/MainWindowServices.h"
#include "gui/foundation/ValueText.h"
#include "importexport/Exception.h"
#include "serialization/Exception.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

const char* const kExceptionCodeContext = "mw::gui::ExceptionCodeTranslator";

/// The translated text of `code` in `texts`, which starts at code `first`.
template <class Code, std::size_t N>
QString Translate(Code code, int first, const char* const (&texts)[N])
{
    const int index = static_cast<int>(code) - first;
    if (index < 0 || index >= static_cast<int>(N)) {
        ASSERT(false);
    }
    return QCoreApplication::translate(kExceptionCodeContext, texts[index]);
}

void ShowMessageBox(QMessageBox::Icon icon, const QString& text)
{
    if (!IsGuiThread()) {
        return;
    }
    auto* box = new QMessageBox(GetMessageBoxOwner());
    // A box without a main window has no owner; it goes when it is closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(icon);
    box->setText(text);
    box->open();
}

}  // namespace

QString ExceptionCodeTranslator::GetString(const domain::Exception& exception)
{
    static const char* const texts[] = {
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Start time is later than finish time"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Value can't be negative"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Start station is equal to end station"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Start station is greater than end station"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Start station is greater than or equal to end station"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Center station is greater than end station"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Center station is less than start station"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Value must be positive"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Circular dependency"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Unknown start time and duration"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Invalid hierarchy"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Task dependency conflict"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Value can't be empty"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Quantities can't intersect"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Parent can't be changed"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Invalid geometry"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Incompatible units"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Circular resource group"),
    };
    return Translate(exception.GetCode(), 1, texts);
}

QString ExceptionCodeTranslator::GetString(const date::Exception& exception)
{
    static const char* const texts[] = {
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Date is out of range (must be between %1 and %2)"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Invalid date"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Start time is later than finish time"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Invalid day of month"),
    };
    const QString text = Translate(exception.GetCode(), 0, texts);
    if (exception.GetCode() == date::ExceptionCode::DATE_OUT_OF_RANGE) {
        return text.arg(ToString(date::Date::GetMinimum(), QString(), false),
                        ToString(date::Date::GetMaximum(), QString(), false));
    }
    return text;
}

QString ExceptionCodeTranslator::GetString(const importexport::Exception& exception)
{
    static const char* const texts[] = {
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Unknown format"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Invalid station column"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Invalid station span"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Invalid file version"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Export error"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Invalid credentials"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "User is not logged in"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Cannot set account"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Account has not been set"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Cannot set site"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Site has not been set"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Server error"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Invalid ID"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Unknown object"),
    };
    return Translate(exception.GetCode(), 0, texts);
}

QString ExceptionCodeTranslator::GetStringWithReason(const importexport::Exception& exception)
{
    const QString text = GetString(exception);
    // A refused file carries why (a bound of the reader, a malformed cell reference); an
    // exception without a message of its own holds only its code's name.
    const std::string reason = exception.what();
    if (reason.empty() || reason == importexport::Exception::MakeMessage(exception.GetCode())) {
        return text;
    }
    return text + QLatin1Char('\n') + QString::fromStdString(reason);
}

QString ExceptionCodeTranslator::GetString(const serialization::Exception& exception)
{
    static const char* const texts[] = {
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Object is indestructible"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Invalid field ID"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Invalid field format"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Unsupported file version"),
        QT_TRANSLATE_NOOP("mw::gui::ExceptionCodeTranslator", "Unsupported file version"),
    };
    return Translate(exception.GetCode(), 0, texts);
}

void ShowException(const domain::Exception& exception)
{
    ShowMessageBox(QMessageBox::Warning, ExceptionCodeTranslator::GetString(exception));
}

void ShowException(const date::Exception& exception)
{
    ShowMessageBox(QMessageBox::Warning, ExceptionCodeTranslator::GetString(exception));
}

void ShowException(const importexport::Exception& exception)
{
    ShowMessageBox(QMessageBox::Warning, ExceptionCodeTranslator::GetStringWithReason(exception));
}

void ShowException(const serialization::Exception& exception)
{
    ShowMessageBox(QMessageBox::Warning, ExceptionCodeTranslator::GetString(exception));
}

void ShowErrorMessage(const QString& text)
{
    ShowMessageBox(QMessageBox::Critical, text);
}

void detail::ShowWarningMessage(const QString& text)
{
    ShowMessageBox(QMessageBox::Warning, text);
}

}  // namespace mw::gui

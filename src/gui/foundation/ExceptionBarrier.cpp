#include "gui/foundation/ExceptionBarrier.h"

#include <exception>
#include <string>
#include <string_view>

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/exception.hpp>

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>

#include "date/Exception.h"
#include "domain/core/Exception.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/ExceptionCodeTranslator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ValueText.h"
#include "importexport/Exception.h"
#include "serialization/Exception.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::gui {

namespace {

template <class E>
void ReportModuleException(const char* prefix, const E& exception)
{
    MW_LOG(utils::Severity::Warning) << prefix << ExceptionCodeTranslator::GetString(exception);
    ShowException(exception);
}

/// The message of a failed command, as `text` says: the reader's refusals ("more than <n>
/// elements", "document larger than <size>") and failed repairs say below the command's
/// text why the file does not open.
QString MakeFailureMessage(const QString& commandText, const std::exception* error, CommandFailureText text)
{
    const char* reason = error != nullptr && text == CommandFailureText::WithReason ? error->what() : nullptr;
    if (reason == nullptr || *reason == '\0' || std::string_view(reason) == std::exception().what()) {
        return commandText;
    }
    return commandText + QLatin1Char('\n') + QString::fromUtf8(reason);
}

/// An internal error that escaped an event handler or a command: logged with its throw
/// site, and a critical box on the GUI thread.
void ReportInternalError(const std::string& details)
{
    MW_LOG(utils::Severity::Error) << details;
    if (IsGuiThread()) {
        auto* box = new QMessageBox(QMessageBox::Critical, QString(),
                                    QCoreApplication::translate("mw::gui::Application", "Internal error"),
                                    QMessageBox::Ok, GetMainWindowWidget());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
}

}  // namespace

void ReportEventException(const std::exception_ptr& error)
{
    if (ReportProgramException(error)) {
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const boost::exception& exception) {
        // Internal checks carry their expression, function and position.
        ReportInternalError(boost::diagnostic_information(exception));
    } catch (const std::exception& exception) {
        ReportInternalError(exception.what());
    }
}

bool RunCommand(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const boost::exception&) {
        ReportEventException(std::current_exception());
    } catch (const std::exception&) {
        ReportEventException(std::current_exception());
    }
    return false;
}

void ReportException(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const utils::UserCancelledException&) {
        // The user chose to stop: nothing to tell.
    } catch (const Exception& exception) {
        MW_LOG(utils::Severity::Warning) << "mw::gui::Exception: " << exception.GetMessage();
        detail::ShowWarningMessage(exception.GetMessage());
    } catch (const domain::Exception& exception) {
        ReportModuleException("mw::domain::Exception: ", exception);
    } catch (const date::Exception& exception) {
        ReportModuleException("mw::date::Exception: ", exception);
    } catch (const importexport::Exception& exception) {
        ReportModuleException("mw::importexport::Exception: ", exception);
    } catch (const serialization::Exception& exception) {
        ReportModuleException("mw::serialization::Exception: ", exception);
    } catch (const std::exception& exception) {
        MW_LOG(utils::Severity::Error) << exception.what();
        ShowErrorMessage(QString::fromUtf8(exception.what()));
    }
}

bool RunBehindBarrier(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const std::exception&) {
        ReportException(std::current_exception());
    }
    return false;
}

bool RunCommandBehindBarrier(const QString& commandText, const std::function<void()>& action, CommandFailureText text)
{
    try {
        action();
        return true;
    } catch (const boost::exception& error) {
        if (!ReportProgramException(std::current_exception())) {
            MW_LOG(utils::Severity::Error) << commandText.toStdString() << ": " << boost::diagnostic_information(error);
            ShowErrorMessage(MakeFailureMessage(commandText, dynamic_cast<const std::exception*>(&error), text));
        }
    } catch (const std::exception& error) {
        if (!ReportProgramException(std::current_exception())) {
            MW_LOG(utils::Severity::Error) << commandText.toStdString() << ": " << error.what();
            ShowErrorMessage(MakeFailureMessage(commandText, &error, text));
        }
    }
    return false;
}

bool ReportProgramException(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const utils::UserCancelledException&) {
        return true;
    } catch (const Exception&) {
    } catch (const domain::Exception&) {
    } catch (const date::Exception&) {
    } catch (const importexport::Exception&) {
    } catch (const serialization::Exception&) {
    } catch (...) {
        return false;
    }
    ReportException(error);
    return true;
}

}  // namespace mw::gui

#include "gui/foundation/ExceptionBarrier.h"

#include <exception>
#include <string>
#include <string_view>

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/exception.hpp>
#include <boost/exception/get_error_info.hpp>

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>

#include "date/Exception.h"
#include "domain/core/Exception.h"
#include "domain/core/Object.h"
#include "domain/project/Project.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/ExceptionCodeTranslator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ValueText.h"
#include "importexport/Exception.h"
#include "serialization/Exception.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::gui {

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::ExceptionBarrier", text);
}

/// The object of the open project whose check failed, if the failure names one.
const domain::Object* FindCheckedObject(const std::exception& error)
{
    const auto* info = dynamic_cast<const boost::exception*>(&error);
    const serialization::ObjectIdType* id =
        info != nullptr ? boost::get_error_info<serialization::CheckedObjectInfo>(*info) : nullptr;
    const domain::Project* project = id != nullptr && IsGuiThread() ? GetProject() : nullptr;
    if (project == nullptr) {
        return nullptr;
    }
    const auto* object = dynamic_cast<const domain::Object*>(project->GetManager().GetObjectManager().GetObject(*id));
    // An invisible object has no name the user knows.
    return object != nullptr && !object->IsInvisible() ? object : nullptr;
}

/// The words for a failed internal check.
QString MakeInternalCheckText(const std::exception& error)
{
    if (const domain::Object* object = FindCheckedObject(error)) {
        return Tr("%1 \"%2\" is not consistent: it failed an internal check. The details are in the log.")
            .arg(GetClassName(object->GetClassId()), QString::fromStdString(object->GetName()));
    }
    return Tr("An internal check of the program failed. The details are in the log.");
}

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
    const QString reason = error != nullptr && text == CommandFailureText::WithReason ? MakeReasonText(*error) : QString();
    if (reason.isEmpty()) {
        return commandText;
    }
    return commandText + QLatin1Char('\n') + reason;
}

/// An internal error that escaped an event handler or a command: logged with its throw
/// site, and a critical box on the GUI thread with the reason below its title.
void ReportInternalError(const std::string& details, const std::exception& error)
{
    MW_LOG(utils::Severity::Error) << details;
    if (IsGuiThread()) {
        QString text = QCoreApplication::translate("mw::gui::Application", "Internal error");
        // A check that names the object it failed on says which one.
        if (utils::IsInternalCheck(error) && FindCheckedObject(error) != nullptr) {
            text += QLatin1Char('\n') + MakeInternalCheckText(error);
        }
        auto* box = new QMessageBox(QMessageBox::Critical, QString(), text, QMessageBox::Ok, GetMessageBoxOwner());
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
        const auto* standard = dynamic_cast<const std::exception*>(&exception);
        if (standard != nullptr) {
            ReportInternalError(boost::diagnostic_information(exception), *standard);
        } else {
            ReportInternalError(boost::diagnostic_information(exception), std::exception());
        }
    } catch (const std::exception& exception) {
        ReportInternalError(exception.what(), exception);
    }
}

QString MakeReasonText(const std::exception& error)
{
    if (const auto* exception = dynamic_cast<const Exception*>(&error)) {
        return exception->GetMessage();
    }
    if (const auto* exception = dynamic_cast<const domain::Exception*>(&error)) {
        return ExceptionCodeTranslator::GetString(*exception);
    }
    if (const auto* exception = dynamic_cast<const date::Exception*>(&error)) {
        return ExceptionCodeTranslator::GetString(*exception);
    }
    if (const auto* exception = dynamic_cast<const importexport::Exception*>(&error)) {
        return ExceptionCodeTranslator::GetString(*exception);
    }
    if (const auto* exception = dynamic_cast<const serialization::Exception*>(&error)) {
        return ExceptionCodeTranslator::GetString(*exception);
    }
    if (utils::IsInternalCheck(error)) {
        return MakeInternalCheckText(error);
    }
    const char* text = error.what();
    if (text == nullptr || *text == '\0' || std::string_view(text) == std::exception().what()) {
        return {};
    }
    return QString::fromUtf8(text);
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
        // An internal check's expression goes to the log only.
        MW_LOG(utils::Severity::Error) << exception.what();
        const QString reason = MakeReasonText(exception);
        ShowErrorMessage(reason.isEmpty() ? QString::fromUtf8(exception.what()) : reason);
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

bool IsProgramException(const std::exception& error)
{
    return dynamic_cast<const Exception*>(&error) != nullptr ||
           dynamic_cast<const domain::Exception*>(&error) != nullptr ||
           dynamic_cast<const date::Exception*>(&error) != nullptr ||
           dynamic_cast<const importexport::Exception*>(&error) != nullptr ||
           dynamic_cast<const serialization::Exception*>(&error) != nullptr;
}

bool ReportProgramException(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const utils::UserCancelledException&) {
        return true;
    } catch (const std::exception& exception) {
        if (!IsProgramException(exception)) {
            return false;
        }
    } catch (...) {
        return false;
    }
    ReportException(error);
    return true;
}

}  // namespace mw::gui

#pragma once

#include <QString>

namespace mw::domain {
class Exception;
}
namespace mw::date {
class Exception;
}
namespace mw::importexport {
class Exception;
}
namespace mw::serialization {
class Exception;
}

namespace mw::gui {

/// The sentences that users read for the codes of the module exceptions, translated in
/// the context "mw::gui::ExceptionCodeTranslator" at each call. A code outside its
/// family fails the internal check "false". Any thread.
class ExceptionCodeTranslator {
public:
    ExceptionCodeTranslator() = delete;

    static QString GetString(const domain::Exception& exception);
    static QString GetString(const date::Exception& exception);
    static QString GetString(const importexport::Exception& exception);
    /// The sentence of the code and, on a line of its own, the reason the exception carries
    /// when it has one (the file's refusal as the reader words it).
    static QString GetStringWithReason(const importexport::Exception& exception);
    static QString GetString(const serialization::Exception& exception);
};

/// A warning box over the modal dialog in front, else the main window, with the exception's
/// sentence (and, for a refused file, its reason), opened without waiting; nothing off the
/// GUI thread.
void ShowException(const domain::Exception& exception);
void ShowException(const date::Exception& exception);
void ShowException(const importexport::Exception& exception);
void ShowException(const serialization::Exception& exception);
/// A critical box over the modal dialog in front, else the main window, with the text,
/// opened without waiting; nothing off the GUI thread.
void ShowErrorMessage(const QString& text);

namespace detail {
/// The warning box of ShowException with a text of the caller's.
void ShowWarningMessage(const QString& text);
}

}  // namespace mw::gui

#pragma once

#include <functional>

#include <QDialog>
#include <QString>

#include "gui/services/DialogBase.h"

namespace mw::gui {

/// "About": the program's name, version and Qt version, the maker, the legal notices and
/// links to the licence and credits texts of the data folder. Holding the program logo
/// pressed for ten seconds raises a failed internal check, a way to try the crash handling.
class AboutDialog : public DialogBase<QDialog> {
    Q_OBJECT

public:
    /// Milliseconds on a steady clock; tests put their own in its place.
    using Clock = std::function<qint64()>;

    explicit AboutDialog(QWidget* parent);

    /// Watches the program logo's presses; never consumes an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

    /// The rich text of a link to the local file `path`, shown as `text`; the address is
    /// escaped for the attribute, so a folder name with quotes or markup stays a name.
    static QString MakeLinkText(const QString& path, const QString& text);
    /// Replaces the clock of the logo's hold time; an empty one restores the steady clock.
    static void SetClock(Clock clock);
};

}  // namespace mw::gui

#pragma once

#include <QDialog>

#include "gui/services/DialogBase.h"

class QPushButton;

namespace mw::domain {
class Location;
}

namespace mw::gui {

class NumberEdit;

/// "Change Coordinate Station Span": the user gives the stations of the first and the last
/// centre-line point of a location, which then spreads its centre line's stations between
/// them. OK stays disabled until both entries read as numbers, so that an untouched or
/// mistyped entry never re-stations the line to 0. Run with exec, which commits under the
/// window title when accepted.
class CoordinateSpanDialog : public KernelDialogBase<QDialog> {
    Q_OBJECT

public:
    /// The location is not owned.
    CoordinateSpanDialog(domain::Location* location, QWidget* parent);
    ~CoordinateSpanDialog() override;

    /// Re-stations the centre line and closes; a refused span (equal stations) is shown and
    /// the dialog stays open.
    void accept() override;

    NumberEdit* GetStartEdit() const { return m_startEdit; }
    NumberEdit* GetEndEdit() const { return m_endEdit; }
    QPushButton* GetOkButton() const { return m_okButton; }

private:
    void UpdateOkButton();

    domain::Location* m_location;
    NumberEdit* m_startEdit = nullptr;
    NumberEdit* m_endEdit = nullptr;
    QPushButton* m_okButton = nullptr;
};

/// The number entry that the item editor factory makes for doubles (a right-aligned
/// NumberEdit); a NumberEdit of its own when the factory makes another kind of editor.
NumberEdit* MakeDoubleEditor(QWidget* parent);

}  // namespace mw::gui

#pragma once

#include <optional>

#include <QWidget>

namespace mw::gui {

class DocumentView;

/// The editor of one scene coordinate of a view along one axis, in the axis's own terms: a
/// date and time entry on a calendar axis, a number entry otherwise. The view is not owned.
class CoordinateEdit : public QWidget {
    Q_OBJECT

public:
    CoordinateEdit(DocumentView* view, Qt::Orientation orientation, QWidget* parent);
    ~CoordinateEdit() override;

    /// Shows the axis value of the coordinate.
    void SetValue(double coordinate);
    /// The entry as a coordinate; none when it holds no number or no date.
    std::optional<double> GetValue() const;
    /// The inner editor: a NumberEdit or a DateTimeEdit.
    QWidget* GetEditor() const { return m_editor; }

Q_SIGNALS:
    /// The user finished editing the number or the date.
    void ValueChanged();

private:
    bool IsDateAxis() const;

    DocumentView* m_view;
    Qt::Orientation m_orientation;
    QWidget* m_editor = nullptr;
};

}  // namespace mw::gui

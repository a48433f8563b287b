#pragma once

#include <optional>

#include <QWidget>

namespace mw::gui {

class NumberEdit;

/// Stand-in: the editor of one coordinate of a view's axis (1 horizontal, 2 vertical), so
/// far a number entry of the axis's value for every axis.
class CoordinateEdit : public QWidget {
    Q_OBJECT

public:
    /// The view is not owned; a view that is no graphical view shows coordinates unchanged.
    CoordinateEdit(QWidget* view, int axis, QWidget* parent);
    ~CoordinateEdit() override;

    /// Shows the coordinate as the axis's value.
    void SetValue(double coordinate);
    /// The entry as a coordinate; none when it holds no valid value.
    std::optional<double> GetValue() const;
    NumberEdit* GetNumberEdit() const { return m_edit; }

Q_SIGNALS:
    /// Editing of the entry finished.
    void ValueChanged();

private:
    QWidget* m_view = nullptr;
    int m_axis = 1;
    NumberEdit* m_edit = nullptr;
};

}  // namespace mw::gui

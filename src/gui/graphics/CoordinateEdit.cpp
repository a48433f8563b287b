/*
 * Edits one coordinate through an inner editor that the constructor picks once, by the type of the
 * view's axis. SetValue turns the coordinate into an axis value through the view, and GetValue
 * takes the way back. Both go by the class of the inner editor instead of asking the axis again.
 * Without a view the number entry holds the coordinate itself.
 */
#include "gui/graphics/CoordinateEdit.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QItemEditorFactory>

#include "gui/views/DocumentView.h"
#include "gui/widgets/CoordinateSpanDialog.h"
#include "gui/widgets/DateTimeEdit.h"
#include "gui/widgets/NumberEdit.h"

namespace mw::gui {

CoordinateEdit::CoordinateEdit(DocumentView* view, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_view(view), m_orientation(orientation)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (IsDateAxis()) {
        QWidget* editor = QItemEditorFactory::defaultFactory()->createEditor(QMetaType::QDateTime, this);
        auto* date = qobject_cast<DateTimeEdit*>(editor);
        // The factory may supply another class or nothing; only a DateTimeEdit has the signal and
        // accessors used here, so any other widget is replaced.
        if (date == nullptr) {
            delete editor;
            date = new DateTimeEdit(this);
        }
        connect(date, &DateTimeEdit::DateChanged, this, &CoordinateEdit::ValueChanged);
        m_editor = date;
    } else {
        NumberEdit* number = MakeDoubleEditor(this);
        connect(number, &NumberEdit::editingFinished, this, &CoordinateEdit::ValueChanged);
        m_editor = number;
    }
    layout->addWidget(m_editor);
}

CoordinateEdit::~CoordinateEdit() = default;

// Without a view there is no axis to ask, and the entry is a number.
bool CoordinateEdit::IsDateAxis() const
{
    return m_view != nullptr && m_view->GetAxisCoordinateType(m_orientation) == DocumentView::DATE_TIME;
}

void CoordinateEdit::SetValue(double coordinate)
{
    const QVariant value = m_view != nullptr ? m_view->GetAxisValue(m_orientation, coordinate) : QVariant(coordinate);
    if (auto* date = qobject_cast<DateTimeEdit*>(m_editor)) {
        date->SetDateTime(value.toDateTime());
    } else if (auto* number = qobject_cast<NumberEdit*>(m_editor)) {
        number->SetValue(value.toDouble());
    }
}

// An invalid date or an unreadable number returns none before the view is asked, so
// GetAxisCoordinate gets only a valid date and time or a number.
std::optional<double> CoordinateEdit::GetValue() const
{
    QVariant value;
    if (const auto* date = qobject_cast<const DateTimeEdit*>(m_editor)) {
        const QDateTime dateTime = date->GetQDateTime();
        if (!dateTime.isValid()) {
            return std::nullopt;
        }
        value = dateTime;
    } else if (const auto* number = qobject_cast<const NumberEdit*>(m_editor)) {
        const std::optional<double> read = number->GetValue();
        if (!read) {
            return std::nullopt;
        }
        value = *read;
    } else {
        return std::nullopt;
    }
    return m_view != nullptr ? m_view->GetAxisCoordinate(m_orientation, value) : value.toDouble();
}

}  // namespace mw::gui

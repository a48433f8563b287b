/*
 * Builds a small form that proposes a location's present station span and hands the edited pair to
 * RemapCoordinates. The constructor fills both entries and then ties their text changes to
 * UpdateOkButton, which enables OK while both texts read as numbers. accept reads the entries
 * again and closes the dialog only when the remapping went through.
 */
#include "gui/widgets/CoordinateSpanDialog.h"

#include <optional>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QItemEditorFactory>
#include <QLineEdit>
#include <QPushButton>

#include "domain/locations/Location.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/widgets/NumberEdit.h"

namespace mw::gui {

NumberEdit* MakeDoubleEditor(QWidget* parent)
{
    QWidget* editor = QItemEditorFactory::defaultFactory()->createEditor(QMetaType::Double, parent);
    if (auto* number = qobject_cast<NumberEdit*>(editor)) {
        return number;
    }
    // The factory's editor already belongs to the parent, so an unused one would stay behind as a
    // stray child. Deleting null does nothing.
    delete editor;
    auto* number = new NumberEdit(parent);
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return number;
}

CoordinateSpanDialog::CoordinateSpanDialog(domain::Location* location, QWidget* parent)
    : KernelDialogBase<QDialog>(tr("Change Coordinate Station Span"), parent), m_location(location)
{
    auto* form = new QFormLayout(this);
    m_startEdit = MakeDoubleEditor(this);
    m_endEdit = MakeDoubleEditor(this);
    // Every digit of the stations: OK on the proposed span must not round the line's ends.
    m_startEdit->SetDecimals(QLocale::FloatingPointShortest);
    m_endEdit->SetDecimals(QLocale::FloatingPointShortest);
    form->addRow(tr("Start station:"), m_startEdit);
    form->addRow(tr("End station:"), m_endEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_okButton = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &CoordinateSpanDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);

    const std::optional<double> start = location->CalculateStartStation(false);
    const std::optional<double> end = location->CalculateEndStation(false);
    // Calculated stations are used only as a pair. Otherwise the first and the last key of the
    // centre line are proposed, and with an empty centre line both entries stay blank.
    if (start && end) {
        m_startEdit->SetValue(*start);
        m_endEdit->SetValue(*end);
    } else if (!location->centerline().empty()) {
        m_startEdit->SetValue(location->centerline().begin()->first);
        m_endEdit->SetValue(location->centerline().rbegin()->first);
    }
    for (NumberEdit* edit : {m_startEdit, m_endEdit}) {
        connect(edit->lineEdit(), &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
    }
    // The values were set before the connections were made, so the first state of OK has to be
    // worked out here.
    UpdateOkButton();
}

CoordinateSpanDialog::~CoordinateSpanDialog() = default;

void CoordinateSpanDialog::UpdateOkButton()
{
    m_okButton->setEnabled(m_startEdit->GetValue().has_value() && m_endEdit->GetValue().has_value());
}

void CoordinateSpanDialog::accept()
{
    const std::optional<double> start = m_startEdit->GetValue();
    const std::optional<double> end = m_endEdit->GetValue();
    // accept can also be called without the button, so a disabled OK alone does not ensure two
    // numbers.
    if (!start || !end) {
        return;
    }
    if (RunBehindBarrier([&] { m_location->RemapCoordinates(*start, *end); })) {
        KernelDialogBase<QDialog>::accept();
    }
}

}  // namespace mw::gui

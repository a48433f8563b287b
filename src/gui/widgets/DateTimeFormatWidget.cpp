/*
 * Keeps a set of combo boxes and a typed format text in step, in both directions. A changed choice
 * rebuilds the text through GetFormat; a changed text is searched for known letters and
 * separators, and the choices are set from what is found. Both handlers share m_updating, which
 * stops the one from answering changes made by the other. The sample is refreshed with every
 * change of the text, whichever side it came from. The combos' item order, the piece lists and the
 * index numbers in OnFormatTextChanged have to agree with each other.
 */
#include "gui/widgets/DateTimeFormatWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "gui/foundation/ValueText.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

/// The format pieces of a combo's items, by item index; the first is always "Don't show".
const QStringList kYearPieces{QString(), QStringLiteral("yy"), QStringLiteral("yyyy")};
// Pieces run from short to long because FindPiece searches from the end. A new piece needs its
// item at the same index in the combo, here \"MMM\" at 3 for the short name.
const QStringList kMonthPieces{QString(), QStringLiteral("M"), QStringLiteral("MM"), QStringLiteral("MMM"),
                               QStringLiteral("MMMM")};
const QStringList kDayPieces{QString(), QStringLiteral("d"), QStringLiteral("dd"), QStringLiteral("ddd"),
                             QStringLiteral("dddd")};
const QStringList kHourPieces{QString(), QStringLiteral("h"), QStringLiteral("hh")};
const QStringList kMinutePieces{QString(), QStringLiteral("m"), QStringLiteral("mm")};
const QStringList kSecondPieces{QString(), QStringLiteral("s"), QStringLiteral("ss")};

// The values are the item indexes of the order combo.
enum Order : int { MDY = 0, DMY = 1, YMD = 2 };

// Turns the selected item into its format letters, empty for \"Don't show\". The assertion also
// covers index -1, which Qt gives for a combo without a current item.
QString GetPiece(const QComboBox& combo, const QStringList& pieces)
{
    const int index = combo.currentIndex();
    ASSERT_MSG(index >= 0 && index < pieces.size(), "index >= 0 && index < pieces.size()");
    return pieces[index];
}

/// The separator of a combo whose first item is "Don't show" and the others the characters,
/// or a name with the character as the item's data.
QString GetSeparator(const QComboBox& combo)
{
    if (combo.currentIndex() <= 0) {
        return QString();
    }
    // Only the blank carries data, as its item shows a word; the other items' text is the
    // separator itself.
    const QVariant character = combo.currentData();
    return character.isValid() ? character.toString() : combo.currentText();
}

// Hidden parts are dropped before joining, so they leave no doubled separator: \"d\", an empty
// month and \"yyyy\" with \"-\" give \"d-yyyy\".
QString JoinPieces(const QStringList& pieces, const QString& separator)
{
    QStringList shown;
    for (const QString& piece : pieces) {
        if (!piece.isEmpty()) {
            shown.append(piece);
        }
    }
    return shown.join(separator);
}

bool Contains(const QString& text, const char* pattern)
{
    return text.contains(QRegularExpression(QString::fromLatin1(pattern)));
}

/// The index of the first piece of `pieces` (longest first) found in the text; 0 for none.
int FindPiece(const QString& text, const QStringList& pieces)
{
    // Longest first, since \"MMM\" also contains \"MM\" and \"M\". Index 0 is left out of the
    // search because its empty piece would be found in any text. The search minds case, which
    // keeps months (\"M\") apart from minutes (\"m\").
    for (int i = static_cast<int>(pieces.size()) - 1; i > 0; --i) {
        if (text.contains(pieces[i])) {
            return i;
        }
    }
    return 0;
}

}  // namespace

DateTimeFormatWidget::DateTimeFormatWidget(QWidget* parent)
    : QWidget(parent),
      m_orderCombo(new QComboBox(this)),
      m_dateSeparatorCombo(new QComboBox(this)),
      m_yearCombo(new QComboBox(this)),
      m_monthCombo(new QComboBox(this)),
      m_dayCombo(new QComboBox(this)),
      m_timeSeparatorCombo(new QComboBox(this)),
      m_hourCombo(new QComboBox(this)),
      m_minuteCombo(new QComboBox(this)),
      m_secondCombo(new QComboBox(this)),
      m_twentyFourHourCheck(new QCheckBox(tr("24-hour"), this)),
      m_formatEdit(new QLineEdit(this)),
      m_sampleEdit(new QLineEdit(this))
{
    const QString none = tr("Don't show");
    m_orderCombo->addItems({QStringLiteral("MDY"), QStringLiteral("DMY"), QStringLiteral("YMD")});
    m_yearCombo->addItems({none, tr("Two digits"), tr("Four digits")});
    m_monthCombo->addItems({none, tr("Number (1-12)"), tr("Number (01-12)"), tr("Short name"), tr("Long name")});
    m_dayCombo->addItems({none, tr("Number (1-31)"), tr("Number (01-31)"), tr("Short name"), tr("Long name")});
    m_dateSeparatorCombo->addItems({none, QStringLiteral("-"), QStringLiteral("."), QStringLiteral("/")});
    // A blank separates the parts of the default format ("d MMM yyyy").
    m_dateSeparatorCombo->addItem(tr("Space"), QStringLiteral(" "));
    m_hourCombo->addItems({none, tr("Number (0-23 or 1-12)"), tr("Number (00-23 or 01-12)")});
    m_minuteCombo->addItems({none, tr("Number (0-59)"), tr("Number (00-59)")});
    m_secondCombo->addItems({none, tr("Number (0-59)"), tr("Number (00-59)")});
    m_timeSeparatorCombo->addItems({none, QStringLiteral(":"), QStringLiteral(".")});
    m_sampleEdit->setReadOnly(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* dateGroup = new QGroupBox(tr("Date"), this);
    auto* dateForm = new QFormLayout(dateGroup);
    dateForm->addRow(tr("Format:"), m_orderCombo);
    dateForm->addRow(tr("Year:"), m_yearCombo);
    dateForm->addRow(tr("Month:"), m_monthCombo);
    dateForm->addRow(tr("Day:"), m_dayCombo);
    dateForm->addRow(tr("Separator:"), m_dateSeparatorCombo);
    layout->addWidget(dateGroup);
    auto* timeGroup = new QGroupBox(tr("Time"), this);
    auto* timeForm = new QFormLayout(timeGroup);
    timeForm->addRow(m_twentyFourHourCheck);
    timeForm->addRow(tr("Hour:"), m_hourCombo);
    timeForm->addRow(tr("Minute:"), m_minuteCombo);
    timeForm->addRow(tr("Second:"), m_secondCombo);
    timeForm->addRow(tr("Separator:"), m_timeSeparatorCombo);
    layout->addWidget(timeGroup);
    auto* formatGroup = new QGroupBox(this);
    auto* formatForm = new QFormLayout(formatGroup);
    formatForm->addRow(tr("Format:"), m_formatEdit);
    formatForm->addRow(tr("Sample:"), m_sampleEdit);
    layout->addWidget(formatGroup);

    // Connected only after the items are in, because adding the first item to a combo already
    // changes its current index and would start a rebuild of the format.
    for (QComboBox* combo : {m_orderCombo, m_dateSeparatorCombo, m_yearCombo, m_monthCombo, m_dayCombo,
                             m_timeSeparatorCombo, m_hourCombo, m_minuteCombo, m_secondCombo}) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { OnChoiceChanged(); });
    }
    connect(m_twentyFourHourCheck, &QCheckBox::stateChanged, this, [this] { OnChoiceChanged(); });
    connect(m_formatEdit, &QLineEdit::textChanged, this, [this](const QString& text) { OnFormatTextChanged(text); });
}

void DateTimeFormatWidget::SetFormat(const QString& format)
{
    // The work is done by the textChanged handler. Qt sends that signal only for a different text,
    // so setting the text already shown leaves the choices and the sample alone.
    m_formatEdit->setText(format);
}

QString DateTimeFormatWidget::GetYearFormat() const
{
    return GetPiece(*m_yearCombo, kYearPieces);
}

QString DateTimeFormatWidget::GetMonthFormat() const
{
    return GetPiece(*m_monthCombo, kMonthPieces);
}

QString DateTimeFormatWidget::GetDayFormat() const
{
    return GetPiece(*m_dayCombo, kDayPieces);
}

QString DateTimeFormatWidget::GetHourFormat() const
{
    return GetPiece(*m_hourCombo, kHourPieces);
}

QString DateTimeFormatWidget::GetMinuteFormat() const
{
    return GetPiece(*m_minuteCombo, kMinutePieces);
}

QString DateTimeFormatWidget::GetSecondFormat() const
{
    return GetPiece(*m_secondCombo, kSecondPieces);
}

// Builds the date part in the chosen order and adds the time part after a blank. With DMY, a blank
// as separator, \"d\", \"MMM\", \"yyyy\", \"hh\", \"mm\", a colon and the 24-hour box ticked, the
// result is \"d MMM yyyy hh:mm\"; unticked, \" AP\" follows. With every part hidden it is empty.
QString DateTimeFormatWidget::GetFormat() const
{
    const QString year = GetYearFormat();
    const QString month = GetMonthFormat();
    const QString day = GetDayFormat();
    QStringList date;
    switch (m_orderCombo->currentIndex()) {
    case DMY:
        date = {day, month, year};
        break;
    case YMD:
        date = {year, month, day};
        break;
    default:
        date = {month, day, year};
        break;
    }
    QString format = JoinPieces(date, GetSeparator(*m_dateSeparatorCombo));
    const QString time =
        JoinPieces({GetHourFormat(), GetMinuteFormat(), GetSecondFormat()}, GetSeparator(*m_timeSeparatorCombo));
    if (!time.isEmpty()) {
        // The blank only stands between two parts, so a format of time alone does not begin with
        // one.
        if (!format.isEmpty()) {
            format += QLatin1Char(' ');
        }
        format += time;
        // In Qt's formats \"h\" counts 0 to 23 unless an AM/PM marker is present, so the marker
        // alone switches the clock and the hour letters stay the same.
        if (!m_twentyFourHourCheck->isChecked()) {
            format += QStringLiteral(" AP");
        }
    }
    return format;
}

// Writes the format of the choices into the text field. While OnFormatTextChanged is setting the
// combos one by one, it returns at once; otherwise the first combo set would overwrite the typed
// text with a half-updated format.
void DateTimeFormatWidget::OnChoiceChanged()
{
    if (m_updating) {
        return;
    }
    // Makes the nested OnFormatTextChanged stop after the sample; the old value comes back on
    // leaving the scope.
    const QScopedValueRollback<bool> updating(m_updating, true);
    m_formatEdit->setText(GetFormat());
}

// Reads a format text back into the choices. The typed text itself is left as it is, even where
// GetFormat would now build a different one.
void DateTimeFormatWidget::OnFormatTextChanged(const QString& text)
{
    // Comes before the check of m_updating so that the sample also follows a text built from the
    // choices.
    m_sampleEdit->setText(ToString(QDateTime::currentDateTime(), text));
    if (m_updating) {
        return;
    }
    const QScopedValueRollback<bool> updating(m_updating, true);
    // The first order that fits wins. \"d MMM yyyy\" has no \"d\" after its \"M\", so it falls
    // through to DMY. A text lacking one of the three letters in these orders, such as \"d.M\",
    // keeps the order chosen before.
    if (Contains(text, "M.*d.*y")) {
        m_orderCombo->setCurrentIndex(MDY);
    } else if (Contains(text, "d.*M.*y")) {
        m_orderCombo->setCurrentIndex(DMY);
    } else if (Contains(text, "y.*M.*d")) {
        m_orderCombo->setCurrentIndex(YMD);
    }
    // The numbers are item indexes of the separator combo. A separator counts only straight after
    // a date letter, so the colon and point of the time are not taken for it. The blank needs date
    // letters on both sides: in \"yyyy-MM-dd hh:mm\" the blank before the hour does not count, and
    // the hyphen gives 1.
    m_dateSeparatorCombo->setCurrentIndex(Contains(text, "[yMd]\\.")       ? 2
                                          : Contains(text, "[yMd]-")       ? 1
                                          : Contains(text, "[yMd]/")       ? 3
                                          : Contains(text, "[yMd] +[yMd]") ? 4
                                                                           : 0);
    m_yearCombo->setCurrentIndex(FindPiece(text, kYearPieces));
    m_monthCombo->setCurrentIndex(FindPiece(text, kMonthPieces));
    m_dayCombo->setCurrentIndex(FindPiece(text, kDayPieces));
    m_timeSeparatorCombo->setCurrentIndex(Contains(text, "[hHms]:") ? 1 : Contains(text, "[hHms]\\.") ? 2 : 0);
    // Upper-case and lower-case hours share an item. \"HH:mm\" selects the two-digit hour and,
    // having no \"a\" or \"A\", ticks the 24-hour box, from which GetFormat builds \"hh:mm\" with
    // the same meaning.
    m_hourCombo->setCurrentIndex(text.contains(QStringLiteral("hh")) || text.contains(QStringLiteral("HH")) ? 2
                                 : text.contains(QLatin1Char('h')) || text.contains(QLatin1Char('H'))   ? 1
                                                                                                          : 0);
    m_minuteCombo->setCurrentIndex(FindPiece(text, kMinutePieces));
    m_secondCombo->setCurrentIndex(FindPiece(text, kSecondPieces));
    // The letter of an AM/PM marker, in either case, stands for the 12-hour clock; a text without
    // any time also ticks the box.
    m_twentyFourHourCheck->setChecked(!text.contains(QLatin1Char('a')) && !text.contains(QLatin1Char('A')));
}

}  // namespace mw::gui

/*
 * Builds the about box with its logos, version text and links to two text files, and watches the
 * program logo for a long press. The constructor installs the dialog as event filter on that logo;
 * eventFilter notes the time of a press and checks the held time on release. The clock and the
 * press time are shared by all about dialogs of the run, so SetClock affects open dialogs too. A
 * clicked link goes to OpenText, which shows a message box if the text cannot be opened.
 */
#include "gui/dialogs/AboutDialog.h"

#include <optional>

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "utils/Exception.h"

#ifndef MW_ABOUT_WEB_ADDRESS
// Has to be a string literal, since QStringLiteral accepts nothing else.
#define MW_ABOUT_WEB_ADDRESS ""
#endif
#ifndef MW_ABOUT_LEGAL_NOTICES
#define MW_ABOUT_LEGAL_NOTICES ""
#endif

namespace mw::gui {

namespace {

const QString kMakerName = QStringLiteral("Tellvarin Oy Ab");
/// How long the logo must be held, in milliseconds.
constexpr qint64 kHoldTime = 10000;

qint64 ReadSteadyClock()
{
    static QElapsedTimer timer;
    // Started once, at the first reading; restarting it each time would make every reading about
    // zero. Only differences between readings matter.
    if (!timer.isValid()) {
        timer.start();
    }
    return timer.elapsed();
}

AboutDialog::Clock& GetClock()
{
    static AboutDialog::Clock clock = ReadSteadyClock;
    return clock;
}

/// When the logo was last pressed, shared by every about dialog of the run.
std::optional<qint64>& GetPressTime()
{
    // Optional rather than a special number, because 0 is a valid reading: the steady clock can
    // return it for the first press.
    static std::optional<qint64> pressTime;
    return pressTime;
}

/// Opens the text in the desktop's program for it; where the file is missing or no program
/// opens it, says so with the file's name, which the user can copy.
void OpenText(QWidget* parent, const QString& path, const QString& title)
{
    const QString shown = QDir::toNativeSeparators(path);
    QString message;
    // Tested first, so that a missing file gets its own message instead of being blamed on a
    // missing program; a folder of that name counts as missing too.
    if (!QFileInfo(path).isFile()) {
        message = AboutDialog::tr("The file %1 is missing.").arg(shown);
    } else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        message = AboutDialog::tr("No program could open the text. Open this file in a text viewer:") +
                  QLatin1Char('\n') + shown;
    } else {
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::Ok, parent);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

QLabel* MakeLinkLabel(const QString& path, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(AboutDialog::MakeLinkText(path, text), parent);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                   Qt::LinksAccessibleByKeyboard);
    // The label does not open links by itself, so the click arrives here, and the captured path is
    // opened rather than the address in the markup. With parent as context, the connection ends
    // before the captured pointer can dangle.
    QObject::connect(label, &QLabel::linkActivated, parent, [parent, path, text] { OpenText(parent, path, text); });
    return label;
}

}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : DialogBase<QDialog>(tr("About"), parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logoLabel"));
    logo->setPixmap(QPixmap(QStringLiteral(":/resources/bitmaps/logo.png")));
    logo->installEventFilter(this);
    row->addWidget(logo, 0, Qt::AlignLeft | Qt::AlignTop);
    row->addStretch();
    auto* maker = new QHBoxLayout;
    auto* makerLogo = new QLabel(this);
    makerLogo->setPixmap(QPixmap(QStringLiteral(":/resources/bitmaps/tellvarin.png"))
                             .scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    maker->addWidget(makerLogo);
    auto* makerName = new QLabel(kMakerName, this);
    makerName->setObjectName(QStringLiteral("makerLabel"));
    maker->addWidget(makerName);
    row->addLayout(maker);
    row->setAlignment(maker, Qt::AlignTop);
    layout->addLayout(row);

    QStringList lines{QGuiApplication::applicationDisplayName(),
                      tr("Version: %1").arg(QCoreApplication::applicationVersion()),
                      tr("Qt: %1").arg(QLibraryInfo::version().toString()), QString(), kMakerName};
    // The address and the notices are settings of the build: without one its line is left out.
    const QString address = QStringLiteral(MW_ABOUT_WEB_ADDRESS);
    if (!address.isEmpty()) {
        lines << address << QString();
    }
    const QString notices = QStringLiteral(MW_ABOUT_LEGAL_NOTICES);
    if (!notices.isEmpty()) {
        // One line per notice: "A|B" becomes two lines.
        lines << notices.split(QLatin1Char('|'));
    }
    auto* text = new QTextEdit(this);
    text->setObjectName(QStringLiteral("aboutText"));
    text->setReadOnly(true);
    text->setAcceptRichText(false);
    text->setMinimumWidth(480);
    // Set as plain text, so that markup characters in the build's settings appear as they are.
    text->setPlainText(lines.join(QLatin1Char('\n')));
    layout->addWidget(text);

    auto* license = MakeLinkLabel(GetDataPath(QStringLiteral("license.txt")), tr("License"), this);
    license->setObjectName(QStringLiteral("licenseLabel"));
    layout->addWidget(license);
    auto* credits = MakeLinkLabel(GetDataPath(QStringLiteral("credits.txt")), tr("Credits"), this);
    credits->setObjectName(QStringLiteral("creditsLabel"));
    layout->addWidget(credits);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The mouse button is not checked, so each one counts. The second press of a double click
    // arrives as another event type; its release finds no press time and is ignored.
    if (event->type() == QEvent::MouseButtonPress) {
        GetPressTime() = GetClock()();
    } else if (event->type() == QEvent::MouseButtonRelease && GetPressTime().has_value()) {
        // Measured on release, so nothing happens while the button stays down. A press at 2000
        // released at 11999 gives 9999 and passes; released at 12000 it gives 10000 and fails the
        // check.
        const qint64 held = GetClock()() - *GetPressTime();
        // Cleared before the check runs, so that a failure leaves no old press behind for the next
        // release.
        GetPressTime().reset();
        // Reported here: thrown on, the failure would unwind Qt's event delivery, which is
        // built without exceptions and would leave its cleanup undone.
        RunCommand([held] { ASSERT_MSG(held < kHoldTime, "timer.elapsed() < 10000"); });
    }
    return QDialog::eventFilter(watched, event);
}

QString AboutDialog::MakeLinkText(const QString& path, const QString& text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toHtmlEscaped(), text.toHtmlEscaped());
}

void AboutDialog::SetClock(Clock clock)
{
    // An empty function must not be stored, because calling it in eventFilter would throw.
    GetClock() = clock ? std::move(clock) : Clock(ReadSteadyClock);
    // A press timed by the old clock cannot be compared with a reading of the new one, so it is
    // forgotten.
    GetPressTime().reset();
}

}  // namespace mw::gui

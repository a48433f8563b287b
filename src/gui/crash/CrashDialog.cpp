/*
 * Offers the newest stored crash report in a non-modal dialog, then uploads it, deletes it or
 * leaves it on disk as the user chooses. ShowPendingCrashReport takes the review lock, lists the
 * reports and hands the lock to the dialog, which keeps the store reserved until it is destroyed.
 * Inside the dialog m_uploading steers everything: SetUploading flips it together with the
 * widgets, and uploader signals that arrive while it is false are ignored.
 */
#include "gui/crash/CrashDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace mw::gui {

namespace {

QLabel* MakeWrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

CrashDialog::CrashDialog(const CrashReport& report, const QUrl& uploadUrl, std::unique_ptr<QLockFile> reviewLock,
                         QWidget* parent)
    : QDialog(parent),
      m_reportFolder(report.folder),
      m_event(report.event),
      m_uploadUrl(uploadUrl),
      m_reviewLock(std::move(reviewLock))
{
    setWindowTitle(tr("Crash Report"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);

    QLabel* heading = MakeWrappedLabel(tr("Marlowen closed unexpectedly"), this);
    QFont font = heading->font();
    font.setWeight(QFont::Bold);
    heading->setFont(font);
    layout->addWidget(heading);

    m_questionPanel = new QWidget(this);
    auto* questionLayout = new QVBoxLayout(m_questionPanel);
    questionLayout->setContentsMargins(0, 0, 0, 0);
    questionLayout->setSpacing(6);
    questionLayout->addWidget(MakeWrappedLabel(tr("Send a crash report to Tellvarin?"), m_questionPanel));
    questionLayout->addWidget(MakeWrappedLabel(tr("The memory snapshot may contain project data."), m_questionPanel));
    layout->addWidget(m_questionPanel);

    m_statusLabel = MakeWrappedLabel(QString(), this);
    m_statusLabel->hide();
    layout->addWidget(m_statusLabel);
    m_progressBar = new QProgressBar(this);
    m_progressBar->hide();
    layout->addWidget(m_progressBar);

    auto* buttons = new QDialogButtonBox(this);
    m_sendButton = buttons->addButton(tr("Send"), QDialogButtonBox::AcceptRole);
    m_discardButton = buttons->addButton(tr("Discard"), QDialogButtonBox::DestructiveRole);
    m_laterButton = buttons->addButton(tr("Later"), QDialogButtonBox::RejectRole);
    m_sendButton->setAutoDefault(false);
    m_discardButton->setAutoDefault(false);
    // With auto-default off for the other two buttons, Enter means Later even while Send or
    // Discard has the focus, so a stray key neither sends nor deletes.
    m_laterButton->setDefault(true);
    m_laterButton->setFocus();
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CrashDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CrashDialog::reject);
    // The button box announces a destructive button through neither accepted nor rejected, so it
    // needs its own connection.
    connect(m_discardButton, &QPushButton::clicked, this, &CrashDialog::Discard);
    connect(&m_uploader, &ReportUploader::Finished, this, &CrashDialog::OnUploadFinished);
    connect(&m_uploader, &ReportUploader::Progress, this, &CrashDialog::OnUploadProgress);
}

CrashDialog::~CrashDialog() = default;

void CrashDialog::accept()
{
    if (m_uploading || !m_sendButton->isEnabled()) {
        return;
    }
    // State, text and bar are set before Upload, because Upload emits Finished before it returns
    // when the dump cannot be attached; set afterwards, they would cover that failure and leave
    // the dialog waiting.
    SetUploading(true);
    m_statusLabel->setText(tr("Sending crash report\u2026"));
    m_progressBar->setRange(0, 0);
    m_uploader.Upload(m_uploadUrl, m_event, GetCrashDumpPath(m_reportFolder), {});
}

void CrashDialog::reject()
{
    if (m_uploading) {
        // Cleared before Abort, so that the Finished(false) it causes is dropped by
        // OnUploadFinished instead of being shown as a failed send.
        SetUploading(false);
        m_uploader.Abort();
    }
    QDialog::reject();
}

void CrashDialog::Discard()
{
    if (RemoveCrashReport(m_reportFolder)) {
        QDialog::reject();
    } else {
        m_statusLabel->setText(tr("Could not discard the local crash report."));
        m_statusLabel->show();
    }
}

void CrashDialog::OnUploadFinished(bool success, const QString& /*details*/)
{
    if (!m_uploading) {
        return;
    }
    SetUploading(false);
    if (!success) {
        m_statusLabel->setText(tr("Could not send. The report is still saved on this computer."));
        return;
    }
    if (RemoveCrashReport(m_reportFolder)) {
        QDialog::accept();
        return;
    }
    // SetUploading(false) has just enabled Send and shown the question again. Both are taken back,
    // and accept() checks the disabled button, so the same report cannot go out twice from this
    // dialog.
    m_sendButton->setEnabled(false);
    m_questionPanel->hide();
    m_statusLabel->setText(tr("Crash report sent. The local copy could not be removed."));
}

void CrashDialog::OnUploadProgress(qint64 sent, qint64 total)
{
    // A total of zero or less gives no usable size and would spoil the division below; the bar
    // then keeps its busy display.
    if (total <= 0 || !m_uploading) {
        return;
    }
    m_progressBar->setRange(0, 1000);
    // Scaled to thousandths, since byte counts may exceed the bar's int range: 3,000,000 of
    // 12,000,000 bytes gives 250.
    m_progressBar->setValue(static_cast<int>(static_cast<double>(sent) * 1000.0 / static_cast<double>(total)));
}

void CrashDialog::SetUploading(bool on)
{
    m_uploading = on;
    m_sendButton->setEnabled(!on);
    m_discardButton->setEnabled(!on);
    m_laterButton->setText(on ? tr("Cancel") : tr("Later"));
    m_questionPanel->setVisible(!on);
    m_progressBar->setVisible(on);
    m_statusLabel->show();
}

void ShowPendingCrashReport(QWidget* parent)
{
    ShowPendingCrashReport(parent, GetCrashReportEndpoint());
}

void ShowPendingCrashReport(QWidget* parent, const QUrl& uploadUrl)
{
    const QString folder = GetCrashReportFolder();
    if (uploadUrl.isEmpty() || folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return;
    }
    std::unique_ptr<QLockFile> lock = LockCrashReview(folder);
    // Taken before listing, because GetCrashReports also deletes folders. Zero means no waiting: a
    // lock held elsewhere ends the offer silently.
    if (!lock->tryLock(0)) {
        return;
    }
    const std::vector<CrashReport> reports = GetCrashReports(folder, QDateTime::currentDateTimeUtc());
    if (reports.empty()) {
        return;  // the lock goes with it
    }
    auto* dialog = new CrashDialog(reports.front(), uploadUrl, std::move(lock), parent);
    // Closing has to delete the dialog, as its destruction is what releases the review lock.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(false);
    dialog->show();
}

}  // namespace mw::gui

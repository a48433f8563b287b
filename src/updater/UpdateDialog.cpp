/*
 * Drives an update from the start-up checks to a downloaded, verified package, as a chain of event
 * handlers in one window. The constructor checks the parent process and the running application's
 * signature, then queues the check for updates; the manifest reply leads to an offer, an
 * up-to-date notice or a failure, and accepting the offer starts the download. Both transfers
 * share m_reply, which is non-null only while one is running and is cleared first by its finished
 * handler. The Show methods switch the same few widgets between screens, and a package that passes
 * its checks leads to the request that the application close.
 */
#include "updater/UpdateDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocalSocket>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <unistd.h>

#include "updater/BuildSettings.h"
#include "updater/DownloadWriter.h"
#include "updater/NetworkAccess.h"
#include "updater/Signature.h"
#include "updater/NetworkErrorText.h"
#include "updater/Version.h"
#include "utils/Log.h"

namespace mw::updater {

namespace {

constexpr qint64 kSessionReadBufferSize = 65537;
// One byte more than 1 MiB, so that an oversized manifest can be noticed: 1048576 waiting bytes
// are accepted, 1048577 make OnManifestData abort.
constexpr qint64 kManifestReadBufferSize = 1048577;
// No bound on the download's buffer: with one, transfers through a proxy tunnel stall once it
// fills. Every block is written and hashed as it arrives, and the writer refuses the first
// byte beyond the expected size, so what is held stays one block.
constexpr qint64 kDownloadReadBufferSize = 0;
// Milliseconds: a transfer is aborted after 30 seconds without any data, however long the whole
// transfer takes.
constexpr int kTransferTimeout = 30000;
constexpr int kProgressSteps = 1000;
constexpr char kPackageFileName[] = "update-package.zip";

QString Tr(const char* text)
{
    // The fixed context lets the free functions and the dialog share one set of translations;
    // translation files must use the same name.
    return QCoreApplication::translate("UpdateDialog", text);
}

QString FormatSize(qint64 size)
{
    return QLocale().formattedDataSize(size, 2, QLocale::DataSizeIecFormat);
}

}  // namespace

// Builds the widgets before the checks, because a failed check reports through ShowError, which
// uses them. After such a failure the constructor returns early: the dialog shows the error, and
// neither the socket nor the update check is started.
UpdateDialog::UpdateDialog(const QString& channel, const QString& version, const QString& appPath,
                           const QString& ipcSession, quint32 parentPid, bool silent)
    : QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      m_channel(channel), m_version(version), m_appPath(appPath), m_ipcSession(ipcSession), m_silent(silent)
{
    setWindowTitle(Tr("Marlowen Update"));
    auto* icon = new QLabel(this);
    icon->setPixmap(QFileIconProvider().icon(QFileInfo(m_appPath)).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setTextFormat(Qt::RichText);
    m_detailLabel = new QLabel(this);
    m_detailLabel->setTextFormat(Qt::PlainText);
    m_detailLabel->setWordWrap(true);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setTextVisible(false);
    m_progressLabel = new QLabel(this);
    m_buttonBox = new QDialogButtonBox(this);
    m_actionButton = new QPushButton(Tr("Update"), this);
    m_actionButton->hide();
    m_cancelButton = m_buttonBox->addButton(Tr("Cancel update"), QDialogButtonBox::RejectRole);
    m_titleLabel->setObjectName(QStringLiteral("title"));
    m_detailLabel->setObjectName(QStringLiteral("detail"));
    m_progressBar->setObjectName(QStringLiteral("progress"));
    m_progressLabel->setObjectName(QStringLiteral("progressText"));
    m_actionButton->setObjectName(QStringLiteral("action"));
    m_cancelButton->setObjectName(QStringLiteral("cancel"));
    connect(m_cancelButton, &QPushButton::clicked, this, &UpdateDialog::reject);

    auto* column = new QVBoxLayout;
    column->addWidget(m_titleLabel);
    column->addWidget(m_detailLabel);
    column->addWidget(m_progressBar);
    column->addWidget(m_progressLabel);
    column->addStretch();
    column->addWidget(m_buttonBox);
    auto* row = new QHBoxLayout(this);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(column, 1);
    setMinimumWidth(460);
    SetStatus(QString(), Tr("Checking for updates..."), true);

    m_network = new QNetworkAccessManager(this);
    m_network->setStrictTransportSecurityEnabled(true);
    PrepareUpdateNetwork(*m_network);

    m_parentProcess = platform::ProcessHandle::Open(static_cast<pid_t>(parentPid));
    const auto parentPath = m_parentProcess.GetExecutablePath();
    // Both sides canonical: links resolved, "." and ".." gone; compared case-sensitively.
    const QString expectedPath = QFileInfo(m_appPath).canonicalFilePath();
    // canonicalFilePath is empty when the file does not exist, so a missing application is refused
    // instead of being compared.
    if (!parentPath || expectedPath.isEmpty() || QString::fromStdString(*parentPath) != expectedPath) {
        ShowError(Tr("Cannot verify the running application."));
        return;
    }
    if (!VerifySignedFile(m_appPath, m_version)) {
        // Not a failure: such a build is installed by hand, and the check says so.
        ShowError(Tr("This build of Marlowen is not signed and cannot update itself. Install new versions "
                     "manually."),
                  Tr("<b>Updates are installed manually</b>"));
        return;
    }
    m_socket = new QLocalSocket(this);
    m_socket->setReadBufferSize(kSessionReadBufferSize);
    connect(m_socket, &QLocalSocket::readyRead, this, &UpdateDialog::OnApplicationReply);
    // Connected before connectToServer, so that a connection that fails at once is still reported.
    connect(m_socket, &QLocalSocket::errorOccurred, this, &UpdateDialog::OnSocketError);
    m_socket->connectToServer(m_ipcSession, QIODevice::ReadWrite);
    // Queued until the event loop runs: a silent check can end in reject(), and
    // QCoreApplication::exit has no effect before the loop has started.
    QTimer::singleShot(0, this, &UpdateDialog::CheckForUpdates);
    // A silent run stays hidden until ShowUpdateAvailable, ShowError or ShowFinished shows the
    // window.
    if (!m_silent) {
        show();
    }
}

UpdateDialog::~UpdateDialog()
{
    m_parentProcess.Close();
    // -1 means that no package is held; 0 would be a valid descriptor.
    if (m_installerLock >= 0) {
        ::close(m_installerLock);
    }
    m_writer.reset();
}

void UpdateDialog::SetStatus(const QString& title, const QString& detail, bool busy)
{
    m_titleLabel->setText(title);
    m_titleLabel->setVisible(!title.isEmpty());
    m_detailLabel->setText(detail);
    m_detailLabel->setVisible(!detail.isEmpty());
    // An empty range turns the bar into a busy indicator. A caller that wants real progress must
    // set the range and show the bar and its label after this call.
    m_progressBar->setRange(0, 0);
    m_progressBar->setVisible(busy);
    m_progressLabel->hide();
    // A longer text wraps into more lines: the window grows to show them all.
    adjustSize();
}

void UpdateDialog::SetCancelButton(const QString& text, int role)
{
    // Taking a button out of the box keeps its connection.
    m_cancelButton->setText(text);
    // The box takes a button's role when it is added, so a new role needs removal and adding
    // again; removal does not delete the button.
    m_buttonBox->removeButton(m_cancelButton);
    m_buttonBox->addButton(m_cancelButton, static_cast<QDialogButtonBox::ButtonRole>(role));
}

void UpdateDialog::SetActionVisible(bool shown)
{
    // The box shows every button it lays out: a hidden action button stays out of it.
    if (shown) {
        m_buttonBox->addButton(m_actionButton, QDialogButtonBox::YesRole);
        m_actionButton->show();
    } else {
        m_buttonBox->removeButton(m_actionButton);
        // removeButton leaves the button without a parent; the dialog takes it back so that it is
        // still destroyed with the dialog.
        m_actionButton->setParent(this);
        m_actionButton->hide();
    }
}

// Clears the run's state flags first, since reject() ignores the user while an installation or the
// exit wait is marked as running. It also shows the window, so an error in a silent run becomes
// visible.
void UpdateDialog::ShowError(const QString& message, const QString& title)
{
    m_installing = false;
    m_waitingForExit = false;
    m_awaitingReply = false;
    SetStatus(title.isEmpty() ? Tr("<b>Update error</b>") : title, message, false);
    m_actionButton->setDefault(false);
    SetActionVisible(false);
    m_cancelButton->setEnabled(true);
    SetCancelButton(Tr("Close updater"), QDialogButtonBox::RejectRole);
    m_cancelButton->setDefault(true);
    show();
}

void UpdateDialog::ShowUpToDate()
{
    const SemanticVersion offered = ParseSemanticVersion(m_manifest.version.toStdString());
    const SemanticVersion running = ParseSemanticVersion(m_version.toStdString());
    const QString offeredCore = QString::fromStdString(FormatCoreVersion(offered));
    // Running 2.5.0 while 2.4.1 is offered gives the longer text that names both versions; equal
    // versions give the short one.
    const QString detail =
        offered < running
            ? Tr("%1 %2 is currently the latest version available.\n\n(You are currently running version %3.)")
                  .arg(QLatin1String(kProductName), offeredCore, QString::fromStdString(FormatCoreVersion(running)))
            : Tr("%1 %2 is currently the latest version available.").arg(QLatin1String(kProductName), offeredCore);
    SetStatus(Tr("<b>%1 is up-to-date</b>").arg(QLatin1String(kProductName)), detail, false);
    SetCancelButton(Tr("OK"), QDialogButtonBox::AcceptRole);
    m_cancelButton->setDefault(true);
}

void UpdateDialog::ShowUpdateAvailable()
{
    const SemanticVersion offered = ParseSemanticVersion(m_manifest.version.toStdString());
    const SemanticVersion running = ParseSemanticVersion(m_version.toStdString());
    // Two versions can agree in these three numbers and still differ, such as 2.4.0-beta.1 and
    // 2.4.0-beta.2. The full strings are shown then, as the shortened ones would look the same.
    const bool sameRelease =
        offered.major == running.major && offered.minor == running.minor && offered.patch == running.patch;
    const QString offeredText = sameRelease ? m_manifest.version : QString::fromStdString(FormatCoreVersion(offered));
    const QString runningText = sameRelease ? m_version : QString::fromStdString(FormatCoreVersion(running));
    SetStatus(Tr("<b>A new version of %1 is available</b>").arg(QLatin1String(kProductName)),
              Tr("%1 %2 is now available (you have %3).\n\nMarlowen will close before installation. You can save any "
                 "changes when prompted.")
                  .arg(QLatin1String(kProductName), offeredText, runningText),
              false);
    // The action button serves both the download and reopening the application; without this, an
    // earlier connection would fire as well.
    disconnect(m_actionButton, nullptr, this, nullptr);
    connect(m_actionButton, &QPushButton::clicked, this, &UpdateDialog::StartDownload);
    m_actionButton->setDefault(true);
    SetActionVisible(true);
    SetCancelButton(Tr("Later"), QDialogButtonBox::NoRole);
    show();
}

// Ends the installing and waiting states so that the window can be closed again, and turns the
// action button into the one that opens the application.
void UpdateDialog::ShowFinished(const QString& message)
{
    m_installing = false;
    m_waitingForExit = false;
    SetStatus(Tr("<b>Marlowen update</b>"), message, false);
    disconnect(m_actionButton, nullptr, this, nullptr);
    m_cancelButton->setEnabled(true);
    m_cancelButton->setText(Tr("Close updater"));
    m_actionButton->setText(Tr("Open Marlowen"));
    connect(m_actionButton, &QPushButton::clicked, this, &UpdateDialog::OpenApplication);
    m_actionButton->setDefault(true);
    SetActionVisible(true);
    show();
}

void UpdateDialog::reject()
{
    // Escape and closing the window arrive here too through QDialog, so this test blocks every
    // such way while the flags are set.
    if (m_installing || m_waitingForExit) {
        return;
    }
    if (m_reply != nullptr) {
        // Aborting emits finished, so the transfer's handler still runs, clears m_reply and may
        // put up the error screen. The dialog is therefore hidden only afterwards.
        m_reply->abort();
    }
    QDialog::reject();
    // Said explicitly because a silent run may never have shown a window whose closing could end
    // the program.
    QCoreApplication::exit(0);
}

// Starts a transfer and records it in m_reply, so only one may run at a time. Redirects are not
// followed: a 302 comes back as the final status, and both finished handlers accept nothing but
// 200.
QNetworkReply* UpdateDialog::Get(const QString& url, qint64 readBufferSize)
{
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(kTransferTimeout);
    PrepareUpdateRequest(request);
    m_reply = m_network->get(request);
    m_reply->setReadBufferSize(readBufferSize);
    return m_reply;
}

void UpdateDialog::CheckForUpdates()
{
    MW_LOG(utils::Severity::Info) << "Checking updates: version=" << m_version.toStdString()
                                  << " channel=" << m_channel.toStdString() << " silent=" << (m_silent ? 1 : 0);
    QUrl url;
    try {
        url = GetManifestUrl(m_channel);
    } catch (const std::exception& error) {
        OnCheckFailed(QString::fromUtf8(error.what()));
        return;
    }
    QNetworkReply* reply = Get(url.toString(), kManifestReadBufferSize);
    // Qt delivers the reply's signals from the event loop, so connecting after the request has
    // started misses none.
    connect(reply, &QNetworkReply::readyRead, this, &UpdateDialog::OnManifestData);
    connect(reply, &QNetworkReply::finished, this, &UpdateDialog::OnManifestReply);
}

void UpdateDialog::OnManifestData()
{
    // The data is left unread here so that OnManifestReply gets the whole manifest in one piece.
    // The abort ends in that handler with an error set.
    if (m_reply != nullptr && m_reply->bytesAvailable() > kManifestReadBufferSize - 1) {
        m_reply->abort();
    }
}

void UpdateDialog::OnManifestReply()
{
    // Cleared before anything else, so that a reject() further down does not abort a finished
    // reply. The reply is the sender of this signal, so it is deleted later and remains readable
    // here.
    QNetworkReply* reply = std::exchange(m_reply, nullptr);
    reply->deleteLater();
    // A transfer that failed before any HTTP answer has no such attribute and gives 0, which is
    // refused like any other status but 200.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        MW_LOG(utils::Severity::Warning) << "Manifest transport: HTTP=" << status << " QtNetwork=" << reply->error();
        OnCheckFailed(GetNetworkErrorText(status, reply->error()));
        return;
    }
    // The screens are inside the block too, so an exception while comparing or formatting versions
    // also counts as a failed check.
    try {
        m_manifest = ParseManifest(reply->readAll(), m_channel);
        if (IsNewerVersion(m_manifest.version, m_version)) {
            ShowUpdateAvailable();
        } else if (m_silent) {
            reject();
        } else {
            ShowUpToDate();
        }
    } catch (const std::exception& error) {
        OnCheckFailed(QString::fromUtf8(error.what()));
    }
}

void UpdateDialog::OnCheckFailed(const QString& message)
{
    MW_LOG(utils::Severity::Warning) << "Update check failed: version=" << m_version.toStdString()
                                     << " channel=" << m_channel.toStdString() << " silent=" << (m_silent ? 1 : 0);
    // A silent run leaves failures in the log only and ends with exit code 0.
    if (m_silent) {
        reject();
    } else {
        ShowError(message);
    }
}

void UpdateDialog::StartDownload()
{
    m_actionButton->setDefault(false);
    // The button goes away before the download starts, so a second click cannot start another one.
    SetActionVisible(false);
    SetCancelButton(Tr("Cancel update"), QDialogButtonBox::RejectRole);
    m_cancelButton->setDefault(true);
    // The folder is a member that deletes itself with its contents, so the package lives no longer
    // than the dialog.
    if (!m_tempDir.isValid()) {
        ShowError(Tr("Cannot create a private update directory."));
        return;
    }
    m_installerFile.setFileName(m_tempDir.filePath(QLatin1String(kPackageFileName)));
    if (!m_installerFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ShowError(Tr("Cannot create the installer file."));
        return;
    }
    m_writer = std::make_unique<DownloadWriter>(&m_installerFile, m_manifest.size, m_manifest.sha256);
    SetStatus(Tr("<b>Downloading update...</b>"), QString(), false);
    // Has to follow SetStatus, which resets the range and hides the bar and the label.
    m_progressBar->setRange(0, kProgressSteps);
    m_progressBar->show();
    SetProgress(0);
    m_progressLabel->show();
    QNetworkReply* reply = Get(m_manifest.url, kDownloadReadBufferSize);
    connect(reply, &QNetworkReply::readyRead, this, &UpdateDialog::OnDownloadData);
    connect(reply, &QNetworkReply::finished, this, &UpdateDialog::OnDownloadFinished);
}

void UpdateDialog::SetProgress(qint64 position)
{
    // Scaled to the bar's steps because byte counts may not fit its int range: 5000000 of 20000000
    // bytes gives 250 of 1000. The manifest's size is the divisor and must not be zero.
    m_progressBar->setValue(static_cast<int>(position * kProgressSteps / m_manifest.size));
    m_progressLabel->setText(Tr("%1 of %2").arg(FormatSize(position), FormatSize(m_manifest.size)));
}

void UpdateDialog::OnDownloadData()
{
    if (m_reply == nullptr) {
        return;
    }
    // Reading everything empties the reply's unbounded buffer on each signal. When the writer
    // refuses a block, the abort leads to OnDownloadFinished, which clears m_reply, so nothing may
    // use it after that call.
    if (m_writer->Write(m_reply->readAll())) {
        SetProgress(m_installerFile.pos());
    } else {
        m_reply->abort();
    }
}

void UpdateDialog::OnDownloadFinished()
{
    QNetworkReply* reply = std::exchange(m_reply, nullptr);
    reply->deleteLater();
    // What the last signal left in the buffer still counts; a refusal shows in Finish.
    if (reply->error() == QNetworkReply::NoError && reply->bytesAvailable() > 0) {
        m_writer->Write(reply->readAll());
    }
    // Flushed separately because close() returns no result; a full disk, for example, shows up
    // here. The signature check then reads the file by its path and needs all bytes written.
    const bool flushed = m_installerFile.flush();
    m_installerFile.close();
    // Finish comes last and is reached only when the file was flushed and the transfer ended
    // without error and with status 200. A redirect, which is no network error, fails on its
    // status.
    const bool good = flushed && reply->error() == QNetworkReply::NoError &&
                      reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 && m_writer->Finish();
    if (!good) {
        MW_LOG(utils::Severity::Warning) << "Download transport: HTTP="
                                         << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
                                         << " QtNetwork=" << reply->error() << " flushed=" << flushed;
        m_installerFile.remove();
        ShowError(Tr("The download failed verification. Close this window and check for updates again to retry."));
        return;
    }
    SetStatus(Tr("<b>Verifying update...</b>"), Tr("Verifying the installer signature..."), true);
    // Checked against the offered version, not the running one: a correctly signed package of any
    // other version, such as an older release, is refused.
    if (!VerifySignedFile(m_installerFile.fileName(), m_manifest.version)) {
        m_installerFile.remove();
        ShowError(Tr("The installer signature, publisher, or signed version is invalid."));
        return;
    }
    RequestApplicationClose();
}

}  // namespace mw::updater

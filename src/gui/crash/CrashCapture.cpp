/*
 * Installs the crash handler and turns the crashes it has saved into crash reports. The
 * CrashCapture constructor starts the handler and passes each saved envelope to
 * HandleCrashEnvelope, which has ImportCrash parse it and store a reduced event with its minidump.
 * Only a named set of event fields is carried over, with their text redacted. m_started records
 * whether a handler is installed, so that closing removes it once.
 */
#include "gui/crash/CrashCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

#include "gui/crash/CrashStore.h"
#include "platform/CrashHandler.h"
#include "utils/Log.h"

namespace mw::gui {

namespace {

QString Redact(const QString& text)
{
    return QString::fromStdString(platform::RedactText(text.toStdString()));
}

/// A text value of the event with its secrets taken out; other values are kept as they are.
QJsonValue RedactValue(const QJsonValue& value)
{
    return value.isString() ? QJsonValue(Redact(value.toString())) : value;
}

// A missing key stays missing in the target instead of turning into a null value.
void CopyIfPresent(QJsonObject& to, const QJsonObject& from, const QString& key)
{
    if (const auto found = from.constFind(key); found != from.constEnd() && !found->isUndefined()) {
        to.insert(key, RedactValue(*found));
    }
}

/// The event id as a UUID, written with or without hyphens and braces; null when it is none.
QUuid ParseEventId(QString text)
{
    static const QRegularExpression kPlainHex(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    if (kPlainHex.match(text).hasMatch()) {
        // Inserts from the back, so that the positions still to come do not shift. The 32 digits
        // become groups of 8, 4, 4, 4 and 12.
        for (const int at : {20, 16, 12, 8}) {
            text.insert(at, QLatin1Char('-'));
        }
    }
    return QUuid::fromString(text);
}

}  // namespace

// The constructor also reads a "tags" object, which is not set here; a caller can add one.
QJsonObject MakeCrashEventDefaults()
{
    return {
        {"release", QStringLiteral("marlowen@") + QCoreApplication::applicationVersion()},
        {"environment", QStringLiteral("stable")},
        {"platform", QStringLiteral("native")},
    };
}

CrashCapture::CrashCapture(const QString& crashFolder, const QJsonObject& defaults) : m_crashFolder(crashFolder)
{
    // An empty folder turns capture off: no handler is installed and no saved crash is read.
    if (m_crashFolder.isEmpty()) {
        return;
    }
    platform::CrashHandlerSettings settings;
    // The path is handed over as bytes, so it is put into the encoding Qt uses for file names. The
    // handler's data has a subfolder of its own.
    settings.databaseFolder = QFile::encodeName(QDir(m_crashFolder).filePath(QStringLiteral("sdk"))).toStdString();
    settings.release = defaults.value("release").toString().toStdString();
    settings.environment = defaults.value("environment").toString().toStdString();
    const QJsonObject tags = defaults.value("tags").toObject();
    for (auto tag = tags.begin(); tag != tags.end(); ++tag) {
        settings.tags.emplace_back(tag.key().toStdString(), tag.value().toString().toStdString());
    }
    if (!platform::InstallCrashHandler(settings)) {
        MW_LOG(utils::Severity::Error) << "Unable to initialize crash capture";
        return;
    }
    // Set only after the installation succeeded; after a failure there is no handler to remove.
    m_started = true;
    platform::TakeCrashEnvelopes(settings.databaseFolder, [this](std::string_view envelope) {
        HandleCrashEnvelope(QByteArrayView(envelope.data(), static_cast<qsizetype>(envelope.size())), &m_crashFolder);
    });
}

CrashCapture::~CrashCapture()
{
    CloseCrashCapture(*this);
}

CrashCapture InitializeCrashCapture(const QString& crashFolder, const QJsonObject& defaults)
{
    // The returned object is built directly in the caller's place, so no temporary's destructor
    // removes the handler again.
    return CrashCapture(crashFolder, defaults);
}

// Clearing the flag makes a second call do nothing, as when the destructor follows an explicit
// close.
void CloseCrashCapture(CrashCapture& capture) noexcept
{
    if (capture.m_started) {
        platform::RemoveCrashHandler();
        capture.m_started = false;
    }
}

// A failed import is logged and goes no further; a null folder counts as one.
void HandleCrashEnvelope(QByteArrayView envelope, const QString* crashFolder)
{
    if (crashFolder == nullptr || !ImportCrash(*crashFolder, envelope)) {
        MW_LOG(utils::Severity::Error) << "Unable to import saved minidump";
    }
}

// An envelope is a header line followed by items, each a JSON line with the payload's length and
// then the payload. Any malformed item fails the whole import before a report is created.
bool ImportCrash(const QString& crashFolder, QByteArrayView envelope)
{
    qsizetype pos = envelope.indexOf('\n');
    // Refuses an envelope without a line break or with an empty first line. The content of that
    // line is not read.
    if (pos <= 0) {
        return false;
    }
    ++pos;
    QJsonObject event;
    QByteArrayView minidump;
    bool haveMinidump = false;
    while (pos < envelope.size()) {
        const qsizetype lineEnd = envelope.indexOf('\n', pos);
        QByteArrayView header;
        if (lineEnd < 0) {
            // An item line that is not terminated leaves the header empty, so it has no length and
            // is refused below.
            pos = envelope.size();
        } else {
            header = envelope.sliced(pos, lineEnd - pos);
            pos = lineEnd + 1;
        }
        const QJsonObject item = QJsonDocument::fromJson(header.toByteArray()).object();
        const QJsonValue lengthValue = item.value("length");
        const double lengthNumber = lengthValue.toDouble(-1);
        // Only a whole JSON number is a length; 12.5, a text or a missing value gives -1.
        const qint64 length = lengthValue.isDouble() && lengthNumber == static_cast<double>(static_cast<qint64>(lengthNumber))
                                  ? static_cast<qint64>(lengthNumber)
                                  : -1;
        // Compared with the bytes that remain, because adding the length to pos could overflow.
        if (length < 0 || length > envelope.size() - pos) {
            return false;
        }
        const QByteArrayView payload = envelope.sliced(pos, static_cast<qsizetype>(length));
        pos += static_cast<qsizetype>(length);
        // A line break must follow the payload, except at the end of the envelope.
        if (pos < envelope.size()) {
            if (envelope[pos] != '\n') {
                return false;
            }
            ++pos;
        }
        const QString type = item.value("type").toString();
        // Items of other types are skipped, and a later event or minidump replaces an earlier one.
        if (type == "event") {
            event = QJsonDocument::fromJson(payload.toByteArray()).object();
        } else if (type == "attachment" && item.value("attachment_type").toString() == "event.minidump") {
            minidump = payload;
            haveMinidump = true;
        }
    }
    const QUuid id = ParseEventId(event.value("event_id").toString());
    // A report needs a readable id, a dump that starts with its signature, and release and
    // environment as text.
    if (id.isNull() || !haveMinidump || !minidump.startsWith("MDMP") || !event.value("release").isString() ||
        !event.value("environment").isString()) {
        return false;
    }
    QJsonObject reduced{{"event_id", id.toString(QUuid::Id128)}, {"platform", "native"}};
    CopyIfPresent(reduced, event, "release");
    CopyIfPresent(reduced, event, "environment");
    CopyIfPresent(reduced, event, "timestamp");
    const QJsonValue tagsValue = event.value("tags");
    // Tags are kept only when "synthetic" is the text "true"; a JSON boolean does not match. Of
    // the others, just the three named below are copied.
    if (tagsValue.isObject() && tagsValue.toObject().value("synthetic") == QJsonValue("true")) {
        const QJsonObject tags = tagsValue.toObject();
        QJsonObject kept{{"synthetic", "true"}};
        for (const char* key : {"commit", "ci_run", "probe_id"}) {
            CopyIfPresent(kept, tags, key);
        }
        reduced.insert("tags", kept);
    }
    const QByteArray bytes = minidump.toByteArray();
    return CreateCrashReport(crashFolder, reduced, [&bytes](const QString& path) {
        QFile file(path);
        // A partial write counts as a failure, as does a file that cannot be opened.
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    });
}

}  // namespace mw::gui

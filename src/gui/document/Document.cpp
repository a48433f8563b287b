#include "gui/document/Document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ios>
#include <ostream>
#include <stdexcept>

#include <boost/iostreams/categories.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filter/zlib.hpp>
#include <boost/iostreams/filtering_stream.hpp>
#include <boost/iostreams/positioning.hpp>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLocale>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include "date/Date.h"
#include "date/Generator.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Task.h"
#include "geometry/CoordinateSystemManager.h"
#include "gui/foundation/Drawing.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/ExceptionCodeTranslator.h"
#include "gui/foundation/FormatManager.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/MainWindowServices.h"
#include "gui/foundation/ModelWorkGuard.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/Preferences.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/rendering/AsyncRenderer.h"
#include "gui/rendering/RenderManager.h"
#include "gui/services/BackgroundTaskWatcher.h"
#include "gui/widgets/ProgressDialog.h"
#include "importexport/Exception.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/graphics/TileMap.h"
#include "presentation/reports/PrintSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/HistoryManager.h"
#include "serialization/ObjectManager.h"
#include "serialization/Snapshot.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"
#include "serialization/XmlInputArchive.h"
#include "serialization/XmlOutputArchive.h"
#include "serialization/XmlReadLimits.h"
#include "utils/Exception.h"
#include "utils/Log.h"
#include "utils/ParallelGzipWriter.h"
#include "utils/Progress.h"
#include "utils/ScopedValueRollback.h"
#include "utils/StringConversion.h"

namespace mw::gui {

namespace {

const char* const kAutoSaveExtension = "autosave";
/// Beside a hashed auto-save file: the document name it stands for, as UTF-8.
const char* const kAutoSaveNameExtension = "name";
/// The longest file name the usual file systems take, in bytes.
constexpr int kMaxFileNameBytes = 255;
/// Auto-saves that may fail in a row before the user hears of it.
constexpr int kReportedAutoSaveFailures = 3;
constexpr int kStreamBufferSize = 4096;
/// How soon a recovered document writes its own backup, whose only copy it was read from.
constexpr int kRecoveredAutoSaveMilliseconds = 3000;
/// A lock file younger than this may still be being written by the program that made it.
constexpr qint64 kYoungLockMilliseconds = 5000;

const QByteArray kLegacyMagic = QByteArrayLiteral("VORKAL's ArchiveDriver File\x1A");

QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::Document", text);
}

/// A seekable boost.iostreams device over a QIODevice it does not own.
class Device {
public:
    using char_type = char;
    using category = boost::iostreams::seekable_device_tag;

    /// A read fails once `cancelled` (when given) is set: the user stopped the opening.
    explicit Device(QIODevice& device, const std::atomic<bool>* cancelled = nullptr)
        : m_device(&device), m_cancelled(cancelled)
    {
    }

    std::streamsize read(char* buffer, std::streamsize count)
    {
        if (m_cancelled != nullptr && m_cancelled->load()) {
            throw std::ios_base::failure("cancelled");
        }
        const qint64 read = m_device->read(buffer, count);
        if (read < 0) {
            throw std::ios_base::failure(m_device->errorString().toStdString());
        }
        return read == 0 ? -1 : static_cast<std::streamsize>(read);
    }

    std::streamsize write(const char* buffer, std::streamsize count)
    {
        if (m_device->write(buffer, count) != count) {
            throw std::ios_base::failure(m_device->errorString().toStdString());
        }
        return count;
    }

    std::streampos seek(boost::iostreams::stream_offset offset, std::ios_base::seekdir way)
    {
        qint64 position = 0;
        if (way == std::ios_base::beg) {
            position = offset;
        } else if (way == std::ios_base::cur) {
            position = m_device->pos() + offset;
        } else if (way == std::ios_base::end) {
            position = m_device->size() + offset;
        } else {
            ASSERT_MSG(false, "unknown seekdir");
        }
        ASSERT_MSG(m_device->seek(position), "unable to seek");
        return boost::iostreams::offset_to_position(m_device->pos());
    }

private:
    QIODevice* m_device;
    const std::atomic<bool>* m_cancelled;
};

Document::LegacyImporter& GetLegacyImporter()
{
    static Document::LegacyImporter importer;
    return importer;
}

Document::MsProjectImporter& GetMsProjectImporter()
{
    static Document::MsProjectImporter importer;
    return importer;
}

Document::MsProjectExporter& GetMsProjectExporter()
{
    static Document::MsProjectExporter exporter;
    return exporter;
}

QString LockFileOf(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.dir().filePath(QStringLiteral(".~") + info.fileName() + "#");
}

/// A lock file that names no holder was cut short before its holder wrote it (a power loss
/// right after it was made). Its holder writes it at once after making it: only a young one
/// may still be on its way.
bool IsAbandonedLock(const QLockFile& lock, const QString& lockFile)
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (lock.getLockInfo(&pid, &host, &application)) {
        return false;
    }
    const QFileInfo info(lockFile);
    return info.exists() && std::abs(info.lastModified().msecsTo(QDateTime::currentDateTime())) > kYoungLockMilliseconds;
}

/// Whether the lock's holder is a program of this user on this computer: then the file is
/// open in another window of theirs, not another user's.
bool IsHeldByThisUser(const QLockFile& lock, const QString& lockFile)
{
    qint64 pid = 0;
    QString host;
    QString application;
    return lock.getLockInfo(&pid, &host, &application) && host == QSysInfo::machineHostName() &&
           QFileInfo(lockFile).ownerId() == ::geteuid();
}

/// The lock of a project file, or none when the lock file may not be created.
std::unique_ptr<QLockFile> TryLock(const QString& fileName)
{
    const QString lockFile = LockFileOf(fileName);
    auto lock = std::make_unique<QLockFile>(lockFile);
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        return lock;
    }
    if (lock->error() == QLockFile::LockFailedError && IsAbandonedLock(*lock, lockFile)) {
        MW_LOG(utils::Severity::Warning) << "Document: empty lock file removed: " << lockFile.toStdString();
        if (lock->removeStaleLockFile() && lock->tryLock(0)) {
            return lock;
        }
    }
    switch (lock->error()) {
    case QLockFile::LockFailedError:
        if (IsHeldByThisUser(*lock, lockFile)) {
            MW_THROW(Exception(ExceptionCode::FileInUse, Tr("File is already open in another window of yours")));
        }
        MW_THROW(Exception(ExceptionCode::FileInUse, Tr("File is in use by another user")));
    case QLockFile::PermissionError:
        return nullptr;
    case QLockFile::NoError:
    case QLockFile::UnknownError:
        break;
    }
    // The system refused the lock file for another reason than its rights (a folder that is
    // gone, or one of the system's that holds no files of ours): that folder takes no files.
    MW_THROW(Exception(Tr("The folder %1 cannot be written: no lock file can be made in it.")
                           .arg(QDir::toNativeSeparators(QFileInfo(lockFile).absolutePath()))));
}

template <class T>
T* FindFirst(serialization::ObjectManager& objects)
{
    for (auto& [id, object] : objects.GetObjects()) {
        if (auto* found = dynamic_cast<T*>(object)) {
            return found;
        }
    }
    return nullptr;
}

/// The file a save writes: made without a name in the target's folder (O_TMPFILE) and given
/// the target's name only when complete and synced, so a process killed while writing
/// leaves nothing behind. Where the file system makes no unnamed files, QSaveFile's named
/// temporary does the work.
///
/// Linux cannot give an unnamed file a name that replaces another, so the finished file
/// gets a name of its own beside the target (".~<name>.<random>.tmp") for the moment before
/// it is renamed over the target. A process killed in that moment leaves it behind: the
/// next save of the same file removes it (the file's lock keeps other processes' saves away).
class SnapshotFile {
public:
    explicit SnapshotFile(const QString& fileName) : m_fileName(fileName) {}
    SnapshotFile(const SnapshotFile&) = delete;
    SnapshotFile& operator=(const SnapshotFile&) = delete;
    ~SnapshotFile()
    {
        if (m_fd >= 0) {
            m_file.close();
            ::close(m_fd);
        }
    }

    bool Open()
    {
        RemoveLeftovers();
        const QByteArray folder = QFile::encodeName(QFileInfo(m_fileName).absolutePath());
        m_fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            m_save = std::make_unique<QSaveFile>(m_fileName);
            return m_save->open(QIODevice::WriteOnly);
        }
        // The replaced file's permissions, as QSaveFile keeps them.
        struct stat old {};
        if (::stat(QFile::encodeName(m_fileName).constData(), &old) == 0) {
            ::fchmod(m_fd, old.st_mode & 07777);
        }
        return m_file.open(m_fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
    }

    QIODevice& GetDevice() { return m_save ? static_cast<QIODevice&>(*m_save) : m_file; }

    QString GetErrorString() const
    {
        if (m_save) {
            return m_save->errorString();
        }
        return m_error.isEmpty() ? m_file.errorString() : m_error;
    }

    bool Commit()
    {
        if (m_save) {
            return m_save->commit();
        }
        if (!m_file.flush() || ::fsync(m_fd) != 0) {
            return Fail();
        }
        // A name of its own beside the target first (linkat cannot replace), then over the
        // target in one step.
        const QByteArray target = QFile::encodeName(m_fileName);
        const QByteArray descriptor = "/proc/self/fd/" + QByteArray::number(m_fd);
        const QByteArray prefix = QFile::encodeName(GetLeftoverPrefix());
        QByteArray named;
        for (int attempt = 0; attempt < 16 && named.isEmpty(); ++attempt) {
            const QByteArray candidate =
                prefix + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + kLeftoverSuffix;
            if (::linkat(m_fd, "", AT_FDCWD, candidate.constData(), AT_EMPTY_PATH) == 0 ||
                ::linkat(AT_FDCWD, descriptor.constData(), AT_FDCWD, candidate.constData(), AT_SYMLINK_FOLLOW) == 0) {
                named = candidate;
            } else if (errno != EEXIST) {
                return Fail();
            }
        }
        if (named.isEmpty() || ::rename(named.constData(), target.constData()) != 0) {
            const bool failed = Fail();
            if (!named.isEmpty()) {
                ::unlink(named.constData());
            }
            return failed;
        }
        m_file.close();
        ::close(m_fd);
        m_fd = -1;
        return true;
    }

private:
    static constexpr char kLeftoverSuffix[] = ".tmp";

    /// The folder and the start of the names the finished file takes before its rename.
    QString GetLeftoverPrefix() const
    {
        const QFileInfo info(m_fileName);
        return info.absolutePath() + QStringLiteral("/.~") + info.fileName() + QLatin1Char('.');
    }

    /// Removes what saves of this file that were killed before their rename left behind.
    void RemoveLeftovers() const
    {
        const QFileInfo info(m_fileName);
        const QString start = QStringLiteral(".~") + info.fileName() + QLatin1Char('.');
        QDir folder(info.absolutePath());
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (name.size() > start.size() + 4 && name.startsWith(start) && name.endsWith(QLatin1String(kLeftoverSuffix))) {
                folder.remove(name);
            }
        }
    }

    bool Fail()
    {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }

    QString m_fileName;
    int m_fd = -1;
    QFile m_file;
    std::unique_ptr<QSaveFile> m_save;
    QString m_error;
};

/// The write of a save, on a pool thread: only its own copies of the records and name.
void WriteSnapshotFile(const std::shared_ptr<const serialization::SharedRecords>& records, const QString& fileName)
{
    QFileInfo(fileName).dir().mkpath(QStringLiteral("."));
    SnapshotFile file(fileName);
    if (!file.Open()) {
        MW_THROW(Exception(file.GetErrorString()));
    }
    const auto writeArchive = [&records](std::ostream& stream) {
        serialization::XmlOutputArchive archive(stream, QCoreApplication::applicationName().toStdString(),
                                                QCoreApplication::applicationVersion().toStdString());
        archive.WriteRecords(*records);
    };
    try {
        if (fileName.endsWith(QStringLiteral(".xml"))) {
            namespace io = boost::iostreams;
            io::filtering_ostream stream;
            stream.push(Device(file.GetDevice()), kStreamBufferSize);
            writeArchive(stream);
            stream.flush();
            if (!stream) {
                MW_THROW(Exception(file.GetErrorString()));
            }
            stream.reset();
        } else {
            // Blocks of the member are compressed on threads of their own while the archive
            // text is made here.
            utils::ParallelGzipWriter gzip([&file](const char* data, std::size_t size) {
                if (file.GetDevice().write(data, qint64(size)) != qint64(size)) {
                    throw std::ios_base::failure(file.GetErrorString().toStdString());
                }
            });
            std::ostream stream(&gzip);
            writeArchive(stream);
            if (!stream) {
                MW_THROW(Exception(file.GetErrorString()));
            }
            gzip.Finish();
        }
    } catch (const Exception&) {
        throw;
    } catch (const std::exception& error) {
        MW_THROW(Exception(QString::fromUtf8(error.what())));
    }
    if (!file.Commit()) {
        MW_THROW(Exception(file.GetErrorString()));
    }
}

/// The hashed auto-save name of a document name too long for the plain form.
QString HashedAutoSaveBase(const QString& fileName)
{
    return QString::fromLatin1(QCryptographicHash::hash(fileName.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString NameFileOf(const QString& autoSaveFile)
{
    return autoSaveFile + "." + kAutoSaveNameExtension;
}

}  // namespace

QString Document::MakeAbsoluteName(const QString& fileName)
{
    return fileName.isEmpty() ? fileName : QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

Document::Document(const QString& requested, bool readOnly) : m_fileName(MakeAbsoluteName(requested)), m_readOnly(readOnly)
{
    // A relative name would put the lock, the auto-save and its recovery wherever the
    // program runs next.
    const QString& fileName = m_fileName;
    if (!fileName.isEmpty()) {
        FormatManager::CheckSupported(fileName);
        MW_LOG(utils::Severity::Info) << "Document: Open " << fileName.toStdString();
        if (!m_readOnly) {
            m_lock = TryLock(fileName);
            m_readOnly = !m_lock;
        }
        m_stateManager = MakeStateManager(fileName, m_readOnly ? nullptr : &m_readOnly);
        if (m_readOnly) {
            // A file that may not be written back needs no lock; another user may save it.
            m_lock.reset();
        }
        auto& objects = m_stateManager->GetObjectManager();
        m_repairs = objects.GetRepairs();
        m_project = FindFirst<domain::Project>(objects);
        m_settings = FindFirst<presentation::Settings>(objects);
    } else {
        MW_LOG(utils::Severity::Info) << "Document: Create";
        m_stateManager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 1);
        auto* project = new domain::Project(*m_stateManager);
        project->NotifyCreated();
        m_project = project;
        InitializeNewProject(*project);
    }
    if (!m_project) {
        MW_THROW(Exception(Tr("No Project object in file")));
    }
    if (!m_settings) {
        auto* settings = new presentation::Settings(*m_project);
        settings->NotifyCreated();
        m_settings = settings;
        // A project file written before the project kept its view settings, or one that lost
        // them; another program's file never has them.
        if (!fileName.isEmpty() && !IsMsProjectXml(fileName)) {
            auto& objects = m_stateManager->GetObjectManager();
            objects.RecordRepair("View settings missing: new ones made, with the project's " +
                                 std::to_string(m_project->GetLocations(true).size()) + " locations in the map view");
            m_repairs = objects.GetRepairs();
        }
        // Only settings made here take the page size of the locale; read ones keep theirs.
        presentation::PrintSettings* print = settings->printSettings();
        const bool imperial = QLocale().measurementSystem() != QLocale::MetricSystem;
        print->layoutPageSizeWidth.Set(imperial ? 612 : 595);
        print->layoutPageSizeHeight.Set(imperial ? 792 : 842);
    }

    m_project->SetNameGenerator([](const domain::Object& object) {
        // Within a name batch that keeps whole names each object's automatic name is worked
        // out once: a view's rebuild reads it for the cell, the row height and the bar. Only
        // names read from outside any name are remembered: a template that reads names (its
        // own among them) reads them at its depth, as without a batch.
        static thread_local int depth = 0;
        const auto make = [&object] {
            const utils::ScopedValueRollback deeper(depth, depth + 1);
            return GetObjectLabel(object, MakeObjectDescription(object));
        };
        if (depth > 0 || !NameReadBatch::KeepsWholeNames()) {
            return make().toStdString();
        }
        static const char nameKey = 0;
        return NameReadBatch::Remember(&object, &nameKey, make).toStdString();
    });

    m_stateManager->SetTransactionRequired(true);
    ResetHistory();
    MarkSaved();
    m_stateManager->GetObjectManager().GetCreatedSignal().Connect(*this, [this](serialization::StateObject* object) {
        MarkModelCallbackGuarded();
        if (CanRunModelCallbackNow()) {
            ApplyNewObjectDefaults(object);
            return;
        }
        // Created on a worker: the defaults follow after its run, unless the object is gone by then.
        RunWhenModelFree(this, [this, id = object->GetObjectId()] {
            ApplyNewObjectDefaults(m_stateManager->GetObjectManager().GetObject(id));
        });
    });
    m_stateManager->GetHistoryManager().GetPreCommitSignal().Connect(
        *this, ModelCallback(this, [this] { m_committing = true; }));
    m_stateManager->GetHistoryManager().GetChangesSignal().Connect(
        *this, ModelCallback(this, [this](const serialization::DiffStats&) { OnHistoryChanged(); }));
    m_stateManager->GetTransactionManager().GetChangesSignal().Connect(
        *this, ModelCallback(this, [this](const serialization::DiffStats&) { Q_EMIT Modified(); }));

    m_autoSaveTimer = new QTimer(this);
    m_autoSaveTimer->setSingleShot(true);
    connect(this, &Document::Modified, this, &Document::ScheduleAutoSave);
    connect(m_autoSaveTimer, &QTimer::timeout, this, &Document::AutoSave);
    m_autoSaveWatcher = new QFutureWatcher<void>(this);
    connect(m_autoSaveWatcher, &QFutureWatcher<void>::finished, this, &Document::CheckAutoSaveResult);
}

Document::~Document()
{
    MW_LOG(utils::Severity::Info) << "Document: Destroy";
    try {
        RemoveAutoSave();
        // A normal close ends the recovery: its backup goes with the document's own.
        ReleaseRecoveredBackup(QString());
    } catch (const std::exception& error) {
        MW_LOG(utils::Severity::Warning) << "Document: auto-save file not removed: " << error.what();
    }
    // Gives the main window's task count back while the window still exists.
    m_saveWatcher.reset();
    m_lock.reset();
    // Running renders read the objects; they end here.
    m_pdfRenderManager.reset();
    m_tileMapRenderManager.reset();
    m_wmsRenderManager.reset();
    DisconnectAll();
    m_stateManager.reset();
}

std::unique_ptr<serialization::StateManager> Document::MakeStateManager(const QString& fileName, bool* readOnly)
{
    FormatManager::CheckSupported(fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        MW_THROW(Exception(file.errorString()));
    }
    if (readOnly) {
        *readOnly = !QFileInfo(file).isWritable();
    }
    auto stateManager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 1);
    Transaction transaction(stateManager->GetTransactionManager(), TransactionFlags::WaitCursor);

    const QByteArray head = file.read(32);
    file.reset();
    if (head.startsWith(kLegacyMagic)) {
        if (readOnly) {
            *readOnly = true;
        }
        const LegacyImporter& importer = GetLegacyImporter();
        if (!importer) {
            MW_THROW(Exception(Tr("Project files of earlier Marlowen versions cannot be opened yet.")));
        }
        ProgressDialog dialog(Tr("Converting Marlowen project..."), GetMainWindowWidget());
        dialog.RunTask([&](std::atomic<bool>& cancel) {
            utils::ProgressScope scope(1);
            try {
                importer(fileName, *stateManager, cancel);
            } catch (const importexport::Exception& error) {
                if (error.GetCode() == importexport::ExceptionCode::INVALID_FILE_VERSION) {
                    MW_THROW(Exception(Tr("The file version is too old.\n\n"
                                          "Please open and save it with the latest version of Marlowen.")));
                }
                // Whatever else stopped the conversion left a half-made project.
                MW_THROW(Exception(ExceptionCodeTranslator::GetString(error)));
            }
        });
    } else {
        namespace io = boost::iostreams;
        io::filtering_istream stream;
        qint64 expectedSize = file.size();
        bool compressed = true;
        if (head.startsWith("\x1F\x8B")) {
            stream.push(io::gzip_decompressor(15, kStreamBufferSize));
            // The trailer holds the inflated length modulo 2^32, so a huge file shows a
            // smaller total but still opens.
            quint32 trailerSize = 0;
            if (file.size() >= 4 && file.seek(file.size() - 4)) {
                const QByteArray trailer = file.read(4);
                for (int i = trailer.size() - 1; i >= 0; --i) {
                    trailerSize = (trailerSize << 8) | static_cast<unsigned char>(trailer[i]);
                }
            }
            expectedSize = trailerSize;
            file.reset();
        } else if (head.startsWith("\x78\x01") || head.startsWith("\x78\x9C") || head.startsWith("\x78\xDA")) {
            io::zlib_params params;
            params.window_bits = 15;
            stream.push(io::zlib_decompressor(params, kStreamBufferSize));
            expectedSize = 0;
        } else if (head.startsWith("<?xml ")) {
            compressed = false;
        } else {
            MW_THROW(Exception(Tr("Unknown file format")));
        }

        if (!compressed && IsMsProjectXml(fileName)) {
            const MsProjectImporter& importer = GetMsProjectImporter();
            if (!importer) {
                MW_THROW(Exception(Tr("Microsoft Project files cannot be opened yet.")));
            }
            ProgressDialog dialog(Tr("Opening Microsoft Project project..."), GetMainWindowWidget());
            // A cancel, like a failure, ends the import with its exception: the transaction
            // rolls back and the half-imported project goes with the state manager.
            dialog.RunTask([&](const std::atomic<bool>& cancel) {
                utils::ProgressScope scope(1);
                try {
                    importer(fileName, *stateManager, cancel);
                } catch (const importexport::Exception& error) {
                    // A file that the reader refuses says why.
                    const std::string reason = error.what();
                    QString message = ExceptionCodeTranslator::GetString(error);
                    if (reason != importexport::Exception::MakeMessage(error.GetCode())) {
                        message += '\n' + QString::fromStdString(reason);
                    }
                    MW_THROW(Exception(message));
                }
                scope.Advance();
            });
            if (readOnly) {
                *readOnly = true;
            }
        } else {
            // The program-wide bounds: a file from someone else may hold, or inflate to, far
            // more than the memory it would take to open it.
            const Preferences& preferences = GetPreferences();
            const auto maxBytes = static_cast<std::uint64_t>(preferences.maxProjectSize) << 20;
            const auto maxObjects = static_cast<std::uint64_t>(preferences.maxProjectObjects);
            const QString sizeBound =
                Tr("The project is larger than %1 MiB of XML text, the bound that the preference "
                   "\"maxProjectSize\" sets.")
                    .arg(preferences.maxProjectSize);
            // A plain file is its text; a gzip file's trailer gives its text's length modulo
            // 4 GiB, which a truthful trailer never gives as more than it is, and an untruthful
            // one makes the file fail at its end: either is refused here, unread.
            const bool gzip = head.startsWith("\x1F\x8B");
            if ((!compressed && static_cast<std::uint64_t>(file.size()) > maxBytes) ||
                (gzip && static_cast<std::uint64_t>(expectedSize) > maxBytes)) {
                MW_THROW(Exception(sizeBound));
            }
            serialization::XmlReadLimits limits =
                serialization::XmlReadLimits::ForFile(static_cast<std::uint64_t>(file.size()), compressed);
            limits.Cap(maxBytes, maxObjects);
            ProgressDialog dialog(Tr("Opening project..."), GetMainWindowWidget());
            dialog.RunTask([&](const std::atomic<bool>& cancelled) {
                // Cancel stops the reading at its next block, or the opening before the
                // restore when the reading is done; the restore itself runs to its end.
                const auto stopIfCancelled = [&cancelled] {
                    if (cancelled) {
                        throw utils::UserCancelledException();
                    }
                };
                std::unique_ptr<serialization::Snapshot> snapshot;
                utils::ProgressScope scope(2);
                try {
                    stream.push(Device(file, &cancelled), kStreamBufferSize);
                    serialization::XmlInputArchive archive(stream, limits);
                    archive.SetCancelFlag(&cancelled);
                    snapshot = archive.ReadSnapshot(static_cast<std::size_t>(expectedSize));
                } catch (const serialization::XmlBoundError& error) {
                    stopIfCancelled();
                    // A bound of the preferences says which preference sets it.
                    using Bound = serialization::XmlReadLimits::Bound;
                    if (error.GetBound() == Bound::DocumentBytes && limits.maxDocumentBytes == maxBytes) {
                        MW_LOG(utils::Severity::Warning) << "Document: " << error.what();
                        MW_THROW(Exception(sizeBound));
                    }
                    if (error.GetBound() == Bound::Objects && limits.maxObjects == maxObjects) {
                        MW_LOG(utils::Severity::Warning) << "Document: " << error.what();
                        MW_THROW(Exception(Tr("The project holds more than %1 objects, the bound that the "
                                              "preference \"maxProjectObjects\" sets.")
                                               .arg(static_cast<qulonglong>(maxObjects))));
                    }
                    throw;
                } catch (const std::exception&) {
                    // A read that failed because of the cancel is no error of the file.
                    stopIfCancelled();
                    throw;
                }
                stopIfCancelled();
                scope.Advance();
                stateManager->GetHistoryManager().RestoreObjects(*snapshot);
                stopIfCancelled();
            });
        }
    }
    transaction.Commit(Tr("Open document"));
    stateManager->GetObjectManager().CheckObjects();
    return stateManager;
}

PdfRenderManager& Document::GetPdfRenderManager() const
{
    if (!m_pdfRenderManager) {
        m_pdfRenderManager = std::make_unique<PdfRenderManager>();
    }
    return *m_pdfRenderManager;
}

TileMapRenderManager& Document::GetTileMapRenderManager() const
{
    if (!m_tileMapRenderManager) {
        m_tileMapRenderManager = std::make_unique<TileMapRenderManager>();
    }
    return *m_tileMapRenderManager;
}

WmsRenderManager& Document::GetWmsRenderManager() const
{
    if (!m_wmsRenderManager) {
        m_wmsRenderManager = std::make_unique<WmsRenderManager>();
    }
    return *m_wmsRenderManager;
}

std::unique_ptr<Document> Document::NewFromTemplate(const QString& fileName)
{
    auto document = std::make_unique<Document>(fileName, true);
    document->m_fileName.clear();
    document->m_repairs.clear();
    serialization::StateManager& stateManager = *document->m_stateManager;
    stateManager.SetTransactionRequired(false);
    stateManager.GetObjectManager().RenewObjectIds();
    InitializeNewProject(*document->m_project);
    stateManager.SetTransactionRequired(true);
    document->ResetHistory();
    document->MarkSaved();
    return document;
}

std::unique_ptr<Document> Document::OpenAutoSave(const QString& autoSaveFile)
{
    // The backup of a name that was opened relatively stands for that name in the folder
    // the program runs in.
    const QString fileName = MakeAbsoluteName(DecodeAutoSaveName(autoSaveFile));
    auto document = std::make_unique<Document>(autoSaveFile, true);
    document->m_fileName = fileName;
    if (fileName.isEmpty()) {
        // An unnamed project has no file of its own to protect.
        document->m_readOnly = false;
    } else {
        try {
            document->m_lock = TryLock(fileName);
        } catch (const Exception& error) {
            MW_LOG(utils::Severity::Warning) << "Document: recovered without lock: " << error.GetMessage().toStdString();
        }
        document->m_readOnly = !document->m_lock;
    }
    // The recovered work is in the auto-save file only: it stays modified until saved, and
    // keeps auto-saving there even while the document may not write to its own name.
    document->m_savedHead = nullptr;
    document->m_modified = true;
    document->m_recovered = true;
    // The backup is the work's only copy until the document saves it or writes its own
    // backup, which it does soon rather than after the whole auto-save interval.
    document->m_recoveredBackup = QFileInfo(autoSaveFile).absoluteFilePath();
    if (GetPreferences().autoSave) {
        document->m_autoSaveTimer->start(kRecoveredAutoSaveMilliseconds);
        document->m_autoSaveWait.start();
    }
    return document;
}

void Document::SetLegacyImporter(LegacyImporter importer)
{
    GetLegacyImporter() = std::move(importer);
}

void Document::SetMsProjectImporter(MsProjectImporter importer)
{
    GetMsProjectImporter() = std::move(importer);
}

void Document::SetMsProjectExporter(MsProjectExporter exporter)
{
    GetMsProjectExporter() = std::move(exporter);
}

QString Document::MakeRepairsMessage() const
{
    if (m_repairs.empty()) {
        return {};
    }
    QString message = Tr("The file was damaged. These parts were repaired or dropped while it was read:");
    message += '\n';
    for (const std::string& repair : m_repairs) {
        message += QStringLiteral("\n\u2022 ") + QString::fromStdString(repair);
    }
    return message;
}

void Document::ShowRepairs() const
{
    if (!m_repairs.empty()) {
        detail::ShowWarningMessage(MakeRepairsMessage());
    }
}

bool Document::CanUndo() const
{
    return m_stateManager->GetHistoryManager().CanUndo();
}

bool Document::CanRedo() const
{
    return m_stateManager->GetHistoryManager().CanRedo();
}

void Document::Undo()
{
    // A commit that failed after its start left the flag raised.
    m_committing = false;
    m_stateManager->SetTransactionRequired(false);
    try {
        m_stateManager->GetHistoryManager().Undo();
    } catch (...) {
        m_stateManager->SetTransactionRequired(true);
        throw;
    }
    m_stateManager->SetTransactionRequired(true);
    Q_EMIT Modified();
}

void Document::Redo()
{
    // A commit that failed after its start left the flag raised.
    m_committing = false;
    m_stateManager->SetTransactionRequired(false);
    try {
        m_stateManager->GetHistoryManager().Redo();
    } catch (...) {
        m_stateManager->SetTransactionRequired(true);
        throw;
    }
    m_stateManager->SetTransactionRequired(true);
    Q_EMIT Modified();
}

QString Document::GetUndoText() const
{
    return QString::fromStdString(m_stateManager->GetHistoryManager().GetHead().GetMessage());
}

void Document::Save(const QString& requested)
{
    ASSERT_MSG(!requested.isEmpty(), "!filename.isEmpty()");
    const QString fileName = MakeAbsoluteName(requested);
    FormatManager::CheckSupported(fileName);
    // Inside a transaction the state is that of a half-made edit: saving it would report a
    // success without writing.
    ASSERT_MSG(m_stateManager->GetTransactionManager().GetTransactionCount() == 0,
               "GetTransactionCount() == 0");
    // A document without a lock (recovered, or read-only) locks the target even under its
    // own name.
    std::unique_ptr<QLockFile> newLock;
    if (fileName != m_fileName || !m_lock) {
        newLock = TryLock(fileName);
        // No lock file may be made beside the target: its folder is not writable, so
        // the write would fail too, and the document would hold no lock on its new name.
        if (!newLock) {
            MW_THROW(Exception(Tr("No permission to write in the folder of %1")
                                   .arg(QDir::toNativeSeparators(fileName))));
        }
    }
    ASSERT_MSG(m_lock || newLock, "m_lock || newLock");
    const bool wasReadOnly = m_readOnly;
    // A recovered document was read-only for want of the lock it now holds.
    if (fileName == m_fileName && newLock && m_recovered) {
        m_readOnly = false;
    }
    try {
        SaveImpl(fileName);
        m_future.waitForFinished();
    } catch (...) {
        m_readOnly = wasReadOnly;
        throw;
    }
    RemoveAutoSave();
    m_fileName = fileName;
    m_readOnly = false;
    if (newLock) {
        m_lock = std::move(newLock);
    }
    ASSERT(m_lock);
    RemoveAutoSave();
    ReleaseRecoveredBackup(QString());
    MarkSaved();
    m_autoSaveFailures = 0;
}

bool Document::SaveImpl(const QString& fileName)
{
    MW_LOG(utils::Severity::Info) << "Document: Save " << fileName.toStdString();
    ASSERT_MSG(!fileName.isEmpty(), "!filename.isEmpty()");
    if (m_stateManager->GetTransactionManager().GetTransactionCount() > 0) {
        return false;
    }
    if (fileName == m_fileName && m_readOnly) {
        MW_THROW(Exception(Tr("File is read-only")));
    }
    m_stateManager->GetObjectManager().CheckObjects();
    // The records share their fields with the full snapshot, which the history keeps for the
    // document's life and parts from them on a change: no copy of the project here.
    auto records = std::make_shared<const serialization::SharedRecords>(
        serialization::SharedRecords::Share(m_stateManager->GetHistoryManager().GetFullSnapshot()));
    // A write still running (an auto-save) finishes first, so two writes never race for
    // one file and a later removal of the auto-save file is final.
    WaitForWrite();
    m_future = QtConcurrent::run(QThreadPool::globalInstance(), [records, fileName] {
        WriteSnapshotFile(records, fileName);
    });
    // The previous write has ended (WaitForWrite): its watcher goes first, so that the status
    // text it puts back cannot hide this one's.
    m_saveWatcher.reset();
    m_saveWatcher = std::make_unique<BackgroundTaskWatcher>(m_future, Tr("Saving..."));
    return true;
}

void Document::WaitForWrite()
{
    try {
        m_future.waitForFinished();
    } catch (const std::exception&) {
        // The failure of the previous write belongs to that write; an auto-save's is
        // counted from m_autoSaveFuture.
    }
    CheckAutoSaveResult();
}

void Document::CheckAutoSaveResult()
{
    if (!m_autoSaveFuture.isValid() || !m_autoSaveFuture.isFinished()) {
        return;
    }
    QFuture<void> finished = m_autoSaveFuture;
    m_autoSaveFuture = {};
    try {
        finished.waitForFinished();
        m_autoSaveFailures = 0;
        // The recovered work has a newer backup now.
        ReleaseRecoveredBackup(m_autoSaveTarget);
    } catch (const std::exception& error) {
        // Whatever stopped the write (an object's check among them) counts as a failure.
        CountAutoSaveFailure(error);
    }
}

void Document::CountAutoSaveFailure(const std::exception& error)
{
    ++m_autoSaveFailures;
    MW_LOG(utils::Severity::Warning) << "Document: auto-save failed: " << error.what();
    if (m_autoSaveFailures == kReportedAutoSaveFailures) {
        const QString reason = MakeReasonText(error);
        Q_EMIT AutoSaveFailed(Tr("Auto-save failed: %1").arg(reason.isEmpty() ? QString::fromUtf8(error.what()) : reason));
    }
}

void Document::RemoveAutoSave()
{
    WaitForWrite();
    const QString autoSaveFile = MakeAutoSaveName();
    QFile::remove(autoSaveFile);
    QFile::remove(NameFileOf(autoSaveFile));
}

void Document::ReleaseRecoveredBackup(const QString& replacement)
{
    if (m_recoveredBackup.isEmpty()) {
        return;
    }
    if (m_recoveredBackup != QFileInfo(replacement).absoluteFilePath()) {
        QFile::remove(m_recoveredBackup);
        QFile::remove(NameFileOf(m_recoveredBackup));
    }
    m_recoveredBackup.clear();
}

std::optional<Document::LockHolder> Document::FindLockHolder(const QString& fileName)
{
    const QString lockFile = LockFileOf(MakeAbsoluteName(fileName));
    const QFileInfo info(lockFile);
    if (!info.exists()) {
        return std::nullopt;
    }
    LockHolder holder;
    qint64 pid = 0;
    QString application;
    QLockFile(lockFile).getLockInfo(&pid, &holder.host, &application);
    holder.user = info.owner();
    holder.since = info.lastModified();
    return holder;
}

void Document::ScheduleAutoSave()
{
    m_modified = &m_stateManager->GetHistoryManager().GetHead() != m_savedHead;
    CheckAutoSaveResult();
    const Preferences& preferences = GetPreferences();
    if (!m_autoSaveTimer->isActive() && preferences.autoSave) {
        m_autoSaveTimer->start(preferences.autoSaveTime * 1000);
        m_autoSaveWait.start();
    }
}

void Document::ApplyAutoSavePreferences()
{
    const Preferences& preferences = GetPreferences();
    if (!preferences.autoSave) {
        m_autoSaveTimer->stop();
        return;
    }
    if (!m_autoSaveTimer->isActive() || !m_recoveredBackup.isEmpty()) {
        return;
    }
    const qint64 left = qint64(preferences.autoSaveTime) * 1000 - m_autoSaveWait.elapsed();
    m_autoSaveTimer->start(static_cast<int>(std::max<qint64>(0, left)));
}

void Document::AutoSave()
{
    if (ModelWorkGuard::IsHeld()) {
        // A worker is changing the model: saving it now would read it half made.
        RunWhenModelFree(this, [this] { AutoSave(); });
        return;
    }
    if (m_readOnly && !m_recovered) {
        return;
    }
    const QString autoSaveFile = MakeAutoSaveName();
    try {
        if (QFileInfo(autoSaveFile).completeBaseName() == HashedAutoSaveBase(m_fileName)) {
            // The hashed name does not say which document it stands for: the file beside it does.
            QDir().mkpath(GetAutoSaveDirectory());
            QSaveFile nameFile(NameFileOf(autoSaveFile));
            if (!nameFile.open(QIODevice::WriteOnly) || nameFile.write(m_fileName.toUtf8()) < 0 ||
                !nameFile.commit()) {
                MW_THROW(Exception(nameFile.errorString()));
            }
        }
        if (SaveImpl(autoSaveFile)) {
            m_autoSaveTarget = autoSaveFile;
            m_autoSaveFuture = m_future;
            m_autoSaveWatcher->setFuture(m_future);
        }
    } catch (const std::exception& error) {
        // Whatever stopped the write (an object's check among them) counts as a failure.
        CountAutoSaveFailure(error);
    }
}

void Document::ExportMsProjectXml(const QString& fileName) const
{
    ASSERT_MSG(!fileName.isEmpty(), "!fileName.isEmpty()");
    // As for saving: inside a transaction the project is a half-made edit.
    ASSERT_MSG(m_stateManager->GetTransactionManager().GetTransactionCount() == 0,
               "GetTransactionCount() == 0");
    const MsProjectExporter& exporter = GetMsProjectExporter();
    if (!exporter) {
        MW_THROW(Exception(Tr("Microsoft Project files cannot be saved yet.")));
    }
    exporter(*m_project, fileName);
}

QString Document::MakeAutoSaveName() const
{
    const QByteArray encoded = QUrl::toPercentEncoding(m_fileName);
    const QByteArray suffix = QByteArray(".") + kAutoSaveExtension;
    if (encoded.size() + suffix.size() <= kMaxFileNameBytes) {
        return QDir(GetAutoSaveDirectory()).filePath(QString::fromUtf8(encoded + suffix));
    }
    // Too long for a file name: a hash names it, and a file beside it keeps the path.
    return QDir(GetAutoSaveDirectory()).filePath(HashedAutoSaveBase(m_fileName) + QString::fromUtf8(suffix));
}

QString Document::GetAutoSaveDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/autosave";
}

QString Document::DecodeAutoSaveName(const QString& autoSaveFile)
{
    ASSERT_MSG(autoSaveFile.endsWith(QString(".") + kAutoSaveExtension),
               "filename.endsWith(QString(\".\") + AUTOSAVE_EXTENSION)");
    QFile nameFile(NameFileOf(autoSaveFile));
    if (nameFile.open(QIODevice::ReadOnly)) {
        return QString::fromUtf8(nameFile.readAll());
    }
    return QUrl::fromPercentEncoding(QFileInfo(autoSaveFile).completeBaseName().toUtf8());
}

void Document::InitializeNewProject(domain::Project& project)
{
    project.name.Set(Tr("Unnamed project").toStdString());
    const date::Date now = date::Date::Now();
    project.startTime.Set(date::Date(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0));
    const QLocale locale;
    project.firstDayOfWeek.Set(ToWeekDay(locale.firstDayOfWeek()));
    // The United States count the week that holds 1 January as the first.
    project.minimalDaysInFirstWeek.Set(locale.territory() == QLocale::UnitedStates ? 0 : 4);
}

void Document::ResetHistory()
{
    // The state a document starts from cannot be undone, and the bottom of the undo list
    // reads "New project".
    serialization::HistoryManager& history = m_stateManager->GetHistoryManager();
    history.MergeInto(history.GetRoot(), history.GetHead());
    history.Commit(Tr("New project").toStdString(),
                   serialization::HistoryManager::AllowEmpty | serialization::HistoryManager::Amend);
}

void Document::ApplyNewObjectDefaults(serialization::StateObject* stateObject)
{
    auto* object = dynamic_cast<domain::Object*>(stateObject);
    if (!object || object->IsInvisible()) {
        return;
    }
    const serialization::ClassIdType classId = object->GetClassId();
    const bool coloured = classId == domain::Location::GetStaticClassId() ||
                          classId == domain::Material::GetStaticClassId() ||
                          classId == domain::Task::GetStaticClassId() ||
                          classId == presentation::MassCurve::GetStaticClassId() ||
                          classId == domain::Resource::GetStaticClassId() ||
                          classId == domain::HaulResource::GetStaticClassId();
    if (coloured && !object->FindProperty("color")) {
        // Light enough colours stay apart from the black of texts and outlines.
        object->SetProperty("color", serialization::Color(RandomColor(0, 0.9).rgba()));
    }
    if (auto* calendar = dynamic_cast<domain::Calendar*>(object); calendar && !calendar->GetGenerators().empty()) {
        // The list changes only through the calendar's own calls, which record the change.
        std::vector<std::unique_ptr<date::Generator>> generators;
        for (const auto& generator : calendar->GetGenerators()) {
            generators.push_back(generator->Clone());
        }
        generators.front()->SetName(Tr("(Default)").toStdString());
        calendar->ClearGenerators();
        for (auto& generator : generators) {
            calendar->SetGenerator(std::move(generator), -1);
        }
    }
    if (auto* tileMap = dynamic_cast<presentation::TileMap*>(object); tileMap && !m_project->coordinateSystem().empty()) {
        const geometry::Box area = geometry::CoordinateSystemManager::GetInstance().GetAreaOfUse(m_project->coordinateSystem());
        tileMap->westBoundLongitude.Set(area.GetMin().x);
        tileMap->southBoundLatitude.Set(area.GetMin().y);
        tileMap->eastBoundLongitude.Set(area.GetMax().x);
        tileMap->northBoundLatitude.Set(area.GetMax().y);
    }
}

void Document::MarkSaved()
{
    m_savedHead = &m_stateManager->GetHistoryManager().GetHead();
    m_modified = false;
}

void Document::OnHistoryChanged()
{
    // A commit leaves a head that is not the saved state even at the saved address: an
    // amended step, or a new step where a freed one lived.
    if (m_committing && &m_stateManager->GetHistoryManager().GetHead() == m_savedHead) {
        m_savedHead = nullptr;
    }
    m_committing = false;
}

bool IsMsProjectXml(const QString& fileName)
{
    return utils::ReadXMLRootElement(std::string(fileName.toUtf8().constData())) == "Project";
}

}  // namespace mw::gui

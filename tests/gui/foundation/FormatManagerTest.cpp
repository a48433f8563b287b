/*
 * Checks the filter strings for file dialogs, the picking of file names by format, the refusal of
 * a retired format and the registration of file types with a Linux desktop. Registration finds its
 * folders through the XDG environment variables and its file names through the application name.
 * The fixture points both at known values before each test and puts them back afterwards, so the
 * tests can read the written files from a temporary folder. One test goes further and runs a copy
 * of this program as a child process, which gets that folder through an environment variable.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/FormatManager.h"

namespace mw::gui {
namespace {

using Format = FormatManager::Format;

TEST(FormatManagerTest, FilterOfEveryFormat)
{
    const std::pair<Format, const char*> rows[] = {
        {FormatManager::AllFiles, "All files (*.*)"},
        {FormatManager::Project, "Marlowen files (*.mwproj *.kpq *.wzj)"},
        {FormatManager::Xml, "Marlowen XML files (*.xml)"},
        {FormatManager::Pdf, "PDF files (*.pdf)"},
        {FormatManager::Image, "Image files (*.bmp *.jpg *.png)"},
        {FormatManager::Excel, "Excel files (*.xlsx)"},
        {FormatManager::MsProjectXml, "Microsoft Project 2013 XML files (*.xml)"},
        {FormatManager::LegacyProject, "Marlowen files (*.mw5)"},
        {FormatManager::Xyz, "XYZ files (*.xyz)"},
    };
    for (const auto& [format, filter] : rows) {
        EXPECT_EQ(FormatManager::GetFilter(format), QString::fromUtf8(filter)) << format;
    }
    // A value outside the known formats must end in a failed check, whose text is "false", and not
    // in an empty filter.
    try {
        FormatManager::GetFilter(static_cast<Format>(9));
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "false");
    }
    // Extensions are passed bare; the "*." is added to each, so "txt" becomes "*.txt".
    EXPECT_EQ(FormatManager::MakeFilter(QStringLiteral("Text"), {QStringLiteral("txt"), QStringLiteral("csv")}),
              QStringLiteral("Text (*.txt *.csv)"));
}

TEST(FormatManagerTest, DialogFilterLists)
{
    // With a title, a combined entry comes first and then one entry for each format, in the order
    // asked for. Both XML formats use *.xml, but the combined entry lists it once: Project gives
    // three patterns, Xml adds *.xml, LegacyProject adds *.mw5 and MsProjectXml adds nothing new.
    EXPECT_EQ(FormatManager::GetFilters({FormatManager::Project, FormatManager::Xml, FormatManager::LegacyProject,
                                         FormatManager::MsProjectXml},
                                        QStringLiteral("All projects")),
              QStringLiteral("All projects (*.mwproj *.kpq *.wzj *.xml *.mw5);;"
                             "Marlowen files (*.mwproj *.kpq *.wzj);;Marlowen XML files (*.xml);;"
                             "Marlowen files (*.mw5);;Microsoft Project 2013 XML files (*.xml)"));
    // Without a title there is no combined entry.
    EXPECT_EQ(FormatManager::GetFilters({FormatManager::Project, FormatManager::Xml, FormatManager::MsProjectXml}),
              QStringLiteral("Marlowen files (*.mwproj *.kpq *.wzj);;Marlowen XML files (*.xml);;"
                             "Microsoft Project 2013 XML files (*.xml)"));
    // AllFiles adds no pattern to the combined entry. On its own it leaves the parentheses empty;
    // next to Pdf, as below, only *.pdf stands there.
    EXPECT_EQ(FormatManager::GetFilters({FormatManager::AllFiles}, QStringLiteral("Everything")),
              QStringLiteral("Everything ();;All files (*.*)"));
    EXPECT_EQ(FormatManager::GetFilters({FormatManager::Pdf, FormatManager::AllFiles}, QStringLiteral("All images")),
              QStringLiteral("All images (*.pdf);;PDF files (*.pdf);;All files (*.*)"));
}

TEST(FormatManagerTest, FindFormatKeepsMatchingNamesInOrder)
{
    // The list holds a name in capitals, a name that occurs twice and a name with the extension in
    // the middle. Asking for Project keeps a.mwproj once and d.kpq; c.MWPROJ is left out because
    // case counts, and e.xmwproj.bak because the extension must end the name.
    const QStringList names = {QStringLiteral("a.mwproj"), QStringLiteral("b.xlsx"), QStringLiteral("c.MWPROJ"),
                               QStringLiteral("d.kpq"), QStringLiteral("a.mwproj"), QStringLiteral("e.xmwproj.bak")};
    EXPECT_EQ(FormatManager::FindFormat(names, {FormatManager::Project}),
              QStringList({QStringLiteral("a.mwproj"), QStringLiteral("d.kpq")}));
    // With AllFiles among the formats the list comes back unchanged, including the second
    // a.mwproj.
    EXPECT_EQ(FormatManager::FindFormat(names, {FormatManager::Excel, FormatManager::AllFiles}), names);
    // The result follows the order of the names, not of the formats: Excel is asked for first, yet
    // a.mwproj stands before b.xlsx. Naming a format twice changes nothing.
    EXPECT_EQ(FormatManager::FindFormat(names, {FormatManager::Excel, FormatManager::Project, FormatManager::Excel}),
              QStringList({QStringLiteral("a.mwproj"), QStringLiteral("b.xlsx"), QStringLiteral("d.kpq")}));
    EXPECT_TRUE(FormatManager::FindFormat(names, {}).isEmpty());
    // A dot is not a wildcard.
    EXPECT_TRUE(FormatManager::FindFormat({QStringLiteral("axlsx")}, {FormatManager::Excel}).isEmpty());
}

TEST(FormatManagerTest, RetiredExchangeFormatIsRefused)
{
    // Unlike in FindFormat, case does not count here, and a folder in front of the name makes no
    // difference.
    for (const char* name : {"Old.TXL", "x.txlzip", "/data/Project.TxlZip"}) {
        try {
            FormatManager::CheckSupported(QString::fromUtf8(name));
            // Unlike FAIL, this lets the loop go on to the remaining names.
            ADD_FAILURE() << "no exception for " << name;
        } catch (const Exception& error) {
            EXPECT_EQ(error.GetMessage(), QStringLiteral("TAVRIK XML (.txl/.txlzip) is no longer supported."))
                << name;
        }
    }
    // These names pass because the retired extension is not at the end, is a whole name without a
    // dot, or is just an ordinary .zip.
    for (const char* name : {"x.txl.bak", "x.mwproj", "txl", "archive.zip"}) {
        EXPECT_NO_THROW(FormatManager::CheckSupported(QString::fromUtf8(name))) << name;
    }
}

// A file that cannot be opened gives a null string, so a missing file shows up as a failed
// comparison in the caller.
QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Creates the folders above the file as well. The ASSERT needs a function returning void, and when
// it fails it leaves this helper only, not the calling test. The file is closed on return, so its
// text is complete before the code under test reads it.
void WriteText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

/// Reads an Exec argument back the way a desktop reads it: the string-value escapes first,
/// then the quoting rules and the doubled percent sign.
QString DecodeExecArgument(const QString& value)
{
    QString unescaped;
    // First pass: two backslashes become one and everything else is kept. The text \\$c from the
    // file becomes \$c.
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size() && value[i + 1] == QLatin1Char('\\')) {
            unescaped += QLatin1Char('\\');
            ++i;
        } else {
            unescaped += value[i];
        }
    }
    // An argument without quotes around it gives a null string, which cannot equal a real program
    // path.
    if (!unescaped.startsWith(QLatin1Char('"')) || !unescaped.endsWith(QLatin1Char('"'))) {
        return {};
    }
    QString argument;
    // Second pass, over the text between the outer quotes. A backslash or percent sign is dropped
    // and the character after it is taken as it stands, so \$c becomes $c and %%f becomes %f.
    for (qsizetype i = 1; i + 1 < unescaped.size(); ++i) {
        if (unescaped[i] == QLatin1Char('\\')) {
            ++i;
        } else if (unescaped[i] == QLatin1Char('%')) {
            ++i;
        }
        argument += unescaped[i];
    }
    return argument;
}

class RegisterFileTypesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // XDG_DATA_DIRS and XDG_CONFIG_DIRS are saved too, although SetUp leaves them alone,
        // because the test for all users changes them.
        m_saved = {{"XDG_DATA_HOME", qgetenv("XDG_DATA_HOME")},
                   {"XDG_CONFIG_HOME", qgetenv("XDG_CONFIG_HOME")},
                   {"XDG_DATA_DIRS", qgetenv("XDG_DATA_DIRS")},
                   {"XDG_CONFIG_DIRS", qgetenv("XDG_CONFIG_DIRS")}};
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        m_applicationName = QCoreApplication::applicationName();
        // The name becomes the first part of the written file names, as in
        // Marlowen.mwprojfile.desktop, so it must be fixed for the expected paths to hold.
        QCoreApplication::setApplicationName(QStringLiteral("Marlowen"));
    }

    void TearDown() override
    {
        QCoreApplication::setApplicationName(m_applicationName);
        for (const auto& [name, value] : m_saved) {
            // A null value means that the variable did not exist. It is removed again, since an
            // empty variable is not the same as none.
            if (value.isNull()) {
                qunsetenv(name);
            } else {
                qputenv(name, value);
            }
        }
    }

    // Both helpers start from the temporary folder and not from the environment, so they keep
    // their meaning when a test points the variables elsewhere.
    QString DataPath(const QString& relative) const { return m_dir.filePath(QStringLiteral("data/") + relative); }
    QString ConfigPath(const QString& relative) const
    {
        return m_dir.filePath(QStringLiteral("config/") + relative);
    }

    QTemporaryDir m_dir;
    // Holds the variables in the state before SetUp. The names are string literals, so keeping
    // bare pointers is enough.
    std::vector<std::pair<const char*, QByteArray>> m_saved;
    QString m_applicationName;
};

TEST_F(RegisterFileTypesTest, WritesDesktopEntryMimePackageAndDefault)
{
    // With false the files go to the user's own folders; true, for all users, has a test of its
    // own below.
    ASSERT_TRUE(FormatManager::RegisterFileTypes(FormatManager::Project, false));

    const QString entry = ReadText(DataPath(QStringLiteral("applications/Marlowen.mwprojfile.desktop")));
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n"))) << entry.toStdString();
    // The line breaks on both sides make sure that a whole line matches and not just a part of
    // one.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nType=Application\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nName=Marlowen\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nComment=Marlowen Document\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nMimeType=application/x-marlowen-mwproj;\n")));
    // Only %1 is replaced; %f stays, as the place where the desktop puts the opened file. The path
    // stands here without escapes, which fits a build folder with ordinary characters.
    const QString exec = QStringLiteral("\nExec=\"%1\" %f\n").arg(QCoreApplication::applicationFilePath());
    EXPECT_TRUE(entry.contains(exec)) << entry.toStdString();

    const QString package = ReadText(DataPath(QStringLiteral("mime/packages/Marlowen.mwprojfile.xml")));
    EXPECT_TRUE(package.contains(QStringLiteral("<mime-type type=\"application/x-marlowen-mwproj\">")));
    EXPECT_TRUE(package.contains(QStringLiteral("<glob pattern=\"*.mwproj\"/>")));
    EXPECT_TRUE(package.contains(QStringLiteral("<comment>Marlowen Document</comment>")));

    // The file did not exist before, so its whole content is compared.
    EXPECT_EQ(ReadText(ConfigPath(QStringLiteral("mimeapps.list"))),
              QStringLiteral("[Default Applications]\napplication/x-marlowen-mwproj=Marlowen.mwprojfile.desktop\n"));

    // The tool is optional on a system. Without it there is no globs2 file to look at.
    if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
        // The database was rebuilt from the package.
        EXPECT_TRUE(ReadText(DataPath(QStringLiteral("mime/globs2"))).contains(QStringLiteral("*.mwproj")));
    }
}

TEST_F(RegisterFileTypesTest, KeepsOtherAssociationsAndReplacesItsOwn)
{
    // The file has foreign entries before, inside and after the section that registration changes,
    // and an older default for the program's own type.
    WriteText(ConfigPath(QStringLiteral("mimeapps.list")),
              QStringLiteral("[Added Associations]\ntext/plain=editor.desktop\n\n"
                             "[Default Applications]\ntext/html=browser.desktop\n"
                             "application/x-marlowen-mwproj=old.desktop\n\n"
                             "[Removed Associations]\nimage/png=viewer.desktop\n"));
    ASSERT_TRUE(FormatManager::RegisterFileTypes(FormatManager::Project, false));
    ASSERT_TRUE(FormatManager::RegisterFileTypes(FormatManager::LegacyProject, false));
    // Registering the same format a second time must not add a second line.
    ASSERT_TRUE(FormatManager::RegisterFileTypes(FormatManager::Project, false));
    // The old mwproj line is replaced where it stands. The mw5 type had no line, so it goes to the
    // end of its section, before the blank line, and the other sections stay as they were.
    EXPECT_EQ(ReadText(ConfigPath(QStringLiteral("mimeapps.list"))),
              QStringLiteral("[Added Associations]\ntext/plain=editor.desktop\n\n"
                             "[Default Applications]\ntext/html=browser.desktop\n"
                             "application/x-marlowen-mwproj=Marlowen.mwprojfile.desktop\n"
                             "application/x-marlowen-mw5=Marlowen.mw5file.desktop\n\n"
                             "[Removed Associations]\nimage/png=viewer.desktop\n"));
    EXPECT_TRUE(QFile::exists(DataPath(QStringLiteral("applications/Marlowen.mw5file.desktop"))));
    EXPECT_TRUE(ReadText(DataPath(QStringLiteral("mime/packages/Marlowen.mw5file.xml")))
                    .contains(QStringLiteral("<glob pattern=\"*.mw5\"/>")));
}

TEST_F(RegisterFileTypesTest, AllUsersReportsFailureInsteadOfElevating)
{
    // No folder can be created below /proc, even by root, so the failure does not depend on the
    // account that runs the tests.
    qputenv("XDG_DATA_DIRS", "/proc/marlowen-no-such-folder:/usr/share");
    qputenv("XDG_CONFIG_DIRS", "/proc/marlowen-no-such-folder");
    EXPECT_FALSE(FormatManager::RegisterFileTypes(FormatManager::Project, true));
    // Nothing went to the user's own folders instead.
    EXPECT_FALSE(QFile::exists(DataPath(QStringLiteral("applications"))));
    EXPECT_FALSE(QFile::exists(ConfigPath(QStringLiteral("mimeapps.list"))));
}

TEST_F(RegisterFileTypesTest, UnwritableUserFolderIsReported)
{
    // A folder cannot be created below a plain file, so writing fails whatever the rights of the
    // user are.
    WriteText(m_dir.filePath(QStringLiteral("blocker")), QStringLiteral("a file where a folder should be"));
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("blocker")).toUtf8());
    EXPECT_FALSE(FormatManager::RegisterFileTypes(FormatManager::Project, false));
    // The default must not be set when the desktop entry could not be written, or it would name an
    // entry that does not exist.
    EXPECT_FALSE(QFile::exists(ConfigPath(QStringLiteral("mimeapps.list"))));
}

TEST_F(RegisterFileTypesTest, ApplicationNameCannotLeadOutOfTheFolders)
{
    // The name becomes part of file names and a line of the desktop entry. These would climb out
    // of the folder, add a level, give a hidden file or break the line in two.
    for (const char* name : {"../Marlowen", "a/b", ".hidden", "Mar\nlowen"}) {
        QCoreApplication::setApplicationName(QString::fromUtf8(name));
        EXPECT_FALSE(FormatManager::RegisterFileTypes(FormatManager::Project, false)) << name;
    }
    // The refusal must come before the data or config folder is created, not just before the files
    // are written.
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// Run by ProgramPathWithShellCharactersIsQuoted in a copy of this program at an awkward path.
TEST(FormatManagerRegisterHelper, RegisterFromThisProgram)
{
    // In an ordinary run of all tests the variable is missing, and nothing may be registered then.
    if (qEnvironmentVariableIsEmpty("MW_TEST_REGISTER_FILE_TYPES")) {
        GTEST_SKIP() << "run by another test";
    }
    // The test main gave this run folders of its own; the caller's folder is named here.
    const QDir target(qEnvironmentVariable("MW_TEST_REGISTER_FILE_TYPES"));
    // The layout must match DataPath and ConfigPath of the fixture, because the calling test reads
    // the result through them.
    qputenv("XDG_DATA_HOME", target.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", target.filePath(QStringLiteral("config")).toUtf8());
    QCoreApplication::setApplicationName(QStringLiteral("Marlowen"));
    // A failure here makes the child's exit code nonzero, which is how the calling test learns of
    // it.
    EXPECT_TRUE(FormatManager::RegisterFileTypes(FormatManager::Project, false));
}

TEST_F(RegisterFileTypesTest, ProgramPathWithShellCharactersIsQuoted)
{
    // The folder name holds the characters with a meaning in an Exec line: space, double quote,
    // dollar, backquote, backslash and percent.
    const QString folder = m_dir.filePath(QStringLiteral("bin/a \"b\" $c `d` \\e %f"));
    // The expected line below takes the temporary path over as it is, so that path must need no
    // escaping itself.
    ASSERT_FALSE(m_dir.path().contains(QRegularExpression(QStringLiteral("[\"`$\\\\% ]"))));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/test_gui");
    // Registration writes the path of the running program, so the program itself has to run from
    // the awkward folder.
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), program));
    QProcess process;
    QProcessEnvironment environment = test::ChildTestEnvironment();
    environment.insert(QStringLiteral("MW_TEST_REGISTER_FILE_TYPES"), m_dir.path());
    process.setProcessEnvironment(environment);
    // The filter limits the child to the helper test; otherwise it would run this test again and
    // start further children.
    process.start(program, {QStringLiteral("--gtest_filter=FormatManagerRegisterHelper.*")});
    // Waits up to two minutes, and is also false when the child could not be started.
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().toStdString();

    const QString entry = ReadText(DataPath(QStringLiteral("applications/Marlowen.mwprojfile.desktop")));
    // Cuts out what follows the Exec key, up to the end of that line.
    const QString execLine = entry.section(QStringLiteral("\nExec="), 1).section(QLatin1Char('\n'), 0, 0);
    // Two layers of escaping lie on top of each other. Quoting turns " into \" and the string
    // rules then double the backslash, giving \\" in the file. A backslash in the path becomes two
    // and then four, and a percent sign is doubled. This C++ literal doubles each backslash once
    // more.
    const QString expected = QStringLiteral("\"%1/bin/a \\\\\"b\\\\\" \\\\$c \\\\`d\\\\` \\\\\\\\e %%f/test_gui\" %f")
                                 .arg(m_dir.path());
    EXPECT_EQ(execLine, expected);
    ASSERT_TRUE(execLine.endsWith(QStringLiteral(" %f")));
    // Removes the three characters of " %f" and decodes the rest. Getting the real path back
    // checks the escaping independently of the literal above.
    EXPECT_EQ(DecodeExecArgument(execLine.chopped(3)), program);
}

}  // namespace
}  // namespace mw::gui

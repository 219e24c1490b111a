/*
 * Checks how the program finds its own folder and its Qt plugin folder, and that the plugin folder
 * is put ahead of the other library paths. The plugin tests build small folder trees in temporary
 * directories, so the result does not depend on what is installed.
 */
#include "QtWindows/ProgramFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(ProgramFolders, ExecutableFolderIsWhereThisTestProgramLies)
{
    const QByteArray folder = executableFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.startsWith('/'));
    EXPECT_FALSE(folder.endsWith('/'));
    // This program's own file is in it, whatever the working folder is.
    struct stat info;
    // The file name is fixed, so this holds only while the test program is built as
    // test_QtWindows.
    ASSERT_EQ(::stat((folder + "/test_QtWindows").constData(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
}

struct PluginCase {
    const char* name;
    QStringList made;   // folders under P made for the case
    QString expected;   // the answer, relative to P ("" is P itself)
};

// The steps lib, tarn, qt5 and plugins are tried in turn, and a missing one is passed over. With
// lib/tarn/plugins made, the path grows to lib/tarn, stays there for qt5, then takes plugins.
TEST(ProgramFolders, PluginFolderSkipsMissingSteps)
{
    const PluginCase cases[] = {
        {"full path", {"lib/tarn/qt5/plugins"}, "lib/tarn/qt5/plugins"},
        {"no lib", {}, ""},
        {"lib without tarn", {"lib"}, "lib"},
        // A later step is tried from where the path stands when an earlier one failed.
        {"no lib but qt5 beside bin", {"qt5/plugins"}, "qt5/plugins"},
        {"tarn without qt5", {"lib/tarn/plugins"}, "lib/tarn/plugins"},
    };
    for (const PluginCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QString prefix = tmp.path() + "/prefix";
        ASSERT_TRUE(QDir().mkpath(prefix + "/bin"));
        for (const QString& folder : c.made)
            ASSERT_TRUE(QDir().mkpath(prefix + "/" + folder));
        const QString expected = c.expected.isEmpty() ? prefix : prefix + "/" + c.expected;
        EXPECT_EQ(pluginFolderFor(prefix + "/bin").toStdString(), expected.toStdString());
        // A trailing slash on the folder must not change the answer.
        EXPECT_EQ(pluginFolderFor(prefix + "/bin/").toStdString(), expected.toStdString());
    }
}

TEST(ProgramFolders, PluginFolderGoesFirstAmongTheLibraryPaths)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/bin"));
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/lib/tarn/qt5/plugins"));
    const QStringList before = QCoreApplication::libraryPaths();
    putPluginFolderFirst(tmp.path() + "/bin");
    const QStringList after = QCoreApplication::libraryPaths();
    // The paths belong to the whole application. They are restored before the first check on the
    // result, because a failed ASSERT returns at once.
    QCoreApplication::setLibraryPaths(before);
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(after.first(), tmp.path() + "/lib/tarn/qt5/plugins");
    EXPECT_EQ(after.mid(1), before);
}

} // namespace

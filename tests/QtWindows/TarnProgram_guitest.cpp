// The built program itself, started as a user would start it, on the test's X display: it
// seeds a fresh home, shows its window with the scene drawn, and closes on the window
// manager's request. Its window is found and driven through Xlib.
#include "Files/SceneFileDispatch.h"
#include "Managers/AboutBox.h"
#include "support/DispatchScene.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <vector>

// Last: Xlib defines macros (None, Bool, Status) that other headers use as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

#ifdef TARN_PROGRAM
const QString program = TARN_PROGRAM;
#else
const QString program;
#endif

// The built program's data folder, beside its bin/.
QString expectedDataFolder()
{
    return QDir::cleanPath(QFileInfo(program).absolutePath() + "/../share/tarn");
}

// Sanitized builds start slowly on a loaded machine.
constexpr int startSeconds = 90;
constexpr int closeSeconds = 60;

// Polls done until it answers true or the time is up. Events are processed meanwhile: the
// QProcess learns of its output and its end only through them.
bool waitFor(int milliseconds, const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(30);
    }
    return true;
}

class XDisplay {
public:
    XDisplay() : display(XOpenDisplay(nullptr)) {}
    ~XDisplay()
    {
        if (display)
            XCloseDisplay(display);
    }
    Display* display;

    Atom atom(const char* name) { return XInternAtom(display, name, False); }

    long windowPid(Window window)
    {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(display, window, atom("_NET_WM_PID"), 0, 1, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data) == Success && data) {
            if (count == 1 && format == 32)
                pid = long(*reinterpret_cast<unsigned long*>(data));
            XFree(data);
        }
        return pid;
    }

    QString windowTitle(Window window)
    {
        XTextProperty text;
        QString title;
        if (XGetWMName(display, window, &text) && text.value) {
            title = QString::fromUtf8(reinterpret_cast<const char*>(text.value), int(text.nitems));
            XFree(text.value);
        }
        return title;
    }

    bool viewable(Window window)
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    }

    // The shown top-level windows of the process (without a window manager, the root's
    // children), with their titles.
    std::vector<std::pair<Window, QString>> windowsOf(qint64 pid)
    {
        std::vector<std::pair<Window, QString>> found;
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        XSync(display, False);
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
            return found;
        for (unsigned i = 0; i < count; i++)
            if (windowPid(children[i]) == pid && viewable(children[i]))
                found.push_back({children[i], windowTitle(children[i])});
        if (children)
            XFree(children);
        return found;
    }

    // The largest shown descendant: the OpenGL viewport, which fills the window's middle.
    Window largestChild(Window window)
    {
        Window best = 0;
        long bestArea = 0;
        std::function<void(Window)> visit = [&](Window w) {
            Window root, parent, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display, w, &root, &parent, &children, &count))
                return;
            for (unsigned i = 0; i < count; i++) {
                XWindowAttributes a;
                if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable) {
                    if (long(a.width) * a.height > bestArea) {
                        bestArea = long(a.width) * a.height;
                        best = children[i];
                    }
                    visit(children[i]);
                }
            }
            if (children)
                XFree(children);
        };
        visit(window);
        return best;
    }

    // r, g, b of one pixel of the window; false when it cannot be read.
    bool pixel(Window window, int x, int y, int rgb[3])
    {
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return false;
        const unsigned long value = XGetPixel(image, 0, 0);
        rgb[0] = int((value & image->red_mask) >> __builtin_ctzl(image->red_mask));
        rgb[1] = int((value & image->green_mask) >> __builtin_ctzl(image->green_mask));
        rgb[2] = int((value & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
        XDestroyImage(image);
        return true;
    }

    bool size(Window window, int* width, int* height)
    {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, window, &a))
            return false;
        *width = a.width;
        *height = a.height;
        return true;
    }

    // What a window manager sends when the user closes a window.
    void requestClose(Window window)
    {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atom("WM_PROTOCOLS");
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(atom("WM_DELETE_WINDOW"));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }
};

class TarnProgramTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    XDisplay x;
    QProcess tarn;

    void SetUp() override
    {
        if (program.isEmpty())
            GTEST_SKIP() << "the program is not part of this build";
        ASSERT_TRUE(tmp.isValid());
        ASSERT_NE(x.display, nullptr) << "no X display";
    }
    void TearDown() override
    {
        if (tarn.state() != QProcess::NotRunning) {
            tarn.kill();
            tarn.waitForFinished(5000);
        }
    }

    // Starts the program with a fresh home; command is what is executed (the program, a
    // link to it, or env that finds it through PATH).
    void start(const QString& home, const QString& command, const QStringList& arguments,
               const QString& path = QString())
    {
        ASSERT_TRUE(QDir().mkpath(home));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        // A sanitized program checks for leaks as it ends: a leak fails the clean exit.
        environment.insert("ASAN_OPTIONS", "detect_leaks=1");
        environment.remove("QT_QPA_PLATFORM");
        if (!path.isEmpty())
            environment.insert("PATH", path);
        tarn.setProcessEnvironment(environment);
        tarn.setProcessChannelMode(QProcess::SeparateChannels);
        tarn.start(command, arguments);
        ASSERT_TRUE(tarn.waitForStarted(60000)) << tarn.errorString().toStdString();
    }

    // The program's main window once it is shown.
    Window mainWindow()
    {
        Window found = 0;
        waitFor(startSeconds * 1000, [&] {
            if (tarn.state() == QProcess::NotRunning)
                return true;
            for (const auto& window : x.windowsOf(tarn.processId()))
                if (window.second.startsWith("Tarn"))
                    found = window.first;
            return found != 0;
        });
        return found;
    }

    // The main window's view, the largest child window, and its size; fails the test
    // when there is none or it is too small to read pixels from.
    void findViewport(Window window, Window* viewport, int* width, int* height)
    {
        *viewport = x.largestChild(window);
        ASSERT_NE(*viewport, 0u);
        ASSERT_TRUE(x.size(*viewport, width, height));
        ASSERT_GT(*width, 100);
        ASSERT_GT(*height, 100);
    }

    // Asks the window to close as a window manager would; true when the program then ends
    // by itself with exit code 0 and shows no other window (a question) meanwhile.
    void closeAndExpectCleanExit(Window window)
    {
        const qint64 pid = tarn.processId();
        x.requestClose(window);
        bool secondWindow = false;
        const bool ended = waitFor(closeSeconds * 1000, [&] {
            if (tarn.state() == QProcess::NotRunning)
                return true;
            if (x.windowsOf(pid).size() > 1)
                secondWindow = true;
            return false;
        });
        EXPECT_FALSE(secondWindow) << "a second window (a question) came up at close";
        ASSERT_TRUE(ended) << "still running " << closeSeconds << " s after the close request";
        tarn.waitForFinished(1000);
        EXPECT_EQ(tarn.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tarn.exitCode(), 0) << tarn.readAllStandardError().toStdString();
    }

    static QString expectedSeed()
    {
        return expectedDataFolder() + "/seed";
    }
};

TEST_F(TarnProgramTest, FirstStartSeedsShowsTheSceneAndClosesCleanly)
{
    const QString home = tmp.path() + "/home";
    start(home, program, {});
    const Window window = mainWindow();
    ASSERT_NE(window, 0u) << "no window; stderr: " << tarn.readAllStandardError().toStdString();

    // The viewport shows the clear colour (0.1 grey) once the scene is drawn; a pixel at
    // the top middle of the view, 8 pixels down, lies off the grid and the view labels.
    Window viewport = 0;
    int width = 0, height = 0;
    findViewport(window, &viewport, &width, &height);
    if (HasFatalFailure())
        return;
    int rgb[3] = {-1, -1, -1};
    const bool drawn = waitFor(20000, [&] {
        if (!x.pixel(viewport, width / 2, 8, rgb))
            return false;
        return std::abs(rgb[0] - 26) <= 1 && std::abs(rgb[1] - 26) <= 1 && std::abs(rgb[2] - 26) <= 1;
    });
    EXPECT_TRUE(drawn) << "pixel " << rgb[0] << " " << rgb[1] << " " << rgb[2];

    closeAndExpectCleanExit(window);

    // Standard output holds the one line naming the copy, nothing else.
    const QString userFolder = home + "/.tarn/2.3-x64";
    const QString output = QString::fromLocal8Bit(tarn.readAllStandardOutput());
    EXPECT_EQ(output, QString("COPY: %1 -> %2\n").arg(expectedSeed(), userFolder));
    for (const char* file : {"Preferences/Cursors/addline.png", "Preferences/Cursors/addpoly.png",
                             "Preferences/Cursors/cut.png", "Preferences/Cursors/topology.png",
                             "Help/Internal/index.html"})
        EXPECT_TRUE(QFileInfo(userFolder + "/" + file).isFile()) << file;
    EXPECT_TRUE(QFileInfo(userFolder + "/Primitives").isDir());
    // The starting files are copied, not made up: the cursor images are readable PNGs.
    QFile cursor(userFolder + "/Preferences/Cursors/cut.png");
    ASSERT_TRUE(cursor.open(QIODevice::ReadOnly));
    EXPECT_TRUE(cursor.read(8) == QByteArray("\x89PNG\r\n\x1a\n", 8));
}

// The settings file: the first start reads the seed's, the close writes the user's own,
// and the next start reads that one (here with a window size put into it by hand).
TEST_F(TarnProgramTest, SettingsAreWrittenAtCloseAndReadAtTheNextStart)
{
    const QString home = tmp.path() + "/home";
    const QString settings = home + "/.tarn/2.3-x64/Preferences/tarndata.tnp";
    start(home, program, {});
    Window window = mainWindow();
    ASSERT_NE(window, 0u) << "no window; stderr: " << tarn.readAllStandardError().toStdString();
    closeAndExpectCleanExit(window);

    QFile written(settings);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly | QIODevice::Text));
    QByteArray text = written.readAll();
    written.close();
    EXPECT_TRUE(text.startsWith("<preffile>\n"));
    // The seed's bindings went through: Ctrl+S saves, the wheel zooms.
    EXPECT_TRUE(text.contains("<item type=\"string\" name=\"KeyCommand 97\" val=\"83 1\"></item>"));
    EXPECT_TRUE(text.contains("<item type=\"int\" name=\"SU\" val=\"228\"></item>"));
    EXPECT_TRUE(QFileInfo(home + "/.tarn/2.3-x64/Preferences/windowdata.dat").size() > 0);

    const int width = text.indexOf("name=\"Window Width\" val=\"");
    const int height = text.indexOf("name=\"Window Height\" val=\"");
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    auto replaceValue = [&](int at, const QByteArray& value) {
        const int from = text.indexOf("val=\"", at) + 5;
        text.replace(from, text.indexOf('"', from) - from, value);
    };
    replaceValue(width, "900");
    replaceValue(text.indexOf("name=\"Window Height\" val=\""), "640");
    replaceValue(text.indexOf("name=\"Window Maximized\" val=\""), "0");
    ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
    written.write(text);
    written.close();

    start(home, program, {});
    window = mainWindow();
    ASSERT_NE(window, 0u);
    int shownWidth = 0, shownHeight = 0;
    const bool sized = waitFor(20000, [&] {
        return x.size(window, &shownWidth, &shownHeight) && shownWidth == 900 && shownHeight == 640;
    });
    EXPECT_TRUE(sized) << shownWidth << " x " << shownHeight;
    closeAndExpectCleanExit(window);
}

// Started with one argument, the program opens that scene: its name is in the title, the
// unmodified scene closes without a question, and the file is the first recent file.
TEST_F(TarnProgramTest, OneSceneArgumentOpensThatScene)
{
    const QString scenePath = tmp.path() + "/argument cube.tna";
    {
        DispatchScene scene;
        scene.addCube();
        ASSERT_TRUE(saveSceneFile(scenePath.toUtf8().constData(), scene.record, false));
    }
    const QString home = tmp.path() + "/home";
    start(home, program, {scenePath});
    const Window window = mainWindow();
    ASSERT_NE(window, 0u) << "no window; stderr: " << tarn.readAllStandardError().toStdString();
    QString title;
    const bool named = waitFor(20000, [&] {
        title = x.windowTitle(window);
        return title.endsWith(" - argument cube.tna");
    });
    EXPECT_TRUE(named) << title.toStdString();
    closeAndExpectCleanExit(window);
    QFile settings(home + "/.tarn/2.3-x64/Preferences/tarndata.tnp");
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_TRUE(settings.readAll().contains(
        QString("<item type=\"string\" name=\"RecentFile 0\" val=\"%1\"></item>").arg(scenePath).toUtf8()));
}

// Started with a scene file as its one argument, the program shows the scene's object where
// the view looks, at its centre, and closes at the window manager's request without a
// question: nothing was changed.
TEST_F(TarnProgramTest, ASceneArgumentIsShownAtTheViewCentreAndClosesWithoutAQuestion)
{
    const QString scenePath = tmp.path() + "/scene.tnb";
    {
        DispatchScene scene;
        scene.addCube();
        ASSERT_TRUE(saveSceneFile(scenePath.toUtf8().constData(), scene.record, false));
    }
    start(tmp.path() + "/home", program, {scenePath});
    const Window window = mainWindow();
    ASSERT_NE(window, 0u) << "no window; stderr: " << tarn.readAllStandardError().toStdString();
    Window viewport = 0;
    int width = 0, height = 0;
    findViewport(window, &viewport, &width, &height);
    if (HasFatalFailure())
        return;
    // Drawn: the top middle of the view, off the grid and the labels, shows the clear colour
    // (0.1 grey); the window is black before.
    auto clearAt = [&](int px, int py) {
        int rgb[3];
        return x.pixel(viewport, px, py, rgb) && std::abs(rgb[0] - 26) <= 1 && std::abs(rgb[1] - 26) <= 1 &&
               std::abs(rgb[2] - 26) <= 1;
    };
    ASSERT_TRUE(waitFor(20000, [&] { return clearAt(width / 2, 8); })) << "the view was never drawn";
    // A block of 9 x 9 pixels around the centre, every one far from the clear colour: the
    // grid's lines through the middle are one pixel wide, the cube covers the block.
    auto offTheBackground = [&](int* worst) {
        *worst = 1 << 20;
        for (int dy = -4; dy <= 4; dy++)
            for (int dx = -4; dx <= 4; dx++) {
                int rgb[3];
                if (!x.pixel(viewport, width / 2 + dx, height / 2 + dy, rgb))
                    return false;
                *worst = std::min(*worst, std::abs(rgb[0] - 26) + std::abs(rgb[1] - 26) + std::abs(rgb[2] - 26));
            }
        return *worst > 30;
    };
    int worst = 0;
    const bool shown = waitFor(20000, [&] { return offTheBackground(&worst); });
    EXPECT_TRUE(shown) << "nearest to the clear colour: " << worst;
    EXPECT_TRUE(x.windowTitle(window).endsWith(" - scene.tnb")) << x.windowTitle(window).toStdString();
    closeAndExpectCleanExit(window);
}

// The toolkit's licence text that Help > About points to is in the built program's data
// folder, and is the toolkit's.
TEST(TarnProgramData, TheLicenceTheAboutBoxNamesIsInTheDataFolder)
{
    if (program.isEmpty())
        GTEST_SKIP() << "the program is not part of this build";
    const QString text = aboutBoxText(programDataFolder(GrowString(QFile::encodeName(
                                          QFileInfo(program).absolutePath() + "/").constData())))
                             .toQString();
    const QString prefix = "its licence is in ";
    const int at = text.indexOf(prefix);
    ASSERT_GE(at, 0) << text.toStdString();
    QString named = text.mid(at + prefix.size());
    named.chop(1); // the closing full stop
    EXPECT_EQ(named, QDir::cleanPath(expectedDataFolder() + "/QtLicense.txt"));
    QFile licence(named);
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly)) << named.toStdString();
    const QByteArray body = licence.readAll();
    EXPECT_TRUE(body.contains("The Qt Company")) << named.toStdString();
    EXPECT_TRUE(body.contains("LGPL-3")) << named.toStdString();
}

// Started through a link in another folder, or by its bare name through PATH, argv[0] no
// longer leads to the installation; the program still finds its shared data.
TEST_F(TarnProgramTest, StartedThroughALinkOrPathFindsTheSameSharedData)
{
    const QString links = tmp.path() + "/elsewhere/bin";
    ASSERT_TRUE(QDir().mkpath(links));
    ASSERT_TRUE(QFile::link(program, links + "/tarn"));
    struct Start {
        const char* name;
        QString command;
        QStringList arguments;
        QString path;
    };
    const Start starts[] = {
        {"link", links + "/tarn", {}, QString()},
        // env runs the bare name from PATH, so the program's argv[0] is just "tarn".
        {"PATH", "/usr/bin/env", {"tarn"}, links + ":/usr/bin:/bin"},
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.name);
        const QString home = tmp.path() + "/home-" + s.name;
        start(home, s.command, s.arguments, s.path);
        const Window window = mainWindow();
        ASSERT_NE(window, 0u) << "no window; stderr: " << tarn.readAllStandardError().toStdString();
        closeAndExpectCleanExit(window);
        const QString output = QString::fromLocal8Bit(tarn.readAllStandardOutput());
        EXPECT_EQ(output, QString("COPY: %1 -> %2\n").arg(expectedSeed(), home + "/.tarn/2.3-x64"));
        EXPECT_TRUE(QFileInfo(home + "/.tarn/2.3-x64/Preferences/Cursors/addline.png").isFile());
    }
}

// A home folder whose name is not valid text (the bytes ff fe): the program uses and seeds
// that very folder, not a sibling named by its decoded text.
TEST_F(TarnProgramTest, AHomeNamedInAnyBytesIsUsedAndSeeded)
{
    const QByteArray base = QFile::encodeName(tmp.path());
    const QByteArray home = base + "/\xff\xfe";
    ASSERT_EQ(::mkdir(home.constData(), 0755), 0);
    // The environment is made by the shell: Qt would pass the name on as decoded text.
    start(tmp.path(), "/bin/sh",
          {"-c", "HOME=\"$1/$(printf '\\377\\376')\" exec \"$2\"", "sh", tmp.path(), program});
    const Window window = mainWindow();
    ASSERT_NE(window, 0u) << "no window; stderr: " << tarn.readAllStandardError().toStdString();
    closeAndExpectCleanExit(window);
    struct stat info;
    for (const char* file : {"/.tarn/2.3-x64/Help/Internal/index.html", "/.tarn/2.3-x64/Preferences/Cursors/cut.png"})
        EXPECT_EQ(::stat((home + file).constData(), &info), 0) << file;
    // Nothing was made under the decoded name (two replacement characters).
    EXPECT_NE(::stat((base + "/\xef\xbf\xbd\xef\xbf\xbd").constData(), &info), 0);
    // Qt cannot name this home to remove it with the temporary folder.
    nftw(home.constData(), [](const char* path, const struct stat*, int type, struct FTW*) {
        return type == FTW_DP ? ::rmdir(path) : ::unlink(path);
    }, 16, FTW_DEPTH | FTW_PHYS);
}

// A program installed under a prefix whose name is not valid text (the bytes ff fe): the
// program finds its shared data under that very name and seeds the user folder from it.
TEST_F(TarnProgramTest, AProgramInstalledUnderANameInAnyBytesFindsItsSeed)
{
    const QByteArray base = QFile::encodeName(tmp.path());
    const QByteArray prefix = base + "/\xff\xfe";
    for (const char* folder : {"", "/bin", "/share", "/share/tarn", "/share/tarn/seed"})
        ASSERT_EQ(::mkdir((prefix + folder).constData(), 0755), 0) << folder;
    // The installed seed, copied by the shell (Qt would name the folder by decoded text),
    // and a marker file that can only come from the prefix's own share folder.
    ASSERT_EQ(QProcess::execute("/bin/sh", {"-c", "cp -R \"$1/.\" \"$2/$(printf '\\377\\376')/share/tarn/seed/\"", "sh",
                                           expectedSeed(), tmp.path()}),
              0);
    const QByteArray marker = prefix + "/share/tarn/seed/marker.txt";
    FILE* made = std::fopen(marker.constData(), "w");
    ASSERT_NE(made, nullptr);
    std::fputs("from the odd prefix\n", made);
    std::fclose(made);
    // A hard link keeps the name the program is started under (the kernel reports that one
    // for /proc/self/exe); a copy where links cannot cross file systems.
    const QByteArray installed = prefix + "/bin/tarn";
    if (::link(QFile::encodeName(program).constData(), installed.constData()) != 0) {
        ASSERT_EQ(QProcess::execute("/bin/cp", {program, QFile::decodeName(installed)}), 0);
    }
    const QString home = tmp.path() + "/home";
    // Qt would pass the program's name on as decoded text: the shell names it by its bytes.
    start(home, "/bin/sh", {"-c", "exec \"$1/$(printf '\\377\\376')/bin/tarn\"", "sh", tmp.path()});
    const Window window = mainWindow();
    ASSERT_NE(window, 0u) << "no window; stderr: " << tarn.readAllStandardError().toStdString();
    closeAndExpectCleanExit(window);
    struct stat info;
    EXPECT_EQ(::stat(QFile::encodeName(home + "/.tarn/2.3-x64/marker.txt").constData(), &info), 0);
    nftw(prefix.constData(), [](const char* path, const struct stat*, int type, struct FTW*) {
        return type == FTW_DP ? ::rmdir(path) : ::unlink(path);
    }, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace

// The platform window services on a plain main window: message boxes, file dialogs (driven
// from a timer while they run), interface colours, links, cursors, title, status text,
// sizes and viewport text.
#include "Base/TarnColors.h"
#include "QtWindows/qnComIDButton.h"
#include "QtWindows/qnCustomFilesMenu.h"
#include "QtWindows/qnMessageDialog.h"
#include "QtWindows/qnTarnStyle.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneController.h"
#include "QtWindows/qtTarnApplicationWindow.h"
#include "Tools/SceneToolManager.h"
#include "support/GLReadBack.h"
#include "support/RecordingTool.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGLWidget>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Runs act on the modal dialog of type T as soon as the code under test has shown it.
template <class T>
void whenModal(std::function<void(T*)> act)
{
    // Call this before the blocking service: the timer fires inside the dialog's event loop. It is
    // made with new because it has to outlive this function, and it deletes itself after acting.
    QTimer* timer = new QTimer;
    timer->setInterval(10);
    // The timer and act are captured by value, as this function has returned by the time they are
    // used. What act itself refers to belongs to the test, which is still waiting in the service
    // call.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // Gives null both when no dialog is up and when the modal one is of another type. In
        // either case the timer goes on trying.
        T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before act runs, since act may process events and would otherwise be entered
        // again.
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

// Keeps the order of findChildren, on which the message box tests rely: 0 is Yes, 1 is No and 2 is
// Cancel.
std::vector<qnComIDButton*> buttonsOf(QWidget* dialog)
{
    std::vector<qnComIDButton*> buttons;
    for (qnComIDButton* button : dialog->findChildren<qnComIDButton*>())
        buttons.push_back(button);
    return buttons;
}

// A path made from raw bytes as the core hands them over, and back.
QString qtPath(const std::string& bytes)
{
    return QFile::decodeName(QByteArray(bytes.data(), int(bytes.size())));
}

std::string bytesOf(const GrowString& text)
{
    return std::string(text.cStr());
}

// Builds the flat list the file dialogs take, extension and label by turns: "tna", "Text Scene",
// "tnb", "Binary Scene" describes two file types.
GrowArray<GrowString> pairs(std::initializer_list<const char*> items)
{
    GrowArray<GrowString> list;
    for (const char* item : items)
        list.append(item);
    return list;
}

class WindowServices : public ::testing::Test {
protected:
    WindowServices() : services(&window)
    {
        // The main window takes ownership of its central widget, so the label needs no delete.
        window.setCentralWidget(new QLabel("viewport"));
        window.resize(640, 480);
    }

    // Declared before services, which is given its address: members are built in this order and
    // destroyed in the reverse one.
    QMainWindow window;
    qtTarnApplicationWindow services;
};

} // namespace

// ---- Message boxes

TEST_F(WindowServices, MessageBoxAnswersYesNoAndCancelOrClose)
{
    struct Case {
        const char* what;
        int clickIndex; // -1: the box is closed
        int answer;
    };
    // Closing the box gives 2, the same answer as Cancel, so a caller cannot take a closed box for
    // a No.
    const Case cases[] = {{"Yes", 0, 1}, {"No", 1, 0}, {"Cancel", 2, 2}, {"closed", -1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList labels;
        QString title;
        whenModal<qnMessageDialog>([&](qnMessageDialog* dialog) {
            title = dialog->windowTitle();
            for (qnComIDButton* button : buttonsOf(dialog))
                labels << button->text();
            if (c.clickIndex < 0)
                dialog->close();
            else
                buttonsOf(dialog)[size_t(c.clickIndex)]->click();
        });
        // Returns only once the timer's function has clicked or closed the box, so the title and
        // labels are filled in by the lines below.
        EXPECT_EQ(services.messageBox("Save current file before closing?", false), c.answer);
        EXPECT_EQ(title, QStringLiteral("Tarn"));
        EXPECT_EQ(labels, QStringList({"Yes", "No", "Cancel"}));
    }
}

TEST_F(WindowServices, OkBoxAnswersOneEvenWhenClosedAndShowsUtf8Text)
{
    // With true as its second argument the box has a single button, and closing it gives 1 just as
    // OK does.
    for (bool close : {false, true}) {
        QStringList labels;
        QString text;
        whenModal<qnMessageDialog>([&](qnMessageDialog* dialog) {
            for (qnComIDButton* button : buttonsOf(dialog))
                labels << button->text();
            text = dialog->findChild<QLabel*>()->text();
            if (close)
                dialog->close();
            else
                buttonsOf(dialog)[0]->click();
        });
        EXPECT_EQ(services.messageBox("Datei „größe.tnb“ gespeichert", true), 1);
        EXPECT_EQ(labels, QStringList({"OK"}));
        EXPECT_EQ(text, QString::fromUtf8("Datei „größe.tnb“ gespeichert"));
    }
}

// ---- File dialogs

class FileDialogs : public WindowServices {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // A folder with a dot and non-ASCII letters in its name, as the user's may have.
        folderBytes = std::string(QFile::encodeName(temp.path()).constData()) + "/d\xC3\xA9j\xC3\xA0.vu";
        ASSERT_TRUE(QDir().mkpath(qtPath(folderBytes)));
    }
    // Makes an empty file. An open dialog accepts only a file that exists.
    void touch(const std::string& bytes)
    {
        QFile file(qtPath(bytes));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir temp;
    std::string folderBytes;
};

TEST_F(FileDialogs, OpenDialogOffersEveryExtensionInOneFilterAndReturnsThePathByteForByte)
{
    // The literal is split after \x9F because a hex escape takes in every hex digit that follows,
    // and the e of the name would be read as part of it.
    const std::string sceneBytes = folderBytes + "/gr\xC3\xB6\xC3\x9F" "e szene.tna";
    touch(sceneBytes);
    QStringList filters;
    QString directory;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        directory = dialog->directory().absolutePath();
        dialog->selectFile(qtPath(sceneBytes));
        // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the file
        // dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    const GrowString chosen =
        services.openFileDialog("Open Scene", folderBytes.c_str(), pairs({"tna", "Text", "tnb", "Binary", "obj", "OBJ"}));
    // Only the extensions reach the filter, the labels are dropped. Each extension is followed by
    // a space, hence the one before the closing bracket.
    EXPECT_EQ(filters, QStringList({"All Files (*.tna *.tnb *.obj )"}));
    EXPECT_EQ(directory, qtPath(folderBytes));
    EXPECT_EQ(bytesOf(chosen), sceneBytes);
}

TEST_F(FileDialogs, OpenDialogWithoutExtensionsAndCancelledDialogs)
{
    QStringList filters;
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        dialog->reject();
    });
    EXPECT_TRUE(services.openFileDialog("Open", folderBytes.c_str(), GrowArray<GrowString>()).isEmpty());
    ASSERT_FALSE(filters.isEmpty());
    // An empty list still yields one filter, with nothing between the brackets.
    EXPECT_EQ(filters.first(), QStringLiteral("All Files ()"));

    // A cancelled dialog returns an empty name even though a full path was proposed.
    whenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_TRUE(services.saveFileDialog("Save", (folderBytes + "/scene.tnb").c_str(), pairs({"tnb", "Binary"})).isEmpty());
}

TEST_F(FileDialogs, SaveDialogPreselectsTheProposedExtensionAndAppendsTheChosenOne)
{
    struct Case {
        const char* what;
        const char* proposedName;   // in the folder
        const char* preselected;    // the filter the dialog starts with
        const char* pickFilter;     // the filter the user picks (null: keep)
        const char* typed;          // the name the user types
        const char* expectedName;   // what comes back
    };
    const Case cases[] = {
        {"no extension: tnb", "scene", "Binary Scene (*.tnb)", nullptr, "mine", "mine.tnb"},
        {"typed with the extension", "scene", "Binary Scene (*.tnb)", nullptr, "mine.tnb", "mine.tnb"},
        {"proposed tna", "scene.tna", "Text Scene (*.tna)", nullptr, "other", "other.tna"},
        {"user switches filter", "scene.tna", "Text Scene (*.tna)", "Binary Scene (*.tnb)", "other", "other.tnb"},
        {"unknown extension: first entry", "scene.obj", "Text Scene (*.tna)", nullptr, "x", "x.tna"},
        {"non-ASCII name", "scene", "Binary Scene (*.tnb)", nullptr, "\xC3\xBC" "ber", "\xC3\xBC" "ber.tnb"},
    };
    // Take the switched filter: "scene.tna" preselects the text filter, the user picks the binary
    // one and types "other", and the result is "other.tnb". The extension follows the filter at
    // the moment of accepting, not the proposed name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // For "scene" the last dot of the whole path is the one in the folder's name, so an
        // extension sought in the full path would wrongly come out as "vu".
        const std::string proposed = folderBytes + "/" + c.proposedName;
        QString preselected, startFile;
        QStringList filters;
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            filters = dialog->nameFilters();
            // The starting filter and file are read before the lines below change them.
            preselected = dialog->selectedNameFilter();
            startFile = dialog->selectedFiles().value(0);
            if (c.pickFilter)
                dialog->selectNameFilter(c.pickFilter);
            // Chosen after the filter, in the order a user would do it.
            dialog->selectFile(qtPath(folderBytes + "/" + c.typed));
            static_cast<QDialog*>(dialog)->accept();
        });
        const GrowString chosen = services.saveFileDialog("Save Scene As", proposed.c_str(),
                                                          pairs({"tna", "Text Scene", "tnb", "Binary Scene"}));
        EXPECT_EQ(filters, QStringList({"Text Scene (*.tna)", "Binary Scene (*.tnb)"}));
        EXPECT_EQ(preselected, QString(c.preselected));
        // The dialog starts at the proposed name without its extension, in the dotted folder.
        EXPECT_EQ(startFile, qtPath(folderBytes + "/scene"));
        // Compared as bytes, so a name changed by a round trip through text would show. "mine.tnb"
        // must also come back without a second ".tnb".
        EXPECT_EQ(bytesOf(chosen), folderBytes + "/" + c.expectedName);
    }
}

// ---- Interface colours

TEST_F(WindowServices, SetUiColorsSetsTheEighteenBrushesOnWindowStatusBarAndApplication)
{
    // The application's palette is shared by every test in the process, so it is put back at the
    // end.
    const QPalette applicationBefore = QApplication::palette();
    // Each channel a whole byte b given as (b + 0.5) / 255, so truncation gives b back.
    auto colour = [](int r, int g, int b) {
        // Without the added half, a value such as 100 / 255 could come back from the
        // multiplication just under 100 and be cut to 99.
        return std::vector<float>{(r + 0.5f) / 255, (g + 0.5f) / 255, (b + 0.5f) / 255, 1.0f};
    };
    const auto windowC = colour(100, 110, 120), light = colour(220, 221, 222), dark = colour(30, 31, 32),
               text = colour(5, 6, 7), highlight = colour(200, 120, 40), titleBar = colour(20, 20, 20),
               titleText = colour(201, 202, 203);
    services.setUiColors(windowC.data(), light.data(), dark.data(), text.data(), highlight.data(),
                         titleBar.data(), titleText.data());

    struct Role {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        const unsigned char* colour;
    };
    // The table holds pointers into TarnColors, whose values are read in the loop below, after
    // setUiColors has run.
    const Role roles[] = {
        {QPalette::Active, QPalette::Window, TarnColors::windowUI},
        {QPalette::Active, QPalette::WindowText, TarnColors::windowTextUI},
        {QPalette::Active, QPalette::Base, TarnColors::baseUI},
        {QPalette::Active, QPalette::AlternateBase, TarnColors::altBaseUI},
        {QPalette::Active, QPalette::Text, TarnColors::baseTextUI},
        {QPalette::Inactive, QPalette::Text, TarnColors::baseTextUI},
        {QPalette::Active, QPalette::Link, TarnColors::baseTextUI},
        {QPalette::Active, QPalette::LinkVisited, TarnColors::baseTextUI},
        {QPalette::Active, QPalette::BrightText, TarnColors::baseTextUI},
        {QPalette::Active, QPalette::HighlightedText, TarnColors::baseTextUI},
        {QPalette::Active, QPalette::Highlight, TarnColors::highlightedUI},
        {QPalette::Active, QPalette::ButtonText, TarnColors::buttonTextUI},
        {QPalette::Active, QPalette::Button, TarnColors::buttonUI},
        {QPalette::Disabled, QPalette::Text, TarnColors::darkUI},
        {QPalette::Active, QPalette::Light, TarnColors::lightUI},
        {QPalette::Active, QPalette::Midlight, TarnColors::midLightUI},
        {QPalette::Active, QPalette::Mid, TarnColors::windowUI},
        {QPalette::Active, QPalette::Dark, TarnColors::midDarkUI},
        {QPalette::Active, QPalette::Shadow, TarnColors::darkUI},
    };
    // The status bar and the application are checked along with the window, since a palette set on
    // one of them alone would leave the others in the old colours.
    const QPalette palettes[] = {window.palette(), window.statusBar()->palette(), QApplication::palette()};
    for (const QPalette& palette : palettes)
        for (const Role& r : roles) {
            SCOPED_TRACE(int(r.role));
            EXPECT_EQ(palette.color(r.group, r.role), QColor(r.colour[0], r.colour[1], r.colour[2], 255));
        }

    // The settings hand light before dark: the palette's light side must be the light colour.
    EXPECT_EQ(window.palette().color(QPalette::Light), QColor(220, 221, 222));
    // These compare with the numbers passed in. The loop above compares with TarnColors and would
    // pass even if light and dark were swapped there.
    EXPECT_EQ(window.palette().color(QPalette::Shadow), QColor(30, 31, 32));
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(100, 110, 120));
    EXPECT_EQ(window.palette().color(QPalette::Text), QColor(5, 6, 7));
    // The style's images follow the title-text and text colours.
    EXPECT_NE(std::strstr(qnTarnStyle::dock_window_xpm_color, "C9CACB"), nullptr) << qnTarnStyle::dock_window_xpm_color;
    // The images hold their colours as hex text: 201, 202, 203 is C9CACB, and 5, 6, 7 is 050607.
    EXPECT_NE(std::strstr(qnTarnStyle::button_text_xpm_color, "050607"), nullptr) << qnTarnStyle::button_text_xpm_color;

    QApplication::setPalette(applicationBefore);
}

// ---- Links

namespace {
// Takes the place of the desktop's handler. QDesktopServices calls the slot by its name, so the
// class needs Q_OBJECT, and open must stay a slot taking a QUrl.
class LinkRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};
} // namespace

TEST_F(WindowServices, OpenLinkSendsWebAddressesToTheBrowserAndAnythingElseAsAFile)
{
    LinkRecorder recorder;
    // All three schemes are caught, so no browser starts and a link sent under the wrong scheme is
    // still recorded.
    for (const char* scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");

    services.openLink("www.x.org");
    services.openLink("https://example.org/manual/index.html");
    services.openLink("http");
    services.openLink("/home/user/.tarn/Help/\xC3\xBC" "bersicht.html");
    services.openLink("www.b\xC3\xBC" "cher.de/seite");

    // Handlers are registered for the whole process and point to the local recorder, so they are
    // removed before it goes out of scope.
    for (const char* scheme : {"http", "https", "file"})
        QDesktopServices::unsetUrlHandler(scheme);

    // Asserted because the checks below index the list. A link that reached no handler would also
    // shift the ones after it.
    ASSERT_EQ(recorder.urls.size(), 5u);
    EXPECT_EQ(recorder.urls[0].scheme(), QStringLiteral("http"));
    EXPECT_EQ(recorder.urls[0].host(), QStringLiteral("www.x.org"));
    EXPECT_EQ(recorder.urls[1].toString(), QStringLiteral("https://example.org/manual/index.html"));
    // Four characters are too few for an address: a file named "http".
    EXPECT_TRUE(recorder.urls[2].isLocalFile());
    EXPECT_EQ(recorder.urls[2].toLocalFile(), QStringLiteral("http"));
    EXPECT_TRUE(recorder.urls[3].isLocalFile());
    // Turned back into file name bytes, to show that the non-ASCII letter survived the way through
    // QUrl.
    EXPECT_EQ(std::string(QFile::encodeName(recorder.urls[3].toLocalFile()).constData()),
              "/home/user/.tarn/Help/\xC3\xBC" "bersicht.html");
    EXPECT_EQ(recorder.urls[4].scheme(), QStringLiteral("http"));
    EXPECT_EQ(recorder.urls[4].host(), QString::fromUtf8("www.b\xC3\xBC" "cher.de"));
    EXPECT_EQ(recorder.urls[4].path(), QStringLiteral("/seite"));
}

// When nothing can open the link (no handler, no browser program on the path), the status
// line says so instead of nothing happening.
TEST_F(WindowServices, AnUnopenableLinkIsReportedInTheStatusLine)
{
    // With PATH leading nowhere no program to open the link can be found. The old value is put
    // back before the checks, so a failure does not affect later tests.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    services.openLink("/home/user/.tarn/2.3-x64/Help/Internal/index.html");
    qputenv("PATH", path);
    const QString shown = window.statusBar()->currentMessage();
    EXPECT_TRUE(shown.startsWith("Cannot open /home/user/.tarn/2.3-x64/Help/Internal/index.html")) << shown.toStdString();
}

// Help > Online Manual under a home named in bytes that are no valid text: the desktop is
// asked to open the page under "Help/Internal/" of that very folder, its bytes kept in the
// address; with nothing to open it, the status line says so.
TEST_F(WindowServices, OnlineManualOpensTheHelpPageOfTheUserFolderOrSaysItCannot)
{
    // The command goes from the controller back to the services, so each has to know the other:
    // one through the constructor, the other through the setter.
    SceneController controller(&services, nullptr);
    services.setSceneController(&controller);
    // The bytes FF and FE cannot occur in valid UTF-8, so any step that turns the folder into text
    // and back would alter them.
    controller.applicationManager->userFolder = "/home/\xff\xfe/.tarn/2.3-x64/";
    LinkRecorder recorder;
    QDesktopServices::setUrlHandler("file", &recorder, "open");
    controller.doCommand(120, "", 0, 0, 0);
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(recorder.urls.size(), 1u);
    EXPECT_TRUE(recorder.urls[0].isLocalFile());
    // Compared in encoded form, where the two bytes appear as %FF%FE. Had they been replaced by a
    // substitute character, its encoding would stand here instead.
    EXPECT_EQ(recorder.urls[0].toEncoded(), QByteArray("file:///home/%FF%FE/.tarn/2.3-x64/Help/Internal/index.html"));

    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    controller.doCommand(120, "", 0, 0, 0);
    qputenv("PATH", path);
    EXPECT_TRUE(window.statusBar()->currentMessage().startsWith("Cannot open /home/"))
        << window.statusBar()->currentMessage().toStdString();
    // The status line is text and cannot show the two bytes faithfully, so only the parts before
    // and after them are checked.
    EXPECT_TRUE(window.statusBar()->currentMessage().contains("/.tarn/2.3-x64/Help/Internal/index.html"));
}

// ---- Cursors

TEST_F(WindowServices, CursorsComeFromTheUserFolderOrFallBackToTheArrow)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString cursors = home.path() + "/Preferences/Cursors/";
    ASSERT_TRUE(QDir().mkpath(cursors));
    QImage cut(16, 12, QImage::Format_ARGB32);
    cut.fill(QColor(255, 0, 0, 255));
    // One corner pixel differs from the rest, so a mirrored or shifted picture would not compare
    // equal.
    cut.setPixelColor(0, 0, QColor(0, 0, 255, 255));
    ASSERT_TRUE(cut.save(cursors + "cut.png"));
    {
        // The block closes the file, so that its contents are on disk before the cursors are
        // loaded.
        QFile broken(cursors + "topology.png");
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
    }
    // addline.png and addpoly.png are missing.

    QGLWidget viewport;
    services.setViewport(&viewport);
    // Runs after all the files are in place. The folder is passed with its closing slash, like the
    // user folder elsewhere.
    services.loadCursors(GrowString(QFile::encodeName(home.path() + "/").constData()));

    services.setCursorShape(3);
    QCursor shown = viewport.cursor();
    ASSERT_EQ(shown.shape(), Qt::BitmapCursor);
    // Brought to the format of the source picture, as a pixmap may store its pixels in another
    // one.
    EXPECT_EQ(shown.pixmap().toImage().convertToFormat(QImage::Format_ARGB32), cut);
    // The hot spot is the middle of the 16 by 12 picture.
    EXPECT_EQ(shown.hotSpot(), QPoint(8, 6));

    // Kinds outside the table leave the cursor as it is.
    services.setCursorShape(7);
    EXPECT_EQ(viewport.cursor().shape(), Qt::BitmapCursor);
    services.setCursorShape(-1);
    EXPECT_EQ(viewport.cursor().shape(), Qt::BitmapCursor);

    // Each round goes back to the picture cursor first, so the arrow has to come from the kind
    // under test and not from the round before.
    for (int kind : {1, 2, 4, 0, 5}) {
        services.setCursorShape(3);
        services.setCursorShape(kind);
        EXPECT_EQ(viewport.cursor().shape(), Qt::ArrowCursor) << "kind " << kind;
    }
}

// ---- Title, status, geometry

TEST_F(WindowServices, TitleIsTheProductWithTheTextAfterADash)
{
    const QString product = services.productTitle().toQString();
    EXPECT_TRUE(product.startsWith(QStringLiteral("Tarn "))) << product.toStdString();
    // "Tarn " is five characters long, so something has to follow it.
    EXPECT_GT(product.length(), 5);

    services.setTitle("");
    // An empty text leaves out the dash as well.
    EXPECT_EQ(window.windowTitle(), product);
    services.setTitle("gr\xC3\xB6\xC3\x9F" "e.tnb*");
    EXPECT_EQ(window.windowTitle(), product + QString::fromUtf8(" - gr\xC3\xB6\xC3\x9F" "e.tnb*"));
}

TEST_F(WindowServices, StatusMessagesStayAndGeometryIsTheMainWindows)
{
    services.showStatusMessage("Loading sc\xC3\xA8ne.tnb, please wait...");
    EXPECT_EQ(window.statusBar()->currentMessage(), QString::fromUtf8("Loading sc\xC3\xA8ne.tnb, please wait..."));
    // A line too long for the window can still be read whole by pointing at the status bar.
    const QString longLine = QString("Could not set up the user folder ") + QString(400, 'x');
    services.showStatusMessage(GrowString(longLine.toUtf8().constData()));
    EXPECT_EQ(window.statusBar()->currentMessage(), longLine);
    EXPECT_EQ(window.statusBar()->toolTip(), longLine);

    services.setWindowGeometry(30, 40, 700, 500, false);
    int w = 0, h = 0, x = -1, y = -1;
    services.windowSize(&w, &h);
    EXPECT_EQ(w, 700);
    EXPECT_EQ(h, 500);
    services.windowPosition(&x, &y);
    // The position is compared with the window's own and not with 30, 40, because a window system
    // may place the window elsewhere.
    EXPECT_EQ(QPoint(x, y), window.pos());
    EXPECT_FALSE(services.isMaximized());
    EXPECT_FALSE(services.isMinimized());

    int sw = 0, sh = 0;
    services.screenSize(&sw, &sh);
    EXPECT_GT(sw, 0);
    EXPECT_GT(sh, 0);
}

TEST_F(WindowServices, WaitCursorIsPushedAndPopped)
{
    // Override cursors form a stack shared by the application. Null after the end call shows that
    // just as much was popped as was pushed.
    services.beginWaitCursor();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    services.endWaitCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(WindowServices, ServicesWithoutViewportOrMenuDoNothing)
{
    const float white[3] = {1, 1, 1};
    // The fixture sets no viewport, controller or custom files menu, so each of these calls meets
    // a null and must return without effect.
    services.redrawNow();
    services.swapBuffers();
    services.setCursorShape(1);
    services.drawViewportText(1, 1, "x", white);
    EXPECT_TRUE(services.customFileName(200000).isEmpty());
    EXPECT_FALSE(services.sendCommand(10, "", 0, 0, 0));
}

TEST_F(WindowServices, CustomFileNamesComeFromTheCustomPrimitivesMenu)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The names are created out of order and one has an extension the menu does not list, which
    // tests both the sorting and the selection.
    for (const char* name : {"b.tnb", "a.obj", "notes.txt"}) {
        QFile file(folder.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    qnCustomFilesMenu menu(100145, QFile::encodeName(folder.path()).constData(), 200000, &window);
    services.setCustomFilesMenu(&menu);
    // Sorted and numbered from 200000, a.obj is 200000 and b.tnb is 200001. notes.txt gets no
    // number, so 200002 is past the end and gives an empty name.
    const std::string base = std::string(QFile::encodeName(folder.path()).constData()) + "/";
    EXPECT_EQ(bytesOf(services.customFileName(200000)), base + "a.obj");
    EXPECT_EQ(bytesOf(services.customFileName(200001)), base + "b.tnb");
    EXPECT_TRUE(services.customFileName(200002).isEmpty());
}

namespace {
// A viewport that counts its draws.
class CountingViewport : public QGLWidget {
public:
    int draws = 0;

protected:
    void paintGL() override { draws++; }
};

// windowHandle() is null until the widget has a native window, so it is tested before it is asked
// about exposure.
bool waitForExposure(QWidget& widget)
{
    return waitUntil([&] { return widget.windowHandle() && widget.windowHandle()->isExposed(); });
}
} // namespace

TEST_F(WindowServices, RedrawNowDrawsTheShownViewportAtOnce)
{
    CountingViewport viewport;
    services.setViewport(&viewport);
    services.redrawNow();
    EXPECT_EQ(viewport.draws, 0); // not shown yet

    viewport.resize(100, 80);
    viewport.show();
    ASSERT_TRUE(waitForExposure(viewport));
    // Lets pending paints run first, as a late one would disturb the count taken next.
    QApplication::processEvents();
    const int before = viewport.draws;
    services.redrawNow();
    // No events are processed after the call, so the one extra draw must have happened inside
    // redrawNow.
    EXPECT_EQ(viewport.draws, before + 1);
}

TEST_F(WindowServices, MaximisedGeometryShowsTheWindowMaximised)
{
    services.setWindowGeometry(10, 20, 500, 400, true);
    EXPECT_TRUE(services.isMaximized());
    // The test does not call show(), so the window must have been shown by setWindowGeometry.
    EXPECT_TRUE(window.isVisible());
}

TEST_F(WindowServices, SendCommandRunsTheControllersCommand)
{
    SceneController controller(&services, nullptr);
    services.setSceneController(&controller);
    std::vector<std::string> log;
    RecordingTool tool("T", &log);
    tool.persistent = true;
    // The stack holds a pointer to a local tool that is destroyed before the controller, so it is
    // cleared at the end of the test.
    controller.toolManager->toolStack.append(&tool);

    // 221 is only remembered for Repeat by the dispatcher: it changes nothing else.
    const bool sent = services.sendCommand(221, "", 1, 3, 4);
    // Checked before the next line runs the same command a second time and adds to the log.
    EXPECT_EQ(RecordingTool::entriesOf(log, "handleCommand"), std::vector<std::string>({"T:handleCommand(221,1)"}));
    // Only asks that the services pass on the controller's answer, whichever it is.
    EXPECT_EQ(sent, controller.doCommand(221, "", 1, 3, 4) != 0);
    controller.toolManager->toolStack.clear();
}

// ---- Viewport text

TEST_F(WindowServices, ViewportTextIsDrawnAtTheBottomUpPixelInItsColour)
{
    const int width = 200, height = 100;
    QGLWidget viewport;
    viewport.resize(width, height);
    viewport.show();
    ASSERT_TRUE(waitForExposure(viewport));
    services.setViewport(&viewport);

    viewport.makeCurrent();
    // The text is drawn to and read from the back buffer with no swap in between, since a swap may
    // leave the back buffer's contents undefined.
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel with y growing upwards, the same direction as the position given to
    // drawViewportText.
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    const float red[3] = {1, 0, 0};
    services.drawViewportText(40, 30, "MMMM", red);
    // The drawing call may have left another context current, and the read has to come from this
    // one.
    viewport.makeCurrent();
    const std::vector<unsigned char> pixels = readRgbaPixels(width, height);

    // The box in the loop leaves about two pixels of room left of and below the start at 40, 30.
    // Text placed from the top instead would stand near y = 70 and count as outside.
    int inside = 0, outside = 0, notRed = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // Rows follow each other from the bottom up with four bytes per pixel, so pixel 40, 30
            // starts at (30 * 200 + 40) * 4 = 24160.
            const unsigned char* p = &pixels[size_t(y * width + x) * 4];
            // Skips the black background and the faint edges of smoothed letters.
            if (p[0] < 128)
                continue;
            if (p[1] > 64 || p[2] > 64)
                notRed++;
            // The text stands on its baseline at y = 30, from x = 40 rightwards.
            if (x >= 38 && x <= 110 && y >= 28 && y <= 45)
                inside++;
            else
                outside++;
        }
    // Makes sure that text was drawn at all, as an empty picture would pass the two checks below.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(notRed, 0);
}

#include "qtTarnApplicationWindow_guitest.moc"

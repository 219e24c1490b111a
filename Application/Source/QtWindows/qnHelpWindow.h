#pragma once
// A tool window around a text browser, made twice by the main window: the context help,
// which shows the command under the pointer in a menu, and the tutorials, a small browser
// over the local help pages of the user folder with back, forward and home buttons.
// Links are followed only to regular files of at most 16 MB inside the user folder's
// "Help/": a web address, a folder or anything outside leaves the page shown.

#include "Base/GrowString.h"
#include "QtWindows/qnWindow.h"

#include <QUrl>

class QTextBrowser;
struct SceneManagers;

class qnHelpWindow : public qnWindow {
    Q_OBJECT
public:
    qnHelpWindow(QWidget* parent, GrowString title, SceneManagers* managers, int showNavigation, GrowString startPage);
    ~qnHelpWindow() override;

    void showWindow() override;
    void windowHidden() override;
    // The links take the interface's base text colour, and the page is shown again.
    void refresh() override;
    QSize sizeHint() const override;

    // Opens the page through its folder; a web address or an empty path does nothing.
    void goToPage(GrowString path);
    // Makes the path the start page and opens it.
    void openPage(GrowString path);
    // The command's name in bold and its description, while the window is open and built;
    // ids outside 0-305 and the command already shown change nothing.
    void showCommandHelp(int comID);
    // A command ran: its help is shown, and remembered while the window is closed, so that
    // the window opens on it (the tool being worked with) rather than blank.
    void noteCommandUsed(int comID);

    static constexpr qint64 largestPage = 16 * 1024 * 1024;

    bool isBuilt() const { return built; }
    QTextBrowser* textBrowser() const { return browser; }
    int shownCommand() const { return lastCommandId; }
    GrowString currentFileName() const { return currentFile; }

public slots:
    void sourceChangedSlot(const QUrl& link);
    void anchorClickedSlot(const QUrl& link);

private:
    void buildContents();
    // The command's name in bold over its description.
    void writeCommandHelp(int comID);
    // The local file a clicked link leads to, when it may be shown; empty otherwise.
    QString allowedTarget(const QUrl& link) const;

    bool built = false;
    QTextBrowser* browser = nullptr;
    int lastCommandId = -1;
    // The last command run, open or not; -1 before any.
    int usedCommand = -1;
    static constexpr int contextHelpCommand = 126;
    SceneManagers* managers;
    GrowString startPage;
    GrowString currentFile;
    bool showNavigation;
    // The folder of the page opened by goToPage, which relative links start from.
    QString pageFolder;
};

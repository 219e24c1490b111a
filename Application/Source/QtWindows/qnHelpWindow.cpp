/*
 * Shows either local help pages or the description of one command in a text browser that is built
 * at the first opening. Pages come in through goToPage or a clicked link, which anchorClickedSlot
 * passes through allowedTarget before anything is loaded. Command texts come in through
 * noteCommandUsed and showCommandHelp and are written as HTML without a source, so an empty
 * browser source tells the two kinds of content apart. startPage and usedCommand are kept while
 * the window is closed or not yet built, and showWindow picks them up.
 */
#include "QtWindows/qnHelpWindow.h"

#include "Base/CommandNames.h"
#include "Base/TarnColors.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "QtWindows/qnComIDButton.h"
#include "QtWindows/qnRowsLayout.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QTextBrowser>

namespace {

bool isWebAddress(const QString& text)
{
    return text.startsWith(QLatin1String("www"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("http"), Qt::CaseInsensitive);
}

} // namespace

qnHelpWindow::qnHelpWindow(QWidget* parent, GrowString title, SceneManagers* sceneManagers, int navigation,
                           GrowString page)
    : qnWindow(parent, title), managers(sceneManagers), startPage(page), showNavigation(navigation != 0)
{
    setMinimumHeight(10);
}

qnHelpWindow::~qnHelpWindow() = default;

QSize qnHelpWindow::sizeHint() const { return QSize(188, 180); }

void qnHelpWindow::buildContents()
{
    qnRowsLayout* rows = createRowsLayout(false);
    rows->setMode(qnRowsLayout::GridMode);
    rows->setSpacing(0);
    rows->setContentsMargins(1, 1, 1, 1);
    QWidget* body = new QWidget(this);
    QGridLayout* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    rows->addRow(body);
    browser = new QTextBrowser(body);
    connect(browser, &QTextBrowser::sourceChanged, this, &qnHelpWindow::sourceChangedSlot);
    connect(browser, &QTextBrowser::anchorClicked, this, &qnHelpWindow::anchorClickedSlot);
    if (showNavigation) {
        QWidget* navigation = new QWidget(body);
        QGridLayout* buttons = new QGridLayout(navigation);
        buttons->setContentsMargins(2, 2, 2, 2);
        qnComIDButton* back = new qnComIDButton("<", navigation, -1);
        qnComIDButton* forward = new qnComIDButton(">", navigation, -1);
        qnComIDButton* home = new qnComIDButton("Home", navigation, -1);
        back->setFixedWidth(20);
        forward->setFixedWidth(20);
        home->setFixedWidth(40);
        buttons->addWidget(back, 0, 0);
        buttons->addWidget(forward, 0, 1);
        buttons->addWidget(home, 0, 2);
        // Back, forward and home walk the browser's own history, which each setSource call
        // extends; they do not pass through anchorClickedSlot.
        connect(back, &QPushButton::released, browser, &QTextBrowser::backward);
        connect(forward, &QPushButton::released, browser, &QTextBrowser::forward);
        connect(home, &QPushButton::released, browser, &QTextBrowser::home);
        grid->addWidget(navigation, 0, 1);
    }
    grid->addWidget(browser, 1, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 0);
    grid->setColumnStretch(2, 1);
    built = true;
    // Every click comes to anchorClickedSlot, which decides what may be shown.
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
}

void qnHelpWindow::showWindow()
{
    if (!built)
        buildContents();
    // Comes before the page is loaded: a document's default style sheet affects only HTML set
    // after it, so a page loaded first would miss the link colour.
    refresh();
    goToPage(startPage);
    // The context help has no page: it opens on the command last used (the tool being
    // worked with) rather than blank, or on its own description before any.
    if (!showNavigation && startPage.isEmpty() && browser->source().isEmpty()) {
        const int shown = usedCommand >= 0 ? usedCommand : contextHelpCommand;
        writeCommandHelp(shown);
        // Recorded so that refresh can write the same text again and showCommandHelp can skip a
        // repeat.
        lastCommandId = shown;
    }
}

void qnHelpWindow::windowHidden() {}

void qnHelpWindow::refresh()
{
    qnWindow::refresh();
    if (!built)
        return;
    // The three bytes become a style sheet colour: 255, 128, 0 gives "#ff8000".
    const unsigned char* c = TarnColors::baseTextUI;
    const QString colour = QColor(c[0], c[1], c[2]).name();
    browser->document()->setDefaultStyleSheet(
        QStringLiteral("a { text-decoration: underline; color: %1 }").arg(colour));
    // A reload without a page would empty the browser: the context help writes its text
    // again instead, so it stays on screen.
    if (!browser->source().isEmpty())
        browser->reload();
    else if (lastCommandId >= 0)
        writeCommandHelp(lastCommandId);
}

// Does not check the id itself. The callers keep it in range: showCommandHelp and noteCommandUsed
// accept only 0 to 305, and showWindow falls back to contextHelpCommand.
void qnHelpWindow::writeCommandHelp(int comID)
{
    browser->setHtml(QStringLiteral("<b>") + QString::fromUtf8(commandName(comID)) + QStringLiteral("</b><br>") +
                     QString::fromUtf8(commandDescription(comID)));
}

// Before the window is built this does nothing; openPage has stored the path by then, so
// showWindow opens it later.
void qnHelpWindow::goToPage(GrowString path)
{
    if (!built || path.isEmpty())
        return;
    const QString text = path.toQString();
    if (isWebAddress(text))
        return;
    const GrowString folder = path.directoryPart();
    const GrowString file = path.fileNamePart();
    pageFolder = folder.toQString();
    browser->setSearchPaths(QStringList(pageFolder));
    // The source is the bare file name, found through the search path set above. It is therefore
    // not absolute, which is why allowedTarget falls back to pageFolder for links on this page.
    browser->setSource(QUrl::fromLocalFile(file.toQString()));
    currentFile = file;
}

void qnHelpWindow::openPage(GrowString path)
{
    startPage = path;
    goToPage(startPage);
}

QString qnHelpWindow::allowedTarget(const QUrl& link) const
{
    const QString scheme = link.scheme().toLower();
    // A link starting with "www" carries no scheme, so the scheme test alone would let it through
    // as a relative path.
    if (!(scheme.isEmpty() || scheme == QLatin1String("file")) || isWebAddress(link.toString()))
        return QString();
    const QString linkPath = scheme.isEmpty() ? link.path() : link.toLocalFile();
    // Relative links start from the shown page's folder: its own when it was reached by
    // a link, the start page's otherwise.
    QString base = pageFolder;
    const QUrl shown = browser->source();
    if (shown.isLocalFile() && QFileInfo(shown.toLocalFile()).isAbsolute())
        base = QFileInfo(shown.toLocalFile()).absolutePath();
    const QFileInfo target(QDir(base).absoluteFilePath(linkPath));
    if (!target.isFile() || target.size() > largestPage)
        return QString();
    const GrowString userFolder =
        managers && managers->applicationManager ? managers->applicationManager->userFolder : GrowString();
    // Both paths are made canonical, which resolves ".." and symbolic links, so the comparison is
    // between real locations. A path that does not exist comes back empty and is refused.
    const QString helpRoot = QFileInfo((userFolder + "Help").toQString()).canonicalFilePath();
    const QString real = target.canonicalFilePath();
    // The slash keeps out neighbours with the same beginning: "/u/Help2/a.html" starts with
    // "/u/Help" but not with "/u/Help/".
    if (helpRoot.isEmpty() || real.isEmpty() || !real.startsWith(helpRoot + '/'))
        return QString();
    return real;
}

void qnHelpWindow::sourceChangedSlot(const QUrl&) {}

void qnHelpWindow::anchorClickedSlot(const QUrl& link)
{
    if (!built)
        return;
    // A jump inside the shown page.
    if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
        // A link such as "#tools" has a fragment and no path; the browser resolves it against the
        // current source, so no file check is needed.
        browser->setSource(link);
        return;
    }
    const QString target = allowedTarget(link);
    if (target.isEmpty())
        return;
    QUrl page = QUrl::fromLocalFile(target);
    // allowedTarget returns only a file path, so the place inside the page has to be added back.
    if (link.hasFragment())
        page.setFragment(link.fragment());
    browser->setSource(page);
}

// The command is stored even when showCommandHelp then ignores it because the window is closed.
// The window's own command is not stored but is still passed on.
void qnHelpWindow::noteCommandUsed(int comID)
{
    // Opening this window is no command to explain when it opens.
    if (comID >= 0 && comID <= 305 && comID != contextHelpCommand)
        usedCommand = comID;
    showCommandHelp(comID);
}

void qnHelpWindow::showCommandHelp(int comID)
{
    // The built test guards the browser pointer, which is null until the first opening. Skipping
    // the command already shown avoids setting the same HTML again as the pointer moves.
    if (!built || !isOpen() || comID < 0 || comID > 305 || comID == lastCommandId)
        return;
    writeCommandHelp(comID);
    lastCommandId = comID;
}

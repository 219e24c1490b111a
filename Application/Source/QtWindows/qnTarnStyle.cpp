/*
 * Paints dock title bars, separators, frames, line edits, tool bars and scroll bars in the
 * application's own look and leaves the rest to Qt's Fusion style. The overrides pick out the
 * cases they treat and pass others to QProxyStyle, which forwards them to the base style set in
 * the constructor. Title bars take their colours from TarnColors at each paint, while the other
 * elements use the palette in the style option. The icons instead depend on two static colour
 * lines, so updateXpmColors has to run after a colour change and before new pixmaps are requested.
 */
#include "QtWindows/qnTarnStyle.h"

#include "Base/TarnColors.h"

#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>

#include <cstdio>

// An XPM colour entry that defines the character "#". The icon arrays hold pointers to these
// buffers, so rewriting the text recolours later pixmaps without touching the arrays. Being
// static, the buffers are shared by all instances of the style.
char qnTarnStyle::dock_window_xpm_color[64] = "# c #FFFFFF";
char qnTarnStyle::button_text_xpm_color[64] = "# c #FFFFFF";

// 9 x 9, two colours: "." transparent, "#" the colour of the shared colour line.
const char* qnTarnStyle::dock_window_close_xpm[12] = {
    "9 9 2 1", dock_window_xpm_color, ". c None",
    ".........",
    ".#.....#.",
    "..#...#..",
    "...#.#...",
    "....#....",
    "...#.#...",
    "..#...#..",
    ".#.....#.",
    ".........",
};

// Twelve strings: the header, two colour lines and nine pixel rows. The header "9 9 2 1" gives
// width, height, number of colours and characters per pixel, so a change of size or colours must
// alter the header and the array length together.
const char* qnTarnStyle::dock_window_square_xpm[12] = {
    "9 9 2 1", dock_window_xpm_color, ". c None",
    ".........",
    ".#######.",
    ".#######.",
    ".#.....#.",
    ".#.....#.",
    ".#.....#.",
    ".#.....#.",
    ".#######.",
    ".........",
};

// Uses the button text line, so it follows baseTextUI and not the title colour.
const char* qnTarnStyle::up_button_xpm[12] = {
    "9 9 2 1", button_text_xpm_color, ". c None",
    ".........",
    ".........",
    "....#....",
    "...#.#...",
    "..#...#..",
    ".#.....#.",
    ".........",
    ".........",
    ".........",
};

const char* qnTarnStyle::down_button_xpm[12] = {
    "9 9 2 1", button_text_xpm_color, ". c None",
    ".........",
    ".........",
    ".........",
    ".#.....#.",
    "..#...#..",
    "...#.#...",
    "....#....",
    ".........",
    ".........",
};

namespace {

// A metric listed in the table gets its value whatever the option or widget; pixelMetric asks the
// base style for the others.
struct MetricValue {
    QStyle::PixelMetric metric;
    int value;
};

// Two of these metrics have deprecated names; they are still answered for whatever asks.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
const MetricValue fixedMetrics[] = {
    {QStyle::PM_ScrollBarExtent, 14},
    {QStyle::PM_DockWidgetSeparatorExtent, 4},
    {QStyle::PM_DockWidgetHandleExtent, 4},
    {QStyle::PM_DockWidgetTitleMargin, 4},
    {QStyle::PM_MenuBarPanelWidth, 1},
    {QStyle::PM_DefaultLayoutSpacing, 1},
    {QStyle::PM_DialogButtonsButtonHeight, 17},
    {QStyle::PM_DefaultTopLevelMargin, 0},
};
QT_WARNING_POP

QColor uiColor(const unsigned char rgba[4])
{
    return QColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void writeColorLine(char* line, const unsigned char rgba[4])
{
    // The limit must match the size of the colour line buffers; snprintf cuts longer text there
    // and still ends it with a null.
    std::snprintf(line, 64, "# c #%s", rgbToHexString(rgba).cStr());
}

} // namespace

// Shortens a title from the middle outwards, so its start and end stay readable. With one unit per
// character and 10 available, "Perspective" splits into "Persp" and "ctive", then shrinks on
// alternate sides until "Per...ive" fits in 9. The width function is passed in, so the result
// depends on no particular font.
QString elidedDockTitle(const QString& title, int available, const std::function<int(const QString&)>& textWidth)
{
    if (textWidth(title) <= available)
        return title;
    int half = title.length() / 2;
    QString left = title.left(half);
    QString right = title.mid(half + 1); // the middle character goes
    const QString dots = QStringLiteral("...");
    // One unit stricter than the test for the full title, so a shortened text keeps a small
    // margin.
    auto fits = [&](const QString& text) { return textWidth(text) <= available - 1; };
    for (;;) {
        // With nothing left on one side the full title is returned, although it is too wide. Each
        // round takes a character from both halves, so the loop ends.
        if (left.isEmpty() || right.isEmpty())
            return title;
        left.chop(1);
        if (fits(left + dots + right))
            return left + dots + right;
        right.remove(0, 1);
        if (fits(left + dots + right))
            return left + dots + right;
    }
}

// The cast selects the QStyle constructor over the one that takes a style name.
qnTarnStyle::qnTarnStyle()
    : QProxyStyle(static_cast<QStyle*>(nullptr))
{
    // The proxy takes ownership of the base style, so it is not deleted here.
    setBaseStyle(QStyleFactory::create("fusion"));
}

qnTarnStyle::~qnTarnStyle() = default;

// Pixmaps made earlier keep their old colour; whoever holds one has to request it again.
void qnTarnStyle::updateXpmColors()
{
    writeColorLine(dock_window_xpm_color, TarnColors::titleTextUI);
    writeColorLine(button_text_xpm_color, TarnColors::baseTextUI);
}

void qnTarnStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    const QRect& rect = option->rect;
    switch (element) {
    case PE_IndicatorDockWidgetResizeHandle:
        painter->setPen(option->palette.color(QPalette::Shadow));
        // The line stops 40 pixels short of both ends: a horizontal handle 200 wide starting at 0
        // gets a line from 40 to 159.
        if (option->state & State_Horizontal)
            painter->drawLine(rect.left() + 40, rect.bottom() - 2, rect.right() - 40, rect.bottom() - 2);
        else
            painter->drawLine(rect.left() + 1, rect.top() + 40, rect.left() + 1, rect.bottom() - 40);
        return;
    // QRect::right is left + width - 1, hence 12 for a width of 13. Buttons of other widths get
    // the base style's panel.
    case PE_PanelButtonTool:
        // The dock title-bar buttons are 13 pixels wide: they show their images only.
        if (rect.right() - rect.left() == 12)
            return;
        break;
    case PE_Frame: {
        // Frames are opt-in by object name; other widgets get none, not even the base style's.
        if (!widget || widget->objectName() != QLatin1String("Draw Border"))
            return;
        QRect r = rect.adjusted(1, 1, -1, -1);
        painter->fillRect(r, option->palette.brush(QPalette::Midlight));
        QColor corner = option->palette.color(QPalette::Window);
        // Painting the four corner pixels in the window colour makes the filled frame look
        // slightly rounded.
        for (QPoint p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
            painter->fillRect(QRect(p, QSize(1, 1)), corner);
        return;
    }
    case PE_FrameLineEdit: {
        QRect r = rect.adjusted(1, 1, -1, -1);
        const QLineEdit* edit = qobject_cast<const QLineEdit*>(widget);
        // A widget that is null or not a QLineEdit is filled like an editable one.
        QPalette::ColorRole fill = (edit && edit->isReadOnly()) ? QPalette::Dark : QPalette::Midlight;
        painter->fillRect(r, option->palette.brush(fill));
        painter->setPen(option->palette.color(QPalette::Shadow));
        painter->setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than the rectangle's width and height, so the
        // rectangle is made one smaller to keep the right and bottom lines inside.
        painter->drawRect(QRect(rect.topLeft(), QPoint(rect.right() - 1, rect.bottom() - 1)));
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void qnTarnStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    if (element == CE_DockWidgetTitle) {
        const QStyleOptionDockWidget* dockOption = qstyleoption_cast<const QStyleOptionDockWidget*>(option);
        if (!dockOption || dockOption->version < 2)
            return;
        const QRect& bar = option->rect;
        // Keeps 4 pixels free on the left and 28 on the right, so a bar 200 wide leaves 168 for
        // the text. visualRect mirrors this for right-to-left layouts.
        QRect titleRect = visualRect(option->direction, bar, bar.adjusted(4, 0, -28, 0));
        // Two overlapping fills leave the corner pixels: a bar with cut corners.
        QColor barColor = uiColor(TarnColors::titleBarUI);
        // Both corner points belong to the rectangle. For a bar covering 0-99 by 0-19, this fill
        // takes x 1-98 and y 1-17, and the next takes x 2-97 and y 0-18.
        painter->fillRect(QRect(QPoint(bar.left() + 1, bar.top() + 1), QPoint(bar.right() - 1, bar.bottom() - 2)), barColor);
        painter->fillRect(QRect(QPoint(bar.left() + 2, bar.top()), QPoint(bar.right() - 2, bar.bottom() - 1)), barColor);
        const QFontMetrics& metrics = option->fontMetrics;
        QString text = elidedDockTitle(dockOption->title, titleRect.width(),
                                       [&](const QString& t) { return metrics.horizontalAdvance(t); });
        painter->setPen(uiColor(TarnColors::titleTextUI));
        // TextDontClip lets a title that could not be shortened run past its rectangle instead of
        // being cut.
        painter->drawText(titleRect, Qt::AlignCenter | Qt::TextDontClip, text);
        return;
    }
    if (element == CE_ToolBar) {
        const QStyleOptionToolBar* barOption = qstyleoption_cast<const QStyleOptionToolBar*>(option);
        if (!barOption || barOption->version < 1)
            return;
        const QRect& r = option->rect;
        // This line is all a tool bar gets; the base style's background and border are not drawn.
        painter->fillRect(QRect(QPoint(r.left() + 40, r.bottom() - 1), QPoint(r.right() - 40, r.bottom() - 1)),
                          option->palette.brush(QPalette::Shadow));
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QRect qnTarnStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    return QProxyStyle::subElementRect(element, option, widget);
}

void qnTarnStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const
{
    if (control == CC_ScrollBar) {
        if (const QStyleOptionSlider* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            // Scroll bars in the window colour; a copy, the caller's option stays as it was.
            QStyleOptionSlider flat(*slider);
            // Set for all three groups, so the bar keeps this look when its window is inactive or
            // the widget is disabled. lighter(120) makes a colour 20 percent brighter.
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                QColor window = flat.palette.color(group, QPalette::Window);
                flat.palette.setColor(group, QPalette::Button, window.lighter(120));
                flat.palette.setColor(group, QPalette::Midlight, window);
                flat.palette.setColor(group, QPalette::Base, window.lighter(120));
            }
            QProxyStyle::drawComplexControl(control, &flat, painter, widget);
            return;
        }
    }
    // Also reached by a scroll bar whose option is not a slider option, which is then drawn with
    // its palette unchanged.
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

int qnTarnStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    for (const MetricValue& fixed : fixedMetrics)
        if (fixed.metric == metric)
            return fixed.value;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize qnTarnStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                    const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    // One pixel less than the base style asks for, so an item of 22 becomes 21.
    if (type == CT_MenuItem)
        result.setHeight(result.height() - 1);
    return result;
}

int qnTarnStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const
{
    if (hint == SH_Menu_SubMenuPopupDelay)
        return 96;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

// The two names for the square icon share one image; pixmaps not handled here come from the base
// style and ignore the colour lines.
QPixmap qnTarnStyle::standardPixmap(StandardPixmap pixmap, const QStyleOption* option, const QWidget* widget) const
{
    // Made at each request, so they carry the colour line current now.
    if (pixmap == SP_TitleBarCloseButton)
        return QPixmap(dock_window_close_xpm);
    if (pixmap == SP_TitleBarNormalButton || pixmap == SP_TitleBarUnshadeButton)
        return QPixmap(dock_window_square_xpm);
    return QProxyStyle::standardPixmap(pixmap, option, widget);
}

#pragma once
// The application style: fusion, except for a few elements drawn flat in the interface
// colours (dock title bars with small close and float images, the toolbar and dock
// separators as one shadow line, line-edit frames, bordered panels, scroll bars), a few
// fixed pixel metrics and a shorter submenu delay.

#include <QProxyStyle>
#include <QString>

#include <functional>

class qnTarnStyle : public QProxyStyle {
    Q_OBJECT
public:
    qnTarnStyle();
    ~qnTarnStyle() override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QPixmap standardPixmap(StandardPixmap pixmap, const QStyleOption* option = nullptr,
                           const QWidget* widget = nullptr) const override;

    // Rewrites the colour lines from titleTextUI and baseTextUI; images made afterwards
    // carry the new colours.
    static void updateXpmColors();

    static char dock_window_xpm_color[64];
    static char button_text_xpm_color[64];
    static const char* dock_window_close_xpm[12];
    static const char* dock_window_square_xpm[12];
    static const char* up_button_xpm[12];
    static const char* down_button_xpm[12];
};

// A dock title that fits `available` pixels: characters drop alternately from the end of
// its first half and the start of its second half, with "..." between; the full title when
// it fits as it is or when no shortened form fits. `textWidth` measures a text.
QString elidedDockTitle(const QString& title, int available, const std::function<int(const QString&)>& textWidth);

#pragma once
// The fourteen colours of the interface palette, all derived from the seven base colours
// that the user picks in the colour settings. Each is four bytes r, g, b, a; the
// derivation sets r, g and b and leaves alpha alone.

#include "Base/GrowString.h"

class TarnColors {
public:
    static unsigned char windowUI[4];
    static unsigned char windowTextUI[4];
    static unsigned char buttonUI[4];
    static unsigned char buttonTextUI[4];
    static unsigned char baseUI[4];
    static unsigned char altBaseUI[4];
    static unsigned char baseTextUI[4];
    static unsigned char highlightedUI[4];
    static unsigned char lightUI[4];
    static unsigned char midLightUI[4];
    static unsigned char midDarkUI[4];
    static unsigned char darkUI[4];
    static unsigned char titleBarUI[4];
    static unsigned char titleTextUI[4];

    // Each argument is three bytes r, g, b. Note the order: dark comes before light.
    static void deriveFromBaseColors(const unsigned char window[3], const unsigned char dark[3],
                                     const unsigned char light[3], const unsigned char text[3],
                                     const unsigned char highlight[3], const unsigned char titleBar[3],
                                     const unsigned char titleText[3]);

    // The same from the colour settings: each argument four floats r, g, b, a from 0 to 1
    // (alpha unread), in the settings' order, light before dark. Channels become bytes by
    // multiplying by 255 and truncating.
    static void deriveFromSettingColors(const float window[4], const float light[4], const float dark[4],
                                        const float text[4], const float highlight[4],
                                        const float titleBar[4], const float titleText[4]);

    // One channel from 0 to 1 as a byte: times 255, truncated. A value read from a settings
    // file may be anything, so values outside 0 .. 1 are clamped and NaN gives 0.
    static unsigned char channelToByte(float channel);
};

// r * 65536 + g * 256 + b: the 0xRRGGBB form that Qt's colour constructor takes.
int rgbToInt(const unsigned char rgb[3]);
int rgbToInt(unsigned char r, unsigned char g, unsigned char b);

// Six uppercase hexadecimal digits RRGGBB, as XPM colour lines take them.
GrowString rgbToHexString(const unsigned char rgb[3]);
GrowString rgbToHexString(unsigned char r, unsigned char g, unsigned char b);

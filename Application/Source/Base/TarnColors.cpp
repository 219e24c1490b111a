/*
 * Turns seven base colours into the shared interface palette by copying some and mixing others.
 * Float settings enter through deriveFromSettingColors, which converts them to bytes and passes
 * them on to deriveFromBaseColors, where the palette is written. The palette is static, and the
 * initial values below stand until the first derivation. The functions at the end do not touch it:
 * they turn a given colour into an integer or hexadecimal text.
 */
#include "Base/TarnColors.h"


unsigned char TarnColors::windowUI[4] = {255, 255, 255, 255};
unsigned char TarnColors::windowTextUI[4] = {255, 255, 255, 255};
unsigned char TarnColors::buttonUI[4] = {255, 255, 255, 255};
unsigned char TarnColors::buttonTextUI[4] = {255, 255, 255, 255};
unsigned char TarnColors::baseUI[4] = {255, 255, 255, 255};
unsigned char TarnColors::altBaseUI[4] = {255, 255, 255, 255};
unsigned char TarnColors::baseTextUI[4] = {255, 255, 255, 255};
unsigned char TarnColors::highlightedUI[4] = {255, 255, 255, 255};
unsigned char TarnColors::lightUI[4] = {255, 255, 255, 255};
unsigned char TarnColors::midLightUI[4] = {255, 255, 255, 255};
unsigned char TarnColors::midDarkUI[4] = {255, 255, 255, 255};
unsigned char TarnColors::darkUI[4] = {255, 255, 255, 255};
unsigned char TarnColors::titleBarUI[4] = {0, 0, 200, 255};
unsigned char TarnColors::titleTextUI[4] = {200, 0, 0, 255};

namespace {

void copyRgb(unsigned char* to, const unsigned char* from)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

// a * wa + b * wb per channel in double, truncated to a byte.
void blendRgb(unsigned char* to, const unsigned char* a, double wa, const unsigned char* b, double wb)
{
    // The callers' weights add up to 1, so the sum stays within a byte. Halves of 200 and 101 give
    // 150.5, stored as 150.
    for (int c = 0; c < 3; c++)
        to[c] = (unsigned char)(a[c] * wa + b[c] * wb);
}

} // namespace

void TarnColors::deriveFromBaseColors(const unsigned char window[3], const unsigned char dark[3],
                                      const unsigned char light[3], const unsigned char text[3],
                                      const unsigned char highlight[3], const unsigned char titleBar[3],
                                      const unsigned char titleText[3])
{
    copyRgb(windowUI, window);
    copyRgb(windowTextUI, text);
    copyRgb(highlightedUI, highlight);
    copyRgb(titleBarUI, titleBar);
    copyRgb(titleTextUI, titleText);
    blendRgb(baseUI, window, 0.5, light, 0.5);
    // Mixes in the baseUI computed just above, so the order of these two lines matters. With
    // window 200, light 100 and dark 50, baseUI is 150 and altBaseUI is 120 + 10 = 130.
    blendRgb(altBaseUI, baseUI, 0.8, dark, 0.2);
    copyRgb(baseTextUI, text);
    copyRgb(lightUI, light);
    copyRgb(darkUI, dark);
    // The middle shades stay nearer to their own end than to the window colour: dark 50 and window
    // 201 give 32.5 + 70.35, stored as 102.
    blendRgb(midDarkUI, dark, 0.65, window, 0.35);
    blendRgb(midLightUI, light, 0.65, window, 0.35);
    copyRgb(buttonUI, light);
    copyRgb(buttonTextUI, text);
}

unsigned char TarnColors::channelToByte(float channel)
{
    if (!(channel > 0.0f)) // also NaN
        return 0;
    if (channel >= 1.0f)
        return 255;
    // Truncation means that 0.5 gives 127 and 0.999 gives 254; 255 comes from the branch above.
    return (unsigned char)(channel * 255.0f);
}

void TarnColors::deriveFromSettingColors(const float window[4], const float light[4], const float dark[4],
                                         const float text[4], const float highlight[4],
                                         const float titleBar[4], const float titleText[4])
{
    // Dark and light change places here, from the settings' order to the order
    // deriveFromBaseColors takes. A slip would compile unnoticed, since all seven have the same
    // type.
    const float* in[7] = {window, dark, light, text, highlight, titleBar, titleText};
    unsigned char bytes[7][3];
    for (int i = 0; i < 7; i++)
        for (int c = 0; c < 3; c++)
            bytes[i][c] = channelToByte(in[i][c]);
    deriveFromBaseColors(bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6]);
}

int rgbToInt(unsigned char r, unsigned char g, unsigned char b)
{
    // The bytes are promoted to int before multiplying, so nothing is cut off: 255, 128, 0 gives
    // 16744448, which is 0xFF8000.
    return r * 65536 + g * 256 + b;
}

int rgbToInt(const unsigned char rgb[3])
{
    return rgbToInt(rgb[0], rgb[1], rgb[2]);
}

GrowString rgbToHexString(unsigned char r, unsigned char g, unsigned char b)
{
    static const char digits[] = "0123456789ABCDEF";
    const unsigned char channels[3] = {r, g, b};
    char text[7];
    for (int c = 0; c < 3; c++) {
        // The high four bits come first: 200 is 12 * 16 + 8 and becomes "C8". Small values keep
        // their leading zero, so the text always has six digits.
        text[2 * c] = digits[channels[c] >> 4];
        text[2 * c + 1] = digits[channels[c] & 15];
    }
    text[6] = 0;
    return GrowString(text);
}

GrowString rgbToHexString(const unsigned char rgb[3])
{
    return rgbToHexString(rgb[0], rgb[1], rgb[2]);
}

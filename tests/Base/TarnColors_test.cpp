// Interface colours: the derivation from the seven base colours and the packed forms.
#include "Base/TarnColors.h"

#include <gtest/gtest.h>

namespace {

// Reads three bytes only, so it accepts both the three-byte inputs and the four-byte palette
// entries; alpha needs its own check. `what` names the colour in a failure, since the line
// reported is the one in here.
void expectRgb(const unsigned char* c, int r, int g, int b, const char* what)
{
    EXPECT_EQ(c[0], r) << what;
    EXPECT_EQ(c[1], g) << what;
    EXPECT_EQ(c[2], b) << what;
}

// Window lies midway between dark and light, so the expected blends are easy to work out by hand.
const unsigned char startWindow[3] = {180, 180, 180};
const unsigned char startDark[3] = {160, 160, 160};
const unsigned char startLight[3] = {200, 200, 200};
const unsigned char startText[3] = {0, 0, 0};
// Three different channels, so a swapped channel shows up, which the greys could not reveal.
const unsigned char startHighlight[3] = {200, 120, 40};
const unsigned char startTitleBar[3] = {20, 20, 20};
const unsigned char startTitleText[3] = {200, 200, 200};

} // namespace

// Runs before any derivation in this program (tests run in the order they are defined).
TEST(TarnColors, InitialValuesBeforeStartUp)
{
    // The palette is static state shared by the whole program, so a derivation run earlier would
    // overwrite these values. The two title colours are left out because they do not start white.
    unsigned char* white[] = {TarnColors::windowUI, TarnColors::windowTextUI, TarnColors::buttonUI,
                              TarnColors::buttonTextUI, TarnColors::baseUI, TarnColors::altBaseUI,
                              TarnColors::baseTextUI, TarnColors::highlightedUI, TarnColors::lightUI,
                              TarnColors::midLightUI, TarnColors::midDarkUI, TarnColors::darkUI};
    for (unsigned char* c : white) {
        expectRgb(c, 255, 255, 255, "initial");
        EXPECT_EQ(c[3], 255);
    }
    expectRgb(TarnColors::titleBarUI, 0, 0, 200, "titleBar");
    expectRgb(TarnColors::titleTextUI, 200, 0, 0, "titleText");
    EXPECT_EQ(TarnColors::titleBarUI[3], 255);
}

TEST(TarnColors, StartUpColorsDeriveThePalette)
{
    TarnColors::altBaseUI[3] = 77; // alpha is never touched
    // This byte form takes dark before light. All the arguments have the same type, so swapping
    // two of them still compiles.
    TarnColors::deriveFromBaseColors(startWindow, startDark, startLight, startText, startHighlight,
                                     startTitleBar, startTitleText);
    expectRgb(TarnColors::windowUI, 180, 180, 180, "window");
    expectRgb(TarnColors::windowTextUI, 0, 0, 0, "windowText");
    expectRgb(TarnColors::highlightedUI, 200, 120, 40, "highlighted");
    expectRgb(TarnColors::titleBarUI, 20, 20, 20, "titleBar");
    expectRgb(TarnColors::titleTextUI, 200, 200, 200, "titleText");
    // Halfway between window and light: (180 + 200) / 2 = 190.
    expectRgb(TarnColors::baseUI, 190, 190, 190, "base");
    // Four fifths base and one fifth dark: 0.8 * 190 + 0.2 * 160 = 184.
    expectRgb(TarnColors::altBaseUI, 184, 184, 184, "altBase");
    expectRgb(TarnColors::baseTextUI, 0, 0, 0, "baseText");
    expectRgb(TarnColors::lightUI, 200, 200, 200, "light");
    expectRgb(TarnColors::darkUI, 160, 160, 160, "dark");
    // 35% window and 65% dark: 63 + 104 = 167. The mid light colour uses the same weights with
    // light: 63 + 130 = 193.
    expectRgb(TarnColors::midDarkUI, 167, 167, 167, "midDark");
    expectRgb(TarnColors::midLightUI, 193, 193, 193, "midLight");
    expectRgb(TarnColors::buttonUI, 200, 200, 200, "button");
    expectRgb(TarnColors::buttonTextUI, 0, 0, 0, "buttonText");
    EXPECT_EQ(TarnColors::altBaseUI[3], 77);
}

TEST(TarnColors, BlendsWorkPerChannelAndTruncate)
{
    // Channels differ and give fractional results, so mixed-up channels or rounding to nearest
    // would fail here.
    const unsigned char window[3] = {0, 101, 255};
    const unsigned char dark[3] = {255, 0, 10};
    const unsigned char light[3] = {255, 0, 0};
    TarnColors::deriveFromBaseColors(window, dark, light, startText, startHighlight, startTitleBar,
                                     startTitleText);
    expectRgb(TarnColors::baseUI, 127, 50, 127, "base");          // 127.5, 50.5, 127.5
    // Base is truncated before it is reused: 0.8 * 127 + 0.2 * 255 = 152.6 gives 152, whereas the
    // unrounded 127.5 would give 153.
    expectRgb(TarnColors::altBaseUI, 152, 40, 103, "altBase");    // from the stored base bytes
    expectRgb(TarnColors::midDarkUI, 165, 35, 95, "midDark");     // 165.75, 35.35, 95.75
    expectRgb(TarnColors::midLightUI, 165, 35, 89, "midLight");   // 165.75, 35.35, 89.25
}

TEST(TarnColors, SettingColorsTakeLightBeforeDark)
{
    // The small offset gives about 180.26 after scaling by 255. Without it, a float result just
    // under 180 could truncate to 179.
    const float window[4] = {180 / 255.0f + 0.001f, 180 / 255.0f + 0.001f, 180 / 255.0f + 0.001f, 1};
    const float light[4] = {1.0f, 1.0f, 1.0f, 1};
    const float dark[4] = {0.0f, 0.0f, 0.0f, 1};
    const float text[4] = {0.5f, 0.25f, 0.0f, 1};
    // Settings files may hold anything: out of range clamps, NaN reads as 0.
    const float wild[4] = {-3.0f, 7.0f, __builtin_nanf(""), 1};
    // Here light comes before dark, the reverse of the byte form; the white and black inputs make
    // a mix-up obvious.
    TarnColors::deriveFromSettingColors(window, light, dark, text, wild, wild, wild);
    expectRgb(TarnColors::windowUI, 180, 180, 180, "window");
    expectRgb(TarnColors::lightUI, 255, 255, 255, "light");
    expectRgb(TarnColors::darkUI, 0, 0, 0, "dark");
    // Scaling truncates as well: 0.5 * 255 = 127.5 becomes 127, and 0.25 * 255 = 63.75 becomes 63.
    expectRgb(TarnColors::windowTextUI, 127, 63, 0, "text");
    // -3 clamps to 0 and 7 to 255. NaN needs its own rule because it fails every ordered
    // comparison and has no defined conversion to an integer.
    expectRgb(TarnColors::highlightedUI, 0, 255, 0, "highlight");
}

TEST(TarnColors, PackedForms)
{
    const unsigned char orange[3] = {200, 120, 40};
    const unsigned char black[3] = {0, 0, 0};
    // Red takes the high byte and blue the low one: 200 is C8, 120 is 78 and 40 is 28.
    EXPECT_EQ(rgbToInt(orange), 0xC87828);
    EXPECT_EQ(rgbToInt(255, 255, 255), 0xFFFFFF);
    EXPECT_EQ(rgbToInt(1, 2, 3), 0x010203);
    EXPECT_STREQ(rgbToHexString(orange).cStr(), "C87828");
    // Each channel is padded to two digits; without that, black would shrink and 10 would print as
    // A instead of 0A.
    EXPECT_STREQ(rgbToHexString(black).cStr(), "000000");
    EXPECT_STREQ(rgbToHexString(10, 171, 255).cStr(), "0AABFF");
}

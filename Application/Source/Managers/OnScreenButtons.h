#pragma once
// On-screen buttons: small images over the viewport that send a command when clicked,
// grouped in pages, with a coarse grid answering which button lies under a pixel.
// Positions are widget pixels, origin at the lower-left corner, y growing upwards.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"

#include <cstdint>

class Image;

// One button: its up and down images (RGBA, 4 bytes a pixel, row 0 at the bottom, both
// width x height), its placement rule and its pressed or state-bound look.
class PageButton {
public:
    int offsetX, offsetY;
    int anchorXPercent, anchorYPercent;
    int commandId;
    int x = 0, y = 0;
    int anchorType = 1;
    int width = 32, height = 32;
    unsigned char* currentImage = nullptr; // always upImage or downImage
    unsigned char* upImage = nullptr;
    unsigned char* downImage = nullptr;
    GrowString upImageFile;
    GrowString downImageFile;
    int downImageBytes = 0;
    int upImageBytes = 0;
    bool pressed = false;
    int stateValue = 0;
    int* stateInt = nullptr;
    bool stateBoolValue = false;
    bool* stateBool = nullptr;

    PageButton(int commandId, GrowString upImageFile, int offsetX, int offsetY, int anchorXPercent,
               int anchorYPercent);
    ~PageButton();
    PageButton(const PageButton&) = delete;
    PageButton& operator=(const PageButton&) = delete;

    void setOffset(int x, int y);
    void setAnchor(int type);
    void applyAnchorType();
    bool loadUpImage(GrowString file);
    // A pressed image of another size is scaled to the button's, so both buffers always
    // hold width x height pixels.
    bool loadDownImage(GrowString file);
    void updatePosition(int widgetWidth, int widgetHeight);
    int alphaAt(int column, int row) const;
    void press() { pressed = true; }
    void release() { pressed = false; }
    void bindBoolState(bool* state, bool value);
    void bindIntState(int* state, int value);
    void updateCurrentImage();
    void draw();

    // The anchor percentages of each anchor type; -1 leaves a percentage unchanged.
    static const int anchorPercents[16][2];
    static const char* const anchorTypeNames[16];
};

// Reads an image of 1 to 4 bytes a pixel into a new width x height RGBA buffer: grey
// gives r = g = b, a pixel without alpha gets 255, a pixel beyond the image's buffer takes
// Image::blankPixel. Null when the image has no pixels or the size is not positive.
unsigned char* buttonPixelsFromImage(const Image& image, int width, int height);

// An ordered list of buttons with its automatic stacking; the page owns its buttons.
class ButtonPage {
public:
    GrowArray<PageButton*> buttons;
    GrowString name;
    bool persistent = false;

    explicit ButtonPage(GrowString name);
    ~ButtonPage();
    ButtonPage(const ButtonPage&) = delete;
    ButtonPage& operator=(const ButtonPage&) = delete;

    void layout(int widgetWidth, int widgetHeight);
    void moveButtonUp(PageButton* button);
    void moveButtonDown(PageButton* button);
    void removeButton(PageButton* button);
    void updateButtonImages();
    void draw();
};

// A 400 x 300 grid over the widget whatever its size; each cell names the button whose
// opaque pixel was marked there last.
class ButtonHitMap {
public:
    int gridWidth = 400;
    int gridHeight = 300;
    float scaleX = 0;
    float scaleY = 0;
    int cellCount = 120000;
    PageButton** cells = nullptr;
    // The widget size of the last rebuild: marks and lookups stay inside it.
    int widgetWidth = 0;
    int widgetHeight = 0;

    ButtonHitMap();
    ~ButtonHitMap();
    ButtonHitMap(const ButtonHitMap&) = delete;
    ButtonHitMap& operator=(const ButtonHitMap&) = delete;

    void clear();
    void rebuild(ButtonPage* page, int widgetWidth, int widgetHeight, bool clearFirst);
    void markButton(PageButton* button);
    PageButton* buttonAt(int x, int y) const;

private:
    // The cell under widget pixel (px, py), or -1 outside the widget or the grid.
    int cellIndex(int64_t px, int64_t py) const;
};

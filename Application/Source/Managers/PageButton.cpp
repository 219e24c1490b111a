/*
 * Turns image files into RGBA pixel buffers for a button's up and down looks, places the button in
 * the widget and draws whichever look is current. Loading swaps in new buffers only once a file
 * has been read, so a failed load leaves the button as it was. updatePosition works out x and y
 * from the anchor percentages, the offsets and the widget size, and draw then uses them.
 * updateCurrentImage picks the look from bound or pressed state, and both draw and alphaAt read
 * through that same currentImage pointer, so the shown pixels and the alpha answers agree.
 */
#include "Managers/OnScreenButtons.h"

#include "Base/Image.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cstring>

// Rows are x percent, then y percent, indexed by anchorType in the same order as anchorTypeNames,
// so the two tables must change together.
const int PageButton::anchorPercents[16][2] = {
    {0, 0},    {100, 0},  {50, 100}, {50, 0},  {0, 100}, {0, 50},   {0, 0},  {100, 100},
    {100, 50}, {100, 0},  {50, 100}, {50, 0},  {50, 50}, {-1, -1},  {0, 0},  {100, 0},
};

const char* const PageButton::anchorTypeNames[16] = {
    "Auto Left",  "Auto Right",   "Auto Top",     "Auto Bottom",  "Top Left",   "Middle Left",
    "Bottom Left", "Top Right",   "Middle Right", "Bottom Right", "Top Middle", "Bottom Middle",
    "Center",     "Custom",       "Auto Top Left", "Auto Top Right",
};

namespace {

// Settings may hold any offsets and percentages: positions are worked out in 64 bits and
// only then brought back into int.
int clampToInt(int64_t v)
{
    return int(std::min<int64_t>(INT_MAX, std::max<int64_t>(INT_MIN, v)));
}

// A file's pixels as a buffer of the image's own size, or null when it does not load.
unsigned char* readButtonFile(const GrowString& file, int& width, int& height)
{
    if (file.isEmpty())
        return nullptr;
    Image image;
    if (!image.load(file) || image.width <= 0 || image.height <= 0)
        return nullptr;
    unsigned char* pixels = buttonPixelsFromImage(image, image.width, image.height);
    if (pixels) {
        width = image.width;
        height = image.height;
    }
    return pixels;
}

// Nearest-pixel scaling that keeps alpha, so a pressed image of another size still
// fills exactly the button's buffer.
unsigned char* scaledPixels(const unsigned char* source, int sourceWidth, int sourceHeight,
                            int width, int height)
{
    // Widening to size_t before multiplying keeps the byte count from overflowing int.
    unsigned char* out = new unsigned char[size_t(width) * height * 4];
    for (int i = 0; i < height; i++) {
        // Rounding down keeps the source row below sourceHeight. Scaling 64 rows to 32, row 5
        // reads source row 10 and the last row, 31, reads 62.
        int64_t si = int64_t(i) * sourceHeight / height;
        for (int j = 0; j < width; j++) {
            int64_t sj = int64_t(j) * sourceWidth / width;
            std::memcpy(out + (size_t(i) * width + j) * 4, source + (size_t(si) * sourceWidth + sj) * 4, 4);
        }
    }
    return out;
}

// The percentage is taken by reference because a value above 100 is wrapped and stored back: 150
// becomes 50, which in an 800 pixel widget gives 400. Exactly 100 is answered earlier, so it means
// the far edge and does not wrap to 0.
int64_t anchorBase(int& percent, int size)
{
    if (percent == 0)
        return 0;
    if (percent == 100)
        return size;
    if (percent > 100)
        percent %= 100;
    return int64_t(double(size) * (percent / 100.0));
}

// The upper limit is applied last and so wins when the button is larger than the widget: a 32
// pixel button in a 20 pixel widget gets -12, with its far edge on the widget's far edge.
int64_t clampPosition(int64_t v, int widgetSize, int buttonSize)
{
    if (v < 0)
        v = 0;
    if (v > int64_t(widgetSize) - buttonSize)
        v = int64_t(widgetSize) - buttonSize;
    return v;
}

} // namespace

unsigned char* buttonPixelsFromImage(const Image& image, int width, int height)
{
    int bpp = image.bytesPerPixel;
    if (!image.hasData() || width <= 0 || height <= 0 || bpp < 1 || bpp > 4)
        return nullptr;
    // Checked in 64 bits before the allocation, so an oversized request returns null.
    if (int64_t(width) * height > Image::maxPixelCount)
        return nullptr;
    unsigned char* out = new unsigned char[size_t(width) * height * 4];
    for (int i = 0; i < height; i++) {
        for (int j = 0; j < width; j++) {
            unsigned char* p = out + (size_t(i) * width + j) * 4;
            uint64_t at = (uint64_t(j) + uint64_t(i) * uint64_t(std::max(image.width, 0))) * bpp;
            // The whole pixel must fit, not just its first byte. With 3 bytes a pixel and width
            // 10, column 4 of row 2 starts at byte 72, so the size must be at least 75.
            if (at + bpp > image.size) {
                std::memcpy(p, Image::blankPixel, 4);
                continue;
            }
            const unsigned char* s = image.data + at;
            if (bpp <= 2) { // grey, with alpha in the second byte when there is one
                p[0] = p[1] = p[2] = s[0];
                p[3] = bpp == 2 ? s[1] : 255;
            } else {
                p[0] = s[0];
                p[1] = s[1];
                p[2] = s[2];
                p[3] = bpp == 4 ? s[3] : 255;
            }
        }
    }
    return out;
}

PageButton::PageButton(int commandId, GrowString upImageFile, int offsetX, int offsetY,
                       int anchorXPercent, int anchorYPercent)
    : offsetX(offsetX), offsetY(offsetY), anchorXPercent(anchorXPercent),
      anchorYPercent(anchorYPercent), commandId(commandId), upImageFile(upImageFile)
{
    int w = 32, h = 32;
    upImage = readButtonFile(upImageFile, w, h);
    // A button always gets an image: without a readable file it is a half-transparent white 32 x
    // 32 square.
    if (!upImage) {
        w = h = 32;
        upImage = new unsigned char[size_t(w) * h * 4];
        for (int k = 0; k < w * h; k++) {
            upImage[k * 4] = upImage[k * 4 + 1] = upImage[k * 4 + 2] = 255;
            upImage[k * 4 + 3] = 128;
        }
    }
    width = w;
    height = h;
    upImageBytes = downImageBytes = 4 * w * h;
    downImage = new unsigned char[size_t(upImageBytes)];
    // The initial pressed look halves the colours and keeps every fourth byte, the alpha, so both
    // looks have the same opaque area.
    for (int k = 0; k < upImageBytes; k++)
        downImage[k] = (k % 4 == 3) ? upImage[k] : upImage[k] / 2;
    currentImage = upImage;
}

PageButton::~PageButton()
{
    delete[] upImage;
    delete[] downImage;
}

void PageButton::setOffset(int newX, int newY)
{
    offsetX = newX;
    offsetY = newY;
}

void PageButton::setAnchor(int type)
{
    anchorType = type;
    applyAnchorType();
}

void PageButton::applyAnchorType()
{
    if (anchorType < 0 || anchorType > 15 || anchorPercents[anchorType][0] < 0)
        return; // "Custom" and unknown types keep the stored percentages
    anchorXPercent = anchorPercents[anchorType][0];
    anchorYPercent = anchorPercents[anchorType][1];
}

bool PageButton::loadUpImage(GrowString file)
{
    int w = 0, h = 0;
    unsigned char* pixels = readButtonFile(file, w, h);
    if (!pixels)
        return false;
    // The pressed look: the border kept, the inside lightened a third of the way to white.
    unsigned char* down = new unsigned char[size_t(w) * h * 4];
    for (int i = 0; i < h; i++) {
        for (int j = 0; j < w; j++) {
            size_t k = (size_t(i) * w + j) * 4;
            bool border = i == 0 || j == 0 || i == h - 1 || j == w - 1;
            // Integer division rounds the step down: an inside value of 100 becomes 100 + 155 / 3
            // = 151.
            for (int c = 0; c < 3; c++)
                down[k + c] = border ? pixels[k + c] : pixels[k + c] + (255 - pixels[k + c]) / 3;
            down[k + 3] = pixels[k + 3];
        }
    }
    // Both old buffers go together, since the new size applies to both. A pressed image loaded
    // earlier is dropped, so loadDownImage has to come after this call.
    delete[] upImage;
    delete[] downImage;
    upImage = pixels;
    downImage = down;
    upImageFile = file;
    downImageFile = "";
    width = w;
    height = h;
    upImageBytes = downImageBytes = 4 * w * h;
    currentImage = upImage;
    return true;
}

bool PageButton::loadDownImage(GrowString file)
{
    int w = 0, h = 0;
    unsigned char* pixels = readButtonFile(file, w, h);
    if (!pixels)
        return false;
    if (w != width || h != height) {
        unsigned char* scaled = scaledPixels(pixels, w, h, width, height);
        delete[] pixels;
        pixels = scaled;
    }
    // Noted before the delete, because currentImage would otherwise keep pointing at the freed
    // buffer.
    bool showingDown = currentImage == downImage;
    delete[] downImage;
    downImage = pixels;
    if (showingDown)
        currentImage = downImage;
    downImageFile = file;
    downImageBytes = 4 * width * height;
    return true;
}

void PageButton::updatePosition(int widgetWidth, int widgetHeight)
{
    // Reapplied at every placement, so percentages set directly last only with the "Custom" type
    // or an unknown one. The default type 1 replaces those given to the constructor.
    applyAnchorType();
    int64_t px = anchorBase(anchorXPercent, widgetWidth) + offsetX;
    int64_t py = anchorBase(anchorYPercent, widgetHeight) + offsetY;
    x = clampToInt(clampPosition(px, widgetWidth, width));
    y = clampToInt(clampPosition(py, widgetHeight, height));
}

int PageButton::alphaAt(int column, int row) const
{
    if (!currentImage || column < 0 || row < 0 || column >= width || row >= height)
        return 0;
    // Alpha is the fourth byte of a pixel: at width 32, column 3 of row 2 is at (64 + 3) * 4 + 3 =
    // 271.
    int64_t at = (int64_t(row) * width + column) * 4 + 3;
    int bytes = currentImage == upImage ? upImageBytes : downImageBytes;
    if (at >= bytes)
        return 0;
    return currentImage[at];
}

void PageButton::bindBoolState(bool* state, bool value)
{
    // Only the pointer is kept and it is read at each image update, so the variable must outlive
    // the binding.
    stateBool = state;
    stateBoolValue = value;
}

void PageButton::bindIntState(int* state, int value)
{
    stateInt = state;
    stateValue = value;
}

void PageButton::updateCurrentImage()
{
    // A bound int takes precedence over a bound bool, and pressed counts only when neither is
    // bound.
    bool down;
    if (stateInt)
        down = *stateInt == stateValue;
    else if (stateBool)
        down = *stateBool == stateBoolValue;
    else
        down = pressed;
    currentImage = down ? downImage : upImage;
}

void PageButton::draw()
{
    if (!currentImage || width <= 0 || height <= 0)
        return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Pixels are drawn upwards from this position, which matches row 0 being the bottom row.
    glRasterPos2i(x, y);
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, currentImage);
    glDisable(GL_BLEND);
}

/*
 * Checks on-screen buttons from the loading of their pictures to the lookup of the button under
 * the pointer. A loader that serves pictures from memory replaces the shared image loader during
 * each test, so no image files are needed. Buttons turn those pictures into four-byte pixels for
 * an up and a down look, a page computes their positions from anchors and offsets, and a hit map
 * records which cells they cover. The map works from positions already computed, so a page is laid
 * out before the map is rebuilt.
 */
#include "Managers/OnScreenButtons.h"

#include "Base/Image.h"
#include "Base/ImageLoader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The bytes are packed without row padding. The tests use format 0 with three bytes a pixel, 1
// with four and 2 with one.
struct FakePicture {
    int format;
    int width;
    int height;
    std::vector<unsigned char> bytes;
};

// Serves pictures from memory so images of any pixel format reach the buttons.
class MemoryImageLoader : public ImageLoader {
public:
    // The key is the path exactly as the button passes it on, so a name not entered here acts as a
    // missing file.
    std::map<std::string, FakePicture> pictures;

    bool load(const GrowString& path, unsigned char*& pixels, int& width, int& height, int& format,
              unsigned& size) override
    {
        auto it = pictures.find(path.cStr());
        if (it == pictures.end())
            return false;
        const FakePicture& p = it->second;
        // Each call hands out a new array, so the receiver can release or change it without
        // touching the stored picture. On a miss the function returns earlier and leaves the
        // output arguments unset.
        pixels = new unsigned char[p.bytes.size()];
        std::memcpy(pixels, p.bytes.data(), p.bytes.size());
        width = p.width;
        height = p.height;
        format = p.format;
        size = unsigned(p.bytes.size());
        return true;
    }
    bool save(const GrowString&, const unsigned char*, int, int, int, unsigned) override { return false; }
};

class OnScreenButtons : public ::testing::Test {
protected:
    MemoryImageLoader loader;
    ImageLoader* previous = nullptr;

    void SetUp() override
    {
        // The loader pointer is static and the fixture's loader dies with the test. The previous
        // pointer is kept and put back in TearDown, so nothing is left pointing at a destroyed
        // object.
        previous = Image::staticImageLoader;
        Image::setImageLoader(&loader);
    }
    void TearDown() override { Image::setImageLoader(previous); }

    // A picture whose every pixel has the given bytes.
    void addPicture(const char* name, int format, int w, int h, std::vector<unsigned char> pixel)
    {
        // The pixel's own length decides the bytes per pixel, so it has to agree with the format:
        // three values for format 0, for example.
        FakePicture p{format, w, h, {}};
        for (int k = 0; k < w * h; k++)
            p.bytes.insert(p.bytes.end(), pixel.begin(), pixel.end());
        loader.pictures[name] = p;
    }
};

std::vector<int> pixelOf(const unsigned char* image, int width, int column, int row)
{
    // Rows are stored one after another at four bytes a pixel. Column 5 of row 9 in an image 32
    // wide starts at byte (9 * 32 + 5) * 4 = 1172.
    const unsigned char* p = image + (size_t(row) * width + column) * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST_F(OnScreenButtons, MissingImageGivesHalfTransparentWhiteWithGreyPressedLook)
{
    PageButton button(7, "missing.png", 0, 0, 0, 0);
    EXPECT_EQ(button.width, 32);
    EXPECT_EQ(button.height, 32);
    EXPECT_EQ(pixelOf(button.upImage, 32, 5, 9), (std::vector<int>{255, 255, 255, 128}));
    // The pressed look halves the colour, 255 to 127 in whole numbers, and keeps the alpha of 128.
    EXPECT_EQ(pixelOf(button.downImage, 32, 31, 31), (std::vector<int>{127, 127, 127, 128}));
    EXPECT_EQ(button.currentImage, button.upImage);
    EXPECT_EQ(button.upImageBytes, 4 * 32 * 32);
}

TEST_F(OnScreenButtons, PixelFormatsBecomeRgba)
{
    struct Case {
        const char* name;
        int format;
        std::vector<unsigned char> pixel;
        std::vector<int> expected;
    };
    // A format without alpha becomes fully opaque, and a single grey value is repeated in all
    // three colour channels.
    const Case cases[] = {
        {"rgb.png", 0, {10, 20, 30}, {10, 20, 30, 255}},
        {"rgba.png", 1, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"grey.png", 2, {77}, {77, 77, 77, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The size of 5 by 3 is deliberately not square, so that swapped rows and columns would
        // show up at the last pixel, (4, 2).
        addPicture(c.name, c.format, 5, 3, c.pixel);
        PageButton button(1, c.name, 0, 0, 0, 0);
        ASSERT_EQ(button.width, 5);
        ASSERT_EQ(button.height, 3);
        EXPECT_EQ(pixelOf(button.upImage, 5, 4, 2), c.expected);
        EXPECT_EQ(button.alphaAt(4, 2), c.expected[3]);
    }
}

TEST_F(OnScreenButtons, LoadUpImageLightensInsideKeepsBorder)
{
    addPicture("up.png", 0, 3, 3, {30, 60, 255});
    PageButton button(1, "", 0, 0, 0, 0);
    ASSERT_TRUE(button.loadUpImage("up.png"));
    EXPECT_EQ(pixelOf(button.downImage, 3, 0, 0), (std::vector<int>{30, 60, 255, 255}));
    // In a 3 by 3 picture this is the only pixel off the border. Each channel moves a third of the
    // way to 255: 30 + 225 / 3 = 105, 60 + 195 / 3 = 125, and 255 stays.
    EXPECT_EQ(pixelOf(button.downImage, 3, 1, 1), (std::vector<int>{105, 125, 255, 255}));
    EXPECT_STREQ(button.upImageFile.cStr(), "up.png");
    // The down look was derived from the up picture, so it has no file name of its own.
    EXPECT_TRUE(button.downImageFile.isEmpty());

    // A failed load, whether from an empty or an unknown name, must keep the old buffer, size and
    // file name. Comparing the pointer shows that the image was not even reallocated.
    unsigned char* keptUp = button.upImage;
    EXPECT_FALSE(button.loadUpImage(""));
    EXPECT_FALSE(button.loadUpImage("nothing.png"));
    EXPECT_EQ(button.upImage, keptUp);
    EXPECT_EQ(button.width, 3);
    EXPECT_STREQ(button.upImageFile.cStr(), "up.png");
}

TEST_F(OnScreenButtons, DownImageOfAnotherSizeIsScaledToTheButton)
{
    addPicture("big.png", 1, 64, 48, {1, 2, 3, 200});
    addPicture("tiny.png", 2, 2, 1, {90});
    PageButton button(1, "", 0, 0, 0, 0); // 32 x 32
    ASSERT_TRUE(button.loadDownImage("big.png"));
    // Pressing first makes the down buffer the current one. The next load replaces that buffer,
    // and the current pointer has to follow it or it would be left on the old one.
    button.press();
    button.updateCurrentImage();
    EXPECT_EQ(button.currentImage, button.downImage);
    EXPECT_EQ(button.width, 32);
    // The picture is 64 by 48, yet the stored size is that of the button: 4 * 32 * 32 = 4096
    // bytes. The up image sets the button's size and the down image is fitted to it.
    EXPECT_EQ(button.downImageBytes, 4 * 32 * 32);
    EXPECT_EQ(pixelOf(button.downImage, 32, 31, 31), (std::vector<int>{1, 2, 3, 200}));
    ASSERT_TRUE(button.loadDownImage("tiny.png"));
    EXPECT_EQ(button.currentImage, button.downImage); // left on the new buffer
    EXPECT_EQ(pixelOf(button.downImage, 32, 31, 31), (std::vector<int>{90, 90, 90, 255}));
    EXPECT_EQ(button.alphaAt(31, 31), 255);
    EXPECT_STREQ(button.downImageFile.cStr(), "tiny.png");
    EXPECT_FALSE(button.loadDownImage("nothing.png"));
    EXPECT_STREQ(button.downImageFile.cStr(), "tiny.png");
}

TEST_F(OnScreenButtons, AlphaAtOutsideIsZero)
{
    PageButton button(1, "", 0, 0, 0, 0);
    EXPECT_EQ(button.alphaAt(0, 0), 128);
    // The first four pairs lie one step outside each edge. With the last pair, row times width
    // would be 2^30 * 32 = 2^35, beyond a 32-bit int, so the range has to be tested before an
    // index is computed that way.
    for (auto [c, r] : {std::pair{-1, 0}, {0, -1}, {32, 0}, {0, 32}, {1 << 30, 1 << 30}})
        EXPECT_EQ(button.alphaAt(c, r), 0);
}

TEST_F(OnScreenButtons, LookFollowsBoundStateThenPress)
{
    PageButton button(1, "", 0, 0, 0, 0);
    button.press();
    button.updateCurrentImage();
    EXPECT_EQ(button.currentImage, button.downImage);
    button.release();
    button.updateCurrentImage();
    EXPECT_EQ(button.currentImage, button.upImage);

    bool flag = false;
    // The button receives the address of the flag, so a later change shows at the next
    // updateCurrentImage without binding again.
    button.bindBoolState(&flag, true);
    button.updateCurrentImage();
    EXPECT_EQ(button.currentImage, button.upImage);
    flag = true;
    button.updateCurrentImage();
    EXPECT_EQ(button.currentImage, button.downImage);

    int mode = 3;
    // The flag is still true here, which alone would give the down look. Since 3 differs from the
    // bound value 2, the up look proves that the int binding decides.
    button.bindIntState(&mode, 2); // the int binding outranks the bool one
    button.updateCurrentImage();
    EXPECT_EQ(button.currentImage, button.upImage);
    mode = 2;
    button.updateCurrentImage();
    EXPECT_EQ(button.currentImage, button.downImage);
}

TEST_F(OnScreenButtons, PositionsFromAnchors)
{
    struct Case {
        int anchor;
        int offsetX, offsetY;
        int expectedX, expectedY;
    };
    // The buttons are 32 by 32, so in a widget of 800 by 600 positions end at 768 and 568. Zero y
    // is the bottom edge: the Top Left row gives 600 - 40 = 560. The Center row shows that the
    // anchor places the button's corner, not its middle.
    const Case cases[] = {
        {12, 0, 0, 400, 300},                 // Center
        {7, 0, 0, 768, 568},                  // Top Right, clamped
        {6, -50, -50, 0, 0},                  // Bottom Left, clamped
        {4, 10, -40, 10, 560},                // Top Left
        {6, 2147483647, 2147483647, 768, 568}, // huge offsets clamp, no wrap
        {7, -2147483647 - 1, 0, 0, 568},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        PageButton button(1, "", 0, 0, 0, 0);
        button.setAnchor(c.anchor);
        button.setOffset(c.offsetX, c.offsetY);
        button.updatePosition(800, 600);
        EXPECT_EQ(button.x, c.expectedX);
        EXPECT_EQ(button.y, c.expectedY);
    }
}

TEST_F(OnScreenButtons, CustomAnchorKeepsPercentagesAndFoldsAboveHundred)
{
    // The last two arguments are the anchor percentages. 250 folds to 50, so x is half of 800 =
    // 400, and 25 percent of 600 gives y = 150.
    PageButton button(1, "", 0, 0, 250, 25);
    button.setAnchor(13);
    button.updatePosition(800, 600);
    EXPECT_EQ(button.anchorXPercent, 50);
    EXPECT_EQ(button.x, 400);
    EXPECT_EQ(button.y, 150);
    button.setAnchor(40); // unknown types behave like "Custom"
    button.updatePosition(800, 600);
    EXPECT_EQ(button.anchorYPercent, 25);
}

TEST_F(OnScreenButtons, WiderThanWidgetEndsNegative)
{
    PageButton button(1, "", 0, 0, 0, 0);
    button.setAnchor(6);
    button.updatePosition(20, 600);
    // The upper limit is 20 - 32 = -12, and it wins over the lower limit of zero when the button
    // does not fit.
    EXPECT_EQ(button.x, -12);
}

TEST_F(OnScreenButtons, AutoLeftStacksFirstOnTop)
{
    ButtonPage page("page");
    for (int i = 0; i < 3; i++) {
        page.buttons.append(new PageButton(i, "", 0, 0, 0, 0));
        page.buttons.last()->setAnchor(0);
    }
    page.layout(800, 600);
    // The last button sits lowest and each earlier one is 33 higher, its height of 32 plus a gap
    // of 1. The column reaches from 250 to 348, around the middle of the widget's height.
    EXPECT_EQ(page.buttons[2]->offsetY, 250);
    EXPECT_EQ(page.buttons[1]->offsetY, 283);
    EXPECT_EQ(page.buttons[0]->offsetY, 316);
    for (PageButton* b : page.buttons) {
        EXPECT_EQ(b->offsetX, 8);
        EXPECT_EQ(b->x, 8);
    }
    EXPECT_EQ(page.buttons[0]->y, 316);
}

TEST_F(OnScreenButtons, AutoRowsAndTopCorners)
{
    ButtonPage page("page");
    // The anchor types are mixed in one list, so each group has to be stacked by itself, without
    // counting buttons that belong to another group.
    int types[] = {14, 2, 2, 3, 15, 1};
    for (int t : types) {
        page.buttons.append(new PageButton(t, "", 0, 0, 0, 0));
        page.buttons.last()->setAnchor(t);
    }
    page.layout(800, 600);
    // Auto Top: S = 66, f starts at 1 - 33.
    EXPECT_EQ(page.buttons[1]->offsetX, -32);
    EXPECT_EQ(page.buttons[2]->offsetX, 1);
    EXPECT_EQ(page.buttons[1]->offsetY, -53);
    // Final positions add the offset to the anchor point: 400 - 32 = 368 across and 600 - 53 = 547
    // up.
    EXPECT_EQ(page.buttons[1]->x, 368);
    EXPECT_EQ(page.buttons[1]->y, 547);
    // A group of one takes 33 pixels, and half of that in whole numbers is 16, so the offset is
    // -15.
    EXPECT_EQ(page.buttons[3]->offsetX, 1 - 16);
    EXPECT_EQ(page.buttons[3]->offsetY, 8);
    // Auto Top Left, first in the list: e = 600 - 21 - 33 - 33.
    EXPECT_EQ(page.buttons[0]->offsetY, 513);
    EXPECT_EQ(page.buttons[0]->offsetX, 8);
    // Auto Top Right, not first: e = 600 - 21 - 33.
    EXPECT_EQ(page.buttons[4]->offsetY, 546);
    EXPECT_EQ(page.buttons[4]->offsetX, -40);
    EXPECT_EQ(page.buttons[5]->offsetX, -40);
    EXPECT_EQ(page.buttons[5]->x, 760);
}

TEST_F(OnScreenButtons, MoveAndRemoveButtons)
{
    ButtonPage page("page");
    PageButton* b[3];
    for (int i = 0; i < 3; i++)
        page.buttons.append(b[i] = new PageButton(i, "", 0, 0, 0, 0));
    // This button is never added to the page. Moving or removing it must change nothing, just like
    // moving the first button up or the last one down.
    PageButton stranger(9, "", 0, 0, 0, 0);
    auto order = [&] {
        std::vector<int> ids;
        for (PageButton* p : page.buttons)
            ids.push_back(p->commandId);
        return ids;
    };
    page.moveButtonUp(b[0]);
    page.moveButtonDown(b[2]);
    page.moveButtonUp(&stranger);
    page.moveButtonDown(&stranger);
    page.removeButton(&stranger);
    EXPECT_EQ(order(), (std::vector<int>{0, 1, 2}));
    // Up means towards the front of the list: the last button changes places with its neighbour,
    // giving 0, 2, 1. Moving button 0 down then gives 2, 0, 1.
    page.moveButtonUp(b[2]);
    EXPECT_EQ(order(), (std::vector<int>{0, 2, 1}));
    page.moveButtonDown(b[0]);
    EXPECT_EQ(order(), (std::vector<int>{2, 0, 1}));
    page.removeButton(b[0]);
    EXPECT_EQ(order(), (std::vector<int>{2, 1}));
}

TEST_F(OnScreenButtons, HitMapFindsOpaquePixelsOnly)
{
    // A 4 x 4 picture, transparent except its left column.
    FakePicture p{1, 4, 4, std::vector<unsigned char>(64, 0)};
    // A row takes 4 * 4 = 16 bytes and the alpha is the fourth byte of a pixel, so this makes the
    // first pixel of each row opaque.
    for (int row = 0; row < 4; row++)
        p.bytes[size_t(row) * 16 + 3] = 255;
    loader.pictures["edge.png"] = p;
    ButtonPage page("page");
    PageButton* button = new PageButton(1, "edge.png", 100, 100, 0, 0);
    button->setAnchor(6);
    page.buttons.append(button);
    page.layout(400, 300); // one cell a pixel
    ButtonHitMap map;
    // A map that has not been built yet answers null for a position.
    EXPECT_EQ(map.buttonAt(100, 100), nullptr);
    map.rebuild(&page, 400, 300, true);
    EXPECT_EQ(map.buttonAt(100, 101), button);
    EXPECT_EQ(map.buttonAt(101, 101), nullptr);

    // A later button overlapping wins.
    PageButton* over = new PageButton(2, "", 98, 98, 0, 0);
    over->setAnchor(6);
    page.buttons.append(over);
    page.layout(400, 300);
    // The map does not follow the page by itself, so it is rebuilt after the layout. The new
    // button covers 98 to 129 both ways, and its alpha of 128 is enough to be hit.
    map.rebuild(&page, 400, 300, true);
    EXPECT_EQ(map.buttonAt(100, 101), over);
    map.clear();
    EXPECT_EQ(map.buttonAt(100, 101), nullptr);
}

TEST_F(OnScreenButtons, HitMapNeverWrapsPastTheWidgetEdge)
{
    ButtonPage page("page");
    PageButton* left = new PageButton(1, "", 0, 0, 0, 0);
    left->setAnchor(6); // bottom-left corner, rows 0-31
    page.buttons.append(left);
    // Stacked at the right edge, its last column next to the widget's edge.
    PageButton* wide = new PageButton(2, "", 0, 0, 0, 0);
    page.buttons.append(wide);
    page.layout(400, 300);
    ButtonHitMap map;
    map.rebuild(&page, 400, 300, true);
    // This button fills the first cells of the lowest rows. If x = 400 ran on into the start of
    // the next row, the lookups below would find it there instead of returning null.
    EXPECT_EQ(map.buttonAt(0, 1), left);
    // Pointer positions right of or above the widget, and beyond int range in float.
    for (auto [x, y] : {std::pair{400, 0}, {401, 0}, {799, 0}, {0, 300}, {-1, 5}, {2147483647, 0}})
        EXPECT_EQ(map.buttonAt(x, y), nullptr) << x << "," << y;

    // A button placed right of a narrow widget marks nothing in the next row of cells.
    ButtonHitMap narrow;
    PageButton* stray = new PageButton(3, "", 0, 0, 0, 0);
    ButtonPage second("second");
    second.buttons.append(stray);
    // The position is set by hand because a layout would clamp it. In a map 10 wide, x = 20 lies
    // completely outside.
    stray->x = 20;
    stray->y = 0;
    // Without a page the rebuild only sizes the map, and the stray button is then marked directly.
    narrow.rebuild(nullptr, 10, 300, true);
    narrow.markButton(stray);
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 10; x++)
            ASSERT_EQ(narrow.buttonAt(x, y), nullptr);
    // The cells are also read one by one, so a mark that the pointer lookup cannot reach would
    // still be noticed.
    for (int k = 0; k < narrow.cellCount; k++)
        ASSERT_EQ(narrow.cells[k], nullptr);
}

TEST_F(OnScreenButtons, ZeroSizeWidgetLeavesMapEmpty)
{
    ButtonPage page("page");
    page.buttons.append(new PageButton(1, "", 0, 0, 0, 0));
    page.buttons[0]->setAnchor(6);
    page.layout(400, 300);
    ButtonHitMap map;
    // The map is filled first, so that finding it empty afterwards shows that old entries are
    // cleared for a widget with no area, negative width included.
    map.rebuild(&page, 400, 300, true);
    ASSERT_NE(map.buttonAt(1, 1), nullptr);
    for (auto [w, h] : {std::pair{0, 0}, {0, 300}, {400, 0}, {-5, 300}}) {
        page.layout(w, h);
        map.rebuild(&page, w, h, false);
        for (int k = 0; k < map.cellCount; k++)
            ASSERT_EQ(map.cells[k], nullptr);
        EXPECT_EQ(map.buttonAt(0, 0), nullptr);
    }
}

TEST_F(OnScreenButtons, LargeWidgetCellsCoverSeveralPixels)
{
    ButtonPage page("page");
    PageButton* b = new PageButton(1, "", 0, 0, 0, 0);
    b->setAnchor(12);
    page.buttons.append(b);
    page.layout(1600, 1200);
    ButtonHitMap map;
    map.rebuild(&page, 1600, 1200, true);
    // The far corner pixel of the button must be found even though one cell stands for several
    // pixels. Four pixels to the left of the button nothing may answer, so the marked area must
    // not spread that far.
    EXPECT_EQ(map.buttonAt(b->x + 31, b->y + 31), b);
    EXPECT_EQ(map.buttonAt(b->x - 4, b->y), nullptr);
    EXPECT_EQ(map.buttonAt(1599, 1199), nullptr);
}

} // namespace

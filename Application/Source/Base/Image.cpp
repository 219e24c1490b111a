/*
 * Holds a picture's pixels in one byte buffer and does the work on them: construction, copying,
 * channel edits, resampling, edge padding, and drawing lines and triangles. Loading and saving
 * pass through a single loader pointer shared by all images. Pixel-by-pixel drawing ends in
 * writeRGB and checked reads go through readPixel, so those two hold the bounds tests, while
 * whole-buffer loops step by bytesPerPixel up to size. The buffer, its size, the dimensions and
 * the format therefore have to change together. Operations that need a new buffer build a second
 * image first and then move it in with takePixelsFrom.
 */
#include "Base/Image.h"

#include "Base/ImageLoader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

// Only the pointer is kept and nothing here deletes it, so the loader must stay alive for as long
// as images are loaded or saved.
ImageLoader* Image::staticImageLoader = nullptr;
// Must stay all zeros. Its address matters too: readPixel and blendInto recognise a position
// outside the image by comparing pointers with it.
unsigned char Image::blankPixel[4] = {0, 0, 0, 0};
int Image::maxPixelValue = 255;

namespace {

// A zeroed buffer, or null when the request is empty, too large or cannot be had.
unsigned char* allocatePixels(int64_t bytes)
{
    // The upper bound is 2^28 pixels of 4 bytes, 2^30 bytes, so an accepted size also fits the
    // unsigned size field.
    if (bytes <= 0 || bytes > Image::maxPixelCount * 4)
        return nullptr;
    return new (std::nothrow) unsigned char[size_t(bytes)]();
}

// Reads three bytes and ignores alpha, so an opaque (0, 0, 0, 255) counts as black. The pointer
// must have three readable bytes, which a pixel of a 1-byte format does not guarantee.
bool isBlack(const unsigned char* p)
{
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

// Low 8 bits of the value truncated toward zero, as a byte store of an int would keep them;
// a value no int can hold still gives its low 8 bits instead of undefined behaviour.
int lowByteOf(float v)
{
    if (!std::isfinite(v))
        return 0;
    // Inside this range the conversion to int is defined. 300.7 becomes 300 and gives 44; -1.5
    // becomes -1 and gives 255.
    if (v > -1e9f && v < 1e9f)
        return int(v) & 0xFF;
    double m = std::fmod(std::trunc(double(v)), 256.0);
    // fmod keeps the sign of its first argument, so a negative remainder is moved up into 0 .. 255
    // to match what masking an int would give.
    if (m < 0)
        m += 256.0;
    return int(m);
}

} // namespace

Image::Image() = default;

Image::Image(int w, int h, int f)
{
    if (w < 0)
        w = 10;
    if (h < 0)
        h = 10;
    format = f;
    bytesPerPixel = formatBytesPerPixel(f);
    // Multiplied in 64 bits, because two large int dimensions could overflow before the limit is
    // tested.
    int64_t pixelCount = int64_t(w) * h;
    if (pixelCount > maxPixelCount)
        return; // no pixels: width and height stay 0
    width = w;
    height = h;
    // An image of 0 x 5 keeps those dimensions without a buffer. Only a refused or failed request
    // ends as 0 x 0 when both sizes were nonzero, and resize relies on that difference.
    if (pixelCount == 0)
        return;
    data = allocatePixels(pixelCount * bytesPerPixel);
    if (!data) {
        width = height = 0;
        return;
    }
    size = unsigned(pixelCount * bytesPerPixel);
}

Image::Image(const GrowString& path)
{
    if (staticImageLoader)
        load(path);
}

Image::Image(const Image& other)
{
    // The members already hold their defaults here (null data, size 0), so the clear inside
    // copyFrom has nothing to free.
    copyFrom(other);
}

Image& Image::operator=(const Image& other)
{
    copyFrom(other);
    return *this;
}

Image::~Image()
{
    delete[] data;
}

int Image::formatBytesPerPixel(int f)
{
    if (f == 0)
        return 3;
    if (f == 1)
        return 4;
    return 1;
}

void Image::setImageLoader(ImageLoader* loader)
{
    staticImageLoader = loader;
}

GrowString Image::lastFileError()
{
    if (!staticImageLoader)
        return GrowString("No image loader is installed");
    return staticImageLoader->lastError();
}

void Image::clear()
{
    delete[] data;
    data = nullptr;
    width = height = 0;
    size = 0;
    name = "";
}

bool Image::load(const GrowString& path)
{
    if (!staticImageLoader)
        return false;
    unsigned char* loaded = nullptr;
    int w = 0, h = 0, f = 1;
    unsigned s = 0;
    if (!staticImageLoader->load(path, loaded, w, h, f, s))
        return false;
    // Everything later indexes the buffer by width, height and bytesPerPixel, so the byte count
    // must match exactly: 4 x 2 in format 1 has to come with 32 bytes. The current pixels are not
    // freed until this test has passed, which is how a failed load leaves the image untouched.
    if (!loaded || w <= 0 || h <= 0 || int64_t(w) * h * formatBytesPerPixel(f) != int64_t(s)) {
        delete[] loaded; // a loader that breaks its promise must not corrupt the image
        return false;
    }
    delete[] data;
    data = loaded;
    width = w;
    height = h;
    format = f;
    size = s;
    bytesPerPixel = formatBytesPerPixel(f);
    name = path;
    return true;
}

bool Image::save(const GrowString& path) const
{
    if (!staticImageLoader)
        return false;
    return staticImageLoader->save(path, data, width, height, format, size);
}

void Image::copyFrom(const Image& other)
{
    // Without this test a self-assignment would free the pixels in clear and then have nothing to
    // copy.
    if (this == &other)
        return;
    clear();
    format = other.format;
    bytesPerPixel = other.bytesPerPixel;
    name = other.name;
    if (other.data && other.size > 0) {
        data = new (std::nothrow) unsigned char[other.size];
        // When the allocation fails, the format and name are already copied but width, height and
        // size are still 0 from clear, so the image is consistently empty. That is why the
        // dimensions are set last.
        if (!data)
            return;
        std::memcpy(data, other.data, other.size);
        size = other.size;
    }
    width = other.width;
    height = other.height;
}

void Image::adoptPixels(unsigned char* buffer, int w, int h, int f)
{
    data = buffer;
    width = w;
    height = h;
    format = f;
    bytesPerPixel = formatBytesPerPixel(f);
    // The size is computed from the arguments and not checked against the buffer, so the buffer
    // must hold at least w * h * bytesPerPixel bytes. It must come from new[], since the
    // destructor uses delete[].
    size = unsigned(int64_t(w) * h * bytesPerPixel);
}

void Image::readPixel(int x, int y, unsigned char out[4]) const
{
    out[0] = out[1] = out[2] = out[3] = 0;
    const unsigned char* p = blankPixel;
    if (x >= 0 && y >= 0 && x < width && y < height && data) {
        // Computed in 64 bits and then tested against size, so the read stays inside the buffer
        // even if the dimensions and size disagree.
        int64_t at = (int64_t(y) * width + x) * bytesPerPixel;
        if (at + bytesPerPixel <= int64_t(size))
            p = data + at;
    }
    // All four bytes of blankPixel may be copied, but a real pixel supplies only its own. A 1-byte
    // pixel of 90 reads as (90, 0, 0, 0).
    int n = p == blankPixel ? 4 : std::min(bytesPerPixel, 4);
    for (int i = 0; i < n; i++)
        out[i] = p[i];
}

void Image::writeRGB(int x, int y, int r, int g, int b)
{
    if (x < 0 || y < 0 || x >= width || y >= height || !data)
        return;
    int64_t at = (int64_t(y) * width + x) * bytesPerPixel;
    if (at + bytesPerPixel > int64_t(size))
        return;
    unsigned char* p = data + at;
    // The casts keep the low 8 bits without clamping, so 256 would be stored as 0. A 1-byte format
    // stores r alone and drops g and b.
    p[0] = (unsigned char)r;
    if (bytesPerPixel >= 3) {
        p[1] = (unsigned char)g;
        p[2] = (unsigned char)b;
    }
    if (bytesPerPixel == 4)
        p[3] = 255;
}

void Image::fill(int r, int g, int b, int a)
{
    if (!data || size == 0)
        return;
    const unsigned char value[4] = {(unsigned char)r, (unsigned char)g, (unsigned char)b,
                                    (unsigned char)a};
    // The test adds a whole pixel before comparing, so the copy never runs past the end. A 3-byte
    // format takes r, g, b and a 1-byte format takes r.
    for (unsigned at = 0; at + bytesPerPixel <= size; at += bytesPerPixel)
        std::memcpy(data + at, value, size_t(bytesPerPixel));
}

void Image::invertChannel(int channel, bool allPixels)
{
    if (!data || channel < 0 || channel >= bytesPerPixel)
        return;
    // Alpha is left out of the black test. With allPixels false, inverting channel 3 therefore
    // skips an opaque black pixel, although its alpha is not 0.
    int checked = std::min(bytesPerPixel, 3);
    for (unsigned at = 0; at + bytesPerPixel <= size; at += bytesPerPixel) {
        unsigned char* p = data + at;
        if (!allPixels) {
            bool black = true;
            for (int i = 0; i < checked; i++)
                black = black && p[i] == 0;
            if (black)
                continue;
        }
        p[channel] = (unsigned char)(255 - p[channel]);
    }
}

void Image::swapChannels(int a, int b)
{
    // Both indices are byte positions within a pixel. Channels 0 and 2 exchange red and blue, and
    // equal indices change nothing.
    if (!data || a < 0 || b < 0 || a >= bytesPerPixel || b >= bytesPerPixel)
        return;
    for (unsigned at = 0; at + bytesPerPixel <= size; at += bytesPerPixel)
        std::swap(data[at + a], data[at + b]);
}

void Image::sample(int& r, int& g, int& b, bool skipBlack, float x, float y) const
{
    sampleAt(r, g, b, skipBlack, x, y, false);
}

// Reads the four pixels around (x, y), blends the two pairs along x, then blends those results
// along y. With x = 1.25, values 100 in column 1 and 200 in column 2 give 125. Coordinates outside
// the image are legal, and a negative or NaN coordinate is treated as 0.
void Image::sampleAt(int& r, int& g, int& b, bool skipBlack, float x, float y, bool clampEdges) const
{
    // Far outside the image every neighbour is blank; clamping keeps the int conversion safe.
    if (!(x >= 0))
        x = 0;
    // Written as a negated comparison so that NaN, which fails every comparison, is replaced as
    // well.
    if (!(y >= 0))
        y = 0;
    x = std::min(x, float(width) + 1.0f);
    y = std::min(y, float(height) + 1.0f);
    int x0 = int(x), y0 = int(y);
    float fx = x - float(x0), fy = y - float(y0);
    unsigned char p00[4], p10[4], p01[4], p11[4];
    int x1 = x0 + 1, y1 = y0 + 1;
    // Only the second neighbour is pulled back. At x = 3.5 in an image 4 wide, columns 3 and 4
    // become 3 and 3, so the last column blends with itself.
    if (clampEdges) {
        x1 = std::min(x1, width - 1);
        y1 = std::min(y1, height - 1);
    }
    readPixel(x0, y0, p00);
    readPixel(x1, y0, p10);
    readPixel(x0, y1, p01);
    readPixel(x1, y1, p11);

    float top[3], bottom[3], result[3];
    bool b00 = isBlack(p00), b10 = isBlack(p10), b01 = isBlack(p01), b11 = isBlack(p11);
    for (int c = 0; c < 3; c++) {
        float blendTop = p00[c] * (1 - fx) + p10[c] * fx;
        float blendBottom = p01[c] * (1 - fx) + p11[c] * fx;
        if (skipBlack) {
            // When one of the pair is black the other is taken at full strength, not darkened by
            // its weight. When both are black the result is black, and the topEmpty and
            // bottomEmpty tests below then apply the same rule between the two rows.
            top[c] = b00 ? p10[c] : (b10 ? p00[c] : blendTop);
            bottom[c] = b01 ? p11[c] : (b11 ? p01[c] : blendBottom);
        } else {
            top[c] = blendTop;
            bottom[c] = blendBottom;
        }
    }
    bool topEmpty = top[0] == 0 && top[1] == 0 && top[2] == 0;
    bool bottomEmpty = bottom[0] == 0 && bottom[1] == 0 && bottom[2] == 0;
    for (int c = 0; c < 3; c++) {
        if (skipBlack && topEmpty)
            result[c] = bottom[c];
        else if (skipBlack && bottomEmpty)
            result[c] = top[c];
        else
            result[c] = top[c] * (1 - fy) + bottom[c] * fy;
    }
    r = int(result[0]);
    g = int(result[1]);
    b = int(result[2]);
}

namespace {

// Where one column (or row) of a resampled image reads: the source column of its first
// pixels and that of its second (clamped to the last; -1 beyond the image, which reads
// blank), and the second's weight, worked out as sampleAt does with clamped edges.
struct SampleSpan {
    int first;
    int second;
    float weight;
};

// Widening 2 columns to 4 uses a step of 0.5. Entry 1 reads columns 0 and 1 with weight 0.5; entry
// 3 lies at 1.5 and reads column 1 twice, because the second index is clamped. A count of 0 gives
// an empty list.
std::vector<SampleSpan> sampleSpans(int count, float step, int sourceLength)
{
    std::vector<SampleSpan> spans(size_t(std::max(count, 0)));
    for (int i = 0; i < count; i++) {
        float at = float(i) * step;
        if (!(at >= 0))
            at = 0;
        at = std::min(at, float(sourceLength) + 1.0f);
        const int first = int(at);
        const int second = std::min(first + 1, sourceLength - 1);
        auto inside = [sourceLength](int k) { return k >= 0 && k < sourceLength ? k : -1; };
        spans[size_t(i)] = {inside(first), inside(second), at - float(first)};
    }
    return spans;
}

// The bilinear blend of sampleAt without skipBlack into every pixel of result, with the
// source columns and rows worked out once instead of per pixel: resampling a texture then
// reads each source pixel directly rather than through four checked reads.
void blendInto(const Image& source, Image& result, float xStep, float yStep)
{
    // The source must have pixels, since pixel() forms pointers straight from source.data, and
    // result must be a different image because it is written while source is still being read.
    const std::vector<SampleSpan> columns = sampleSpans(result.width, xStep, source.width);
    const std::vector<SampleSpan> rows = sampleSpans(result.height, yStep, source.height);
    const size_t sourceRow = size_t(source.width) * size_t(source.bytesPerPixel);
    const int channels = std::min(source.bytesPerPixel, 3);
    auto pixel = [&source, sourceRow](int x, int y) -> const unsigned char* {
        if (x < 0 || y < 0)
            return Image::blankPixel;
        return source.data + size_t(y) * sourceRow + size_t(x) * size_t(source.bytesPerPixel);
    };
    // A channel the pixel lacks reads 0, as readPixel gives it; the blank pixel has all four.
    auto channel = [channels](const unsigned char* p, int c) -> int {
        return c < channels || p == Image::blankPixel ? p[c] : 0;
    };
    unsigned char* out = result.data;
    for (int j = 0; j < result.height; j++) {
        const SampleSpan& row = rows[size_t(j)];
        const float fy = row.weight;
        // out moves on one pixel per column and is not reset between rows, which works because
        // rows are stored without padding.
        for (int i = 0; i < result.width; i++, out += result.bytesPerPixel) {
            const SampleSpan& column = columns[size_t(i)];
            const float fx = column.weight;
            const unsigned char* p00 = pixel(column.first, row.first);
            const unsigned char* p10 = pixel(column.second, row.first);
            const unsigned char* p01 = pixel(column.first, row.second);
            const unsigned char* p11 = pixel(column.second, row.second);
            int blended[3];
            for (int c = 0; c < 3; c++) {
                const float top = channel(p00, c) * (1 - fx) + channel(p10, c) * fx;
                const float bottom = channel(p01, c) * (1 - fx) + channel(p11, c) * fx;
                blended[c] = int(top * (1 - fy) + bottom * fy);
            }
            out[0] = (unsigned char)blended[0];
            if (result.bytesPerPixel >= 3) {
                out[1] = (unsigned char)blended[1];
                out[2] = (unsigned char)blended[2];
            }
            if (result.bytesPerPixel == 4)
                out[3] = 255;
        }
    }
}

} // namespace

void Image::resize(int newWidth, int newHeight, bool skipBlack)
{
    // An image without pixels is first turned into a blank 10 x 10 RGBA one, so resizing it gives
    // a blank picture of the requested size. Its format becomes 1 whatever it was before.
    if (!data) {
        Image blank(10, 10, 1);
        if (!blank.data)
            return;
        takePixelsFrom(blank);
    }
    Image result(newWidth, newHeight, format);
    if (result.width == 0 && result.height == 0 && newWidth != 0 && newHeight != 0)
        return; // too large or out of memory: keep the image as it is
    // A result with a zero dimension makes this division infinite, but no pixel or span is then
    // computed from that step.
    float xStep = float(width) / float(result.width);
    float yStep = float(height) / float(result.height);
    // Keeping black out of the blend is decided separately for each set of neighbours, so this
    // case uses sampleAt; the plain blend takes the quicker route with precomputed spans.
    if (skipBlack) {
        for (int j = 0; j < result.height; j++) {
            for (int i = 0; i < result.width; i++) {
                int r, g, b;
                sampleAt(r, g, b, skipBlack, float(i) * xStep, float(j) * yStep, true);
                result.writeRGB(i, j, r, g, b);
            }
        }
    } else {
        blendInto(*this, result, xStep, yStep);
    }
    takePixelsFrom(result);
    name = "";
}

// other must not be this image, because the old buffer is deleted before other's is taken.
// Clearing other.data afterwards keeps its destructor from freeing the pixels that moved here.
void Image::takePixelsFrom(Image& other)
{
    delete[] data;
    data = other.data;
    size = other.size;
    width = other.width;
    height = other.height;
    format = other.format;
    bytesPerPixel = other.bytesPerPixel;
    other.data = nullptr;
    other.size = 0;
    other.width = other.height = 0;
}

void Image::fitFrom(const Image& source)
{
    // The fill below would erase the source when it is this same image, so the drawing works from
    // a copy.
    if (&source == this) {
        Image copy(source);
        fitFrom(copy);
        return;
    }
    fill(0, 0, 0, 255);
    if (source.width <= 0 || source.height <= 0 || !source.data)
        return;
    float aspect = float(source.width) / float(source.height);
    int columns, rows, xOffset, yOffset;
    // The longer side of the source spans the whole target. A 200 x 100 source in a 64 x 64 image
    // has aspect 2 and gets 64 columns, 32 rows and a yOffset of 16. This leaves the source
    // undistorted when the target is square.
    if (aspect > 1) {
        columns = width;
        rows = int(float(height) / aspect);
        xOffset = 0;
        yOffset = (height - rows) / 2;
    } else {
        columns = int(float(width) * aspect);
        rows = height;
        xOffset = (width - columns) / 2;
        yOffset = 0;
    }
    if (columns <= 0 || rows <= 0)
        return;
    float xScale = float(source.width) / float(columns);
    float yScale = float(source.height) / float(rows);
    unsigned char p[4];
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < columns; c++) {
            // Takes the single source pixel that the scaled position falls in, without blending.
            source.readPixel(int(float(c) * xScale), int(float(r) * yScale), p);
            writeRGB(xOffset + c, yOffset + r, p[0], p[1], p[2]);
        }
    }
}

void Image::padEdges(int passes)
{
    if (!data || bytesPerPixel < 3 || passes <= 0)
        return;
    // Each pass reads the image as it was before the pass.
    unsigned char* before = new (std::nothrow) unsigned char[size];
    // Without room for the copy the image is left as it was.
    if (!before)
        return;
    const int bpp = bytesPerPixel;
    // Reads the copy taken at the start of the pass. Reading data instead would let a freshly
    // filled pixel feed its neighbours, and colour would spread more than one pixel a pass.
    auto at = [&](int x, int y) -> const unsigned char* {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return blankPixel;
        return before + (int64_t(y) * width + x) * bpp;
    };
    for (int pass = 0; pass < passes; pass++) {
        std::memcpy(before, data, size);
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                if (!isBlack(at(x, y)))
                    continue;
                const unsigned char* around[4] = {at(x - 1, y), at(x + 1, y), at(x, y + 1),
                                                  at(x, y - 1)};
                int sum[3] = {0, 0, 0};
                int coloured = 0;
                for (const unsigned char* n : around) {
                    if (!isBlack(n))
                        coloured++;
                    for (int c = 0; c < 3; c++)
                        sum[c] += n[c];
                }
                if (coloured == 0)
                    continue;
                // Black neighbours add nothing to the sum and are not counted, so the average is
                // not darkened. Neighbours (200, 0, 0), (100, 50, 0) and two black ones give (150,
                // 25, 0).
                writeRGB(x, y, sum[0] / coloured, sum[1] / coloured, sum[2] / coloured);
            }
        }
    }
    delete[] before;
}

// Draws the line twice, once per column and once per row, so neither shallow nor steep lines have
// gaps. From (0, 0) to (2, 6) the pass along x sets only (0, 0), (1, 3) and (2, 6), and the pass
// along y covers the rows between. A horizontal or vertical line needs just one pass; when both
// ends coincide, neither runs and nothing is drawn.
void Image::drawLine(int x0, int y0, int x1, int y1, int r, int g, int b)
{
    if (!data)
        return;
    if (x1 < x0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    // Pass along x; only the columns inside the image are visited.
    int64_t dx = int64_t(x1) - x0;
    if (dx != 0) {
        float slope = float(int64_t(y1) - y0) / float(dx);
        int64_t from = std::max<int64_t>(x0, 0), to = std::min<int64_t>(x1, width - 1);
        for (int64_t x = from; x <= to; x++) {
            float y = std::trunc(float(y0) + float(x - x0) * slope);
            if (y >= 0 && y < float(height))
                writeRGB(int(x), int(y), r, g, b);
        }
    }
    // Pass along y, from the end with the smaller y.
    int xs = x0, ys = y0, xe = x1, ye = y1;
    if (ye < ys) {
        std::swap(xs, xe);
        std::swap(ys, ye);
    }
    int64_t dy = int64_t(ye) - ys;
    if (dy != 0) {
        float step = float(int64_t(xe) - xs) / float(dy);
        int64_t from = std::max<int64_t>(ys, 0), to = std::min<int64_t>(ye, height - 1);
        for (int64_t y = from; y <= to; y++) {
            float x = std::trunc(float(xs) + float(y - ys) * step);
            if (x >= 0 && x < float(width))
                writeRGB(int(x), int(y), r, g, b);
        }
    }
}

// Works in two stages: the three edges record the leftmost and rightmost column of every visible
// row, then each pixel of those spans gets a colour from its position relative to the corners.
// Corners may be given in either winding order.
void Image::fillTriangle(const int points[6], const unsigned char colours[9])
{
    if (!data || width <= 0 || height <= 0)
        return;
    const int64_t px[3] = {points[0], points[2], points[4]};
    const int64_t py[3] = {points[1], points[3], points[5]};
    int64_t first = std::max<int64_t>(std::min({py[0], py[1], py[2]}), 0);
    int64_t last = std::min<int64_t>(std::max({py[0], py[1], py[2]}), height - 1);
    if (last < first)
        return;
    // Smallest and largest crossing of every row: the span runs between them.
    const int rows = int(last - first + 1);
    // Bakes fill many small triangles: their rows fit on the stack.
    int onStack[512];
    // One block holds both arrays, lo in the first half and hi in the second. 256 rows need
    // exactly the 512 ints on the stack; taller triangles use the heap, which is why the release
    // at the end tests the pointer.
    int* lo = rows <= 256 ? onStack : new (std::nothrow) int[size_t(rows) * 2];
    if (!lo)
        return;
    int* hi = lo + rows;
    for (int i = 0; i < rows; i++) {
        // The starting values are an empty span, so a row that no edge crosses keeps hi < lo and
        // is skipped.
        lo[i] = width;
        hi[i] = -1;
    }
    auto record = [&](int64_t y, float x) {
        // Clamped to one column beyond each side: enough to clip spans, never an overflow.
        float t = std::trunc(x);
        // A span wholly left of the image ends as -1 .. -1 and one wholly right as width .. width.
        // Once clipped to the real columns, both contain no pixels.
        int column = t < -1.0f ? -1 : (t > float(width) ? width : int(t));
        int row = int(y - first);
        lo[row] = std::min(lo[row], column);
        hi[row] = std::max(hi[row], column);
    };
    for (int e = 0; e < 3; e++) {
        int64_t xs = px[e], ys = py[e], xe = px[(e + 1) % 3], ye = py[(e + 1) % 3];
        int64_t dy = ye - ys;
        // A horizontal edge has no change per row to divide by, so its two ends are recorded
        // directly.
        if (dy == 0) {
            if (ys >= first && ys <= last) {
                record(ys, float(xe));
                record(ys, float(xs));
            }
            continue;
        }
        float steps = float(dy < 0 ? -dy : dy) + 1.0f;
        // steps - 1 is the edge's height in rows. From (2, 0) to (8, 3) xStep is 2, and row 2 is
        // crossed at column 6. k counts rows from the edge's own start, so upward and downward
        // edges use the same formula.
        float xStep = (float(xe) - float(xs)) / (steps - 1.0f);
        int64_t from = std::max(std::min(ys, ye), first), to = std::min(std::max(ys, ye), last);
        for (int64_t y = from; y <= to; y++) {
            int64_t k = y > ys ? y - ys : ys - y;
            record(y, float(xs) + float(k) * xStep);
        }
    }
    const float x0 = float(px[0]), y0 = float(py[0]), x1 = float(px[1]), y1 = float(py[1]),
                x2 = float(px[2]), y2 = float(py[2]);
    // Twice the signed area of the triangle; 0 means the corners lie on one line. The sign cancels
    // when w2 is divided by it.
    const float K = (y2 - y0) * (x1 - x0) - (y1 - y0) * (x2 - x0);
    for (int row = 0; row < rows; row++) {
        if (hi[row] < lo[row])
            continue;
        const int y = int(first) + row;
        const float fy = float(y);
        for (int x = std::max(lo[row], 0); x <= std::min(hi[row], width - 1); x++) {
            const float fx = float(x);
            // w1 and w2 are the shares of corners 1 and 2, and corner 0 has the rest. For corners
            // (0, 0), (4, 0), (0, 4), K is 16 and pixel (1, 1) gets w2 = 4 / 16 = 0.25 and w1 =
            // 0.25. With K = 0, w2 is 0 and the colour depends on corners 0 and 1 alone.
            float w2 = K != 0 ? ((fy - y0) * (x1 - x0) - (fx - x0) * (y1 - y0)) / K : 0.0f;
            float w1;
            // Solves for w1 along whichever axis separates corners 0 and 1, to avoid dividing by
            // zero. If they coincide, w1 is 0.
            if (x1 != x0)
                w1 = (fx - x0 - w2 * (x2 - x0)) / (x1 - x0);
            else if (y1 != y0)
                w1 = ((fy - y0) - w2 * (y2 - y0)) / (y1 - y0);
            else
                w1 = 0.0f;
            int channel[3];
            for (int c = 0; c < 3; c++) {
                float c0 = colours[c], c1 = colours[3 + c], c2 = colours[6 + c];
                channel[c] = lowByteOf(c0 + w1 * (c1 - c0) + w2 * (c2 - c0));
            }
            writeRGB(x, y, channel[0], channel[1], channel[2]);
        }
    }
    if (lo != onStack)
        delete[] lo;
}

bool Image::fillTriangle(const float points[6], const unsigned char colours[9])
{
    const float limit = 16777216.0f; // 2^24: beyond it floats no longer hold every pixel
    int corners[6];
    for (int i = 0; i < 6; i++) {
        // Every corner is tested before anything is drawn, and the test must precede the cast,
        // since converting NaN or an out-of-range float to int is undefined.
        if (!std::isfinite(points[i]) || std::fabs(points[i]) >= limit)
            return false;
        corners[i] = int(points[i]);
    }
    fillTriangle(corners, colours);
    // True means the corners were accepted; a triangle entirely off the image also returns true.
    return true;
}

// Blends the colours already stored at the three corner pixels across the triangle. They are all
// read before drawing starts, so the fill cannot alter its own input. A corner outside the image
// contributes black.
void Image::fillTriangleFromCorners(const int points[6])
{
    unsigned char colours[9];
    for (int i = 0; i < 3; i++) {
        unsigned char p[4];
        readPixel(points[2 * i], points[2 * i + 1], p);
        colours[3 * i] = p[0];
        colours[3 * i + 1] = p[1];
        colours[3 * i + 2] = p[2];
    }
    fillTriangle(points, colours);
}

// The two pieces meet at |x| = 1, where both give 1/6, and the weight reaches 0 at |x| = 2.
// Samples one unit apart have weights that add up to 1: at offsets -1, 0 and 1 they are 1/6, 4/6
// and 1/6.
float cubicBSplineWeight(float x)
{
    float ax = std::fabs(x);
    if (ax < 1.0f)
        return (x * x * (3.0f * ax - 6.0f) + 4.0f) / 6.0f;
    if (ax < 2.0f) {
        float t = 2.0f - ax;
        return t * t * t / 6.0f;
    }
    return 0.0f;
}

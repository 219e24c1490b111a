// The sculpt brushes' preference group as a preference file or preset could hold it: items
// of any of the group's names (and others), any value kind, in any order and number, read
// by loadBrushes (replacing or importing) and written back by storeBrushes; then every
// brush weighs vertices and draws its preview, and takes stamps of 1, 3 or 4 bytes a pixel
// and odd sizes, and one of 2 bytes a pixel (grey and alpha) as a PNG file brings it. Required: every brush keeps its bounds (radii, strength, focus,
// operation), every weight is a finite number, and storing then loading again
// gives the same number of brushes. The brush window follows every load and stamp: its
// tiles and its falloff view are rebuilt and its rows refilled from the brushes read.
#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "QtWindows/qnBrushWindow.h"
#include "QtWindows/qnImageToolButton.h"
#include "Tools/DisplacementBrush.h"
#include "Tools/DisplacementTool.h"
#include "Tools/SceneToolManager.h"

#include "support/DispatchScene.h"

#include "FuzzBytes.h"

#include "Base/QtImageLoader.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QtEndian>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

void fail(const char* what, const std::string& detail) { fuzzFail(what, detail); }

float takeFloat(FuzzBytes& in) { return takeFuzzFloat(in); }

const char* const words[] = {"Brush",      "Operation", "ScreenRadius", "WorldRadius",  "RadiusType",
                             "Strength",   "Focus",     "StrengthFlag", "RadiusFlag",   "FocusFlag",
                             "ShortcutKey", "CurvePoint", "ActiveBrush", "ImageFile",   "Other",
                             "",           "Brush "};
// Stamp files the items may name: none that loads, each refused for its own reason.
const char* const stampFiles[] = {"", "/dev/null", "/nonexistent-stamp.png", "/tmp", "/dev/zero"};

OptionsValue* takeItem(FuzzBytes& in)
{
    const int w = in.next() % int(sizeof words / sizeof *words);
    GrowString name(words[w]);
    if (in.next() & 1) {
        name += " ";
        name += int(in.next());
    }
    switch (in.next() % 7) {
    case 0:
        return new OptionsValue(int(int8_t(in.next())), name);
    case 1:
        return new OptionsValue(takeFloat(in), name);
    case 2:
        return new OptionsValue(bool(in.next() & 1), name);
    case 3:
        return new OptionsValue(Point3D(takeFloat(in), takeFloat(in), takeFloat(in)), name);
    case 4:
        return new OptionsValue(GrowString(stampFiles[in.next() % 5]), name, OptionsValue::TypeString);
    case 5:
        return new OptionsValue(GrowString(in.nextText(in.next() % 12).c_str()), name, OptionsValue::TypeString);
    default:
        return new OptionsValue(GrowString(stampFiles[in.next() % 5]), name, OptionsValue::TypeFileName);
    }
}

void requireSane(DisplacementBrush* b, FuzzBytes& in)
{
    const float screen = b->screenRadius(nullptr, nullptr);
    const float world = b->worldRadius(nullptr, nullptr);
    if (!(screen >= 1.0f && screen <= 499.0f))
        fail("screen radius", std::to_string(screen));
    if (!(world > 0.0f) || !std::isfinite(world))
        fail("world radius", std::to_string(world));
    if (!(b->strength() >= 0.0f) || !std::isfinite(b->strength()))
        fail("strength", std::to_string(b->strength()));
    if (!(b->focus() >= 0.0f && b->focus() <= 1.0f))
        fail("focus", std::to_string(b->focus()));
    if (b->operation() < 0 || b->operation() > 5)
        fail("operation", std::to_string(b->operation()));
    for (int k = 0; k < 4; k++) {
        const Point3D p(takeFloat(in), takeFloat(in), takeFloat(in));
        const float w = b->falloffWeight(p, std::fabs(takeFloat(in)));
        // A stored curve may leave the unit square (its weights then too), never the numbers.
        if (!std::isfinite(w))
            fail("weight", std::to_string(w));
    }
    const Image& preview = b->previewImage();
    if (preview.width != 100 || preview.height != 100)
        fail("preview", std::to_string(preview.width));
}

// The window shows what the tool holds: one tile per brush, in order, the active one framed.
void requireWindowFollows(qnBrushWindow& window, DisplacementTool& tool)
{
    window.rebuildBrushButtons();
    window.fillFromBrush();
    const GrowArray<DisplacementBrush*>& list = tool.brushList();
    if (window.tiles().count != list.count)
        fail("tiles", std::to_string(window.tiles().count) + " " + std::to_string(list.count));
    for (int i = 0; i < list.count; i++)
        if (window.tiles()[i]->brush() != list[i])
            fail("tile brush", std::to_string(i));
    if (!window.currentTile() || window.currentTile()->brush() != window.currentBrush())
        fail("current tile", "");
}

void appendChunk(QByteArray& png, const char* type, const QByteArray& body)
{
    // CRC-32 of the type and the body, as PNG wants it.
    QByteArray typed = QByteArray(type, 4) + body;
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : typed) {
        crc ^= uint8_t(c);
        for (int k = 0; k < 8; k++)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    uchar word[4];
    qToBigEndian(uint32_t(body.size()), word);
    png.append(reinterpret_cast<const char*>(word), 4);
    png.append(typed);
    qToBigEndian(crc, word);
    png.append(reinterpret_cast<const char*>(word), 4);
}

// A PNG of 2 bytes a pixel (grey, alpha) from the input, decoded as a loaded stamp file is:
// Tarn holds no such format, so the loader widens it to 4 bytes a pixel.
Image greyAlphaStamp(FuzzBytes& in)
{
    const int w = 1 + in.next() % 9, h = 1 + in.next() % 9;
    QByteArray header;
    uchar word[4];
    qToBigEndian(uint32_t(w), word);
    header.append(reinterpret_cast<const char*>(word), 4);
    qToBigEndian(uint32_t(h), word);
    header.append(reinterpret_cast<const char*>(word), 4);
    header.append(char(8)).append(char(4)).append(char(0)).append(char(0)).append(char(0));
    QByteArray rows;
    for (int y = 0; y < h; y++) {
        rows.append(char(0)); // no filter
        for (int x = 0; x < 2 * w; x++)
            rows.append(char(in.next()));
    }
    // qCompress puts the length before the zlib stream.
    const QByteArray packed = qCompress(rows).mid(4);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", QByteArray());
    QBuffer device(&png);
    device.open(QIODevice::ReadOnly);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0, format = 0;
    unsigned size = 0;
    GrowString message;
    Image stamp;
    if (!qtImageLoader::readWithQt(device, pixels, width, height, format, size, message))
        fail("grey and alpha stamp", message.cStr());
    if (width != w || height != h || format != 1 || size != unsigned(w * h * 4))
        fail("grey and alpha stamp size", std::to_string(width) + " " + std::to_string(height));
    stamp.adoptPixels(pixels, width, height, format);
    return stamp;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 12)
        return 0;
    // The managers live for the whole run, as in the program; each input starts afresh.
    static DispatchScene* scene = new DispatchScene;
    static int argc = 1;
    static char name[] = "brushes_fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)application;
    static qnBrushWindow* window = [] {
        auto* w = new qnBrushWindow(nullptr, GrowString("Brush Editor"), &scene->record);
        w->showWindow();
        return w;
    }();
    scene->reset();
    SceneToolManager& tools = scene->tools;
    DisplacementTool& tool = *tools.displacementTool;
    tool.deleteAllBrushes();
    PrefGroup* group = scene->application.getPrefGroup(251);
    group->deleteItems();

    FuzzBytes in(data, size);
    const int count = in.next() % 48;
    for (int i = 0; i < count; i++)
        group->addItem(takeItem(in));
    tools.loadBrushes(in.next() & 1);
    requireWindowFollows(*window, tool);
    for (DisplacementBrush* b : tool.brushList())
        requireSane(b, in);

    // Stamps of 1, 3 or 4 bytes a pixel and odd sizes.
    if (tool.brushList().count > 0) {
        static const int formats[3] = {2, 0, 1};
        const int w = 1 + in.next() % 9, h = 1 + in.next() % 9;
        Image stamp(w, h, formats[in.next() % 3]);
        for (unsigned k = 0; k < stamp.size; k++)
            stamp.data[k] = in.next();
        DisplacementBrush* b = tool.brushList()[in.next() % tool.brushList().count];
        b->setStampImage(stamp);
        requireSane(b, in);
        tool.setActiveBrush(b);
        requireWindowFollows(*window, tool);
        window->updateFalloffView();

        DisplacementBrush* other = tool.brushList()[in.next() % tool.brushList().count];
        other->setStampImage(greyAlphaStamp(in));
        requireSane(other, in);
        tool.setActiveBrush(other);
        requireWindowFollows(*window, tool);
        window->updateFalloffView();
    }

    tools.storeBrushes();
    const int stored = tool.brushList().count;
    tools.loadBrushes(true);
    if (tool.brushList().count != stored)
        fail("round trip", std::to_string(stored) + " " + std::to_string(tool.brushList().count));
    requireWindowFollows(*window, tool);
    for (DisplacementBrush* b : tool.brushList())
        requireSane(b, in);
    tool.deleteAllBrushes();
    // The window lets go of the deleted brushes: it shows the fallback brush now.
    requireWindowFollows(*window, tool);
    group->deleteItems();
    return 0;
}

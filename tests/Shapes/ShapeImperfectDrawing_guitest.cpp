// The imperfect draw while the view moves, from packed arrays: the same pixels and the
// same GL end state as the plain grouped draw and the plain level wire (lit, textured,
// two materials, a hidden group), and no stale picture after an edit, a hiding, a
// material change or a level change made while the arrays exist.
#include "Shapes/Shape.h"

#include "Base/Face.h"
#include "Base/Image.h"
#include "Base/Material.h"
#include "Base/QuadGroupArrays.h"
#include "Base/Vertex.h"

#include "ShapeGL.h"
#include "support/GLOffscreen.h"
#include "support/GLReadBack.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <QGLWidget>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct ShapeDeleter {
    void operator()(Shape* s) const { s->recycle(); }
};
using ShapePtr = std::unique_ptr<Shape, ShapeDeleter>;

using Picture = std::vector<unsigned char>;

// The shape tests' context, with a view of its own: pixel units, tilted and lit.
class ImperfectDrawingGL : public ShapeGL {
protected:
    void SetUp() override
    {
        ShapeGL::SetUp();
        if (HasFatalFailure())
            return;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, viewSize, 0, viewSize, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Tilted, so that the bumps show in the outline and the lighting both.
        glTranslatef(32, 32, 0);
        glRotatef(35, 1, 0, 0);
        glRotatef(-20, 0, 1, 0);
        glTranslatef(-32, -32, 0);
        glDisable(GL_DITHER);
        glDisable(GL_CULL_FACE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        const GLfloat direction[4] = {0.3f, -0.5f, 0.8f, 0.0f};
        const GLfloat white[4] = {1, 1, 1, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_SPECULAR, white);
        glEnable(GL_LIGHT0);
        savedMaterial = InnerShape::currentMaterial;
        savedShowCages = InnerShape::showCages;
        InnerShape::showCages = false;

        // A checker texture: a wrong texture coordinate shows in the pixels.
        Image checker(8, 8, 1);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                unsigned char* p = checker.data + (x + y * 8) * 4;
                const unsigned char c = ((x + y) & 1) ? 255 : 60;
                p[0] = c;
                p[1] = (unsigned char)(255 - c / 2);
                p[2] = (unsigned char)(x * 30);
                p[3] = 255;
            }
        ASSERT_TRUE(textured.setTextureImage(checker));
        textured.setSpecularRGBA(0.6f, 0.6f, 0.6f, 1.0f);
        textured.setShininess(20.0f);
    }
    void TearDown() override
    {
        InnerShape::currentMaterial = savedMaterial;
        InnerShape::showCages = savedShowCages;
        glDisable(GL_LIGHT0);
        glDisable(GL_LIGHTING);
        textured.deleteTexture();
        offscreen.reset();
        widget.reset();
    }

    // A bumpy 4 x 4 grid cage over the view, unit texture coordinates on every cage quad,
    // green on the cage's first column, the checker on every third face, cage face 5
    // hidden, subdivided twice (64 groups of four at the display level).
    ShapePtr bumpyShape()
    {
        ShapePtr s(new Shape);
        buildGrid(*s, 4, 4);
        for (Vertex* v : s->vertices)
            v->set(8.0f + v->x * 12.0f, 8.0f + v->y * 12.0f, 6.0f * float((int(v->x) * 3 + int(v->y) * 5) % 4));
        s->setQuadUnitTextureCoordinates();
        for (int i = 0; i < s->faces.count; i++) {
            if (i % 4 == 0)
                s->faces.data[i]->material = &green;
            else if (i % 3 == 0)
                s->faces.data[i]->material = &textured;
        }
        s->renumberElements();
        s->refresh(true, true, -1);
        s->subdivide();
        s->subdivide();
        s->faces.data[5]->setHidden(true);
        s->propagateHidden();
        EXPECT_MESH_VALID(*s);
        return s;
    }

    static void clear()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // The picture of draw, lit and depth tested, starting from the same current material.
    Picture render(const std::function<void()>& draw)
    {
        clear();
        InnerShape::currentMaterial = Face::defaultMaterial;
        Face::defaultMaterial->applyGL();
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        draw();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        return readRgbaPixels(viewSize, viewSize);
    }

    static int litPixels(const Picture& p)
    {
        int n = 0;
        for (size_t i = 0; i < p.size(); i += 4)
            n += (p[i] | p[i + 1] | p[i + 2]) != 0;
        return n;
    }

    // What a draw leaves current that a later draw could inherit.
    struct EndState {
        Material* material;
        std::array<float, 4> normal, texCoord;
        GLint shadeModel;
        GLboolean texturing;
        bool operator==(const EndState& o) const
        {
            return material == o.material && normal == o.normal && texCoord == o.texCoord && shadeModel == o.shadeModel
                   && texturing == o.texturing;
        }
    };
    static EndState endState()
    {
        EndState s{InnerShape::currentMaterial, {}, {}, 0, GL_FALSE};
        glGetFloatv(GL_CURRENT_NORMAL, s.normal.data());
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, s.texCoord.data());
        glGetIntegerv(GL_SHADE_MODEL, &s.shadeModel);
        s.texturing = glIsEnabled(GL_TEXTURE_2D);
        return s;
    }

    Material green{0.2f, 0.9f, 0.3f, 1.0f};
    Material textured{0.9f, 0.8f, 0.7f, 1.0f};
    Material* savedMaterial = nullptr;
    bool savedShowCages = false;
};

} // namespace

// Packed and plain grouped draws, flat and smooth, with and without textures shown: the
// same pixels and the same end state, from the first (packing) draw and from the arrays.
TEST_F(ImperfectDrawingGL, PackedGroupsDrawWhatThePlainGroupedDrawDraws)
{
    ShapePtr s = bumpyShape();
    InnerShape* level = s->displayLevelMesh();
    ASSERT_TRUE(level->isSubdividedQuadMesh());
    ASSERT_EQ(level->faces.count, 256);
    // The last group's first face gets a material of its own and is hidden: the plain draw
    // still makes that material current, after its last quad.
    Material last(0.1f, 0.2f, 0.9f, 1.0f);
    level->faces.data[252]->material = &last;
    level->faces.data[252]->setHidden(true);

    struct Case {
        const char* name;
        bool smooth;
        bool textures;
    };
    const Case cases[] = {{"flat", false, true}, {"smooth", true, true}, {"flat untextured", false, false},
                          {"smooth untextured", true, false}};
    for (const Case& c : cases) {
        level->setMode(ModeShowTextures, c.textures);
        EndState plainEnd{}, packedEnd{};
        const Picture plain = render([&] {
            if (c.smooth)
                level->drawQuadGroupsSmooth();
            else
                level->drawQuadGroupsFlat();
            plainEnd = endState();
        });
        for (int pass = 0; pass < 2; pass++) {
            const Picture packed = render([&] {
                level->drawQuadGroupsPacked(c.smooth);
                packedEnd = endState();
            });
            EXPECT_TRUE(packed == plain) << c.name << ", pass " << pass;
            EXPECT_TRUE(packedEnd == plainEnd) << c.name << ", pass " << pass;
        }
        EXPECT_EQ(packedEnd.material, &last) << c.name;
        EXPECT_GT(litPixels(plain), 1500) << c.name;
        level->dropQuadGroupArrays();
    }
    // The hidden cage face leaves a hole where its four groups would be.
    const Picture withHole = render([&] { level->drawQuadGroupsPacked(true); });
    s->faces.data[5]->setHidden(false);
    s->propagateHidden();
    level->faces.data[252]->setHidden(false);
    EXPECT_EQ(level->quadGroupArrays, nullptr) << "unhiding drops the arrays";
    const Picture filled = render([&] { level->drawQuadGroupsPacked(true); });
    EXPECT_GT(litPixels(filled), litPixels(withHole));
    EXPECT_TRUE(filled == render([&] { level->drawQuadGroupsSmooth(); }));
}

TEST_F(ImperfectDrawingGL, PackedArraysHoldOneCornerPerVisibleGroupCorner)
{
    ShapePtr s = bumpyShape();
    InnerShape* level = s->displayLevelMesh();
    level->drawQuadGroupsPacked(false);
    ASSERT_NE(level->quadGroupArrays, nullptr);
    // 64 groups, the 4 of the hidden cage face skipped, 4 corners of 8 floats each; the
    // material runs are few and small.
    const size_t corners = size_t(60) * 4 * 8 * sizeof(float);
    EXPECT_GE(level->quadGroupArrays->byteSize(), corners);
    EXPECT_LE(level->quadGroupArrays->byteSize(), corners + 64 * 16);
}

// The packed level wire sends the plain wire's lines: the same pixels, blended, over the
// faces and alone.
TEST_F(ImperfectDrawingGL, PackedLevelWireDrawsThePlainLevelWire)
{
    ShapePtr s = bumpyShape();
    // A hidden level edge is left out of both.
    int n = 0;
    Edge** children = s->levels.childEdgesByIndex(3, s->displayLevel(), &n);
    ASSERT_GT(n, 0);
    children[0]->setHidden(true);
    auto wire = [&] {
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1.0f, 0.9f, 0.2f, 0.6f);
        s->drawLevelWire();
        glDisable(GL_BLEND);
    };
    auto facesAndWire = [&] {
        s->displayLevelMesh()->drawQuadGroupsSmooth();
        wire();
    };
    for (const auto& draw : {std::function<void()>(wire), std::function<void()>(facesAndWire)}) {
        const Picture plain = render(draw);
        s->setDrawImperfect(true);
        const Picture packed = render(draw);
        ASSERT_NE(s->packedLevelWire, nullptr);
        const Picture again = render(draw);
        s->setDrawImperfect(false);
        EXPECT_EQ(s->packedLevelWire, nullptr);
        EXPECT_TRUE(packed == plain);
        EXPECT_TRUE(again == plain);
        EXPECT_GT(litPixels(plain), 300);
    }
}

// Whatever changes the levels while the view moves drops the packed arrays, so the next
// frame shows the change: the cached picture equals a freshly packed one and differs from
// the picture before the change.
TEST_F(ImperfectDrawingGL, ChangesMadeWhileTheArraysExistAreDrawn)
{
    struct Change {
        const char* name;
        std::function<void(Shape&)> apply;
    };
    Material red(0.9f, 0.1f, 0.1f, 1.0f);
    const Change changes[] = {
        {"moved cage vertex, refreshed",
         [](Shape& s) {
             s.vertices.data[12]->z += 9.0f;
             s.vertices.data[12]->setChanged(true);
             s.refresh(true, true, -1);
         }},
        {"moved cage vertex, dirty-face refresh",
         [](Shape& s) {
             s.vertices.data[7]->x += 5.0f;
             s.vertices.data[7]->setChanged(true);
             s.collectChangedFaces();
             s.refreshDirtyFaces(true, true, -1);
         }},
        {"cage face hidden",
         [](Shape& s) {
             s.faces.data[10]->setHidden(true);
             s.propagateHidden();
         }},
        {"cage face material",
         [&red](Shape& s) {
             s.faces.data[9]->material = &red;
             s.propagateUVsToLevels();
         }},
        {"texture coordinates",
         [](Shape& s) {
             for (FaceCorner& c : s.faces.data[3]->corners)
                 c.u = 0.5f * c.u + 0.3f;
             s.propagateUVsToLevels();
         }},
        {"subdivided once more", [](Shape& s) { EXPECT_TRUE(s.subdivide()); }},
        {"unsubdivided", [](Shape& s) { s.unsubdivide(); }},
        {"smooth shading", [](Shape& s) { s.setShadingMode(ShadingSmooth); }},
        {"cage face removed, levels rebuilt",
         [](Shape& s) {
             GrowArray<Face*> list;
             list.append(s.faces.data[0]);
             s.deleteFaces(list);
             s.rebuildLevels();
             s.refresh(true, true, -1);
         }},
    };
    for (const Change& change : changes) {
        ShapePtr s = bumpyShape();
        s->setSelected(true);
        s->setDrawImperfect(true);
        auto frame = [&] { s->drawFaceMode(); };
        const Picture before = render(frame);
        ASSERT_NE(s->displayLevelMesh()->quadGroupArrays, nullptr) << change.name;
        ASSERT_NE(s->packedLevelWire, nullptr) << change.name;
        EXPECT_TRUE(render(frame) == before) << change.name << ": the arrays redraw the same frame";

        change.apply(*s);
        EXPECT_MESH_VALID(*s);
        const Picture after = render(frame);
        s->dropImperfectDrawArrays();
        const Picture fresh = render(frame);
        EXPECT_TRUE(after == fresh) << change.name;
        EXPECT_FALSE(after == before) << change.name << " changes the picture";
        s->setDrawImperfect(false);
        EXPECT_EQ(s->displayLevelMesh()->quadGroupArrays, nullptr);
        EXPECT_EQ(s->packedLevelWire, nullptr);
    }
}

// The imperfect frame of a shape in face mode goes through the packed arrays, and leaves
// them when the drag ends; a shape not drawn imperfectly never makes them.
TEST_F(ImperfectDrawingGL, OnlyTheImperfectFrameUsesPackedArrays)
{
    ShapePtr s = bumpyShape();
    s->setSelected(true);
    render([&] { s->drawFaceMode(); });
    EXPECT_EQ(s->displayLevelMesh()->quadGroupArrays, nullptr);
    EXPECT_EQ(s->packedLevelWire, nullptr);
    s->setDrawImperfect(true);
    const Picture imperfect = render([&] { s->drawFaceMode(); });
    EXPECT_NE(s->displayLevelMesh()->quadGroupArrays, nullptr);
    EXPECT_NE(s->packedLevelWire, nullptr);
    s->setDrawImperfect(false);
    EXPECT_EQ(s->displayLevelMesh()->quadGroupArrays, nullptr);
    EXPECT_EQ(s->packedLevelWire, nullptr);
    EXPECT_GT(litPixels(imperfect), 1500);
}

// The display manager and the UV layouts: which layouts stay visible and selected after a
// command while a UV view is shown, and a material applied to a layout's faces reaching its
// source, with one record undoing both.
#include "Base/Face.h"
#include "Base/Group.h"
#include "Base/Material.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/URchangeMaterials.h"
#include "Shapes/TextureProxy.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

SceneDisplayManager& manager()
{
    static SceneDisplayManager* m = new SceneDisplayManager;
    return *m;
}

// A source grid and its layout from the source's coordinates, both given back at the end.
struct Layout {
    Shape* source = new Shape;
    TextureProxy* proxy = nullptr;
    explicit Layout(int cols)
    {
        buildGrid(*source, cols, 1);
        proxy = new TextureProxy(source, ProxyFromSourceUVs, nullptr);
    }
    ~Layout()
    {
        proxy->recycle();
        source->recycle();
    }
};

class ProxyVisibility : public ::testing::Test {
protected:
    void SetUp() override
    {
        SceneDisplayManager& m = manager();
        // Perspective beside UV 2D: a UV view is on screen, the current one is in model space.
        m.setViewLayout(2, true);
        ASSERT_TRUE(m.showsUVView());
        proxies.append(a.proxy);
        proxies.append(b.proxy);
        for (TextureProxy* p : proxies) {
            p->setHidden(false);
            p->setSelected(false);
        }
    }
    void TearDown() override { manager().setViewLayout(0, true); }

    Layout a{1}, b{2};
    GrowArray<TextureProxy*> proxies;
};

} // namespace

TEST_F(ProxyVisibility, WithNothingSelectedTheLastVisibleLayoutStays)
{
    manager().syncTextureProxyVisibility(proxies, 0);
    EXPECT_TRUE(a.proxy->isHidden());
    EXPECT_FALSE(b.proxy->isHidden());
    EXPECT_FALSE(b.proxy->isSelected());

    // Selecting the first layout's source shows and selects it and hides the other.
    a.source->setSelected(true);
    manager().syncTextureProxyVisibility(proxies, 0);
    EXPECT_FALSE(a.proxy->isHidden());
    EXPECT_TRUE(a.proxy->isSelected());
    EXPECT_TRUE(b.proxy->isHidden());
    a.source->setSelected(false);

    // Nothing selected, every layout hidden: the first one comes back.
    a.proxy->setSelected(false);
    a.proxy->setHidden(true);
    b.proxy->setHidden(true);
    manager().syncTextureProxyVisibility(proxies, 0);
    EXPECT_FALSE(a.proxy->isHidden());
    EXPECT_FALSE(a.proxy->isSelected());
    EXPECT_TRUE(b.proxy->isHidden());
}

TEST_F(ProxyVisibility, ASelectedLayoutStaysSelectedALockedOneIsOnlyShown)
{
    b.proxy->setSelected(true);
    Group::setLocked(a.proxy, true);
    a.source->setSelected(true);
    manager().syncTextureProxyVisibility(proxies, 0);
    EXPECT_FALSE(a.proxy->isHidden());
    EXPECT_FALSE(a.proxy->isSelected());
    EXPECT_FALSE(b.proxy->isHidden());
    EXPECT_TRUE(b.proxy->isSelected());
    Group::setLocked(a.proxy, false);
    a.source->setSelected(false);
}

TEST_F(ProxyVisibility, NothingChangesInUVSpaceOrWithoutAUVView)
{
    manager().syncTextureProxyVisibility(proxies, 1);
    EXPECT_FALSE(a.proxy->isHidden());
    EXPECT_FALSE(b.proxy->isHidden());

    manager().setViewLayout(0, true);
    ASSERT_FALSE(manager().showsUVView());
    manager().syncTextureProxyVisibility(proxies, 0);
    EXPECT_FALSE(a.proxy->isHidden());
    EXPECT_FALSE(b.proxy->isHidden());

    GrowArray<TextureProxy*> none;
    manager().setViewLayout(2, true);
    manager().syncTextureProxyVisibility(none, 0);
}

TEST(ApplyMaterialToLayout, SourceFacesFollowAndUndoTakesBothBack)
{
    Layout l(3);
    Material old(0.2f, 0.2f, 0.2f, 1), red(1, 0, 0, 1);
    for (Face* f : l.source->faces)
        f->material = &old;
    l.proxy->copyMaterialsFromSource();
    ASSERT_EQ(l.proxy->facePairs.count, 3);
    Face* proxyFace = l.proxy->facePairs[1].proxyFace;
    Face* sourceFace = l.proxy->facePairs[1].sourceFace;

    GrowArray<Face*> faces;
    faces.append(proxyFace);
    GrowArray<Shape*> editable, objects;
    editable.append(l.proxy);
    std::unique_ptr<URchangeMaterials> record(manager().applyMaterial(&red, faces, editable, objects));
    ASSERT_TRUE(record);
    ASSERT_TRUE(record->commit());
    EXPECT_EQ(record->faces.count, 2); // the layout face and its source face
    EXPECT_EQ(proxyFace->material, &red);
    EXPECT_EQ(sourceFace->material, &red);
    EXPECT_EQ(l.proxy->facePairs[0].sourceFace->material, &old);
    EXPECT_EQ(l.proxy->facePairs[2].sourceFace->material, &old);

    record->undo();
    EXPECT_EQ(proxyFace->material, &old);
    EXPECT_EQ(sourceFace->material, &old);
    record->redo();
    EXPECT_EQ(proxyFace->material, &red);
    EXPECT_EQ(sourceFace->material, &red);
    EXPECT_MESH_VALID(*l.proxy);
    EXPECT_MESH_VALID(*l.source);
}

TEST(ApplyMaterialToLayout, AWholeLayoutObjectColoursItsSource)
{
    Layout l(2);
    Material red(1, 0, 0, 1);
    GrowArray<Material*> before;
    for (const FacePair& pair : l.proxy->facePairs)
        before.append(pair.sourceFace->material);
    GrowArray<Face*> none;
    GrowArray<Shape*> editable, objects;
    objects.append(l.proxy);
    std::unique_ptr<URchangeMaterials> record(manager().applyMaterial(&red, none, editable, objects));
    ASSERT_TRUE(record);
    ASSERT_TRUE(record->commit());
    for (const FacePair& pair : l.proxy->facePairs) {
        EXPECT_EQ(pair.proxyFace->material, &red);
        EXPECT_EQ(pair.sourceFace->material, &red);
    }
    record->undo();
    for (int i = 0; i < l.proxy->facePairs.count; i++) {
        EXPECT_NE(l.proxy->facePairs[i].proxyFace->material, &red);
        EXPECT_EQ(l.proxy->facePairs[i].sourceFace->material, before[i]);
    }
}

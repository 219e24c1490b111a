// The layouts and default lights through real preference groups: what is written, what a
// stored group restores, the hand-edited cases, items that do not fit their names or carry
// values GL refuses, the pools after loading again, and "Make Scene Lights Default".
#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Managers/Camera.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "Shapes/Light.h"
#include "support/PointAssertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// At namespace scope so that the row fillers below, lambdas without captures that convert to plain
// function pointers, can use them.
const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();

// Each test gets a new manager and seven empty preference groups. A test either stores the
// manager's state into the groups and inspects the items, or fills the groups by hand and loads
// them. The two light locks are static in SceneDisplayManager and outlive a test, so they are
// saved and put back around it.
class DisplayPreferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Read before the manager is made, so that what TearDown restores does not depend on
        // anything its constructor may do to the flags.
        keepLock = SceneDisplayManager::lockDefaultLightsToCamera;
        keepCustomLock = SceneDisplayManager::lockCustomLightsToCamera;
        m.reset(new SceneDisplayManager);
        m->resize(1000, 800);
        // 51 holds the default lights, the others one layout each: 92 is layout 0, 91 layout 1, 94
        // layout 2, 93 layout 3, 255 layout 4 and 256 layout 5. The list is not in that order, so
        // groups have to be found by id.
        const int ids[7] = {51, 91, 93, 94, 255, 256, 92};
        for (int id : ids) {
            owned.emplace_back(new PrefGroup(GrowString("group"), id));
            groups.append(owned.back().get());
        }
    }
    void TearDown() override
    {
        // The helpers put items made with new into the groups, so the groups are emptied here
        // while they still exist; the groups themselves go with the fixture's unique_ptrs.
        for (auto& g : owned)
            g->deleteItems();
        SceneDisplayManager::lockDefaultLightsToCamera = keepLock;
        SceneDisplayManager::lockCustomLightsToCamera = keepCustomLock;
    }

    // The result is dereferenced unchecked, so ask just for the ids listed in SetUp.
    PrefGroup& group(int id) { return *SceneDisplayManager::groupWithId(groups, id); }
    // Joins the names in stored order with commas and none at the end, so a single string
    // comparison covers the names, their order and their number.
    static std::string itemNames(PrefGroup& g)
    {
        std::string out;
        for (int i = 0; i < g.itemCount(); i++)
            out += std::string(i ? "," : "") + g.item(i)->name().cStr();
        return out;
    }
    // The constructor takes the text before the name, the reverse of this helper. Both are
    // GrowString, so the compiler would not notice a swap.
    static void addString(PrefGroup& g, const char* name, const char* text)
    {
        g.addItem(new OptionsValue(GrowString(text), GrowString(name), OptionsValue::TypeString));
    }
    static void addColour(PrefGroup& g, const char* name, float r, float gr, float b)
    {
        float rgb[3] = {r, gr, b};
        g.addItem(new OptionsValue(rgb, GrowString(name), false));
    }
    static void addPoint(PrefGroup& g, const char* name, float x, float y, float z)
    {
        g.addItem(new OptionsValue(Point3D(x, y, z), GrowString(name)));
    }
    // The type of the argument picks the OptionsValue constructor and so the kind of the item: 30
    // makes an int, 30.0f a float, true a bool. The tests of wrong kinds depend on this, so a
    // literal's suffix matters.
    template <class T>
    static void add(PrefGroup& g, const char* name, T value)
    {
        g.addItem(new OptionsValue(value, GrowString(name)));
    }
    // Gives the name and not the pointer, so that what a second manager restored can be checked
    // without comparing cameras across managers.
    static std::string cameraOf(ViewportLayout* layout, int i) { return layout->viewports[i]->camera->name.cStr(); }
    // Alpha is expected to be 1 in each case, although the colour items carry three components.
    static void expectColour(const float* c, float r, float g, float b)
    {
        EXPECT_FLOAT_EQ(c[0], r);
        EXPECT_FLOAT_EQ(c[1], g);
        EXPECT_FLOAT_EQ(c[2], b);
        EXPECT_FLOAT_EQ(c[3], 1.0f);
    }

    std::unique_ptr<SceneDisplayManager> m;
    // Owns the groups; the array below holds plain pointers to the same objects, in the same
    // order, for the calls that take a list of groups.
    std::vector<std::unique_ptr<PrefGroup>> owned;
    GrowArray<PrefGroup*> groups;
    bool keepLock = true, keepCustomLock = false;
};

} // namespace

// A viewport writes five items and the layout's flag, if it has one, comes last. The single view
// gives 5 + 1 = 6 items, the four views 4 * 5 + 1 = 21, and the three views of group 255, neither
// current nor alternate, just 15.
TEST_F(DisplayPreferences, LayoutGroupsListEveryViewportThenAlternateAndCurrent)
{
    m->storePreferences(groups);
    EXPECT_EQ(itemNames(group(92)), "CameraName 0,LeftSide 0,RightSide 0,BottomSide 0,TopSide 0,Current");
    EXPECT_EQ(itemNames(group(91)),
              "CameraName 0,LeftSide 0,RightSide 0,BottomSide 0,TopSide 0,"
              "CameraName 1,LeftSide 1,RightSide 1,BottomSide 1,TopSide 1,"
              "CameraName 2,LeftSide 2,RightSide 2,BottomSide 2,TopSide 2,"
              "CameraName 3,LeftSide 3,RightSide 3,BottomSide 3,TopSide 3,Alternate");
    // Five items per viewport put the fourth one at 3 * 5 = 15: its camera name there, its left
    // and right sides at 16 and 17, and the layout's flag at 20, after all the viewports.
    OptionsValue* name = group(91).item(15);
    ASSERT_EQ(name->type(), OptionsValue::TypeString);
    EXPECT_STREQ(name->stringValue().cStr(), "Right");
    // Right: 50-100, 50-100.
    EXPECT_EQ(group(91).item(16)->type(), OptionsValue::TypeFloat);
    EXPECT_FLOAT_EQ(group(91).item(16)->floatValue(), 50.0f);
    EXPECT_FLOAT_EQ(group(91).item(17)->floatValue(), 100.0f);
    EXPECT_EQ(group(91).item(20)->type(), OptionsValue::TypeBool);
    EXPECT_TRUE(group(91).item(20)->boolValue());
    EXPECT_EQ(group(255).itemCount(), 15);
    // With the built-in light alone the light group stays empty.
    EXPECT_EQ(group(51).itemCount(), 0);

    // Storing again replaces the items instead of adding to them.
    m->storePreferences(groups);
    // Five viewport items and the flag; appending to the first store would give 12.
    EXPECT_EQ(group(92).itemCount(), 6);
}

TEST_F(DisplayPreferences, SingleViewFromFourViewsStoresAlternateAndCurrent)
{
    // Goes to the four views and back to the single view, which must leave layout 1 as the
    // alternate and layout 0 as the current one.
    m->setViewLayout(1, false);
    m->setViewLayout(0, false);
    m->storeCameraLayouts(groups);
    EXPECT_EQ(group(91).item(group(91).itemCount() - 1)->name(), GrowString("Alternate"));
    EXPECT_EQ(group(92).item(group(92).itemCount() - 1)->name(), GrowString("Current"));
    for (int id : {93, 94, 255, 256})
        EXPECT_EQ(group(id).findItem(GrowString("Current")), nullptr) << id;
}

TEST_F(DisplayPreferences, StoredLayoutsComeBackInAFreshManager)
{
    m->setViewLayout(4, false);
    // Changes one camera in each of two layouts and leaves their other viewports alone, so the
    // load has to bring back changed and default cameras alike, also in a layout that is not
    // shown.
    m->threeViewRightLayout->viewports[0]->camera = m->frontCamera;
    m->fourViewLayout->viewports[2]->camera = m->bottomCamera;
    // A new manager starts with current 0 and alternate 1, so the 4 and 3 expected below must come
    // from the groups.
    m->alternateLayoutId = 3;
    m->storeCameraLayouts(groups);

    SceneDisplayManager fresh;
    fresh.loadCameraLayouts(groups);
    EXPECT_EQ(fresh.currentLayoutId, 4);
    // The pointer has to follow the id, and lead to the new manager's own layout.
    EXPECT_EQ(fresh.currentLayout, fresh.threeViewRightLayout);
    EXPECT_EQ(fresh.alternateLayoutId, 3);
    EXPECT_EQ(cameraOf(fresh.threeViewRightLayout, 0), "Front");
    EXPECT_EQ(cameraOf(fresh.threeViewRightLayout, 1), "UV 2D");
    EXPECT_EQ(cameraOf(fresh.fourViewLayout, 2), "Bottom");
    EXPECT_EQ(cameraOf(fresh.fourViewLayout, 3), "Right");
}

TEST_F(DisplayPreferences, HandEditedLayoutGroups)
{
    // A camera name for the second viewport; an extent item does not move the edge.
    addString(group(91), "CameraName 0", "Perspective");
    addString(group(91), "CameraName 1", "Front");
    add(group(91), "TopSide 1", 70.0f);
    // More names than viewports: the extra ones go to the first viewport, the last wins;
    // an unknown name changes nothing.
    addString(group(93), "CameraName 0", "Top");
    addString(group(93), "CameraName 1", "Back");
    addString(group(93), "CameraName 2", "Left");
    addString(group(93), "CameraName 3", "Right");
    addString(group(93), "CameraName 4", "Nowhere");
    // Two layouts marked current: the later in table order is shown.
    add(group(91), "Current", true);
    add(group(256), "Current", true);
    add(group(94), "Alternate", true);
    m->loadCameraLayouts(groups);

    EXPECT_EQ(cameraOf(m->fourViewLayout, 1), "Front");
    EXPECT_FLOAT_EQ(m->fourViewLayout->viewports[1]->top, 50.0f);
    // This layout has two viewports. Top goes to the first, Back to the second, then Left and
    // Right both to the first, and Nowhere is skipped, which leaves Right and Back.
    EXPECT_EQ(cameraOf(m->horizontalSplitLayout, 0), "Right");
    EXPECT_EQ(cameraOf(m->horizontalSplitLayout, 1), "Back");
    EXPECT_EQ(m->currentLayoutId, 5);
    EXPECT_EQ(m->currentLayout, m->threeViewLeftLayout);
    EXPECT_EQ(m->alternateLayoutId, 2);
}

TEST_F(DisplayPreferences, LayoutItemsOfTheWrongKindAreIgnored)
{
    add(group(91), "CameraName 0", 3);               // an int, not a name
    add(group(91), "CameraName 1", 2.5f);            // a float
    addString(group(91), "CameraName 2", "Front");  // counted as the first name read
    add(group(93), "Current", 1);                    // int 1, not true
    add(group(94), "Current", false);
    addString(group(255), "Alternate", "true");
    addPoint(group(256), "Current", 1, 1, 1);
    m->loadCameraLayouts(groups);
    // Viewports are filled by counting the string items read, not by the number in the item's
    // name. The int and the float do not count, so "CameraName 2" lands in viewport 0 and viewport
    // 1 keeps its default, Left.
    EXPECT_EQ(cameraOf(m->fourViewLayout, 0), "Front");
    EXPECT_EQ(cameraOf(m->fourViewLayout, 1), "Left");
    // A flag counts when it is a bool and true. An int 1, a false, the text "true" and a point all
    // fail that, so the starting layouts 0 and 1 stay.
    EXPECT_EQ(m->currentLayoutId, 0);
    EXPECT_EQ(m->alternateLayoutId, 1);
}

TEST_F(DisplayPreferences, AnEmptyLightGroupGivesTheBuiltInLightLocked)
{
    // Turned off first, so that finding it on afterwards shows that the load set it.
    SceneDisplayManager::lockDefaultLightsToCamera = false;
    m->loadLights(&group(51));
    ASSERT_EQ(m->defaultLights.count, 1);
    EXPECT_EQ(m->defaultLights[0], m->defaultLight);
    EXPECT_TRUE(SceneDisplayManager::lockDefaultLightsToCamera);
    // The built-in light writes no items, not even the lock, so an empty group stays empty through
    // load and store.
    m->storeLights(&group(51));
    EXPECT_EQ(group(51).itemCount(), 0);
    // A missing group reads as an empty one.
    m->loadLights(nullptr);
    EXPECT_EQ(m->defaultLights.count, 1);
}

TEST_F(DisplayPreferences, ASpotLightFromTwoItems)
{
    add(group(51), "Diffuse 0", 0); // before any light: ignored (and of the wrong kind)
    // Shares the number 0 with the light that follows, yet must not reach it: a setting belongs to
    // a light already begun by a NewLight item. The diffuse colour checked below is therefore
    // white, not red.
    addColour(group(51), "Diffuse 0", 1, 0, 0);
    add(group(51), "NewLight 0", 1);
    add(group(51), "SpotCutoff 0", 30.0f);
    m->loadLights(&group(51));
    ASSERT_EQ(m->defaultLights.count, 1);
    Light* light = m->defaultLights[0];
    EXPECT_NE(light, m->defaultLight);
    EXPECT_EQ(light->type, LightSpot);
    EXPECT_FLOAT_EQ(light->spotCutoff, 30.0f);
    expectColour(light->diffuse, 1, 1, 1);
    expectColour(light->ambient, 1, 1, 1);
    expectColour(light->specular, 1, 1, 1);
    expectPoint(light->pivot(), 0, 0, 0);
    EXPECT_TRUE(SceneDisplayManager::lockDefaultLightsToCamera);
}

TEST_F(DisplayPreferences, LightsRoundTripThroughTheGroup)
{
    GrowArray<Light*> scene;
    Light a(LightPoint, Point3D(1, 2, 3), nullptr), b(LightSpot, Point3D(-4, 5, 6), nullptr),
        c(LightDirectional, Point3D(0, 9, 0), nullptr);
    a.setAmbient(0.1f, 0.2f, 0.3f, 1);
    b.setDiffuse(0.4f, 0.5f, 0.6f, 1);
    c.setSpecular(0.7f, 0.8f, 0.9f, 1);
    // Values that differ from field to field, so that two attenuations swapped on the way would
    // show.
    a.constantAttenuation = 0.5f;
    a.linearAttenuation = 0.25f;
    a.quadraticAttenuation = 0.125f;
    b.spotCutoff = 22.5f;
    b.spotExponent = 7.0f;
    b.target.set(-4, 0, 6);
    scene.append(&a);
    scene.append(&b);
    scene.append(&c);
    // makeSceneLightsDefault copies this flag to the lock of the default lights, which storeLights
    // then writes as the last item.
    SceneDisplayManager::lockCustomLightsToCamera = false;
    m->makeSceneLightsDefault(scene);
    m->storeLights(&group(51));
    // Eleven items for each of the three lights and one for the lock, which therefore sits at
    // index 33.
    EXPECT_EQ(group(51).itemCount(), 3 * 11 + 1);
    const std::string firstLight = "NewLight 0,Ambient 0,Diffuse 0,Specular 0,Constant 0,Linear 0,Quadratic 0,"
                                   "SpotCutoff 0,SpotExponent 0,Position 0,Target 0,NewLight 1,";
    EXPECT_EQ(itemNames(group(51)).substr(0, firstLight.size()), firstLight);
    EXPECT_EQ(group(51).item(33)->name(), GrowString("LockDefaultLights"));
    EXPECT_EQ(group(51).item(0)->type(), OptionsValue::TypeInt);
    EXPECT_EQ(group(51).item(1)->type(), OptionsValue::TypeColor);
    EXPECT_EQ(group(51).item(4)->type(), OptionsValue::TypeFloat);
    EXPECT_EQ(group(51).item(9)->type(), OptionsValue::TypePoint);

    SceneDisplayManager fresh;
    fresh.loadLights(&group(51));
    ASSERT_EQ(fresh.defaultLights.count, 3);
    // Loading turns the lock on unless a bool item says otherwise, so false here means that the
    // stored item was read.
    EXPECT_FALSE(SceneDisplayManager::lockDefaultLightsToCamera);
    for (int i = 0; i < 3; i++) {
        const Light* from = scene[i];
        const Light* to = fresh.defaultLights[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(to->type, from->type);
        expectColour(to->ambient, from->ambient[0], from->ambient[1], from->ambient[2]);
        expectColour(to->diffuse, from->diffuse[0], from->diffuse[1], from->diffuse[2]);
        expectColour(to->specular, from->specular[0], from->specular[1], from->specular[2]);
        // Compared exactly: floats are expected to pass through the items without any rounding.
        EXPECT_EQ(to->constantAttenuation, from->constantAttenuation);
        EXPECT_EQ(to->linearAttenuation, from->linearAttenuation);
        EXPECT_EQ(to->quadraticAttenuation, from->quadraticAttenuation);
        EXPECT_EQ(to->spotCutoff, from->spotCutoff);
        EXPECT_EQ(to->spotExponent, from->spotExponent);
        expectPoint(to->pivot(), from->pivot().x, from->pivot().y, from->pivot().z);
        expectPoint(to->target, from->target.x, from->target.y, from->target.z);
    }
}

TEST_F(DisplayPreferences, LightItemsThatDoNotFitAreIgnored)
{
    // One light per row: its items, then what it must still hold.
    struct Row {
        const char* what;
        void (*fill)(PrefGroup&);
        // 0 means that no light of the group was accepted and the built-in one must stand in; the
        // values after it are then not checked.
        int lights;
        float cutoff, exponent, constant;
        float diffuseRed;
        P3 position;
    };
    const Light defaults(LightPoint, Point3D(), nullptr);
    // Taken from a newly made light, so "unchanged" in the rows follows the defaults of Light
    // instead of repeating them as numbers.
    const float c0 = defaults.spotCutoff, e0 = defaults.spotExponent, k0 = defaults.constantAttenuation;
    Row rows[] = {
        {"type 3", [](PrefGroup& g) { add(g, "NewLight 0", 3); add(g, "SpotCutoff 0", 10.0f); }, 0, c0, e0, k0, 1, {0, 0, 0}},
        {"type -1", [](PrefGroup& g) { add(g, "NewLight 0", -1); }, 0, c0, e0, k0, 1, {0, 0, 0}},
        {"type as float", [](PrefGroup& g) { add(g, "NewLight 0", 1.0f); }, 0, c0, e0, k0, 1, {0, 0, 0}},
        {"type as bool", [](PrefGroup& g) { add(g, "NewLight 0", true); }, 0, c0, e0, k0, 1, {0, 0, 0}},
        {"NaN and infinite numbers",
         [](PrefGroup& g) {
             add(g, "NewLight 0", 1);
             add(g, "SpotCutoff 0", notANumber);
             add(g, "SpotExponent 0", infinity);
             add(g, "Constant 0", -infinity);
             // One bad component refuses the whole item: the zeros beside the NaN must not get
             // into the colour, nor the ones beside the infinity below into the position.
             addColour(g, "Diffuse 0", notANumber, 0, 0);
             addPoint(g, "Position 0", 1, infinity, 1);
         },
         1, c0, e0, k0, 1, {0, 0, 0}},
        {"values GL refuses",
         [](PrefGroup& g) {
             add(g, "NewLight 0", 1);
             // GL takes a spot cutoff from 0 to 90 or exactly 180, an exponent from 0 to 128, and
             // no negative attenuation; these values lie just outside.
             add(g, "SpotCutoff 0", 91.0f);
             add(g, "SpotExponent 0", 129.0f);
             add(g, "Constant 0", -0.5f);
         },
         1, c0, e0, k0, 1, {0, 0, 0}},
        {"negative cutoff and exponent",
         [](PrefGroup& g) {
             add(g, "NewLight 0", 1);
             add(g, "SpotCutoff 0", -1.0f);
             add(g, "SpotExponent 0", -1.0f);
         },
         1, c0, e0, k0, 1, {0, 0, 0}},
        {"the ends of GL's ranges",
         [](PrefGroup& g) {
             add(g, "NewLight 0", 1);
             // 180 is the one cutoff allowed above 90, and 128 and 0 are limits that still belong
             // to their ranges, so all three must be taken.
             add(g, "SpotCutoff 0", 180.0f);
             add(g, "SpotExponent 0", 128.0f);
             add(g, "Constant 0", 0.0f);
         },
         1, 180, 128, 0, 1, {0, 0, 0}},
        {"kinds that do not fit",
         [](PrefGroup& g) {
             add(g, "NewLight 0", 0);
             // Kinds are not converted, even where the number would make sense: this 30 does not
             // become 30.0f, and a colour does not serve as a position.
             add(g, "SpotCutoff 0", 30); // an int
             add(g, "Constant 0", true);
             addPoint(g, "Diffuse 0", 0, 0, 0);
             addColour(g, "Position 0", 5, 5, 5);
             addString(g, "SpotExponent 0", "2");
         },
         1, c0, e0, k0, 1, {0, 0, 0}},
        {"the settings of a refused light stay with it",
         [](PrefGroup& g) {
             add(g, "NewLight 0", 2);
             // Type 7 is refused, and the two items after it must be dropped with it. If they fell
             // back to the light begun before, that light would show red 0.5 and position (3, 3,
             // 3) instead of its defaults.
             add(g, "NewLight 1", 7);
             addColour(g, "Diffuse 1", 0.5f, 0, 0);
             addPoint(g, "Position 1", 3, 3, 3);
         },
         1, c0, e0, k0, 1, {0, 0, 0}},
        {"good values are taken",
         [](PrefGroup& g) {
             add(g, "NewLight 0", 2);
             addColour(g, "Diffuse 0", 0.25f, 1, 1);
             addPoint(g, "Position 0", 3, 4, 5);
             add(g, "Constant 0", 2.0f);
         },
         1, c0, e0, 2, 0.25f, {3, 4, 5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PrefGroup& g = group(51);
        // The rows share one group, so the items of the row before have to go first.
        g.deleteItems();
        row.fill(g);
        add(g, "LockDefaultLights", 0); // an int: ignored, the lock stays on
        SceneDisplayManager::lockDefaultLightsToCamera = false;
        m->loadLights(&g);
        EXPECT_TRUE(SceneDisplayManager::lockDefaultLightsToCamera);
        if (row.lights == 0) {
            ASSERT_EQ(m->defaultLights.count, 1);
            EXPECT_EQ(m->defaultLights[0], m->defaultLight);
            continue;
        }
        // An assertion that ends the test, since the next line indexes the array.
        ASSERT_EQ(m->defaultLights.count, row.lights);
        const Light* l = m->defaultLights[0];
        ASSERT_NE(l, m->defaultLight);
        EXPECT_EQ(l->spotCutoff, row.cutoff);
        EXPECT_EQ(l->spotExponent, row.exponent);
        EXPECT_EQ(l->constantAttenuation, row.constant);
        expectColour(l->diffuse, row.diffuseRed, 1, 1);
        expectPoint(l->pivot(), row.position);
    }
}

TEST_F(DisplayPreferences, LoadingAgainGivesTheDroppedLightsBack)
{
    for (int n = 0; n < 3; n++) {
        // The loop number serves as the light type too, so types 0, 1 and 2 each appear once.
        add(group(51), ("NewLight " + std::to_string(n)).c_str(), n);
        addPoint(group(51), ("Position " + std::to_string(n)).c_str(), float(n), 1, 1);
    }
    add(group(51), "LockDefaultLights", false);
    m->loadLights(&group(51));
    ASSERT_EQ(m->defaultLights.count, 3);
    EXPECT_FALSE(SceneDisplayManager::lockDefaultLightsToCamera);
    // Counted after the first load, while three lights are held. From here each load must give
    // back as much as it takes, in the shape and vertex pools as well; keeping the old lights
    // would lower the light count by three per load.
    const int lightsFree = Light::lightPool.freeCount();
    const int shapesFree = Shape::shapePool.freeCount();
    const int verticesFree = Vertex::vertexPool.freeCount();
    m->loadLights(&group(51));
    m->loadLights(&group(51));
    EXPECT_EQ(m->defaultLights.count, 3);
    EXPECT_EQ(Light::lightPool.freeCount(), lightsFree);
    EXPECT_EQ(Shape::shapePool.freeCount(), shapesFree);
    EXPECT_EQ(Vertex::vertexPool.freeCount(), verticesFree);

    // An empty group returns all three; the built-in light is never given back.
    group(51).deleteItems();
    m->loadLights(&group(51));
    EXPECT_EQ(Light::lightPool.freeCount(), lightsFree + 3);
    // The built-in light is now the one being replaced. Releasing it like the others would make
    // this count + 4.
    m->loadLights(&group(51));
    EXPECT_EQ(Light::lightPool.freeCount(), lightsFree + 3);
    EXPECT_EQ(m->defaultLights[0], m->defaultLight);
}

TEST_F(DisplayPreferences, SceneLightsBecomeIndependentDefaults)
{
    // Cleared first, so that the request seen below comes from the call, which must ask for a
    // redraw even when the scene has no lights.
    m->redrawRequested = false;
    GrowArray<Light*> none;
    SceneDisplayManager::lockDefaultLightsToCamera = false;
    m->makeSceneLightsDefault(none);
    ASSERT_EQ(m->defaultLights.count, 1);
    EXPECT_EQ(m->defaultLights[0], m->defaultLight);
    EXPECT_TRUE(SceneDisplayManager::lockDefaultLightsToCamera);
    EXPECT_TRUE(m->redrawRequested);

    Light a(LightPoint, Point3D(1, 0, 0), nullptr), b(LightSpot, Point3D(0, 1, 0), nullptr),
        c(LightDirectional, Point3D(0, 0, 1), nullptr);
    a.name = "Key";
    GrowArray<Light*> scene;
    scene.append(&a);
    scene.append(&b);
    scene.append(&c);
    // The two locks are set to opposite values, so a default lock that ends up on can only have
    // been taken from the custom one.
    SceneDisplayManager::lockCustomLightsToCamera = true;
    SceneDisplayManager::lockDefaultLightsToCamera = false;
    m->makeSceneLightsDefault(scene);
    ASSERT_EQ(m->defaultLights.count, 3);
    EXPECT_TRUE(SceneDisplayManager::lockDefaultLightsToCamera);
    for (int i = 0; i < 3; i++) {
        EXPECT_NE(m->defaultLights[i], scene[i]);
        EXPECT_EQ(m->defaultLights[i]->type, scene[i]->type);
    }
    EXPECT_STREQ(m->defaultLights[0]->name.cStr(), "Key");
    // Moves the scene light after the copy was made; the default must stay at (1, 0, 0).
    a.setPosition(Point3D(7, 7, 7));
    expectPoint(m->defaultLights[0]->pivot(), 1, 0, 0);

    // Running it again gives the previous copies back.
    const int lightsFree = Light::lightPool.freeCount();
    m->makeSceneLightsDefault(scene);
    EXPECT_EQ(Light::lightPool.freeCount(), lightsFree);
    // The lock is taken over on every run, not just the first, so turning the custom one off must
    // reach the defaults.
    SceneDisplayManager::lockCustomLightsToCamera = false;
    m->makeSceneLightsDefault(scene);
    EXPECT_FALSE(SceneDisplayManager::lockDefaultLightsToCamera);
}

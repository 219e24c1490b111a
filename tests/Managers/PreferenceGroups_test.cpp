// The whole preference tree as the controller builds it, against a listing of every group
// and item typed from the settings documentation: names, kinds, defaults or bindings,
// choices, limits, steps, units and hidden flags. Then the bound items as a table (a write
// through the item lands in the setting, and the item reads what the setting holds), and
// the cases the documentation calls out.
#include "Managers/SceneController.h"

#include "Base/Face.h"
#include "Base/ImperfectDrawing.h"
#include "Base/InnerShape.h"
#include "Base/Material.h"
#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Base/TarnWindow.h"
#include "Managers/Camera.h"
#include "Managers/InputBindings.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/UndoManager.h"
#include "Managers/Viewport.h"
#include "Managers/WorkGrid.h"
#include "Shapes/Light.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"
#include "Tools/ManipulatorSettings.h"
#include "Tools/SceneToolManager.h"
#include "Tools/SurfaceToolSettings.h"
#include "Tools/TopologyBrushSettings.h"
#include "support/MeshAssertions.h"
#include "support/RecordingApplicationWindow.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One line per item: group | name | kind | bound to | default | limits.
// kind: int, bool, float, colour, file, choice: "a" "b" ..., button (bound to: the command
// id; default: the label). bound to: held, a setting by its documented name, or field:...
// default: a number, true or false, a chosen index, or r g b (n/255 allowed); - when the
// value has none of its own. limits: min, max, step, rel (relative step), small (smallest
// magnitude), units, hidden; "pending" marks an item whose turn comes with the preference
// file and file commands work: absent is accepted, present must match.
const char* const listing = R"(
161 | Enabled | bool | held | false |
161 | Type | choice: "Spherical" "Surface" | held | 1 |
161 | Radius | float | held | 2.0 | min 0, rel 0.05, units
161 | Falloff | float | held | 1.0 | min 0, max 2, step 0.01
161 | Radius From Sel | button | 274 | Radius From Sel |
140 | Default Amount | float | SceneToolManager::defaultBevelAmount | 0.1 | min 0, step 0.01, rel 0.25, small 0.001, units
140 | Bevel | button | 39 | Bevel |
139 | Default Amount | float | SceneToolManager::defaultSlideAmount | 0.2 | min -1, max 1, step 0.01, units
139 | Slide | button | 242 | Slide |
218 | Default Amount | float | SceneToolManager::defaultExtrudeAmount | 0.1 | rel 0.1, units
218 | Keep Faces Together | bool | SceneToolManager::extrudeFacesStayTogether | true |
218 | Extrude | button | 37 | Extrude |
263 | Default Amount | float | SceneToolManager::defaultLocalMoveAmount | 0.1 | rel 0.05, small 0.01, units
263 | Local Move | button | 205 | Local Move |
141 | Default Amount | float | SceneToolManager::defaultInsetAmount | 0.1 | rel 0.1, small 0.001, units
141 | Inset Scale | button | 215 | Inset Scale |
264 | Default Amount | float | SceneToolManager::defaultLocalScaleAmount | 0.1 | rel 0.1, small 0.001
264 | Local Scale | button | 216 | Local Scale |
142 | Default Amount | float | SceneToolManager::defaultShellAmount | 0.2 | rel 0.1, units
142 | Shell | button | 66 | Shell |
244 | Iterations | int | SceneCommandManager::smoothIterations | 5 | min 0
244 | Volume Preservation | float | SceneCommandManager::smoothVolumePreserve | 0.1 | min 0, max 1, step 0.05
244 | Smooth | button | 243 | Smooth |
164 | Height | float | held | 1.0 | min 0, step 0.5, units
164 | Width | float | held | 1.0 | min 0, step 0.5, units
164 | Depth | float | held | 1.0 | min 0, step 0.5, units
164 | Height Sections | int | held | 1 | min 1
164 | Width Sections | int | held | 1 | min 1
164 | Depth Sections | int | held | 1 | min 1
164 | Create | button | 108 | Create |
174 | Fill | bool | held | false |
174 | Spokes | bool | held | false |
174 | Radius | float | held | 1.0 | min 0, step 0.05, units
174 | Sections | int | held | 5 | min 3
174 | Create | button | 102 | Create |
167 | Spokes | bool | held | false |
167 | Top Radius | float | held | 0.0 | min 0, step 0.05, units
167 | Bottom Radius | float | held | 1.0 | min 0, step 0.05, units
167 | Height | float | held | 2.0 | min 0, step 0.05, units
167 | Sections | int | held | 12 | min 3
167 | Height Sections | int | held | 1 | min 1
167 | Create | button | 103 | Create |
168 | Inner Radius | float | held | 1.0 | min 0, step 0.05, units
168 | Outer Radius | float | held | 2.0 | min 0, step 0.05, units
168 | Radial Sections | int | held | 10 | min 3
168 | Circumference Sections | int | held | 10 | min 3
168 | Create | button | 104 | Create |
100120 | Degree Tolerance | float | held | 7.0 | step 0.25
166 | Radius | float | held | 1.0 | min 0, step 0.05, units
166 | Sections | int | held | 12 | min 2
166 | Height Sections | int | held | 6 | min 2
166 | Create | button | 105 | Create |
175 | Radius | float | held | 1.0 | min 0, step 0.05, units
175 | Inner Radius | float | held | 1.0 | min 0, step 0.05, units
175 | Height | float | held | 1.0 | min 0, step 0.05, units
175 | Degrees | float | held | 360.0 | min 0, step 2.5
175 | Sections | int | held | 20 | min 1
175 | Create | button | 106 | Create |
176 | Width | float | held | 1.0 | min 0, step 0.05, units
176 | Depth | float | held | 1.0 | min 0, step 0.05, units
176 | Height | float | held | 0.0 | min 0, step 0.05, units
176 | Width Sections | int | held | 1 | min 1
176 | Depth Sections | int | held | 1 | min 1
176 | Height Sections | int | held | 0 | min 0
176 | Create | button | 107 | Create |
169 | Cap Ends | bool | held | false |
169 | Sections | int | held | 1 | min 1
169 | Degrees | float | held | 1.0 | min 0, step 1
169 | Merge Tolerance | float | held | 1.0 | min 0, step 0.005
169 | Axis | choice: "World X" "World Y" "World Z" "Local X" "Local Y" "Local Z" "Endpoints" | held | 1 |
169 | Create | button | 110 | Create |
170 | Height | float | held | 1.0 | min 0, step 0.05, units
170 | Sections | int | held | 1 | min 1
170 | Axis | choice: "World X" "World Y" "World Z" "Normal" | held | 1 |
170 | Create | button | 111 | Create |
171 | Cap Ends | bool | held | false |
171 | Scale | float | held | 1.0 | min 0, step 0.05
171 | Rotation | float | held | 1.0 | min 0, step 1
171 | Create | button | 112 | Create |
165 | Spokes | bool | held | false |
165 | Radius | float | held | 1.0 | min 0, step 0.05, units
165 | Height | float | held | 2.0 | min 0, step 0.05, units
165 | Sections | int | held | 12 | min 1
165 | Height Sections | int | held | 4 | min 1
165 | Create | button | 109 | Create |
273 | Number Padding | int | held | 3 | min 1, max 10
273 | Max Index (0 to disable) | int | held | 100 | min 0
189 | Axis | choice: "Local X" "Local Y" "Local Z" "World X" "World Y" "World Z" "Selection Normal" | SceneCommandManager::flattenAxis | 0 |
189 | Flatten | button | 187 | Flatten |
177 | Mirror From Axis | choice: "World X" "World Y" "World Z" "World -X" "World -Y" "World -Z" | held | 0 |
177 | Tolerance | float | held | 0.0 | min 0, units
177 | Enable Symmetry | bool | held | true |
177 | Mirror | button | 67 | Mirror |
124 | Mirror From Axis | choice: "Local X" "Local Y" "Local Z" | held | 0 |
124 | Tolerance | float | Shape::instanceMirrorTolerance | 0.0 | min 0, units
124 | Toggle Mirror | button | 182 | Toggle Mirror |
230 | Symmetry Axis | choice: "Local X" "Local Y" "Local Z" | held | 0 |
230 | Tolerance | float | InnerShape::mirrorTolerance | 0.002 | min 0, units
230 | Calculate | button | 40 | Calculate |
74 | Vertex Tolerance | float | Shape::vertexMergeTolerance | 0.01 |
138 | Delete Originals | bool | SceneCommandManager::deleteOriginalFromBoolean | true |
138 | Subtract | button | 59 | Subtract |
138 | Intersect | button | 61 | Intersect |
138 | Combine | button | 60 | Combine |
113 | Open Windows | choice: "Docked Left" "Docked Right" "Floating Left" "Floating Right" "Floating Center" | TarnWindow::open_position_preference | 0 |
113 | Minutes To Autosave | int | held | 15 | min 0, step 5
113 | Undo Level | int | UndoManager::maxUndoLevel | 10 | min 1, step 1
113 | Selection Radius | int | SceneSelectionManager::highlightRadius | 30 | min 1, step 1
113 | Manipulator Sensitivity | int | Manipulator::mouseSensitivity | 7 | min 1, step 1
113 | Units | choice: "Generic" "Metric" "English" | held | 0 |
113 | Unit Scale | float | held | 1.0 |
214 | Max Subdivision Level | int | Shape::max_subdivisions | 10 | min 1, step 1
214 | Propagate Displacement to Base | bool | Shape::updateBaseFromDisp | false |
214 | Propagate Displacement to Lower Subdivisions | bool | Shape::updateLevelsFromDisp | true |
214 | Optimized Face Draw Limit | int | SceneDisplayManager::imperfectFaceDrawLimit | 20000 | step 1000
214 | Smooth Shade At SubD Level (0 to disable) | int | Shape::smoothShadeSubDLevel | 0 | min 0, step 1
172 | Subsegments | int | held | 0 | min 0
172 | Initialize Tool | button | 71 | Initialize Tool |
173 | Subsegments | int | held | 0 | min 0
173 | Initialize Tool | button | 72 | Initialize Tool |
300 | Enable Surface Snapping on Tool Startup | bool | SurfaceTool::startupSurfaceSnapping | true |
300 | Ghost Shade Unselected Objects on Tool Startup | bool | SurfaceTool::startupUnselectedToGhost | true |
300 | Initialize Tool | button | 275 | Initialize Tool |
100107 | Window X | int | field:windowX | - |
100107 | Window Y | int | field:windowY | - |
100107 | Window Width | int | field:windowWidth | - |
100107 | Window Height | int | field:windowHeight | - |
100107 | Window Maximized | bool | field:windowMaximized | - |
194 | Type | choice: "Point" "Spot" "Directional" | Light::defaultType | 2 |
194 | Diffuse Color | colour | Light::defaultDiffuse | 0.5 0.5 0.5 |
194 | Ambient Color | colour | Light::defaultAmbient | 0.7 0.7 0.7 |
194 | Specular Color | colour | Light::defaultSpecular | 1 1 1 |
194 | Constant Falloff | float | Light::defaultConstantAttenuation | 0.0 | min 0, step 0.01
194 | Linear Falloff | float | Light::defaultLinearAttenuation | 0.05 | min 0, step 0.01
194 | Quadratic Falloff | float | Light::defaultQuadraticAttenuation | 0.01 | min 0, step 0.01
194 | Spot Cutoff | float | Light::defaultSpotCutoff | 45.0 | min 0, max 180, step 0.5
194 | Spot Exponent | float | Light::defaultSpotExponent | 0.5 | min 0, step 0.05
194 | Lock Lights To Camera | bool | SceneDisplayManager::lockCustomLightsToCamera | false |
194 | Use Custom Lights | bool | SceneDisplayManager::useCustomLighting | false |
194 | Show Lights | bool | Light::globalVisibility | true |
194 | Create | button | 192 | Create |
114 | Viewport Background | colour | Viewport::background_color | 0.1 0.1 0.1 |
114 | Viewport Background Secondary | colour | Viewport::background_color_2 | 0.1 0.1 0.1 |
114 | Grid | colour | WorkGrid::lineColor | 0.2 0.2 0.2 |
114 | Viewport Text | colour | Viewport::text_color | 1 1 1 |
114 | Viewport Selected | colour | Viewport::color_selViewport | 0.2 0.2 0.2 |
114 | Selection Tools | colour | SceneSelectionManager::color_selection_box | 1 1 1 |
114 | Manipulator X | colour | Manipulator::color_manipX | 0.7 0 0 |
114 | Manipulator Y | colour | Manipulator::color_manipY | 0 0.7 0 |
114 | Manipulator Z | colour | Manipulator::color_manipZ | 0 0 0.7 |
114 | Manipulator Center | colour | Manipulator::color_manipC | 247/255 171/255 13/255 |
114 | Manipulator Selected | colour | Manipulator::color_manipEdit | 1 1 1 |
114 | Soft Selection Near | colour | InnerShape::color_softselNear | 1 1 1 |
114 | Soft Selection Far | colour | InnerShape::color_softselFar | 0.2 0.2 0.2 |
114 | Selection Highlighting | colour | InnerShape::color_highlight | 1 0 0 |
114 | Shape Wireframe | colour | InnerShape::color_shape | 0.01 0.1 0.1 |
114 | Selected Shape Wireframe | colour | InnerShape::color_selShape | 87/255 158/255 230/255 |
114 | Selected Instance Wireframe | colour | InnerShape::color_selInstance | 0.7 0.2 0.3 |
114 | Unselected Vertices | colour | InnerShape::color_vertex | 0.1 0 0.6 |
114 | Selected Vertices | colour | InnerShape::color_selVertex | 0.8 0 0 |
114 | UV Pinned Vertices | colour | TextureProxy::color_texPin | 87/255 158/255 230/255 |
114 | Vertex Mode Wireframe | colour | InnerShape::color_vertexEdge | 0.1 0 0.3 |
114 | Unselected Edges | colour | InnerShape::color_edge | 87/255 158/255 230/255 |
114 | Unselected Creased Edges | colour | InnerShape::color_creaseEdge | 0 0.7 0.9 |
114 | Selected Edges | colour | InnerShape::color_selEdge | 0.75 0.25 0 |
114 | Selected Creased Edges | colour | InnerShape::color_selCreaseEdge | 0.9 0.7 0.2 |
114 | UV Seam Edges | colour | TextureProxy::color_texSeam | 87/255 158/255 230/255 |
114 | Selected Faces | colour | InnerShape::color_selFace | 0.67 0.75 0.1 |
114 | UV Faces | colour | TextureProxy::color_texFace | 1 1 1 |
114 | Face Mode Wireframe | colour | InnerShape::color_face | 0.01 0.1 0.1 |
114 | Multi Mode Wireframe | colour | InnerShape::color_multiEdge | 0.2 0.3 0.4 |
114 | Window | colour | SceneApplicationManager::color_window | 0.5 0.5 0.5 |
114 | Window Light | colour | SceneApplicationManager::color_window_light | 0.6 0.6 0.6 |
114 | Window Dark | colour | SceneApplicationManager::color_window_dark | 0.4 0.4 0.4 |
114 | Window Text | colour | SceneApplicationManager::color_text | 0 0 0 |
114 | Window Highlight | colour | SceneApplicationManager::color_highlight | 0.7 0.7 0.7 |
114 | Window Title Bar | colour | SceneApplicationManager::color_window_titlebar | 0 0 0 |
114 | Window Title Text | colour | SceneApplicationManager::color_window_titletext | 0.7 0.7 0.7 |
114 | Default Diffuse | colour | held | 0.8 0.8 0.8 | hidden
114 | Default Ambient | colour | held | 0.8 0.8 0.8 | hidden
114 | Default Specular | colour | held | 0 0 0 | hidden
114 | Default Emissive | colour | held | 0 0 0 | hidden
114 | Default Shininess | float | held | 1.0 | hidden
114 | Default Texture Map | file | held | - | hidden
117 | Edge Width | float | InnerShape::line_width | 1.0 | min 1, max 10, step 1
117 | Vertex Size | float | InnerShape::point_size | 3.0 | min 1, max 10, step 1
117 | Selected Edge Width | float | InnerShape::sel_line_width | 2.0 | min 1, max 10, step 1
117 | Selected Vertex Size | float | InnerShape::sel_point_size | 4.0 | min 1, max 10, step 1
117 | Edge Alpha | float | InnerShape::edge_alpha | 0.25 | min 0, max 1, step 0.01
117 | Face Alpha | float | InnerShape::face_alpha | 0.4 | min 0, max 1, step 0.01
117 | Normals Length | float | InnerShape::normals_length | 0.3 |
117 | Camera Field Of View | float | SceneDisplayManager::perspectiveFieldOfView | 20.0 | min 1, max 179, step 0.5
117 | Near Clipping Plane Ratio | float | Camera::near_clip_ratio | 0.001 | min 0.000001, max 0.5, step 0.0005, small 0.000001
117 | Walkthrough Mode Speed | float | SceneDisplayManager::walkthroughSpeed | 1.0 | min 0
117 | Work Grid Width | float | WorkGrid::universalWidth | 10.0 | min 0.001, units
117 | Work Grid Spacing | float | WorkGrid::universalSpacing | 1.0 | min 0.001, units
117 | Work Grid Heavy Step | int | WorkGrid::heavyStep | 5 | min 1, step 1
117 | Work Grid Alpha | float | WorkGrid::universalAlpha | 0.1 | min 0, max 1
117 | UV Grid Width | float | WorkGrid::textureWidth | 1.0 | min 1
117 | UV Grid Spacing | float | WorkGrid::textureSpacing | 1.0 | min 0.001
117 | UV Grid Alpha | float | WorkGrid::textureAlpha | 0.1 | min 0, max 1
117 | UV Grid Texture Alpha | float | SceneDisplayManager::textureBgAlpha | 0.5 | min 0, max 1
117 | Texture Resolution | choice: "128" "512" "1024" "2048" | Material::textureResolution | 1 |
117 | Optimized Face Draw Limit | int | SceneDisplayManager::imperfectFaceDrawLimit | 20000 | step 1000
117 | Rotate Camera Around | choice: "Selection" "Framed Selection" | SceneDisplayManager::rotationStyle | 0 |
117 | Backface Culling | bool | SceneDisplayManager::backfaceCulling | false |
117 | Show Subdivision Cages | bool | InnerShape::showCages | false |
117 | Show Selection Subdivision Cages | bool | InnerShape::showCageSelection | false |
117 | Show Selection Highlighting | bool | SceneSelectionManager::showHighlighting | true |
117 | Triangulate Quads | bool | Face::tess_quads | false |
117 | Draw Viewport Gradient | bool | Viewport::draw_bg_gradient | false |
217 | mouse buttons | int | mouse | -1 |
240 | Maximum Face Size | int | TopologyBrush::faceLimit | 3 | min 3
240 | Offset | float | TopologyBrush::offset | 0.0 |
240 | Merge Tolerance | float | TopologyBrush::mergeTolerance | 0.01 | min 0, step 0.001, units
240 | Use Auto Tolerance | bool | TopologyBrush::autoTolerance | false |
240 | Delete All Strokes | button | 100073 | Delete All Strokes |
240 | Topology Tool | button | 239 | Initialize |
147 | Manipulator Size | int | Manipulator::manipSize | 80 |
147 | Manipulator Handle Offset | float | Manipulator::handleOffset | 0.8 |
147 | Show Planar Handles | bool | Manipulator::usePlanarHandles | true |
305 | Rotation Snapping Angle | float | SnappingManipulator::rotationSnapDeg | 15.0 | step 1
305 | Distance Snapping Amount | float | SnappingManipulator::distanceSnapDeg | 0.5 | step 0.1, units
119 | Type | choice: "Faces with sides =" "Faces with sides !=" "Faces with sides <" "Faces with sides >" "Vertices with edges =" "Vertices with edges !=" "Vertices with edges <" "Vertices with edges >" "Edges with faces =" "Edges with faces !=" "Edges with faces <" "Edges with faces >" | SceneSelectionManager::specialSelectType | 0 |
119 |  | int | SceneSelectionManager::specialSelectAmount | 0 | min 0
119 | Select Special Geometry | button | 43 | Select |
100131 | Show Buttons | bool | SceneDisplayManager::showButtons | true |
100131 | Show Grids | bool | SceneDisplayManager::showGrids | true |
100131 | Show Manipulators | bool | SceneToolManager::showingManips | true |
100131 | Show Viewport Images | bool | SceneDisplayManager::showViewportImages | true |
100131 | Show UV Seams | bool | SceneDisplayManager::showUVSeams | false |
49 | Cut Sections | int | held | 1 | min 1
271 | Width | int | SceneCommandManager::displacementMapWidth | 512 | min 1
271 | Height | int | SceneCommandManager::displacementMapHeight | 512 | min 1
271 | Raycast Samples | int | SceneCommandManager::displacementMapSamples | 1000000 | min 1, step 1000
271 | Raycast Distance | float | SceneCommandManager::displacementMapRayLength | 1.0 | min 0, units
271 | Generate Displacement Map | button | 270 | Generate |
204 | Width | int | SceneCommandManager::normalMapWidth | 512 | min 1
204 | Height | int | SceneCommandManager::normalMapHeight | 512 | min 1
204 | Coordinate Space | choice: "World" "Tangent" | SceneCommandManager::normalMapCoords | 0 |
204 | RGB Order | choice: "RGB" "RBG" "GRB" "GBR" "BRG" "BGR" | SceneCommandManager::normalMapSwap | 0 |
204 | Invert Red | bool | SceneCommandManager::normalMapInvertRed | false |
204 | Invert Green | bool | SceneCommandManager::normalMapInvertGreen | false |
204 | Invert Blue | bool | SceneCommandManager::normalMapInvertBlue | false |
204 | Raycast Samples | int | SceneCommandManager::normalMapSamples | 1000000 | min 1, step 1000
204 | Raycast Distance | float | SceneCommandManager::normalMapRayLength | 1.0 | min 0, units
204 | Raycast Self | bool | SceneCommandManager::normalMapRaytrace | true |
204 | Generate Normal Map | button | 58 | Generate |
100000 | Import Scale Factor | float | held | 1.0 | min 0, step 0.05
100000 | Export Scale Factor | float | held | 1.0 | min 0, step 0.05
100000 | Import UVs | bool | held | true |
100000 | Export UVs | bool | held | true |
100000 | Import Groups As Objects | bool | held | true |
100000 | Export Objects As Groups | bool | held | true |
100000 | Export Subdivision Mesh | bool | held | false |
100002 | Import Scale Factor | float | held | 1.0 | min 0, step 0.05
100002 | Export Scale Factor | float | held | 1.0 | min 0, step 0.05
100002 | Face Export | choice: "Polygon Mesh" "Face" | held | 0 |
100002 | Export Subdivision Mesh | bool | held | true |
100001 | Import Scale Factor | float | held | 1.0 | min 0, step 0.05
100001 | Export Scale Factor | float | held | 1.0 | min 0, step 0.05
100001 | Convert To Y Up | bool | held | true |
100001 | De-Triangulate On Import | bool | held | true |
100001 | Export Subdivision Mesh | bool | held | false |
100003 | Import Scale Factor | float | held | 1.0 | min 0, step 0.05
100003 | Export Scale Factor | float | held | 1.0 | min 0, step 0.05
100003 | Export Subdivision Mesh | bool | held | false |
100005 | Export Scale Factor | float | held | 1.0 | min 0, step 0.05
100005 | Render Width | int | held | 800 | min 0, step 10
100005 | Render Height | int | held | 600 | min 0, step 10
100005 | Header File | file | held | - |
100005 | Footer File | file | held | - |
100005 | Include Camera | bool | held | true |
100005 | Include Lights | bool | held | true |
100005 | Export Subdivision Mesh | bool | held | false |
100004 | Export Scale Factor | float | held | 1.0 | min 0, step 0.05
100004 | Export Subdivision Mesh | bool | held | true |
100004 | Export Binary | bool | held | true |
100004 | Import Scale Factor | float | held | 1.0 | min 0, step 0.05
100004 | Import Vertex Merge Tolerance | float | held | 0.0001 | min 0, step 0.0001
100006 | Export Scale Factor | float | held | 1.0 | min 0, step 0.05
100006 | Header File | file | held | - |
100006 | Footer File | file | held | - |
100006 | Include Camera | bool | held | true |
100006 | Include Lights | bool | held | true |
100006 | Include Materials | bool | held | true |
100006 | Export Subdivision Mesh | bool | held | true |
197 | File Format | command choice: 100000 100002 100001 100003 100005 100004 100006 | held | 0 |
191 | File Format | choice: "tnb" "tna" "obj" "dxf" "3ds" "fac" "rib" "stl" "pov" | held | 0 |
191 | Render Command | file | held | - |
191 | Command Line Options | string | held | - |
191 | Render | button | 190 | Render |
100023 | Selection Style | int | field:dragSelectionStyle | 1 |
125 | Only Select Fully Enclosed | bool | SceneSelectionManager::selectFullyEnclosed | false |
283 | Degree Tolerance | float | TextureProxy::uvPlanarRegionDegTol | 5.0 | min 0, max 180, step 1
283 | Recreate UVs Using Planar Regions | button | 277 | Recreate UVs |
284 | Layout Spacing | float | TextureProxy::uvLayoutSpacing | 0.01 | min 0, max 1, step 0.005
284 | Recreate UVs Using XYZ Coords | button | 248 | XYZ |
284 | Recreate UVs Per Face | button | 276 | Per Face |
284 | Recreate UVs Using Planar Regions | button | 277 | Planar |
284 | Recreate UVs Using LSCM Unwrapping | button | 278 | LSCM |
284 | Recreate UVs Using Neighbors | button | 279 | Neighbors |
293 | Nudge U Amount | float | TextureProxy::nudgeUAmount | 1.0 | min 0, step 0.005
293 | Nudge V Amount | float | TextureProxy::nudgeVAmount | 1.0 | min 0, step 0.005
293 | Nudge Rotation Degrees | float | TextureProxy::nudgeRotateAmount | 45.0 | step 1
293 | Nudge UVs U + | button | 287 | Nudge U+ |
293 | Nudge UVs U - | button | 289 | Nudge U- |
293 | Nudge UVs V + | button | 288 | Nudge V+ |
293 | Nudge UVs V - | button | 290 | Nudge V- |
293 | Nudge UVs Rotation + | button | 291 | Rotate + |
293 | Nudge UVs Rotation - | button | 292 | Rotate - |
296 | Image Width | int | TextureProxy::imageExportWidth | 512 | min 0, step 1
296 | Image Height | int | TextureProxy::imageExportHeight | 512 | min 0, step 1
296 | Background Color | colour | TextureProxy::imageExportBG | 1 1 1 |
296 | Line Color | colour | TextureProxy::imageExportFG | 0.5 0.5 0.5 |
296 | Export UVs To Image | button | 295 | Export Image |
)";

// The group order of the tree, by id.
const int groupOrder[] = {161,   140,    139,    218,    263,    141,    264,    142,    244,    164,    174,
                          167,   168,    100120, 166,    175,    176,    169,    170,    171,    165,    273,
                          189,   177,    124,    230,    74,     138,    113,    214,    172,    173,    300,
                          100107, 194,   114,    117,    217,    240,    147,    305,    119,    100131, 49,
                          271,   204,    100000, 100002, 100001, 100003, 100005, 100004, 100006, 197,    191,
                          100023, 125,   283,    284,    293,    296};

// The settings by the names the documentation gives them.
std::map<std::string, void*> settingsByName()
{
    // Scalars are entered by address, while the colours are arrays of floats and decay to a
    // pointer to their first channel, so they take no ampersand. Storing everything as void* drops
    // the type, and the row's kind is the only thing that says what to cast back to. The key is
    // the documented name even where the member lives elsewhere: SurfaceTool, TopologyBrush,
    // Manipulator and SnappingManipulator names all lead to the matching settings classes.
    return {
        {"SceneToolManager::defaultBevelAmount", &SceneToolManager::defaultBevelAmount},
        {"SceneToolManager::defaultSlideAmount", &SceneToolManager::defaultSlideAmount},
        {"SceneToolManager::defaultExtrudeAmount", &SceneToolManager::defaultExtrudeAmount},
        {"SceneToolManager::extrudeFacesStayTogether", &SceneToolManager::extrudeFacesStayTogether},
        {"SceneToolManager::defaultLocalMoveAmount", &SceneToolManager::defaultLocalMoveAmount},
        {"SceneToolManager::defaultInsetAmount", &SceneToolManager::defaultInsetAmount},
        {"SceneToolManager::defaultLocalScaleAmount", &SceneToolManager::defaultLocalScaleAmount},
        {"SceneToolManager::defaultShellAmount", &SceneToolManager::defaultShellAmount},
        {"SceneToolManager::showingManips", &SceneToolManager::showingManips},
        {"SceneCommandManager::smoothIterations", &SceneCommandManager::smoothIterations},
        {"SceneCommandManager::smoothVolumePreserve", &SceneCommandManager::smoothVolumePreserve},
        {"SceneCommandManager::flattenAxis", &SceneCommandManager::flattenAxis},
        {"SceneCommandManager::deleteOriginalFromBoolean", &SceneCommandManager::deleteOriginalFromBoolean},
        {"SceneCommandManager::displacementMapWidth", &SceneCommandManager::displacementMapWidth},
        {"SceneCommandManager::displacementMapHeight", &SceneCommandManager::displacementMapHeight},
        {"SceneCommandManager::displacementMapSamples", &SceneCommandManager::displacementMapSamples},
        {"SceneCommandManager::displacementMapRayLength", &SceneCommandManager::displacementMapRayLength},
        {"SceneCommandManager::normalMapWidth", &SceneCommandManager::normalMapWidth},
        {"SceneCommandManager::normalMapHeight", &SceneCommandManager::normalMapHeight},
        {"SceneCommandManager::normalMapCoords", &SceneCommandManager::normalMapCoords},
        {"SceneCommandManager::normalMapSwap", &SceneCommandManager::normalMapSwap},
        {"SceneCommandManager::normalMapInvertRed", &SceneCommandManager::normalMapInvertRed},
        {"SceneCommandManager::normalMapInvertGreen", &SceneCommandManager::normalMapInvertGreen},
        {"SceneCommandManager::normalMapInvertBlue", &SceneCommandManager::normalMapInvertBlue},
        {"SceneCommandManager::normalMapSamples", &SceneCommandManager::normalMapSamples},
        {"SceneCommandManager::normalMapRayLength", &SceneCommandManager::normalMapRayLength},
        {"SceneCommandManager::normalMapRaytrace", &SceneCommandManager::normalMapRaytrace},
        {"Shape::instanceMirrorTolerance", &Shape::instanceMirrorTolerance},
        {"Shape::vertexMergeTolerance", &Shape::vertexMergeTolerance},
        {"Shape::max_subdivisions", &Shape::max_subdivisions},
        {"Shape::updateBaseFromDisp", &Shape::updateBaseFromDisp},
        {"Shape::updateLevelsFromDisp", &Shape::updateLevelsFromDisp},
        {"Shape::smoothShadeSubDLevel", &Shape::smoothShadeSubDLevel},
        {"InnerShape::mirrorTolerance", &InnerShape::mirrorTolerance},
        {"SurfaceTool::startupSurfaceSnapping", &SurfaceToolSettings::startupSurfaceSnapping},
        {"SurfaceTool::startupUnselectedToGhost", &SurfaceToolSettings::startupUnselectedToGhost},
        {"TopologyBrush::faceLimit", &TopologyBrushSettings::faceLimit},
        {"TopologyBrush::offset", &TopologyBrushSettings::offset},
        {"TopologyBrush::mergeTolerance", &TopologyBrushSettings::mergeTolerance},
        {"TopologyBrush::autoTolerance", &TopologyBrushSettings::autoTolerance},
        {"Manipulator::manipSize", &ManipulatorSettings::manipSize},
        {"Manipulator::handleOffset", &ManipulatorSettings::handleOffset},
        {"Manipulator::usePlanarHandles", &ManipulatorSettings::usePlanarHandles},
        {"Manipulator::mouseSensitivity", &ManipulatorSettings::mouseSensitivity},
        {"Manipulator::color_manipX", ManipulatorSettings::color_manipX},
        {"Manipulator::color_manipY", ManipulatorSettings::color_manipY},
        {"Manipulator::color_manipZ", ManipulatorSettings::color_manipZ},
        {"Manipulator::color_manipC", ManipulatorSettings::color_manipC},
        {"Manipulator::color_manipEdit", ManipulatorSettings::color_manipEdit},
        {"SnappingManipulator::rotationSnapDeg", &ManipulatorSettings::rotationSnapDeg},
        {"SnappingManipulator::distanceSnapDeg", &ManipulatorSettings::distanceSnapDeg},
        {"SceneSelectionManager::specialSelectType", &SceneSelectionManager::specialSelectType},
        {"SceneSelectionManager::specialSelectAmount", &SceneSelectionManager::specialSelectAmount},
        {"SceneSelectionManager::selectFullyEnclosed", &SceneSelectionManager::selectFullyEnclosed},
        {"SceneSelectionManager::highlightRadius", &SceneSelectionManager::highlightRadius},
        {"SceneSelectionManager::showHighlighting", &SceneSelectionManager::showHighlighting},
        {"SceneSelectionManager::color_selection_box", SceneSelectionManager::color_selection_box},
        {"TextureProxy::uvPlanarRegionDegTol", &TextureProxy::uvPlanarRegionDegTol},
        {"TextureProxy::uvLayoutSpacing", &TextureProxy::uvLayoutSpacing},
        {"TextureProxy::nudgeUAmount", &TextureProxy::nudgeUAmount},
        {"TextureProxy::nudgeVAmount", &TextureProxy::nudgeVAmount},
        {"TextureProxy::nudgeRotateAmount", &TextureProxy::nudgeRotateAmount},
        {"TextureProxy::imageExportWidth", &TextureProxy::imageExportWidth},
        {"TextureProxy::imageExportHeight", &TextureProxy::imageExportHeight},
        {"TextureProxy::imageExportBG", TextureProxy::imageExportBG},
        {"TextureProxy::imageExportFG", TextureProxy::imageExportFG},
        {"TextureProxy::color_texPin", TextureProxy::color_texPin},
        {"TextureProxy::color_texSeam", TextureProxy::color_texSeam},
        {"TextureProxy::color_texFace", TextureProxy::color_texFace},
        {"TarnWindow::open_position_preference", &TarnWindow::open_position_preference},
        {"UndoManager::maxUndoLevel", &UndoManager::maxUndoLevel},
        {"Light::defaultType", &Light::defaultType},
        {"Light::defaultDiffuse", Light::defaultDiffuse},
        {"Light::defaultAmbient", Light::defaultAmbient},
        {"Light::defaultSpecular", Light::defaultSpecular},
        {"Light::defaultConstantAttenuation", &Light::defaultConstantAttenuation},
        {"Light::defaultLinearAttenuation", &Light::defaultLinearAttenuation},
        {"Light::defaultQuadraticAttenuation", &Light::defaultQuadraticAttenuation},
        {"Light::defaultSpotCutoff", &Light::defaultSpotCutoff},
        {"Light::defaultSpotExponent", &Light::defaultSpotExponent},
        {"Light::globalVisibility", &Light::globalVisibility},
        {"SceneDisplayManager::lockCustomLightsToCamera", &SceneDisplayManager::lockCustomLightsToCamera},
        {"SceneDisplayManager::useCustomLighting", &SceneDisplayManager::useCustomLighting},
        {"SceneDisplayManager::imperfectFaceDrawLimit", &SceneDisplayManager::imperfectFaceDrawLimit},
        {"SceneDisplayManager::perspectiveFieldOfView", &SceneDisplayManager::perspectiveFieldOfView},
        {"SceneDisplayManager::walkthroughSpeed", &SceneDisplayManager::walkthroughSpeed},
        {"SceneDisplayManager::textureBgAlpha", &SceneDisplayManager::textureBgAlpha},
        {"SceneDisplayManager::rotationStyle", &SceneDisplayManager::rotationStyle},
        {"SceneDisplayManager::backfaceCulling", &SceneDisplayManager::backfaceCulling},
        {"SceneDisplayManager::showButtons", &SceneDisplayManager::showButtons},
        {"SceneDisplayManager::showGrids", &SceneDisplayManager::showGrids},
        {"SceneDisplayManager::showViewportImages", &SceneDisplayManager::showViewportImages},
        {"SceneDisplayManager::showUVSeams", &SceneDisplayManager::showUVSeams},
        {"Viewport::background_color", Viewport::background_color},
        {"Viewport::background_color_2", Viewport::background_color_2},
        {"Viewport::text_color", Viewport::text_color},
        {"Viewport::color_selViewport", Viewport::color_selViewport},
        {"Viewport::draw_bg_gradient", &Viewport::draw_bg_gradient},
        {"WorkGrid::lineColor", WorkGrid::lineColor},
        {"WorkGrid::universalWidth", &WorkGrid::universalWidth},
        {"WorkGrid::universalSpacing", &WorkGrid::universalSpacing},
        {"WorkGrid::heavyStep", &WorkGrid::heavyStep},
        {"WorkGrid::universalAlpha", &WorkGrid::universalAlpha},
        {"WorkGrid::textureWidth", &WorkGrid::textureWidth},
        {"WorkGrid::textureSpacing", &WorkGrid::textureSpacing},
        {"WorkGrid::textureAlpha", &WorkGrid::textureAlpha},
        {"Camera::near_clip_ratio", &Camera::near_clip_ratio},
        {"Material::textureResolution", &Material::textureResolution},
        {"InnerShape::line_width", &InnerShape::line_width},
        {"InnerShape::point_size", &InnerShape::point_size},
        {"InnerShape::sel_line_width", &InnerShape::sel_line_width},
        {"InnerShape::sel_point_size", &InnerShape::sel_point_size},
        {"InnerShape::edge_alpha", &InnerShape::edge_alpha},
        {"InnerShape::face_alpha", &InnerShape::face_alpha},
        {"InnerShape::normals_length", &InnerShape::normals_length},
        {"InnerShape::showCages", &InnerShape::showCages},
        {"InnerShape::showCageSelection", &InnerShape::showCageSelection},
        {"Face::tess_quads", &Face::tess_quads},
        {"InnerShape::color_softselNear", InnerShape::color_softselNear},
        {"InnerShape::color_softselFar", InnerShape::color_softselFar},
        {"InnerShape::color_highlight", InnerShape::color_highlight},
        {"InnerShape::color_shape", InnerShape::color_shape},
        {"InnerShape::color_selShape", InnerShape::color_selShape},
        {"InnerShape::color_selInstance", InnerShape::color_selInstance},
        {"InnerShape::color_vertex", InnerShape::color_vertex},
        {"InnerShape::color_selVertex", InnerShape::color_selVertex},
        {"InnerShape::color_vertexEdge", InnerShape::color_vertexEdge},
        {"InnerShape::color_edge", InnerShape::color_edge},
        {"InnerShape::color_creaseEdge", InnerShape::color_creaseEdge},
        {"InnerShape::color_selEdge", InnerShape::color_selEdge},
        {"InnerShape::color_selCreaseEdge", InnerShape::color_selCreaseEdge},
        {"InnerShape::color_selFace", InnerShape::color_selFace},
        {"InnerShape::color_face", InnerShape::color_face},
        {"InnerShape::color_multiEdge", InnerShape::color_multiEdge},
        {"SceneApplicationManager::color_window", SceneApplicationManager::color_window},
        {"SceneApplicationManager::color_window_light", SceneApplicationManager::color_window_light},
        {"SceneApplicationManager::color_window_dark", SceneApplicationManager::color_window_dark},
        {"SceneApplicationManager::color_text", SceneApplicationManager::color_text},
        {"SceneApplicationManager::color_highlight", SceneApplicationManager::color_highlight},
        {"SceneApplicationManager::color_window_titlebar", SceneApplicationManager::color_window_titlebar},
        {"SceneApplicationManager::color_window_titletext", SceneApplicationManager::color_window_titletext},
    };
}

// Strips spaces only; tabs stay. For "  min 0 " the first kept character is at 2 and the last at
// 6, so five characters are returned.
std::string trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(' ');
    // Empty or all-blank text has no first character to keep. Returning here also guarantees that
    // the search from the back finds something, so the length below cannot wrap around.
    if (a == std::string::npos)
        return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Cuts the text at each separator and trims the parts. Empty parts in the middle are kept, because
// the listing's cells are read by position. An empty string gives no parts at all, not one empty
// part.
std::vector<std::string> split(const std::string& s, char by)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, by))
        parts.push_back(trim(part));
    // getline reports no final empty part when the text ends in the separator. A row without
    // limits, such as "161 | Enabled | bool | held | false |", would come out as five cells; the
    // empty part added here makes it six, like the rows that do have limits.
    if (!s.empty() && s.back() == by)
        parts.push_back("");
    return parts;
}

// "a/b" or a plain number.
float number(const std::string& text)
{
    // Colours based on bytes are written as fractions to avoid rounding in the listing: "247/255"
    // splits at index 3 and gives about 0.9686. Text that is not a number reads as 0, since strtof
    // reports no error here.
    const size_t slash = text.find('/');
    if (slash != std::string::npos)
        return std::strtof(text.substr(0, slash).c_str(), nullptr) /
               std::strtof(text.substr(slash + 1).c_str(), nullptr);
    return std::strtof(text.c_str(), nullptr);
}

// One parsed row of the listing. What boundTo and value mean depends on kind: for a button they
// are the command id and the label, for other kinds the binding and the default. Both the tree
// comparison and the write-through test work from these rows.
struct Listed {
    int group = 0;
    std::string name;
    std::string kind; // int, bool, float, choice, command choice, colour, string, file, button
    // Filled for kind "choice" only, in the order shown to the user; a default such as 2 is an
    // index into this order.
    std::vector<std::string> choices;
    // Filled for kind "command choice" only, which lists command ids where a plain choice lists
    // quoted names.
    std::vector<int> commandIds;
    std::string boundTo; // held, a setting, field:..., mouse
    std::string value;   // the default, or a button's label
    // Keyed by the listing's own words: min, max, step, rel and small. A missing key is a
    // statement too, since checkLimits then requires that the item has no such limit.
    std::map<std::string, float> limits;
    // Words that stand alone in the limits cell and carry no number, so they are kept apart from
    // the limits map.
    bool units = false, hidden = false, pending = false;
};

// Turns the raw text into rows, keeping their order, which the tree comparison depends on. The
// function returns a value, so the fatal ASSERT macros cannot be used in it; a malformed row is
// reported with EXPECT and left out.
std::vector<Listed> parseListing()
{
    std::vector<Listed> rows;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        // The raw string opens with a line break straight after its opening bracket, so the first
        // line read is empty and must not count as a malformed row.
        if (trim(line).empty())
            continue;
        // Cells are cut at the bars before anything else is interpreted, so no name, choice or
        // label may contain a bar. Commas, colons and quotes are free outside the cells that give
        // them a meaning.
        const std::vector<std::string> cells = split(line, '|');
        EXPECT_EQ(cells.size(), 6u) << line;
        // The cells are indexed up to 5 below, so a short row has to be skipped after it has been
        // reported.
        if (cells.size() != 6u)
            continue;
        Listed row;
        row.group = std::atoi(cells[0].c_str());
        row.name = cells[1];
        row.kind = cells[2];
        // Only the kind cell is searched for a colon. The binding cell has colons of its own, in
        // "Light::defaultType" or "field:windowX", and is stored whole.
        const size_t colon = row.kind.find(':');
        if (colon != std::string::npos) {
            const std::string list = row.kind.substr(colon + 1);
            // The list is copied out before kind is shortened, since both come from the same
            // string. After this, kind is the bare word that typeOf and the checks compare with.
            row.kind = row.kind.substr(0, colon);
            if (row.kind == "choice") {
                // Walks from one opening quote to the next, so spaces inside a choice survive. In
                // the list ' "Point" "Spot"' the first pair is at 1 and 7, which yields the five
                // characters from 2, and the search goes on from 8 to the quote at 9. Quotes must
                // come in pairs for the walk to end.
                for (size_t at = list.find('"'); at != std::string::npos;) {
                    const size_t end = list.find('"', at + 1);
                    row.choices.push_back(list.substr(at + 1, end - at - 1));
                    at = list.find('"', end + 1);
                }
            } else {
                // A kind with a colon that is not "choice" is read as whitespace-separated command
                // ids, until the stream has no further integer.
                std::istringstream ids(list);
                for (int id; ids >> id;)
                    row.commandIds.push_back(id);
            }
        }
        row.boundTo = cells[3];
        row.value = cells[4];
        // The limits cell is a comma list in any order: "min 0, rel 0.05, units" becomes two
        // entries in the map and one flag. An empty cell gives no parts, so the row keeps its
        // defaults of no limits, no units, and visible.
        for (const std::string& limit : split(cells[5], ',')) {
            // A stray comma leaves an empty part, which would otherwise be stored as a limit with
            // an empty key.
            if (limit.empty())
                continue;
            // The standalone words are tested first. What is left must be a key, one space and a
            // number: "rel 0.05" is cut at the space into the key "rel" and the value 0.05.
            if (limit == "units")
                row.units = true;
            else if (limit == "hidden")
                row.hidden = true;
            else if (limit == "pending")
                row.pending = true;
            else
                row.limits[limit.substr(0, limit.find(' '))] = number(limit.substr(limit.find(' ') + 1));
        }
        rows.push_back(row);
    }
    return rows;
}

// The mouse binding items, named from the buttons and their prefixes.
std::vector<std::string> mouseItemNames()
{
    // The order of the prefixes matters as much as their spelling, because the shorter sets below
    // are cut from the front of this one. Inserting a prefix in the middle would change the names
    // of every button after it and shift their positions in the table.
    const std::vector<std::string> eight = {"", "Alt", "Shift", "Ctrl", "AltShift", "CtrlAlt", "CtrlShift", "D"};
    // The first four entries: no prefix, Alt, Shift and Ctrl.
    const std::vector<std::string> four(eight.begin(), eight.begin() + 4);
    // All the prefixes except the last one, "D".
    const std::vector<std::string> seven(eight.begin(), eight.begin() + 7);
    // Each button points at its set of prefixes instead of copying it; the vectors are locals
    // declared earlier, so they outlive the table. The sum is five buttons with eight names, one
    // with four and two with seven: 40 + 4 + 14 = 58.
    const std::pair<const char*, const std::vector<std::string>*> buttons[] = {
        {"LMB", &eight}, {"MMB", &eight}, {"RMB", &eight}, {"LMMB", &four},
        {"SU", &seven},  {"SD", &seven},  {"X1", &eight},  {"X2", &eight}};
    std::vector<std::string> names;
    // Buttons form the outer loop and prefixes the inner one, so a name's position is also its
    // index in the mouse bindings. LMB takes 0 to 7, MMB starts at 8, LMMB at 24, SU at 28, X1 at
    // 42, and the last name, "DX2", is 57.
    for (const auto& button : buttons)
        for (const std::string& prefix : *button.second)
            names.push_back(prefix + button.first);
    return names;
}

// The controller builds the tree after its managers and tools exist, as at start-up.
class PreferenceGroups : public ::testing::Test {
protected:
    // The order of these members matters. The controller receives the addresses of the window and
    // the folder, so they are declared first; being destroyed in reverse order, they also outlive
    // it.
    RecordingApplicationWindow window;
    GrowString folder{""};
    // Each test gets a fresh controller and with it a fresh tree, so held values start anew. The
    // settings behind bound items are static and are not rebuilt, which is why tests that change
    // them put them back.
    SceneController controller{&window, &folder};
    // Bound once the controller's constructor has run, because it goes through the controller's
    // applicationManager pointer. Moving it above the controller would read that pointer too
    // early.
    SceneApplicationManager& app = *controller.applicationManager;
};

// A held item keeps the even tag of its kind; one bound to a setting or a field the odd one.
int typeOf(const Listed& row)
{
    // Holds only the held tags. The bound tag is reached by adding one, so the enum must keep each
    // bound kind directly after its held kind. A new kind in the listing needs an entry here,
    // since at() throws for an unknown word.
    static const std::map<std::string, int> heldTags = {
        {"int", OptionsValue::TypeInt},       {"bool", OptionsValue::TypeBool},
        {"float", OptionsValue::TypeFloat},   {"choice", OptionsValue::TypeChoice},
        {"colour", OptionsValue::TypeColor},  {"string", OptionsValue::TypeString},
        {"file", OptionsValue::TypeFileName}, {"button", OptionsValue::TypeCommand},
        {"command choice", OptionsValue::TypeCommandChoice}};
    const int tag = heldTags.at(row.kind);
    // A button's boundTo cell is a command id, not "held", so it has to be named separately or it
    // would be given the bound tag. As an example, Radius in group 161 is held and expects
    // TypeFloat, while Default Amount in group 140 is bound and expects TypeFloat + 1.
    const bool held = row.boundTo == "held" || row.kind == "button";
    return held ? tag : tag + 1;
}

// Compares the item's current value with the listing, reading it through the accessor that fits
// the kind. For bound items this is the value of the static setting, so the comparison also
// depends on earlier tests in the process having restored what they changed.
void checkDefault(const Listed& row, OptionsValue* item)
{
    // A dash means that the documentation gives no value of its own, as for the window's position
    // or a file name. A button's value cell is its label, which the caller compares.
    if (row.value == "-" || row.kind == "button")
        return;
    if (row.kind == "bool") {
        EXPECT_EQ(item->boolValue(), row.value == "true");
    } else if (row.kind == "int") {
        EXPECT_EQ(item->intValue(), std::atoi(row.value.c_str()));
    } else if (row.kind == "choice" || row.kind == "command choice") {
        // The listing gives the index of the chosen entry, not its text: "Type" of group 161 has
        // 1, which is "Surface".
        EXPECT_EQ(item->choiceIndex(), std::atoi(row.value.c_str()));
    } else if (row.kind == "float") {
        // EXPECT_FLOAT_EQ allows a few units in the last place, so a decimal such as 0.05 need not
        // match to the final bit.
        EXPECT_FLOAT_EQ(item->floatValue(), number(row.value));
    } else if (row.kind == "colour") {
        const std::vector<std::string> rgb = split(row.value, ' ');
        // Three channels are read below, so any other count has to stop here. The fatal check
        // returns from this helper only; the caller still goes on to the limits. The alpha is not
        // part of the listing and is not compared.
        ASSERT_EQ(rgb.size(), 3u);
        // A colour that went through a settings file earlier in the process keeps six decimals.
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(item->colorPtr()[c], number(rgb[c]), 1e-6) << "channel " << c;
    }
}

// Checks the limits in both directions: one that is listed must be set on the item, and one that
// is set on the item must be listed. An extra maximum is therefore reported just like a missing
// one.
void checkLimits(const Listed& row, OptionsValue* item)
{
    // Pairs a word of the listing with the getter that answers for it. The five getters share one
    // signature, so a single loop can serve them all.
    struct Limit {
        const char* key;
        bool (OptionsValue::*get)(float*) const;
    };
    // The keys must be spelled as in the limits cells, since they are looked up in the map that
    // parseListing fills.
    const Limit limits[] = {{"min", &OptionsValue::getMinimum},
                            {"max", &OptionsValue::getMaximum},
                            {"step", &OptionsValue::getStep},
                            {"rel", &OptionsValue::getRelativeStep},
                            {"small", &OptionsValue::getSmallestMagnitude}};
    for (const Limit& limit : limits) {
        float value = 0.0f;
        const auto listed = row.limits.find(limit.key);
        // The getter returns whether the limit is set and writes its value through the pointer.
        // The parentheses around the member access are required, because the call binds tighter
        // than the ->* operator.
        const bool set = (item->*limit.get)(&value);
        EXPECT_EQ(set, listed != row.limits.end()) << limit.key;
        // The numbers can be compared only when both sides have one. If just one side has it, the
        // check above has already failed, and looking through the iterator could read past the end
        // of the map.
        if (set && listed != row.limits.end()) {
            EXPECT_FLOAT_EQ(value, listed->second) << limit.key;
        }
    }
    EXPECT_EQ(item->usesUnits(), row.units);
    // Rows say "hidden", while the item answers whether it is visible, hence the negation.
    EXPECT_EQ(item->isVisible(), !row.hidden);
}

} // namespace

// Walks the tree and the listing side by side with two cursors: one runs through all the rows, the
// other restarts at 0 in each group and counts its items. Order is part of the comparison, so
// moving an item or a group in the tree fails here even if nothing about it changed. Names, kinds,
// bindings, defaults and limits are compared row by row.
TEST_F(PreferenceGroups, TheTreeMatchesTheListingGroupByGroupAndItemByItem)
{
    // The mouse row stands for 58 items, so it is taken off once and added back as 58: the
    // expected total of 373 items means 316 rows. Adding a row to the listing means raising that
    // total as well.
    const std::vector<Listed> rows = parseListing();
    // The listing itself: every documented item, 58 of them the mouse bindings' one line.
    EXPECT_EQ(int(rows.size()) - 1 + 58, 373);

    const std::map<std::string, void*> settings = settingsByName();
    const std::vector<std::string> mouseNames = mouseItemNames();
    // Fatal because the mouse branch below indexes this vector from 0 to 57.
    ASSERT_EQ(mouseNames.size(), 58u);
    // The tree may hold further groups after the listed ones; these are not looked at. It must not
    // hold fewer, because the loop takes a group at each position of groupOrder.
    ASSERT_GE(app.preferenceGroups.count, int(std::size(groupOrder)));

    size_t next = 0; // the listing row to match
    for (int g = 0; g < int(std::size(groupOrder)); g++) {
        PrefGroup* group = app.preferenceGroups[g];
        // Fatal, since with a different group at this position the rows would be compared with
        // items they do not describe.
        ASSERT_EQ(group->groupId, groupOrder[g]) << "position " << g;
        SCOPED_TRACE(testing::Message() << "group " << group->groupId);
        int at = 0; // the item to match
        // Takes rows for as long as they belong to this group. The rows must therefore follow
        // groupOrder and keep each group in one block. A row out of place stops the cursor, and
        // the groups after it then take no rows, which the two counts at the end report.
        for (; next < rows.size() && rows[next].group == group->groupId; next++) {
            const Listed& row = rows[next];
            if (row.boundTo == "mouse") {
                // The mouse table's entries, in order.
                ASSERT_EQ(group->itemCount(), 58);
                // The item cursor moves along with the index, so it stands at 58 afterwards and
                // the count at the end of the group still holds.
                for (int i = 0; i < 58; i++, at++) {
                    OptionsValue* item = group->item(at);
                    EXPECT_STREQ(item->name().cStr(), mouseNames[i].c_str());
                    EXPECT_EQ(item->type(), OptionsValue::TypeIntBound);
                    // Compares addresses, not values. Bindings may well hold equal numbers, and
                    // only the address shows that item i writes to entry i of the table.
                    EXPECT_EQ(item->intPtr(), &app.inputBindings()->mouseBindings[i]);
                }
                // The single row has served all the items, so the checks for ordinary rows are
                // passed over; its default and limits cells are not compared.
                continue;
            }
            SCOPED_TRACE(row.name);
            // When the row does not fit the item at the cursor, only the row is passed over and
            // the cursor stays. If "Type" were absent from group 161, its row would be reported as
            // missing, and the next row, "Radius", would still find its item at position 1. A row
            // marked pending may be absent without a failure.
            if (at >= group->itemCount() || group->item(at)->name().cStr() != row.name) {
                EXPECT_TRUE(row.pending) << "missing";
                continue;
            }
            // The cursor moves only for a row that found its item. At the end it equals the number
            // of matched items, and that is what the final count relies on.
            OptionsValue* item = group->item(at++);
            EXPECT_EQ(item->type(), typeOf(row));
            if (row.kind == "choice") {
                // Fatal, because the loop below reads one name from the item for every listed
                // choice.
                ASSERT_EQ(item->choiceNames().count, int(row.choices.size()));
                for (int c = 0; c < int(row.choices.size()); c++)
                    EXPECT_STREQ(item->choiceNames()[c].cStr(), row.choices[c].c_str());
            }
            if (row.kind == "command choice") {
                // The ids are compared in order too, since the item's choice is an index into
                // them.
                ASSERT_EQ(item->commandIds().count, int(row.commandIds.size()));
                for (int c = 0; c < int(row.commandIds.size()); c++)
                    EXPECT_EQ(item->commandIds()[c], row.commandIds[c]);
            }
            // Buttons hold no value, so the command they run and the text they show are compared
            // in place of a binding.
            if (row.kind == "button") {
                EXPECT_EQ(item->commandId(), std::atoi(row.boundTo.c_str()));
                EXPECT_STREQ(item->label().cStr(), row.value.c_str());
            } else if (row.boundTo.rfind("field:", 0) == 0) {
                // These belong to the fixture's controller and application manager, not to a class
                // as a whole, so they cannot stand in settingsByName. The addresses have to be
                // taken from the running test's own objects.
                const std::map<std::string, void*> fields = {
                    {"dragSelectionStyle", &controller.selectionManager->dragSelectionStyle},
                    {"windowX", &app.windowX},
                    {"windowY", &app.windowY},
                    {"windowWidth", &app.windowWidth},
                    {"windowHeight", &app.windowHeight},
                    {"windowMaximized", &app.windowMaximized}};
                // Skips the six characters of "field:", so "field:windowX" is looked up as
                // "windowX". A name that is not in the table makes at() throw.
                void* address = fields.at(row.boundTo.substr(6));
                // The listed fields are either bool or int, so two accessors are enough. Both
                // sides are cast to void*, because the two branches of a conditional expression
                // need a common type.
                EXPECT_EQ(row.kind == "bool" ? static_cast<void*>(item->boolPtr()) : static_cast<void*>(item->intPtr()),
                          address);
            } else if (row.boundTo != "held") {
                const auto setting = settings.find(row.boundTo);
                // Catches a binding that is spelled differently in the listing and in
                // settingsByName, and stops before the iterator is used.
                ASSERT_NE(setting, settings.end()) << row.boundTo;
                // The accessor has to fit the item's kind, with int as the last case. A new kind
                // of bound item needs its own branch here.
                void* address = row.kind == "bool"     ? static_cast<void*>(item->boolPtr())
                                : row.kind == "float"  ? static_cast<void*>(item->floatPtr())
                                : row.kind == "colour" ? static_cast<void*>(item->colorPtr())
                                : row.kind == "choice" ? static_cast<void*>(item->choiceIndexPtr())
                                                       : static_cast<void*>(item->intPtr());
                // Equal addresses prove the binding. Comparing values would not: several settings
                // share a default, such as the 512 used for the map widths and heights, and a
                // mix-up between them would pass.
                EXPECT_EQ(address, setting->second) << row.boundTo;
            }
            checkDefault(row, item);
            checkLimits(row, item);
        }
        // Finds items that the tree has and the listing does not. Without it, an item added at the
        // end of a group would go unnoticed, because the loop above is driven by the rows.
        EXPECT_EQ(at, group->itemCount()) << "items beyond the listing";
    }
    // Rows left over belong to a group that is not in groupOrder, or stand out of its order, and
    // were never compared.
    EXPECT_EQ(next, rows.size()) << "listing rows out of group order";
}

// Every bound item of the listing: a write through the item lands in its setting, and a
// write to the setting shows in the item. Each setting is put back afterwards.
TEST_F(PreferenceGroups, BoundItemsWriteAndReadTheirSettings)
{
    const std::map<std::string, void*> settings = settingsByName();
    // Counts the rows that were really tested, for the check after the loop.
    int checked = 0;
    for (const Listed& row : parseListing()) {
        const auto found = settings.find(row.boundTo);
        // Held items, buttons, the mouse row and the fields have no entry in the map and are
        // passed over. So is a misspelled setting, but the tree comparison fails on that one.
        if (found == settings.end())
            continue;
        SCOPED_TRACE(testing::Message() << row.group << " " << row.name);
        // Looks the item up by group and name, the way other code asks for options, and not by
        // position as the tree comparison does.
        OptionsValue* item = app.getOption(row.group, row.name.c_str());
        ASSERT_NE(item, nullptr);
        void* setting = found->second;
        if (row.kind == "bool") {
            // The reference reaches the setting directly, without the item, so each direction can
            // be tested separately: write through the item and read here, then write here and read
            // through the item. The cast is valid only if the row's kind matches the real type of
            // the setting.
            bool& value = *static_cast<bool*>(setting);
            const bool saved = value;
            // The opposite of the current value is written, so the check cannot pass merely
            // because nothing happened.
            item->setBool(!saved);
            EXPECT_EQ(value, !saved);
            // Restoring the value serves as the second half of the test, since it is itself a
            // direct write that the item must show.
            value = saved;
            EXPECT_EQ(item->boolValue(), saved);
        } else if (row.kind == "float") {
            float& value = *static_cast<float*>(setting);
            const float saved = value;
            // From the listed defaults this step stays below the listed maxima; UV Grid Texture
            // Alpha, for one, goes from 0.5 to 0.875 with a maximum of 1. The same sum is formed
            // on both sides, so an exact comparison is right.
            item->setFloat(saved + 0.375f);
            EXPECT_EQ(value, saved + 0.375f);
            // 0.125 is exact in binary. It lies below the minimum of some items, such as Edge
            // Width with its minimum of 1, and the item must still report what the setting holds.
            value = 0.125f;
            EXPECT_EQ(item->floatValue(), 0.125f);
            value = saved;
        } else if (row.kind == "int" || row.kind == "choice") {
            int& value = *static_cast<int*>(setting);
            const int saved = value;
            if (row.kind == "int")
                item->setInt(saved + 3);
            else
                item->setChoiceIndex(int(row.choices.size()) - 1 - saved);
            EXPECT_EQ(value, row.kind == "int" ? saved + 3 : int(row.choices.size()) - 1 - saved);
            // 1 is a valid index for every bound choice, as the shortest of their lists has two
            // entries.
            value = 1;
            EXPECT_EQ(row.kind == "int" ? item->intValue() : item->choiceIndex(), 1);
            value = saved;
        } else if (row.kind == "colour") {
            float* rgba = static_cast<float*>(setting);
            float saved[4];
            // A colour is an array of four floats, so the whole of it is copied out; keeping only
            // the pointer would save nothing.
            std::copy(rgba, rgba + 4, saved);
            // Three different values, all exact in binary, so that swapped channels show up and
            // exact comparison works. The call passes no alpha, and the fourth float must come
            // through unchanged.
            item->setColor(0.25f, 0.5f, 0.75f);
            EXPECT_EQ(rgba[0], 0.25f);
            EXPECT_EQ(rgba[1], 0.5f);
            EXPECT_EQ(rgba[2], 0.75f);
            EXPECT_EQ(rgba[3], saved[3]) << "the alpha keeps its value";
            // One channel is enough for the way back, because the item hands out a pointer to the
            // colour and not separate values.
            rgba[1] = 0.0f;
            EXPECT_EQ(item->colorPtr()[1], 0.0f);
            // The checks in these branches are non-fatal, so this line and its counterparts run
            // even after a failure, and later tests do not inherit a changed setting.
            std::copy(saved, saved + 4, rgba);
        } else {
            // Reached when a row is tied to a named setting but its kind has no branch above.
            // Failing here keeps such a row from being counted as tested.
            ADD_FAILURE() << "a bound " << row.kind;
        }
        checked++;
    }
    // Guards against a loop that passes because it tested nothing, for instance if the names in
    // the listing and the map no longer matched.
    EXPECT_GT(checked, 100);
}

// The drag-selection style belongs to this run's selection manager.
TEST_F(PreferenceGroups, SelectionStyleIsTheSelectionManagersField)
{
    OptionsValue* style = app.getOption(100023, "Selection Style");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->intValue(), 1);
    // A value other than the starting 1, so the write is visible in the manager's field. Nothing
    // needs restoring at the end, because the manager goes away with the fixture.
    style->setInt(2);
    EXPECT_EQ(controller.selectionManager->dragSelectionStyle, 2);
    controller.selectionManager->dragSelectionStyle = 0;
    // Reads through the application manager's shorthand, which must agree with the item after a
    // direct write to the field.
    EXPECT_EQ(app.getIntOption(100023, "Selection Style"), 0);
}

TEST_F(PreferenceGroups, StartsWithTheDocumentedValues)
{
    // Start-up runs before anything is compared, so the values below are those the program has
    // once it is running, not only those the constructors leave. The tests above look at the tree
    // without this step.
    controller.start();
    EXPECT_EQ(Shape::max_subdivisions, 10);
    EXPECT_EQ(UndoManager::maxUndoLevel, 10);
    const float centre[3] = {247.0f / 255.0f, 171.0f / 255.0f, 13.0f / 255.0f};
    // The address of the first channel; the loop reads red, green and blue from it.
    float* shown = app.getOption(114, "Manipulator Center")->colorPtr();
    // Six decimals, as a settings file read earlier in the process keeps them.
    for (int c = 0; c < 3; c++)
        EXPECT_NEAR(shown[c], centre[c], 1e-6);
    // The topology tool's options show the values its brush starts with.
    EXPECT_EQ(app.getIntOption(240, "Maximum Face Size"), 3);
    EXPECT_FALSE(app.getBoolOption(240, "Use Auto Tolerance"));
    // A cut needs a section; the option starts at its own minimum.
    OptionsValue* sections = app.getOption(49, "Cut Sections");
    float minimum = 0.0f;
    // Fatal, because the comparison below would otherwise run against the 0 set above and pass for
    // nearly any number of sections.
    ASSERT_TRUE(sections->getMinimum(&minimum));
    EXPECT_EQ(app.getIntOption(49, "Cut Sections"), 1);
    // Limits are kept as floats even for int items, hence the cast.
    EXPECT_GE(float(sections->intValue()), minimum);
}

// Covers two lookups that depend on the group being part of the key: an item with an empty name,
// and two items that have the same name and command in different groups.
TEST_F(PreferenceGroups, TheUnnamedAmountAndTheSharedCommandsAreFound)
{
    // The special-selection amount has no name, and is found by none.
    OptionsValue* amount = app.getOption(119, "");
    ASSERT_NE(amount, nullptr);
    // Finding some item is not enough; the address shows that the one found is the amount
    // belonging to the special selection.
    EXPECT_EQ(amount->intPtr(), &SceneSelectionManager::specialSelectAmount);

    // Both UV groups offer command 277, each with its own label.
    struct Offer {
        int group;
        const char* label;
    };
    // The type is spelled out for each entry because a loop over a bare braced list has to deduce
    // one element type.
    for (const Offer& offer : {Offer{283, "Recreate UVs"}, Offer{284, "Planar"}}) {
        OptionsValue* button = app.getOption(offer.group, "Recreate UVs Using Planar Regions");
        ASSERT_NE(button, nullptr) << offer.group;
        EXPECT_EQ(button->commandId(), 277);
        // The label is what tells the two buttons apart, so it also proves that the lookup stayed
        // within the requested group.
        EXPECT_STREQ(button->label().cStr(), offer.label);
    }
}

// One draw limit behind two items; read in file order (214, then 117), the later stays.
TEST_F(PreferenceGroups, BothDrawLimitItemsMoveTogetherAndTheDisplayOneIsKept)
{
    // The limit is static and outlives this test's controller, so it is kept here and put back at
    // the end.
    const int saved = SceneDisplayManager::imperfectFaceDrawLimit;
    OptionsValue* subdivision = app.getOption(214, "Optimized Face Draw Limit");
    OptionsValue* display = app.getOption(117, "Optimized Face Draw Limit");
    // The group 214 item is written first and the group 117 item second, in the order in which the
    // file is read. The two values differ, so an item that kept a copy of its own would still show
    // 4000 when 9000 is expected.
    subdivision->setInt(4000);
    EXPECT_EQ(display->intValue(), 4000);
    display->setInt(9000);
    EXPECT_EQ(subdivision->intValue(), 9000);
    // The setting itself ends with the value written last, the one that came through the display
    // item.
    EXPECT_EQ(SceneDisplayManager::imperfectFaceDrawLimit, 9000);
    SceneDisplayManager::imperfectFaceDrawLimit = saved;
}

// "Instance Mirror Toggle" mirrors across the axis its options name.
TEST_F(PreferenceGroups, InstanceMirrorFollowsMirrorFromAxis)
{
    // The index chosen in the option, and the normal that the mirror plane must then have.
    struct Case {
        int axis;
        Point3D normal;
    };
    // The indices follow the choices listed for group 124: Local X, Local Y, Local Z. Each gives
    // the unit vector along its own axis.
    const Case cases[] = {{0, Point3D(1, 0, 0)}, {1, Point3D(0, 1, 0)}, {2, Point3D(0, 0, 1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        // A new cube for every axis. The command is a toggle, so using the same cube again would
        // start the next pass from the mirror left by the one before.
        Shape* cube = makeCubeShape(Point3D(0.0f, 0.0f, 0.0f));
        cube->setSelected(true);
        controller.objectManager->addShape(cube);
        // The cube was marked as selected directly, without going through the selection manager,
        // so the manager is told afterwards, once the cube is in the scene.
        controller.selectionManager->notifySelectionChanged(true);
        // The option has to be set before the command runs, since the test expects the command to
        // take its axis from there. The value is held in this fixture's tree, not in a static
        // setting, so it needs no restoring.
        app.getOption(124, "Mirror From Axis")->setChoiceIndex(c.axis);
        controller.commandManager->toggleInstanceMirror();
        // Fatal, because the axis and the plane below describe a mirror and mean nothing without
        // one.
        ASSERT_NE(cube->instanceMirror, nullptr);
        EXPECT_EQ(cube->instanceMirrorAxis, c.axis);
        // A reference into the cube, so it must be read before the scene is cleared below.
        const Point3D& normal = cube->instanceMirrorPlane.normal;
        EXPECT_FLOAT_EQ(normal.x, c.normal.x);
        EXPECT_FLOAT_EQ(normal.y, c.normal.y);
        EXPECT_FLOAT_EQ(normal.z, c.normal.z);
        EXPECT_MESH_VALID(*cube);
        // The history is cleared before the scene, so no undo step is left that refers to a shape
        // already removed. Both are emptied so that the next axis starts with its own cube only.
        controller.commandManager->clearUndoHistory();
        controller.objectManager->clearScene();
    }
}

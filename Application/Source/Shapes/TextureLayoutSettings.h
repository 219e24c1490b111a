#pragma once
// Settings of texture layouts that the shape code reads without depending on the UV layout
// object: the margin of every fit into the unit square and the colour texture seams are
// drawn in. TextureProxy::uvLayoutSpacing and TextureProxy::color_texSeam name these same
// values. Bound to the preferences like any other setting.

struct TextureLayoutSettings {
    // Fraction of the fitted extent left as a border by a fit into the unit square, and the
    // spacing of packed islands ("Layout Spacing").
    static float uvLayoutSpacing;
    // Seam edges on shapes and UV borders on layouts ("UV Seam Edges"), RGBA.
    static float color_texSeam[4];
};

#pragma once
// Settings of texture layouts that the shapes read before the UV layout object exists to
// own them: the margin of every fit into the unit square and the colour texture seams are
// drawn in. Bound to the preferences like any other setting.

struct TextureLayoutSettings {
    // Fraction of the fitted extent left as a border by a fit into the unit square, and the
    // spacing of packed islands ("Layout Spacing").
    static float uvLayoutSpacing;
    // Seam edges on shapes and UV borders on layouts ("UV Seam Edges"), RGBA.
    static float color_texSeam[4];
};

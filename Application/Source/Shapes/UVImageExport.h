#pragma once
// Drawing a UV layout's edges into an image ("Export UVs To Image").

#include "Base/GrowArray.h"

class Face;
class Image;

// Draws the outer-ring edges of the faces at their texture coordinates into the image in
// the colour (three bytes). u = 0 .. 1 spans the columns and v = 0 .. 1 the rows from row 0
// (the bottom row of the picture) up; coordinates outside the square land on its edge, and
// an edge with a non-finite or far-off end is not drawn. Hole rings are not drawn.
void drawUVEdges(const GrowArray<Face*>& faces, Image* image, const unsigned char* rgb);

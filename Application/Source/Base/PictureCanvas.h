#pragma once
// The size of the picture an image decoder fills, read from a file's first bytes before
// anything is decoded. A reader's announced size is not always that: for a GIF it is the
// first frame, while the decoder allocates the whole logical screen (grown to hold the
// first frame where it lies), so a few bytes can claim a picture of gigabytes. Every path
// that loads a picture checks this size against its budget first.

#include <QSize>

class QIODevice;
class QImageReader;

// The picture a decoder allocates for the GIF whose bytes start the device (peeked, not
// read): the logical screen, widened and heightened to the first frame's right and bottom
// edges. The signature is not looked at: the decoder does not look at it either. An
// invalid size when the bytes are too few for a screen.
QSize gifCanvasSize(QIODevice& device);

// The size a reader's decoder allocates: the announced size, grown to a GIF's canvas. An
// invalid size when the reader can tell none.
QSize decodedCanvasSize(QImageReader& reader);

#pragma once
// While the selection's announcements are held back (manipulator edit mode, a tool that
// refuses highlighting), its lists and the frame stay as they were; an edit may still put new
// elements in place of those they name, which only the history then keeps.

class SceneSelectionManager;
class ShapeAdjuster;

// The frame lets every element go, and with them its edit mode, which has nothing left to
// edit (edit mode holds the selection's announcements back, so the next one would not
// refill it).
void letFrameGo(ShapeAdjuster& frame);

// Takes out of the selection's lists every element that is no longer in a shape of the scene
// (or in one of its levels), keeping the rest as it was; the frame, which cannot work on part
// of what it was handed, lets everything go when it names any such element. One pass over the
// scene's elements.
void dropSelectionGoneFromScene(SceneSelectionManager& selection);

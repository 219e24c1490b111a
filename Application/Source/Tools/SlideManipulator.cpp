/*
 * Starts an edge slide on the selection and lets the value manipulator drive its amount. All
 * target shapes share one edge list and one frame, and the free handle is grabbed last, once the
 * shapes are set up.
 */
#include "Tools/SlideManipulator.h"

#include "Base/CommandNames.h"
#include "Managers/SceneSelectionManager.h"
#include "Shapes/Shape.h"
#include "Tools/ShapeAdjuster.h"

SlideManipulator::SlideManipulator(ShapeAdjuster* frame) : ValueManipulator(frame)
{
    setLabel(GrowString(commandName(242)));
}

bool SlideManipulator::begin()
{
    Targets targets;
    if (!gatherTargets(true, targets))
        return false;
    // Tested before the base begin and the frame reset, so a refusal leaves both untouched.
    if (targets.edges.count == 0) {
        refuse("You must select at least one edge to use the slide command");
        return false;
    }
    ValueManipulator::begin();
    shapeAdjuster->reset();
    shapeAdjuster->setEdgeSelection(targets.edges, targets.vertices, targets.shapes, true);
    // Every shape gets the same list: each slides only its own edges.
    for (Shape* shape : targets.shapes)
        shape->slideEdges(targets.edges, shapeAdjuster);
    grabFreeHandle();
    needsRedraw = true;
    return true;
}

void SlideManipulator::end()
{
    ValueManipulator::end();
    if (splitLoop && managers && managers->selectionManager)
        managers->selectionManager->deselectAll();
}

bool SlideManipulator::allowsSelectionModeChange() { return false; }

#include "Tools/AppendEdgesTool.h"

namespace {

// Two points make an edge; the new object reads "Edge Tool Options".
const int edgeToolOptions = 172;

} // namespace

AppendEdgesTool::AppendEdgesTool(ShapeAdjuster* adjuster) : AddPointsTool(adjuster) {}

AppendEdgesTool::~AppendEdgesTool() = default;

bool AppendEdgesTool::enterPressed() { return commitChain(Commit{2, false, edgeToolOptions}, allowModeChange); }

bool AppendEdgesTool::allowsSelectionModeChange() { return allowModeChange; }

bool AppendEdgesTool::begin() { return beginDrawing(1, allowModeChange); }

void AppendEdgesTool::end()
{
    AddPointsTool::end();
    needsRedraw = true;
}

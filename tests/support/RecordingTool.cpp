/*
 * Sends the operations through answer, which logs them and tells whether the test listed their
 * name as handled. Operations that return nothing drop that result, while begin and
 * collectSnapPoints answer from their own settings. The yes-or-no queries answered in the header
 * leave no entry.
 */
#include "support/RecordingTool.h"

namespace {
std::string join(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) {
        // No number converts to an empty string, so only the first value goes without a comma: 3,
        // 4, 0 gives "3,4,0".
        if (!s.empty())
            s += ",";
        s += std::to_string(v);
    }
    return s;
}
} // namespace

bool RecordingTool::answer(const std::string& operation, const std::string& arguments)
{
    if (log)
        log->push_back(name + ":" + operation + "(" + arguments + ")");
    // Matched by the bare operation name, whatever the arguments, and independent of whether there
    // is a log.
    return handles.count(operation) > 0;
}

bool RecordingTool::mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand, Viewport*)
{
    // The viewport is left out, so entries do not tell which one the event came from.
    return answer("mousePress", join({x, y, buttonCode, modifierCode, boundCommand}));
}

bool RecordingTool::mouseDrag(int x, int y, Viewport*) { return answer("mouseDrag", join({x, y})); }
bool RecordingTool::mouseMove(int x, int y, Viewport*) { return answer("mouseMove", join({x, y})); }
bool RecordingTool::mouseRelease(int x, int y, Viewport*) { return answer("mouseRelease", join({x, y})); }

bool RecordingTool::keyEvent(int keyCode, int modifierCode, int phase, int boundCommand)
{
    return answer("keyEvent", join({keyCode, modifierCode, phase, boundCommand}));
}

bool RecordingTool::stepBack() { return answer("stepBack", ""); }

bool RecordingTool::enterPressed()
{
    // A Return listed in handles wins over endsOnReturn: the base class's handling does not run
    // then.
    if (answer("enterPressed", ""))
        return true;
    return endsOnReturn ? Tool::enterPressed() : false;
}

bool RecordingTool::undo() { return answer("undo", ""); }
bool RecordingTool::redo() { return answer("redo", ""); }

bool RecordingTool::handleCommand(int commandId, int commandType)
{
    return answer("handleCommand", join({commandId, commandType}));
}

void RecordingTool::commandExecuted(int commandId, int commandType)
{
    answer("commandExecuted", join({commandId, commandType}));
}

void RecordingTool::drawScreenOverlay() { answer("drawScreenOverlay", ""); }
void RecordingTool::draw() { answer("draw", ""); }
void RecordingTool::drawAfterSwap() { answer("drawAfterSwap", ""); }
void RecordingTool::grabFreeHandle() { answer("grabFreeHandle", ""); }
void RecordingTool::setActiveHandle(int handle) { answer("setActiveHandle", join({handle})); }
void RecordingTool::selectionChanged() { answer("selectionChanged", ""); }
void RecordingTool::holdKeyReleased() { answer("holdKeyReleased", ""); }

bool RecordingTool::collectSnapPoints(GrowArray<Vertex*>& points)
{
    answer("collectSnapPoints", "");
    for (Vertex* v : snapPoints)
        points.append(v);
    // Tells whether this tool added points, not whether the list has any, since it may already
    // hold others.
    return !snapPoints.empty();
}

bool RecordingTool::begin()
{
    answer("begin", "");
    return acceptsBegin;
}

void RecordingTool::end()
{
    // Counted and logged before the hook, so onEnd already sees this end in both.
    ended++;
    answer("end", "");
    if (onEnd)
        onEnd();
}

std::vector<std::string> RecordingTool::entriesOf(const std::vector<std::string>& log, const std::string& operation)
{
    std::vector<std::string> out;
    // The colon and the bracket enclose the whole name, so "draw" finds "A:draw()" but not
    // "A:drawAfterSwap()".
    const std::string key = ":" + operation + "(";
    for (const std::string& entry : log)
        if (entry.find(key) != std::string::npos)
            out.push_back(entry);
    return out;
}

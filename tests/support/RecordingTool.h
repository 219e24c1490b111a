#pragma once
// A tool double for the tests of the tool manager: it logs every operation it receives
// (with its arguments) into a log that several tools share, answers as the test sets it,
// and can run a hook from its end and its Return.

#include "Tools/Tool.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

class RecordingTool : public Tool {
public:
    // Entries look like "A:mousePress(3,4,0,1,9011)".
    std::string name;
    std::vector<std::string>* log = nullptr;
    // The operations, by name, that answer "handled".
    std::set<std::string> handles;
    bool pressFirst = false;
    bool persistent = false;
    bool allowModeChange = true;
    bool allowHighlight = true;
    bool overHandle = false;
    bool suspendsRefresh = false;
    // Return keeps the default: ending the tools that are not persistent.
    bool endsOnReturn = true;
    // begin answers this (after logging).
    bool acceptsBegin = true;
    // The snapping queries' answers.
    bool snapsDragging = false;
    bool usesTargets = false;
    bool asksForVertices = false;
    bool asksForEdges = false;
    Point3D snapDirection{0.0f, 0.0f, 0.0f};
    // What collectSnapPoints appends; it answers whether there were any.
    std::vector<Vertex*> snapPoints;
    // Run after the end is logged.
    std::function<void()> onEnd;
    // How often end ran.
    int ended = 0;

    RecordingTool(const std::string& toolName, std::vector<std::string>* sharedLog)
        : name(toolName), log(sharedLog)
    {
    }

    bool mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand, Viewport* viewport) override;
    bool mouseDrag(int x, int y, Viewport* viewport) override;
    bool mouseMove(int x, int y, Viewport* viewport) override;
    bool mouseRelease(int x, int y, Viewport* viewport) override;
    bool keyEvent(int keyCode, int modifierCode, int phase, int boundCommand) override;
    bool stepBack() override;
    bool enterPressed() override;
    bool undo() override;
    bool redo() override;
    bool handleCommand(int commandId, int commandType) override;
    void commandExecuted(int commandId, int commandType) override;
    bool suspendsPickRefresh() override { return suspendsRefresh; }
    bool takesPressFirst() override { return pressFirst; }
    bool allowsSelectionModeChange() override { return allowModeChange; }
    bool allowsHighlight() override { return allowHighlight; }
    void drawScreenOverlay() override;
    void draw() override;
    void drawAfterSwap() override;
    void grabFreeHandle() override;
    void setActiveHandle(int handle) override;
    void selectionChanged() override;
    bool isOverHandle() override { return overHandle; }
    bool isPersistent() override { return persistent; }
    void holdKeyReleased() override;
    bool snapsWhileDragging() override { return snapsDragging; }
    bool usesSnapTargets() override { return usesTargets; }
    bool snapToVertices() override { return asksForVertices; }
    bool snapToEdges() override { return asksForEdges; }
    Point3D snapPosition() override { return snapDirection; }
    bool collectSnapPoints(GrowArray<Vertex*>& points) override;
    bool begin() override;
    void end() override;

    // The entries of one operation, in order, across every tool of the log.
    static std::vector<std::string> entriesOf(const std::vector<std::string>& log, const std::string& operation);

private:
    bool answer(const std::string& operation, const std::string& arguments);
};

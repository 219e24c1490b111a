#include "Tools/Tool.h"

// Each override is the default, so that the tool serves as an inert tool on the stack.

TestTool::TestTool() = default;
TestTool::~TestTool() = default;

bool TestTool::mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand, Viewport* viewport)
{
    return Tool::mousePress(x, y, buttonCode, modifierCode, boundCommand, viewport);
}

bool TestTool::mouseDrag(int x, int y, Viewport* viewport) { return Tool::mouseDrag(x, y, viewport); }
bool TestTool::mouseMove(int x, int y, Viewport* viewport) { return Tool::mouseMove(x, y, viewport); }
bool TestTool::mouseRelease(int x, int y, Viewport* viewport) { return Tool::mouseRelease(x, y, viewport); }
void TestTool::drawScreenOverlay() { Tool::drawScreenOverlay(); }
void TestTool::draw() { Tool::draw(); }
bool TestTool::begin() { return Tool::begin(); }

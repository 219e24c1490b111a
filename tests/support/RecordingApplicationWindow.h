#pragma once
// A main window for tests of the application manager: no widgets and no GL, a screen of a
// set size, a geometry and a maximised state the test sets, and a log of every service
// the manager asked for ("title:cube.tnb", "redraw", "message:text:okOnly").

#include "Base/TarnApplicationWindow.h"

#include <functional>
#include <string>
#include <vector>

class RecordingApplicationWindow : public TarnApplicationWindow {
public:
    std::vector<std::string> log;
    int screenWidth = 1920, screenHeight = 1080;
    int x = 0, y = 0, width = 800, height = 600;
    bool maximized = false, minimized = false;
    // What messageBox answers.
    int answer = 1;
    int redraws = 0;
    std::string lastTitle = "(none)";
    // Runs after a send is logged: a test routes sends back into its dispatcher here, as
    // the program's window does.
    std::function<void(int commandId, const char* text)> onSend;

    bool sendCommand(int commandId, const char* text, int sourceKind, int px, int py) override
    {
        log.push_back("command:" + std::to_string(commandId) + ":" + (text ? text : "(null)") + ":" +
                      std::to_string(sourceKind) + ":" + std::to_string(px) + ":" + std::to_string(py));
        if (onSend)
            onSend(commandId, text);
        return true;
    }
    void redrawNow() override
    {
        redraws++;
        log.push_back("redraw");
    }
    int messageBox(const GrowString& text, bool okOnly) override
    {
        log.push_back(std::string("message:") + text.cStr() + (okOnly ? ":ok" : ":ask"));
        return okOnly ? 1 : answer;
    }
    void windowSize(int* w, int* h) override
    {
        *w = width;
        *h = height;
    }
    void screenSize(int* w, int* h) override
    {
        *w = screenWidth;
        *h = screenHeight;
    }
    void windowPosition(int* px, int* py) override
    {
        *px = x;
        *py = y;
    }
    void setWindowGeometry(int px, int py, int w, int h, bool max) override
    {
        x = px;
        y = py;
        width = w;
        height = h;
        maximized = max;
        log.push_back("geometry:" + std::to_string(px) + "," + std::to_string(py) + "," + std::to_string(w) + "," +
                      std::to_string(h) + (max ? ",max" : ""));
    }
    bool isMaximized() override { return maximized; }
    bool isMinimized() override { return minimized; }
    void showStatusMessage(const GrowString& text) override { log.push_back(std::string("status:") + text.cStr()); }
    void setTitle(const GrowString& text) override
    {
        lastTitle = text.cStr();
        log.push_back("title:" + lastTitle);
    }
    void openLink(const GrowString& text) override { log.push_back(std::string("link:") + text.cStr()); }
    void showCommandHelp(int commandId) override { log.push_back("help:" + std::to_string(commandId)); }
    void setCursorShape(int kind) override { log.push_back("cursor:" + std::to_string(kind)); }
    void showContextMenu() override { log.push_back("contextMenu"); }
    void close() override { log.push_back("close"); }
    // Viewport labels: "text:x,y:label".
    void drawViewportText(int x, int y, const GrowString& text, const float*) override
    {
        log.push_back("text:" + std::to_string(x) + "," + std::to_string(y) + ":" + text.cStr());
    }
};

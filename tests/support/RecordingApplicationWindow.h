#pragma once
// A main window for tests of the application manager: no widgets and no GL, a screen of a
// set size, a geometry and a maximised state the test sets, and a log of every service
// the manager asked for ("title:cube.tnb", "redraw", "message:text:okOnly").

#include "Base/TarnApplicationWindow.h"

#include <cstring>
#include <deque>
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
    // The file dialogs answer these in turn ("" when none is left: a cancel) and log
    // "open:title:start path" or "save:title:start path" with the types they were given.
    std::deque<std::string> fileAnswers;
    std::vector<std::vector<std::string>> dialogTypes;
    // The bytes saveLayoutState hands out (none: an empty layout) and the last restored.
    std::string layout;
    std::string restoredLayout;
    int colorSettings = 0;

    bool sendCommand(int commandId, const char* text, int sourceKind, int px, int py) override
    {
        log.push_back("command:" + std::to_string(commandId) + ":" + (text ? text : "(null)") + ":" +
                      std::to_string(sourceKind) + ":" + std::to_string(px) + ":" + std::to_string(py));
        if (onSend)
            onSend(commandId, text);
        return true;
    }
    GrowString openFileDialog(const GrowString& title, const GrowString& start, const GrowArray<GrowString>& types) override
    {
        return answerDialog("open:", title, start, types);
    }
    GrowString saveFileDialog(const GrowString& title, const GrowString& start, const GrowArray<GrowString>& types) override
    {
        return answerDialog("save:", title, start, types);
    }
    void saveLayoutState(char** bytes, int* length) override
    {
        *length = int(layout.size());
        *bytes = layout.empty() ? nullptr : new char[layout.size()];
        if (*bytes)
            std::memcpy(*bytes, layout.data(), layout.size());
    }
    void restoreLayoutState(const char* bytes, int length) override { restoredLayout.assign(bytes, size_t(length)); }
    void setUiColors(const float*, const float*, const float*, const float*, const float*, const float*,
                     const float*) override
    {
        colorSettings++;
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

private:
    GrowString answerDialog(const char* kind, const GrowString& title, const GrowString& start,
                            const GrowArray<GrowString>& types)
    {
        log.push_back(std::string(kind) + title.cStr() + ":" + start.cStr());
        std::vector<std::string> listed;
        for (const GrowString& type : types)
            listed.push_back(type.cStr());
        dialogTypes.push_back(listed);
        if (fileAnswers.empty())
            return GrowString("");
        const std::string answer = fileAnswers.front();
        fileAnswers.pop_front();
        return GrowString(answer.c_str());
    }
};

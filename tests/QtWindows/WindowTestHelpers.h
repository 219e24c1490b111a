#pragma once
// Small doubles shared by the widget tests: a colour dialog answered from a queue, and the
// interface colours set for the curve pictures (ink on a lighter ground) for one scope.
#include "Base/TarnColors.h"
#include "QtWindows/FieldDialogs.h"

#include <QColor>

#include <cstring>
#include <deque>
#include <vector>

class QueuedColours : public FieldDialogs {
public:
    QueuedColours() { FieldDialogs::install(this); }
    ~QueuedColours() override { FieldDialogs::install(nullptr); }
    // The next answer; a cancel (an invalid colour) when none is left.
    QColor color(const QColor& initial) override
    {
        asked.push_back(initial);
        QColor answer = answers.empty() ? QColor() : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    }
    std::deque<QColor> answers;
    std::vector<QColor> asked;
};

class CurveInkColours {
public:
    CurveInkColours()
    {
        std::memcpy(savedBack, TarnColors::midLightUI, 4);
        std::memcpy(savedInk, TarnColors::baseTextUI, 4);
        const unsigned char grey[4] = {200, 200, 200, 255}, black[4] = {0, 0, 0, 255};
        std::memcpy(TarnColors::midLightUI, grey, 4);
        std::memcpy(TarnColors::baseTextUI, black, 4);
    }
    ~CurveInkColours()
    {
        std::memcpy(TarnColors::midLightUI, savedBack, 4);
        std::memcpy(TarnColors::baseTextUI, savedInk, 4);
    }
    CurveInkColours(const CurveInkColours&) = delete;
    CurveInkColours& operator=(const CurveInkColours&) = delete;

private:
    unsigned char savedBack[4], savedInk[4];
};

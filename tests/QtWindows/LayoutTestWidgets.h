#pragma once
// A widget of a fixed preferred and minimum size, so layout tests know what each item asks for.
#include <QWidget>

class SizedWidget : public QWidget {
public:
    SizedWidget(int width, int height, QWidget* parent = nullptr)
        : QWidget(parent), preferred(width, height)
    {
    }
    QSize sizeHint() const override { return preferred; }
    QSize minimumSizeHint() const override { return preferred; }

    QSize preferred;
};

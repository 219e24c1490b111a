/*
 * Acts as a window that is never there: it reports closed and floating even after open or
 * setDocked(true), and storeState appends no bytes to the layout.
 */
#include "Base/TarnWindow.h"

int TarnWindow::open_position_preference = 0;

TarnWindow::~TarnWindow() = default;

void TarnWindow::open() {}

void TarnWindow::close() {}

void TarnWindow::refresh() {}

bool TarnWindow::isOpen() const
{
    return false;
}

bool TarnWindow::isDocked() const
{
    return false;
}

void TarnWindow::setDocked(bool) {}

GrowString TarnWindow::title() const
{
    return GrowString();
}

void TarnWindow::storeState(GrowArray<unsigned char>&) {}

void TarnWindow::restoreState(const GrowArray<unsigned char>&) {}

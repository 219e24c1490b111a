/*
 * Copies the interface colours into a QPalette by walking a fixed table of role and colour pairs.
 * The table holds pointers to the TarnColors statics, not their values, so each call picks up what
 * they contain at that moment and can be repeated after a change.
 */
#include "QtWindows/InterfacePalette.h"

#include "Base/TarnColors.h"

#include <QBrush>
#include <QColor>
#include <QPalette>

namespace {

struct PaletteBrush {
    QPalette::ColorRole role;
    // Points at no fewer than three bytes, read as red, green and blue.
    const unsigned char* colour;
    bool disabledOnly;
};

// Set in this order; the disabled Text entry comes after the general one it overrides.
const PaletteBrush interfaceBrushes[] = {
    {QPalette::Window, TarnColors::windowUI, false},
    {QPalette::WindowText, TarnColors::windowTextUI, false},
    {QPalette::Base, TarnColors::baseUI, false},
    {QPalette::AlternateBase, TarnColors::altBaseUI, false},
    {QPalette::Text, TarnColors::baseTextUI, false},
    {QPalette::Link, TarnColors::baseTextUI, false},
    {QPalette::LinkVisited, TarnColors::baseTextUI, false},
    {QPalette::BrightText, TarnColors::baseTextUI, false},
    {QPalette::HighlightedText, TarnColors::baseTextUI, false},
    {QPalette::Highlight, TarnColors::highlightedUI, false},
    {QPalette::ButtonText, TarnColors::buttonTextUI, false},
    {QPalette::Button, TarnColors::buttonUI, false},
    {QPalette::Text, TarnColors::darkUI, true},
    {QPalette::Light, TarnColors::lightUI, false},
    {QPalette::Midlight, TarnColors::midLightUI, false},
    {QPalette::Mid, TarnColors::windowUI, false},
    {QPalette::Dark, TarnColors::midDarkUI, false},
    {QPalette::Shadow, TarnColors::darkUI, false},
};

} // namespace

void setInterfacePaletteBrushes(QPalette& palette)
{
    for (const PaletteBrush& entry : interfaceBrushes) {
        QBrush brush(QColor(entry.colour[0], entry.colour[1], entry.colour[2], 255), Qt::SolidPattern);
        // The overload without a group sets the role for the active, inactive and disabled groups
        // alike, so a disabledOnly entry placed before the general one for its role would be
        // overwritten.
        if (entry.disabledOnly)
            palette.setBrush(QPalette::Disabled, entry.role, brush);
        else
            palette.setBrush(entry.role, brush);
    }
}

#pragma once
// The interface palette: eighteen brushes taken from the TarnColors statics. Start-up sets
// it once, and every later change of the interface colours sets it again.

class QPalette;

// Derive the TarnColors first; this only copies them onto the palette, alpha 255.
void setInterfacePaletteBrushes(QPalette& palette);

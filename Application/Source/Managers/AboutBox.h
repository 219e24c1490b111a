#pragma once
// The text of Help > About: the program and its version, its licence line, the credit for
// the unwrapping method and the notice of the toolkit it is built with.
#include "Base/GrowString.h"

// "Tarn" and its version, as the window title names it.
GrowString productNameAndVersion();
GrowString aboutBoxText();

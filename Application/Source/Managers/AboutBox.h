#pragma once
// The text of Help > About: the program and its version, its makers' rights notice, the
// credit for the unwrapping method and where the toolkit's licence is kept.
#include "Base/GrowString.h"

// "Tarn" and its version, as the window title names it.
GrowString productNameAndVersion();

// The toolkit's licence text, which the build places in the program's data folder.
extern const char* const toolkitLicenceFileName;

// The program's data folder for the folder it started from (its bin/, with or without a
// closing "/"): the share/tarn folder beside it, cleaned, without a closing "/".
GrowString programDataFolder(const GrowString& startUpFolder);

// The box's text; the licence pointer names the file in dataFolder.
GrowString aboutBoxText(const GrowString& dataFolder);

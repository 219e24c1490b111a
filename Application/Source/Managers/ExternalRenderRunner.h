#pragma once
// Runs the user's render program on a saved scene file and waits for it to finish. No
// shell takes part: the program is started directly, with the file path as its first
// argument and the option text split into further arguments the way a command line is
// (blanks separate, double quotes group), so characters a shell would act on (";", "$(",
// "|", back quotes) reach the program as they stand.

#include "Base/GrowString.h"

struct RenderRunResult {
    // The program ran and exited with status 0.
    bool succeeded = false;
    // For the status line: what happened, failure or success.
    GrowString message;
};

// program: the render command (one program path or name, looked up on the PATH); blank
// around it is ignored. An empty program runs nothing. The program's output goes to the
// program's own console, not into memory.
RenderRunResult runRenderProgram(const GrowString& program, const GrowString& savedPath, const GrowString& options);

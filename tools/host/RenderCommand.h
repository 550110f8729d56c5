#pragma once

#include "tools/host/CommandLine.h"

#include <ostream>

// `render IN OUT`: runs an audio file through the plug-in into a new file,
// after restoring a state (--state) and setting parameters (--set), and
// saves the state afterwards when asked (--save-state).
int runRenderCommand (const CommandLine& commandLine, std::ostream& out);

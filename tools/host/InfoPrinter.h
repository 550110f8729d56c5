#pragma once

#include "platform/ZentrileAU.h"

#include <ostream>

// Prints what a host sees of the plug-in: its name and maker, its buses and
// every parameter with host identifier, range, default and label.
void printPluginInfo (ZentrileAUInstance& instance, std::ostream& out);

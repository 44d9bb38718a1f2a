#pragma once

#include <string>

// Puts a copy of a built bundle executable into a plug-in folder as "name.bundle" (folders on
// the way created, the executable 0755), as an installation would.
void InstallBundle(const char* executable, const std::string& folder, const std::string& name);

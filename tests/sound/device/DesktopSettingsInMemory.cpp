// JUCE's GUI start asks the desktop's settings of a child (gsettings), whose default store creates
// its file in the user's real home. These programs start JUCE without the GUI test support, which
// would point that child elsewhere: the settings come from memory from the program's start on, so
// that no case writes in the user's home.
#include <cstdlib>

namespace {

[[maybe_unused]] const bool kSettingsInMemory = setenv("GSETTINGS_BACKEND", "memory", 1) == 0;

}  // namespace

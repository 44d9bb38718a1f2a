#pragma once

#include <juce_core/juce_core.h>

// The user's folders that the start makes (the product folder, Settings, Libraries, Templates,
// Documentation), each with its missing parents: a home without its documents folder still gets
// them, so that the preferences and the recent files are kept. Main thread only.
//
// Makes every folder of the list that is not one yet. Empty when each is a folder afterwards;
// otherwise the one alert's text, in words: the first folder that could not be made, why (a file
// in the way, or the system's reason), and what is lost: when the settings folder is among them,
// that the settings (preferences and recent files) will not be kept. An empty file in the list
// stands for a folder whose place is unknown (no home folder) and is never made.
juce::String CAppMakeUserFolders(const juce::Array<juce::File>& folders,
                                 const juce::File& settingsFolder);

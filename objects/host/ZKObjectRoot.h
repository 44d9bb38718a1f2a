#pragma once

// The entry procedure of the root class "_object": registers ZKObject with all its operations.
int pluginMain_ZKObject(void* record);

/*
 * Copies the shared player and engine settings on construction and writes both copies back on
 * destruction, whatever changed in between. Each setter reads the current group, changes the one
 * field its member pointer names and stores the whole group, so earlier changes survive; it
 * returns the object so that calls can be chained.
 */
#pragma once

#include "sound/settings/WKSoundSettings.h"

// The "Player" and "Engine" settings as a test sets them, restored when the object ends.
class PlayerSettings {
public:
    PlayerSettings()
        : fPlayer(WKSoundSettings::sShared.GetPlayer()),
          fEngine(WKSoundSettings::sShared.GetEngine()) {}
    ~PlayerSettings() {
        WKSoundSettings::sShared.SetPlayer(fPlayer);
        WKSoundSettings::sShared.SetEngine(fEngine);
    }
    // A copy would restore the settings a second time.
    PlayerSettings(const PlayerSettings&) = delete;
    PlayerSettings& operator=(const PlayerSettings&) = delete;

    template <typename M, typename V>
    PlayerSettings& Player(M WKSoundSettings::Player::*member, V value) {
        WKSoundSettings::Player values = WKSoundSettings::sShared.GetPlayer();
        values.*member = value;
        WKSoundSettings::sShared.SetPlayer(values);
        return *this;
    }
    template <typename M, typename V>
    PlayerSettings& Engine(M WKSoundSettings::Engine::*member, V value) {
        WKSoundSettings::Engine values = WKSoundSettings::sShared.GetEngine();
        values.*member = value;
        WKSoundSettings::sShared.SetEngine(values);
        return *this;
    }

private:
    WKSoundSettings::Player fPlayer;
    WKSoundSettings::Engine fEngine;
};

/*
 * Turns a block number into the player and filter calls due just before that block, through a
 * switch on the number modulo 500; most numbers do nothing. What one case sets stays until a later
 * case or the player itself changes it, so blocks must be passed in order and without gaps.
 */
#include "tests/sound/PlayerScript.h"

#include "sound/player/WKSoundPlayer.h"
#include "sound/realtime/WKSoundBandPass.h"

void SteerPlayerBeforeBlock(int block, WKSoundPlayer* player, WKSoundBandPass* filter) {
    // Without a filter the band steps do nothing and the player's steps go on.
    const auto band = [filter](double low, double high) {
        if (filter != nullptr) filter->SetFreqSelection(low, high);
    };
    switch (block % 500) {
        case 0:
            player->SetUserPlay(true);
            break;
        case 50:
            player->SetUserLoop(true);
            player->SetTimeSelection({1.0, 1.001}, true);
            break;
        case 90:
            player->SetUserSpeed(4.0);
            break;
        case 100:
            player->SetUserMutedChannel(1, true);
            break;
        case 120:
            // The script sets no other selection until block 50 of the next round.
            player->SetTimeSelection({0.5, 2.5}, true);
            player->SetUserSpeed(-1.0);
            break;
        case 130:
            player->SetUserMutedChannels(true);
            break;
        case 150:
            player->SetUserMutedChannels(false);
            break;
        case 160:
            player->SetUserScrubMode(true);
            player->SetUserTime(1.5);
            break;
        case 200:
            player->SetUserScrubMode(false);
            player->SetUserLoop(false);
            break;
        case 240:
            band(300.0, 3000.0);
            player->SetUserSpeed(0.25);
            break;
        case 300:
            player->DoUserForward();
            break;
        case 340:
            band(0.0, 0.0);
            player->SetUserMute(true);
            break;
        case 360:
            player->SetUserMute(false);
            player->SetUserSpeed(1.0);
            break;
        case 420:
            // The last 80 blocks of a round follow the stop; block 500 starts playback again.
            player->SetUserPlay(false);
            break;
        default:
            break;
    }
}

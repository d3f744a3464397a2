#include "Palette.h"

#include "Catalogue.h"

namespace assetgen {

const TeamColours& teamColours(int n) {
    static const TeamColours teams[TEAM_PICTURE_COUNT] = {
        {hex(0xd32f2f), hex(0xffffff), hex(0x1a1a1a)},  // red and white
        {hex(0x1e56c8), hex(0xffffff), hex(0xf2c230)},  // royal blue
        {hex(0x1f9d55), hex(0xffd83d), hex(0x1e3a8a)},  // green and yellow
        {hex(0xf4c20d), hex(0x0b5d2a), hex(0x1e40af)},  // canary yellow
        {hex(0x1f1f1f), hex(0xf5f5f5), hex(0xd4af37)},  // black and white
        {hex(0xf2f2f2), hex(0x1b2a4a), hex(0xc62828)},  // white and navy
        {hex(0xf57c00), hex(0x111111), hex(0xffffff)},  // orange and black
        {hex(0x6a1b9a), hex(0xffffff), hex(0xffc107)},  // purple
        {hex(0x4fb3e8), hex(0xffffff), hex(0x0d2b5c)},  // sky blue
        {hex(0x7f0f2a), hex(0x7ec8f0), hex(0xf2c230)},  // claret and sky
        {hex(0x00897b), hex(0xffffff), hex(0x263238)},  // teal
        {hex(0xd81b60), hex(0x1a1a1a), hex(0xffffff)},  // pink and black
    };
    int i = ((n % TEAM_PICTURE_COUNT) + TEAM_PICTURE_COUNT) % TEAM_PICTURE_COUNT;
    return teams[i];
}

}  // namespace assetgen

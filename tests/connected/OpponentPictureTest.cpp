// The quick game's opponent-picture event: the HUD reloads both players' pictures from the record, on the
// sides the players stand on in the current period.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ConnectedFixture.h"
#include "config/GameEvents.h"
#include "config/Resources.h"
#include "host/HostCodes.h"
#include "hud/MatchHudLayer.h"

namespace {

/// Control code of the host: the other player's picture has been stored at its path in the record.

class OpponentPicture : public ConnectedFixture {
  protected:
    /// A quick game in its first period (or, with `secondPeriod`, its second), this side serving or not.
    void play(bool isServer, bool secondPeriod) {
        startMatch(GAME_MODE_QUICK_GAME, isServer);
        startFirstPeriod();
        if (!secondPeriod) return;
        deliver(340, "");  // the peer's clock ran out
        for (int frame = 0; frame < 30 * 15 && layerState() != "SecondPeriodState"; ++frame) step();
        ASSERT_EQ(layerState(), "SecondPeriodState");
    }
    GameProperties& record() const { return *application->gameProperties; }
    std::string left() const { return layer->hud->getPicturePath(Field::LEFT); }
    std::string right() const { return layer->hud->getPicturePath(Field::RIGHT); }
};

/// Which device shows the event, and in which period.
struct PictureCase {
    bool isServer;
    bool secondPeriod;
};

class OpponentPictureEvent : public OpponentPicture, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(OpponentPictureEvent, ShowsBothPicturesOnTheSidesOfTheCurrentPeriod) {
    const PictureCase row = GetParam();
    play(row.isServer, row.secondPeriod);
    // The record's pictures did not load at the start: both sides show the default picture.
    EXPECT_EQ(left(), Resources::HUD_DEFAULT_PICTURE);
    EXPECT_EQ(right(), Resources::HUD_DEFAULT_PICTURE);

    // Two loadable pictures: this side's own and the downloaded one of the other player.
    const std::string own = screenshot("own.png");
    step();
    const std::string downloaded = screenshot("downloaded.png");
    (row.isServer ? record().firstPlayerPicturePath : record().secondPlayerPicturePath) = own;
    (row.isServer ? record().secondPlayerPicturePath : record().firstPlayerPicturePath) = downloaded;
    deliver(HostCodes::Control::OPPONENT_PICTURE_LOADED, "");
    step();

    // The first player stands on the left in the first period and on the right in the second.
    const std::string& first = record().firstPlayerPicturePath;
    const std::string& second = record().secondPlayerPicturePath;
    EXPECT_EQ(left(), row.secondPeriod ? second : first);
    EXPECT_EQ(right(), row.secondPeriod ? first : second);
}

INSTANTIATE_TEST_SUITE_P(BothSidesBothPeriods, OpponentPictureEvent,
                         ::testing::Values(PictureCase{true, false}, PictureCase{false, false},
                                           PictureCase{true, true}, PictureCase{false, true}),
                         [](const ::testing::TestParamInfo<PictureCase>& info) {
                             return std::string(info.param.isServer ? "Server" : "Joiner") +
                                    (info.param.secondPeriod ? "SecondPeriod" : "FirstPeriod");
                         });

TEST_F(OpponentPicture, AnUnreadablePictureKeepsTheDefaultPicture) {
    play(true, false);
    const std::string broken = tempDir() + "/broken.png";
    std::ofstream(broken, std::ios::binary) << "not a picture";
    const std::string own = screenshot("own.png");
    record().firstPlayerPicturePath = own;
    record().secondPlayerPicturePath = broken;
    deliver(HostCodes::Control::OPPONENT_PICTURE_LOADED, "");
    step();
    EXPECT_EQ(left(), own);
    EXPECT_EQ(right(), Resources::HUD_DEFAULT_PICTURE);
}

}  // namespace

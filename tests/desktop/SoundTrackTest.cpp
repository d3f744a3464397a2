/*
 * Hands play records to a SoundTrack, takes the mixed sound one frame at a time and judges it by
 * the loudest sample in a channel. A track learns which sounds start from played(), but the
 * effects volume and whether the music is paused come from the shared AudioEngine, so the tests
 * change the engine between two frames and expect the next frame to follow. Because that engine
 * outlives a test, the fixture sets both volumes to full beforehand and stops the music
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "config/Resources.h"
#include "engine/audio/AudioEngine.h"
#include "replay/SoundTrack.h"
#include "support/HeadlessFixture.h"

namespace {

using engine::AudioEngine;

/// The loudest sample of one channel (0 left, 1 right) in interleaved stereo.
float peak(const std::vector<float>& samples, int channel) {
    float most = 0.0f;
    // Starting at the channel's index and stepping by two stays on one side: channel 1 looks at
    // samples 1, 3, 5. A swing below zero counts as much as one above, and an empty vector gives
    // 0.
    for (size_t i = size_t(channel); i < samples.size(); i += 2) most = std::max(most, std::fabs(samples[i]));
    return most;
}

class SoundTrackTest : public HeadlessFixture {
  protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        audio_ = AudioEngine::getInstance();
        audio_->setEffectsVolume(1.0f);
        audio_->setBackgroundMusicVolume(1.0f);
    }
    void TearDown() override {
        audio_->stopBackgroundMusic();
        audio_->setEffectsVolume(1.0f);
        HeadlessFixture::TearDown();
    }
    static AudioEngine::PlayRecord effect(const std::string& path, float pan = 0.0f, float gain = 1.0f) {
        AudioEngine::PlayRecord record;
        record.path = path;
        record.pan = pan;
        record.gain = gain;
        return record;
    }
    std::vector<float> frame(SoundTrack& track) {
        // A fresh vector for each call, so the size and peak measured belong to that frame alone.
        // Each call also moves the track on by one frame, so two calls give different stretches of
        // sound.
        std::vector<float> out;
        track.frame(out);
        return out;
    }
    AudioEngine* audio_ = nullptr;
};

TEST_F(SoundTrackTest, AnEffectIsHeardFromTheFrameItStartedInUntilItEnds) {
    SoundTrack track(30);
    EXPECT_EQ(frame(track).size(), size_t(2 * SoundTrack::RATE / 30));
    EXPECT_EQ(peak(frame(track), 0), 0.0f);
    track.played(effect(Resources::SOUND_WHISTLE));
    const std::vector<float> first = frame(track);
    EXPECT_GT(peak(first, 0), 0.01f);
    EXPECT_GT(peak(first, 1), 0.01f);
    EXPECT_TRUE(track.problems.empty());
    // A whistle lasts seconds, not minutes: after a minute of frames it is over.
    std::vector<float> later;
    for (int i = 0; i < 30 * 60; ++i) later = frame(track);
    EXPECT_EQ(peak(later, 0), 0.0f);
}

TEST_F(SoundTrackTest, VolumesGainAndPanShapeWhatIsHeard) {
    // A track of its own for each variant, so that the frames compared hold the same opening
    // stretch of the same whistle.
    SoundTrack loud(30), quiet(30), left(30), off(30);
    loud.played(effect(Resources::SOUND_WHISTLE));
    quiet.played(effect(Resources::SOUND_WHISTLE, 0.0f, 0.25f));
    left.played(effect(Resources::SOUND_WHISTLE, -1.0f));
    off.played(effect(Resources::SOUND_WHISTLE));
    const float full = peak(frame(loud), 0);
    EXPECT_NEAR(peak(frame(quiet), 0), 0.25f * full, 0.01f);
    const std::vector<float> panned = frame(left);
    EXPECT_NEAR(peak(panned, 0), full, 0.01f);
    EXPECT_EQ(peak(panned, 1), 0.0f);
    // The game's sound button turns the effects off: what is still ringing goes quiet at once.
    audio_->setEffectsVolume(0.0f);
    EXPECT_EQ(peak(frame(off), 0), 0.0f);
}

TEST_F(SoundTrackTest, MusicPlaysWhileTheGameHasItPlaying) {
    SoundTrack track(30);
    // The engine must have the music playing as well as the track being told of it, since the
    // pause below reaches the track through the engine alone.
    audio_->playBackgroundMusic(Resources::SOUND_BACKGROUND_MUSIC, true);
    AudioEngine::PlayRecord music;
    music.path = Resources::SOUND_BACKGROUND_MUSIC;
    music.kind = AudioEngine::Kind::MUSIC;
    music.loop = true;
    track.played(music);
    for (int i = 0; i < 10; ++i) frame(track);
    EXPECT_GT(peak(frame(track), 0), 0.0f);
    audio_->pauseBackgroundMusic();
    EXPECT_EQ(peak(frame(track), 0), 0.0f);
    audio_->resumeBackgroundMusic();
    EXPECT_GT(peak(frame(track), 0), 0.0f);
}

TEST_F(SoundTrackTest, ASoundThatCannotBeDecodedIsNamedOnceAndLeftOut) {
    SoundTrack track(30);
    track.played(effect("sounds/no-such-sound.mp3"));
    track.played(effect("sounds/no-such-sound.mp3"));
    // Two plays of the same path leave one entry. ASSERT stops the test here, as the next line
    // reads element 0.
    ASSERT_EQ(track.problems.size(), 1u);
    EXPECT_NE(track.problems[0].find("no-such-sound.mp3"), std::string::npos);
    EXPECT_EQ(peak(frame(track), 0), 0.0f);
}

}  // namespace

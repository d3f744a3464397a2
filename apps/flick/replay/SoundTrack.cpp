/*
 * Turns the play records reported by the audio engine into stereo float samples, one video frame's
 * worth at a time. played() finds or decodes the sound and adds a voice, or replaces the single
 * music; frame() mixes each voice onward from its own position, and skipFrame() moves the same
 * positions without output. Positions move only through those two, so one of them has to run for
 * every game frame or the sound falls behind the picture. Voices point into the cache sounds_,
 * from which nothing here is removed, so the pointers last as long as the track.
 */
#include "replay/SoundTrack.h"

#include <algorithm>
#include <cmath>

#include "engine/cache/FileUtils.h"
#include "replay/FfmpegLibrary.h"

namespace {

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ffmpeg().av_strerror(code, text, sizeof text);
    return text;
}

/// Decodes the audio file at `path` into interleaved stereo floats at `rate`. False with `error`.
bool decode(const std::string& path, int rate, std::vector<float>& out, std::string& error) {
    if (!FfmpegLibrary::load(error)) return false;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = ffmpeg().av_packet_alloc();
    AVFrame* frame = ffmpeg().av_frame_alloc();
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    bool ok = false;
    int stream = -1;
    // Converts what the decoder gave (null: what the resampler still holds) and appends it.
    auto convert = [&](const AVFrame* in) {
        const int inCount = in ? in->nb_samples : 0;
        // This is an upper bound that includes samples the resampler still holds, so the buffer is
        // grown to it first and cut back to what was really made.
        const int room = ffmpeg().swr_get_out_samples(resampler, inCount);
        if (room <= 0) return true;
        const size_t at = out.size();
        out.resize(at + size_t(room) * 2);
        // Interleaved output has a single plane, so one pointer to the end of the earlier samples
        // is enough.
        uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.data() + at)};
        const int made = ffmpeg().swr_convert(
            resampler, planes, room, in ? const_cast<const uint8_t**>(in->extended_data) : nullptr, inCount);
        if (made < 0) {
            error = avError(made);
            return false;
        }
        out.resize(at + size_t(made) * 2);
        return true;
    };
    int rc = ffmpeg().avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    if (rc < 0) {
        error = avError(rc);
    } else if ((rc = ffmpeg().avformat_find_stream_info(format, nullptr)) < 0) {
        error = avError(rc);
    } else if ((stream = ffmpeg().av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0)) < 0) {
        error = "no sound in it";
    } else {
        const AVCodecParameters* parameters = format->streams[stream]->codecpar;
        const AVCodec* decoder = ffmpeg().avcodec_find_decoder(parameters->codec_id);
        codec = decoder ? ffmpeg().avcodec_alloc_context3(decoder) : nullptr;
        if (!codec) {
            error = "no decoder for it";
        } else if ((rc = ffmpeg().avcodec_parameters_to_context(codec, parameters)) < 0 ||
                   (rc = ffmpeg().avcodec_open2(codec, decoder, nullptr)) < 0) {
            error = avError(rc);
        } else if ((rc = ffmpeg().swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_FLT, rate,
                                                      &codec->ch_layout, codec->sample_fmt,
                                                      codec->sample_rate, 0, nullptr)) < 0 ||
                   (rc = ffmpeg().swr_init(resampler)) < 0) {
            error = avError(rc);
        } else {
            ok = true;
            // Every packet of the stream, then the decoder's and the resampler's last samples.
            bool reading = true;
            while (ok && reading) {
                rc = ffmpeg().av_read_frame(format, packet);
                if (rc < 0) {
                    reading = false;
                    // A null packet tells the decoder that the input is over; the receive loop
                    // below then gets the frames it was holding back.
                    ffmpeg().avcodec_send_packet(codec, nullptr);
                } else if (packet->stream_index == stream) {
                    ffmpeg().avcodec_send_packet(codec, packet);
                }
                if (rc >= 0) ffmpeg().av_packet_unref(packet);
                // One packet can give several frames or none, so the decoder is emptied before the
                // next packet is sent.
                while (ok && ffmpeg().avcodec_receive_frame(codec, frame) >= 0) {
                    ok = convert(frame);
                    ffmpeg().av_frame_unref(frame);
                }
            }
            if (ok) ok = convert(nullptr);
        }
    }
    // Every outcome ends here. These calls accept pointers that are still null, so a failure at
    // any step above needs no cleanup of its own.
    ffmpeg().swr_free(&resampler);
    ffmpeg().avcodec_free_context(&codec);
    ffmpeg().avformat_close_input(&format);
    ffmpeg().av_frame_free(&frame);
    ffmpeg().av_packet_free(&packet);
    return ok;
}

}  // namespace

// At 60 fps a frame gets 48000 / 60 = 800 sample frames. A rate of zero or less counts as 1, which
// avoids a division by zero.
SoundTrack::SoundTrack(int fps) : perFrame_(size_t(RATE / std::max(1, fps))) {
    // The libraries' notes on what they do are not the program's to print; their errors come back here.
    ffmpeg().av_log_set_level(AV_LOG_ERROR);
}

SoundTrack::~SoundTrack() = default;

// A failed decode is stored too, as a null entry: later requests for the same path find it, return
// null and neither decode again nor add a second problem.
const SoundTrack::Sound* SoundTrack::sound(const std::string& path) {
    auto it = sounds_.find(path);
    if (it != sounds_.end()) return it->second.get();
    auto decoded = std::make_unique<Sound>();
    std::string error;
    const std::string file = engine::FileUtils::getInstance()->fullPathForFilename(path);
    if (!decode(file, RATE, decoded->samples, error)) {
        problems.push_back(file + ": " + error);
        decoded.reset();
    }
    return (sounds_[path] = std::move(decoded)).get();
}

void SoundTrack::played(const engine::AudioEngine::PlayRecord& record) {
    Voice voice;
    voice.sound = sound(record.path);
    if (!voice.sound) return;
    voice.loop = record.loop;
    if (record.kind == engine::AudioEngine::Kind::MUSIC) {
        // One music at a time, from its start.
        music_ = voice;
        return;
    }
    // A gain that is not finite would spoil every sample it is mixed into, so it is replaced by
    // full volume, and below a bad pan by the centre.
    voice.gain = std::isfinite(record.gain) ? std::clamp(record.gain, 0.0f, 1.0f) : 1.0f;
    // Panned as the game's mixer pans: the far side turned down, the near one left whole.
    const float pan = std::isfinite(record.pan) ? std::clamp(record.pan, -1.0f, 1.0f) : 0.0f;
    // A pan of 0.5 gives left 0.5 and right 1; a pan of -1 gives left 1 and right 0.
    voice.left = std::min(1.0f, 1.0f - pan);
    voice.right = std::min(1.0f, 1.0f + pan);
    voices_.push_back(voice);
}

// Adds to what `out` already holds, so several voices can share one buffer. With 1000 sample
// frames and 800 a call, the first call leaves `at` at 800 and returns true; the second adds 200
// and returns false. A looped voice goes back to 0 and carries on within the same call.
bool SoundTrack::mix(Voice& voice, float volume, float* out, size_t count) {
    const size_t length = voice.sound->frames();
    // An empty sound ends at once, looped or not; otherwise the loop below would read samples that
    // do not exist.
    if (length == 0) return false;
    const float* samples = voice.sound->samples.data();
    for (size_t i = 0; i < count; ++i) {
        if (voice.at >= length) {
            if (!voice.loop) return false;
            voice.at = 0;
        }
        if (out) {
            out[2 * i] += samples[2 * voice.at] * volume * voice.gain * voice.left;
            out[2 * i + 1] += samples[2 * voice.at + 1] * volume * voice.gain * voice.right;
        }
        ++voice.at;
    }
    return voice.loop || voice.at < length;
}

void SoundTrack::frame(std::vector<float>& out) {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    const bool muted = audio->isMuted();
    // Muting only zeroes the volumes. The voices still advance, so sound that is turned on again
    // continues at the right place.
    const float effects = muted ? 0.0f : audio->getEffectsVolume() * audio->getMasterEffectsVolume();
    const float music = muted ? 0.0f : audio->getBackgroundMusicVolume() * audio->getMasterMusicVolume();
    const size_t at = out.size();
    // The new samples start as silence because mix() adds to them.
    out.resize(at + perFrame_ * CHANNELS, 0.0f);
    float* samples = out.data() + at;
    // Mixing happens inside the test: each voice is advanced by one frame and dropped if that was
    // its last.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [&](Voice& v) { return !mix(v, effects, samples, perFrame_); }),
                  voices_.end());
    // The music plays while the game has it playing (a paused match holds it where it is).
    if (music_.sound && audio->isBackgroundMusicPlaying() && !mix(music_, music, samples, perFrame_))
        music_.sound = nullptr;
    // Clamped only after everything is summed, since several loud voices together can exceed the
    // range of -1 to 1.
    for (size_t i = 0; i < perFrame_ * CHANNELS; ++i) samples[i] = std::clamp(samples[i], -1.0f, 1.0f);
}

void SoundTrack::skipFrame() {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // The same steps as in frame(), with a null output, so voices end and the music loops exactly
    // as if they had been heard.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [&](Voice& v) { return !mix(v, 0.0f, nullptr, perFrame_); }),
                  voices_.end());
    if (music_.sound && audio->isBackgroundMusicPlaying() && !mix(music_, 0.0f, nullptr, perFrame_))
        music_.sound = nullptr;
}

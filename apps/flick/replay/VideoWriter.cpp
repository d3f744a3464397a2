/*
 * Encodes RGBA pictures and stereo float sound into one container file through the FFmpeg
 * libraries. open() picks the container and the encoders, adds the streams and writes the header;
 * addFrame() and addAudio() feed the two encoders, drain() moves finished packets into the file,
 * and close() flushes both and writes the trailer. The calls have to come in that order. Times are
 * counted here from the number of pictures and samples handed in, so the caller's amounts decide
 * whether sound and picture stay together.
 */
#include "replay/VideoWriter.h"

#include <cstdio>

#include "replay/FfmpegLibrary.h"

namespace {

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ffmpeg().av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

VideoWriter::~VideoWriter() {
    // Has to be read before release(), which clears format_. The file is removed only after
    // release() has closed it, since some systems refuse to delete an open file.
    const bool unfinished = format_ && !finished_;
    release();
    if (unfinished) std::remove(path_.c_str());
}

// Each pointer is tested and then cleared, so this can run after a failure at any stage of open()
// and again from the destructor.
void VideoWriter::release() {
    if (scaler_) ffmpeg().sws_freeContext(scaler_);
    scaler_ = nullptr;
    if (frame_) ffmpeg().av_frame_free(&frame_);
    if (audioFrame_) ffmpeg().av_frame_free(&audioFrame_);
    if (audio_) ffmpeg().avcodec_free_context(&audio_);
    if (packet_) ffmpeg().av_packet_free(&packet_);
    if (codec_) ffmpeg().avcodec_free_context(&codec_);
    if (format_) {
        if (format_->pb) ffmpeg().avio_closep(&format_->pb);
        // The streams belong to the container and are freed with it, which is why they are not
        // freed separately.
        ffmpeg().avformat_free_context(format_);
        format_ = nullptr;
    }
}

bool VideoWriter::open(const std::string& path, int width, int height, int fps, std::string& error,
                       int audioRate) {
    path_ = path;
    sourceWidth_ = width;
    // The usual encoders and their pixel layout want even sizes.
    width_ = width & ~1;
    height_ = height & ~1;
    auto fail = [&](const std::string& what) {
        error = "cannot write the video '" + path + "': " + what;
        release();
        return false;
    };
    if (width_ < 2 || height_ < 2) return fail("the frames are too small");
    std::string why;
    if (!FfmpegLibrary::load(why)) return fail(why);
    // The libraries' notes on what they do are not the program's to print; their errors come back here.
    ffmpeg().av_log_set_level(AV_LOG_ERROR);
    // The container is guessed from the file name; when the name tells nothing, the second attempt
    // asks for MP4 outright.
    int rc = ffmpeg().avformat_alloc_output_context2(&format_, nullptr, nullptr, path.c_str());
    if (rc < 0 || !format_) {
        format_ = nullptr;
        rc = ffmpeg().avformat_alloc_output_context2(&format_, nullptr, "mp4", path.c_str());
    }
    if (rc < 0 || !format_) return fail("no container for it (" + avError(rc) + ")");
    const AVCodec* encoder = ffmpeg().avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!encoder) encoder = ffmpeg().avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!encoder) return fail("no H.264 or MPEG-4 encoder in the FFmpeg libraries");
    codec_ = ffmpeg().avcodec_alloc_context3(encoder);
    stream_ = ffmpeg().avformat_new_stream(format_, nullptr);
    frame_ = ffmpeg().av_frame_alloc();
    packet_ = ffmpeg().av_packet_alloc();
    if (!codec_ || !stream_ || !frame_ || !packet_) return fail("out of memory");
    codec_->width = width_;
    codec_->height = height_;
    // One tick is one frame, so a picture's timestamp is simply its number.
    codec_->time_base = AVRational{1, fps};
    codec_->framerate = AVRational{fps, 1};
    // At most about a second lies between key frames, which keeps seeking quick.
    codec_->gop_size = fps;
    codec_->pix_fmt = AV_PIX_FMT_YUV420P;
    if (encoder->id == AV_CODEC_ID_H264) {
        // These options are private to the encoder and the results are not checked: an H.264
        // encoder that lacks one of them keeps its own defaults.
        ffmpeg().av_opt_set(codec_->priv_data, "preset", "veryfast", 0);
        ffmpeg().av_opt_set(codec_->priv_data, "crf", "20", 0);
    } else {
        codec_->bit_rate = 4000000;
    }
    // Such containers keep the codec's headers once, at the front, instead of in the stream. The
    // flag has to be set before the encoder is opened, and the parameters copied afterwards, so
    // that they include those headers.
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((rc = ffmpeg().avcodec_open2(codec_, encoder, nullptr)) < 0)
        return fail("the encoder: " + avError(rc));
    if ((rc = ffmpeg().avcodec_parameters_from_context(stream_->codecpar, codec_)) < 0)
        return fail(avError(rc));
    stream_->time_base = codec_->time_base;
    stream_->avg_frame_rate = codec_->framerate;
    stream_->r_frame_rate = codec_->framerate;
    // The sound stream has to be added before the header is written, as the header describes all
    // streams.
    if (audioRate > 0 && !openAudio(audioRate, error)) {
        error = "cannot write the video '" + path + "': " + error;
        release();
        return false;
    }
    // Some formats do their own input and output and take no file handle.
    if (!(format_->oformat->flags & AVFMT_NOFILE) &&
        (rc = ffmpeg().avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
        return fail(avError(rc));
    if ((rc = ffmpeg().avformat_write_header(format_, nullptr)) < 0) return fail(avError(rc));
    frame_->format = codec_->pix_fmt;
    frame_->width = width_;
    frame_->height = height_;
    // The buffer's size follows from the format, width and height set just above, so they have to
    // come first.
    if ((rc = ffmpeg().av_frame_get_buffer(frame_, 0)) < 0) return fail(avError(rc));
    // Source and target sizes are equal, so only the pixel format changes.
    scaler_ = ffmpeg().sws_getContext(width_, height_, AV_PIX_FMT_RGBA, width_, height_, AV_PIX_FMT_YUV420P,
                                      SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scaler_) return fail("no colour conversion to YUV 4:2:0");
    return true;
}

bool VideoWriter::addFrame(const uint8_t* rgba, std::string& error) {
    if (!codec_ || finished_) {
        error = "the video is not open";
        return false;
    }
    // The encoder may still refer to the previous picture's buffer. This gives the frame a buffer
    // of its own in that case, so that the conversion below does not overwrite a picture still
    // waiting to be encoded.
    int rc = ffmpeg().av_frame_make_writable(frame_);
    if (rc < 0) {
        error = "cannot write the video '" + path_ + "': " + avError(rc);
        return false;
    }
    const uint8_t* planes[1] = {rgba};
    // The distance between rows is the uncut width times four bytes: 4324 for a width of 1081,
    // though only 1080 pixels of each row are read.
    const int strides[1] = {sourceWidth_ * 4};
    ffmpeg().sws_scale(scaler_, planes, strides, 0, height_, frame_->data, frame_->linesize);
    frame_->pts = nextPts_++;
    if ((rc = ffmpeg().avcodec_send_frame(codec_, frame_)) < 0) {
        error = "cannot write the video '" + path_ + "': " + avError(rc);
        return false;
    }
    // Emptying the encoder after each picture leaves it room to accept the next one.
    return drain(codec_, stream_, false, error);
}

std::string VideoWriter::audioCodec() const {
    return audioCodec_;
}

// Returns true without setting audio_ when no suitable encoder is found; addAudio() and close()
// take a null audio_ to mean a video without sound. False is kept for real failures, and its
// message gets the path added by open().
bool VideoWriter::openAudio(int rate, std::string& error) {
    // The first of the usual encoders that the container takes and the libraries have.
    const AVCodec* encoder = nullptr;
    for (AVCodecID id : {AV_CODEC_ID_AAC, AV_CODEC_ID_OPUS, AV_CODEC_ID_VORBIS}) {
        // Only 1 means that the container takes the codec; 0 and negative answers, for no and
        // unknown, are both passed over.
        if (ffmpeg().avformat_query_codec(format_->oformat, id, FF_COMPLIANCE_NORMAL) != 1) continue;
        encoder = ffmpeg().avcodec_find_encoder(id);
        if (encoder) break;
    }
    if (!encoder) return true;  // a video without sound
    // Planar or interleaved floats, as the encoder takes them.
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
    for (const AVSampleFormat* f = encoder->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_FLTP || *f == AV_SAMPLE_FMT_FLT) {
            sampleFormat = *f;
            break;
        }
    if (sampleFormat == AV_SAMPLE_FMT_NONE) return true;
    audio_ = ffmpeg().avcodec_alloc_context3(encoder);
    audioStream_ = ffmpeg().avformat_new_stream(format_, nullptr);
    audioFrame_ = ffmpeg().av_frame_alloc();
    if (!audio_ || !audioStream_ || !audioFrame_) {
        error = "out of memory";
        return false;
    }
    audio_->sample_fmt = sampleFormat;
    audio_->sample_rate = rate;
    audio_->bit_rate = 160000;
    // One tick is one sample, so audioPts_ can count samples directly.
    audio_->time_base = AVRational{1, rate};
    ffmpeg().av_channel_layout_default(&audio_->ch_layout, 2);
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = ffmpeg().avcodec_open2(audio_, encoder, nullptr);
    if (rc < 0 || (rc = ffmpeg().avcodec_parameters_from_context(audioStream_->codecpar, audio_)) < 0) {
        error = "the sound encoder: " + avError(rc);
        return false;
    }
    audioStream_->time_base = audio_->time_base;
    audioCodec_ = encoder->name;
    return true;
}

// `count` is in sample frames, so twice as many floats are read. Without a sound encoder the
// samples are dropped and the call succeeds.
bool VideoWriter::addAudio(const float* samples, size_t count, std::string& error) {
    if (!audio_) return true;
    if (finished_) {
        error = "the video is not open";
        return false;
    }
    audioPending_.insert(audioPending_.end(), samples, samples + count * 2);
    return encodeAudio(false, error);
}

// Cuts the pending samples into the frame size the encoder wants and keeps the rest for the next
// call. With 800 added a call and frames of 1024, the first call sends nothing, the second sends
// 1024 of 1600 and keeps 576. `last` sends that remainder too.
bool VideoWriter::encodeAudio(bool last, std::string& error) {
    const bool variable = audio_->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
    // Encoders that take frames of any length give no size to go by, so 1024 is used for them.
    const size_t size = audio_->frame_size > 0 && !variable ? size_t(audio_->frame_size) : 1024;
    const bool smallLast = audio_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
    size_t done = 0;
    for (;;) {
        const size_t left = audioPending_.size() / 2 - done;
        if (left == 0 || (left < size && !last)) break;
        // The encoder's frames are whole but for its last, which may be shorter or is filled with silence.
        const size_t count = std::min(left, size);
        // With 576 left and a size of 1024, an encoder that accepts a short last frame gets 576;
        // one that does not gets 1024, of which 448 are silence.
        const size_t samples = count < size && !smallLast && !variable ? size : count;
        // The encoder may keep its reference to the last buffer, so each round lets go of it and
        // allocates a new one. This also resets the fields, which is why all of them are set
        // again.
        ffmpeg().av_frame_unref(audioFrame_);
        audioFrame_->format = audio_->sample_fmt;
        audioFrame_->sample_rate = audio_->sample_rate;
        audioFrame_->nb_samples = int(samples);
        int rc = ffmpeg().av_channel_layout_copy(&audioFrame_->ch_layout, &audio_->ch_layout);
        if (rc >= 0) rc = ffmpeg().av_frame_get_buffer(audioFrame_, 0);
        if (rc < 0) {
            error = "cannot write the video '" + path_ + "': " + avError(rc);
            return false;
        }
        const float* from = audioPending_.data() + done * 2;
        if (audio_->sample_fmt == AV_SAMPLE_FMT_FLTP) {
            auto* left = reinterpret_cast<float*>(audioFrame_->data[0]);
            auto* right = reinterpret_cast<float*>(audioFrame_->data[1]);
            for (size_t i = 0; i < samples; ++i) {
                left[i] = i < count ? from[2 * i] : 0.0f;
                right[i] = i < count ? from[2 * i + 1] : 0.0f;
            }
        } else {
            auto* both = reinterpret_cast<float*>(audioFrame_->data[0]);
            for (size_t i = 0; i < samples * 2; ++i) both[i] = i < count * 2 ? from[i] : 0.0f;
        }
        audioFrame_->pts = audioPts_;
        audioPts_ += int64_t(samples);
        // Counts only real samples, while the timestamp above also counts the silence added.
        done += count;
        if ((rc = ffmpeg().avcodec_send_frame(audio_, audioFrame_)) < 0) {
            error = "cannot write the video '" + path_ + "': " + avError(rc);
            return false;
        }
        if (!drain(audio_, audioStream_, false, error)) return false;
    }
    audioPending_.erase(audioPending_.begin(), audioPending_.begin() + long(done * 2));
    return true;
}

// Serves both encoders. EAGAIN means that the encoder wants more input and is the normal end while
// frames are being added; end of stream is expected only when flushing and is an error otherwise.
bool VideoWriter::drain(AVCodecContext* codec, AVStream* stream, bool flushing, std::string& error) {
    for (;;) {
        int rc = ffmpeg().avcodec_receive_packet(codec, packet_);
        if (rc == AVERROR(EAGAIN) || (flushing && rc == AVERROR_EOF)) return true;
        if (rc < 0) {
            error = "cannot write the video '" + path_ + "': " + avError(rc);
            return false;
        }
        // The muxer may have changed the stream's time base when the header was written. If 1/60
        // became 1/15360, for example, timestamp 2 turns into 512.
        ffmpeg().av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
        packet_->stream_index = stream->index;
        // Holds packets back as needed to write picture and sound in time order, so the two
        // encoders need not deliver in step.
        rc = ffmpeg().av_interleaved_write_frame(format_, packet_);
        ffmpeg().av_packet_unref(packet_);
        if (rc < 0) {
            error = "cannot write the video '" + path_ + "': " + avError(rc);
            return false;
        }
    }
}

bool VideoWriter::close(std::string& error) {
    // After a successful close() the encoder is gone and finished_ is true, so a repeated call
    // just succeeds again.
    if (!codec_ || finished_) return finished_;
    // A null frame starts the flush. End of stream as the answer means that an earlier close()
    // already started it, so that is not treated as a failure.
    int rc = ffmpeg().avcodec_send_frame(codec_, nullptr);
    if ((rc < 0 && rc != AVERROR_EOF) || !drain(codec_, stream_, true, error)) {
        if (error.empty()) error = "cannot write the video '" + path_ + "': " + avError(rc);
        return false;
    }
    if (audio_) {
        // The remaining samples have to go in before the sound encoder is flushed, because it
        // takes no more afterwards.
        if (!encodeAudio(true, error)) return false;
        rc = ffmpeg().avcodec_send_frame(audio_, nullptr);
        if ((rc < 0 && rc != AVERROR_EOF) || !drain(audio_, audioStream_, true, error)) {
            if (error.empty()) error = "cannot write the video '" + path_ + "': " + avError(rc);
            return false;
        }
    }
    if ((rc = ffmpeg().av_write_trailer(format_)) < 0) {
        error = "cannot write the video '" + path_ + "': " + avError(rc);
        return false;
    }
    // Closed here rather than left to release(), because writing out the last buffered bytes can
    // fail and release() ignores the result. The handle is cleared, so it is not closed twice.
    if (format_->pb && (rc = ffmpeg().avio_closep(&format_->pb)) < 0) {
        error = "cannot write the video '" + path_ + "': " + avError(rc);
        return false;
    }
    // Set only once the trailer is written and the file closed; until then the destructor treats
    // the video as unfinished and removes it.
    finished_ = true;
    release();
    return true;
}

#include "replay/VideoWriter.h"

#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

VideoWriter::~VideoWriter() {
    const bool unfinished = format_ && !finished_;
    release();
    if (unfinished) std::remove(path_.c_str());
}

void VideoWriter::release() {
    if (scaler_) sws_freeContext(scaler_);
    scaler_ = nullptr;
    if (frame_) av_frame_free(&frame_);
    if (packet_) av_packet_free(&packet_);
    if (codec_) avcodec_free_context(&codec_);
    if (format_) {
        if (format_->pb) avio_closep(&format_->pb);
        avformat_free_context(format_);
        format_ = nullptr;
    }
}

bool VideoWriter::open(const std::string& path, int width, int height, int fps, std::string& error) {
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
    // The libraries' notes on what they do are not the program's to print; their errors come back here.
    av_log_set_level(AV_LOG_ERROR);
    int rc = avformat_alloc_output_context2(&format_, nullptr, nullptr, path.c_str());
    if (rc < 0 || !format_) {
        format_ = nullptr;
        rc = avformat_alloc_output_context2(&format_, nullptr, "mp4", path.c_str());
    }
    if (rc < 0 || !format_) return fail("no container for it (" + avError(rc) + ")");
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!encoder) encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!encoder) return fail("no H.264 or MPEG-4 encoder in the FFmpeg libraries");
    codec_ = avcodec_alloc_context3(encoder);
    stream_ = avformat_new_stream(format_, nullptr);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!codec_ || !stream_ || !frame_ || !packet_) return fail("out of memory");
    codec_->width = width_;
    codec_->height = height_;
    codec_->time_base = AVRational{1, fps};
    codec_->framerate = AVRational{fps, 1};
    codec_->gop_size = fps;
    codec_->pix_fmt = AV_PIX_FMT_YUV420P;
    if (encoder->id == AV_CODEC_ID_H264) {
        av_opt_set(codec_->priv_data, "preset", "veryfast", 0);
        av_opt_set(codec_->priv_data, "crf", "20", 0);
    } else {
        codec_->bit_rate = 4000000;
    }
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((rc = avcodec_open2(codec_, encoder, nullptr)) < 0) return fail("the encoder: " + avError(rc));
    if ((rc = avcodec_parameters_from_context(stream_->codecpar, codec_)) < 0) return fail(avError(rc));
    stream_->time_base = codec_->time_base;
    stream_->avg_frame_rate = codec_->framerate;
    stream_->r_frame_rate = codec_->framerate;
    if (!(format_->oformat->flags & AVFMT_NOFILE) &&
        (rc = avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
        return fail(avError(rc));
    if ((rc = avformat_write_header(format_, nullptr)) < 0) return fail(avError(rc));
    frame_->format = codec_->pix_fmt;
    frame_->width = width_;
    frame_->height = height_;
    if ((rc = av_frame_get_buffer(frame_, 0)) < 0) return fail(avError(rc));
    scaler_ = sws_getContext(width_, height_, AV_PIX_FMT_RGBA, width_, height_, AV_PIX_FMT_YUV420P,
                             SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scaler_) return fail("no colour conversion to YUV 4:2:0");
    return true;
}

bool VideoWriter::addFrame(const uint8_t* rgba, std::string& error) {
    if (!codec_ || finished_) {
        error = "the video is not open";
        return false;
    }
    int rc = av_frame_make_writable(frame_);
    if (rc < 0) {
        error = "cannot write the video '" + path_ + "': " + avError(rc);
        return false;
    }
    const uint8_t* planes[1] = {rgba};
    const int strides[1] = {sourceWidth_ * 4};
    sws_scale(scaler_, planes, strides, 0, height_, frame_->data, frame_->linesize);
    frame_->pts = nextPts_++;
    if ((rc = avcodec_send_frame(codec_, frame_)) < 0) {
        error = "cannot write the video '" + path_ + "': " + avError(rc);
        return false;
    }
    return drain(false, error);
}

bool VideoWriter::drain(bool flushing, std::string& error) {
    for (;;) {
        int rc = avcodec_receive_packet(codec_, packet_);
        if (rc == AVERROR(EAGAIN) || (flushing && rc == AVERROR_EOF)) return true;
        if (rc < 0) {
            error = "cannot write the video '" + path_ + "': " + avError(rc);
            return false;
        }
        av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        rc = av_interleaved_write_frame(format_, packet_);
        av_packet_unref(packet_);
        if (rc < 0) {
            error = "cannot write the video '" + path_ + "': " + avError(rc);
            return false;
        }
    }
}

bool VideoWriter::close(std::string& error) {
    if (!codec_ || finished_) return finished_;
    int rc = avcodec_send_frame(codec_, nullptr);
    if ((rc < 0 && rc != AVERROR_EOF) || !drain(true, error)) {
        if (error.empty()) error = "cannot write the video '" + path_ + "': " + avError(rc);
        return false;
    }
    if ((rc = av_write_trailer(format_)) < 0) {
        error = "cannot write the video '" + path_ + "': " + avError(rc);
        return false;
    }
    if (format_->pb && (rc = avio_closep(&format_->pb)) < 0) {
        error = "cannot write the video '" + path_ + "': " + avError(rc);
        return false;
    }
    finished_ = true;
    release();
    return true;
}

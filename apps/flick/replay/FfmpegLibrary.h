#pragma once
// The FFmpeg libraries, loaded when the first video is written or sound decoded for one rather than
// linked: a program that never writes a video does not load them and the many codec libraries they need
// at every start. The functions keep FFmpeg's names, and their types come from FFmpeg's own headers.
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// Every function the video writer and its sound track call.
#define FLICK_FFMPEG_FUNCTIONS(X)      \
    X(av_channel_layout_copy)          \
    X(av_channel_layout_default)       \
    X(av_find_best_stream)             \
    X(av_frame_alloc)                  \
    X(av_frame_free)                   \
    X(av_frame_get_buffer)             \
    X(av_frame_make_writable)          \
    X(av_frame_unref)                  \
    X(av_interleaved_write_frame)      \
    X(av_log_set_level)                \
    X(av_opt_set)                      \
    X(av_packet_alloc)                 \
    X(av_packet_free)                  \
    X(av_packet_rescale_ts)            \
    X(av_packet_unref)                 \
    X(av_read_frame)                   \
    X(av_strerror)                     \
    X(av_write_trailer)                \
    X(avcodec_alloc_context3)          \
    X(avcodec_find_decoder)            \
    X(avcodec_find_encoder)            \
    X(avcodec_free_context)            \
    X(avcodec_open2)                   \
    X(avcodec_parameters_from_context) \
    X(avcodec_parameters_to_context)   \
    X(avcodec_receive_frame)           \
    X(avcodec_receive_packet)          \
    X(avcodec_send_frame)              \
    X(avcodec_send_packet)             \
    X(avformat_alloc_output_context2)  \
    X(avformat_close_input)            \
    X(avformat_find_stream_info)       \
    X(avformat_free_context)           \
    X(avformat_new_stream)             \
    X(avformat_open_input)             \
    X(avformat_query_codec)            \
    X(avformat_write_header)           \
    X(avio_closep)                     \
    X(avio_open)                       \
    X(swr_alloc_set_opts2)             \
    X(swr_convert)                     \
    X(swr_free)                        \
    X(swr_get_out_samples)             \
    X(swr_init)                        \
    X(sws_freeContext)                 \
    X(sws_getContext)                  \
    X(sws_scale)

struct FfmpegLibrary {
#define FLICK_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
    FLICK_FFMPEG_FUNCTIONS(FLICK_FFMPEG_POINTER)
#undef FLICK_FFMPEG_POINTER

    /// The loaded libraries, or null with `error` saying why. They are looked for once; any thread may
    /// ask.
    static const FfmpegLibrary* load(std::string& error);
};

/// The loaded libraries, for code that runs only once load() has succeeded (something it made exists).
const FfmpegLibrary& ffmpeg();

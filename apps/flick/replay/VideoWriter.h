#pragma once
// Writes frames into a video file through the FFmpeg libraries: H.264 (MPEG-4 part 2 where no H.264
// encoder is built in) in the container the file name's extension names, at a fixed frame rate, and a
// stereo sound track beside it when asked (AAC, else Opus or Vorbis, whichever the container takes).
#include <cstdint>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

class VideoWriter {
  public:
    VideoWriter() = default;
    /// Closes what is still open; a file not finished with close() is removed.
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    /// Creates `path` for frames of `width` x `height` pixels (odd sizes lose their last column or row)
    /// at `fps` frames a second, and with `audioRate` > 0 a sound track of stereo samples at that rate
    /// (without one when no encoder the container takes is built in: see audioCodec()). False with
    /// `error` when it cannot.
    bool open(const std::string& path, int width, int height, int fps, std::string& error, int audioRate = 0);
    /// Adds one frame: RGBA bytes, top row first, width * 4 bytes a row, of the size given to open().
    bool addFrame(const uint8_t* rgba, std::string& error);
    /// Finishes the file. False with `error` when part of it could not be written.
    bool close(std::string& error);
    int frames() const { return int(nextPts_); }
    /// The sound track's encoder ("aac" ...), empty without one.
    std::string audioCodec() const;
    /// Adds `count` sample frames of sound (interleaved left, right, from -1 to 1).
    bool addAudio(const float* samples, size_t count, std::string& error);

  private:
    bool openAudio(int rate, std::string& error);
    /// Encodes what is pending in whole encoder frames (and, `last`, the rest).
    bool encodeAudio(bool last, std::string& error);
    bool drain(AVCodecContext* codec, AVStream* stream, bool flushing, std::string& error);
    void release();

    std::string path_;
    int width_ = 0, height_ = 0, sourceWidth_ = 0;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    int64_t nextPts_ = 0;
    bool finished_ = false;
    AVCodecContext* audio_ = nullptr;
    AVStream* audioStream_ = nullptr;
    AVFrame* audioFrame_ = nullptr;
    std::vector<float> audioPending_;  ///< interleaved samples not yet encoded
    int64_t audioPts_ = 0;
    std::string audioCodec_;
};

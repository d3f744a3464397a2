#pragma once
// Writes frames into a video file through the FFmpeg libraries: H.264 (MPEG-4 part 2 where no H.264
// encoder is built in) in the container the file name's extension names, at a fixed frame rate.
#include <cstdint>
#include <string>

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
    /// at `fps` frames a second. False with `error` when it cannot.
    bool open(const std::string& path, int width, int height, int fps, std::string& error);
    /// Adds one frame: RGBA bytes, top row first, width * 4 bytes a row, of the size given to open().
    bool addFrame(const uint8_t* rgba, std::string& error);
    /// Finishes the file. False with `error` when part of it could not be written.
    bool close(std::string& error);
    int frames() const { return int(nextPts_); }

  private:
    bool drain(bool flushing, std::string& error);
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
};

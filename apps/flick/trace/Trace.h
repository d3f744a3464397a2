#pragma once
// The headless run's trace: one JSON object a line, each beginning with the frame it happened in. Host
// calls, incoming host events, scene changes and dumps all go through here.
#include <cstdint>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

class Trace {
  public:
    Trace() = default;
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    /// Opens `path` for writing ("-" is standard output). False, with `error` set, when it cannot.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return out_ != nullptr; }

    /// Writes {"frame":frame, ...fields} as one line and flushes it; nothing when not open. Texts that
    /// are not valid UTF-8 are written with the replacement character. After a failed write nothing more
    /// is written and error() says what failed.
    void write(uint64_t frame, const nlohmann::ordered_json& fields);

    /// "cannot write the trace to FILE: reason" once a write, flush or close has failed; else empty.
    const std::string& error() const { return error_; }
    /// Flushes and closes the file. False, with `error` set, when anything written was lost.
    bool close(std::string& error);

  private:
    void fail(int error);

    std::FILE* out_ = nullptr;
    bool ownsFile_ = false;
    std::string where_;
    std::string error_;
};

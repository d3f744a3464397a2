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

    /// Writes {"frame":frame, ...fields} as one line; nothing when not open. Texts that are not valid
    /// UTF-8 are written with the replacement character.
    void write(uint64_t frame, const nlohmann::ordered_json& fields);

  private:
    std::FILE* out_ = nullptr;
    bool ownsFile_ = false;
};

/*
 * Writes a trace as one JSON object per line, to a file or to standard output, flushing after each
 * line. The first failure is kept in error_, silences later writes and is reported by close, so
 * callers need not check each write.
 */
#include "trace/Trace.h"

#include <cerrno>
#include <cstring>

Trace::~Trace() {
    std::string ignored;
    close(ignored);
}

bool Trace::open(const std::string& path, std::string& error) {
    if (path == "-") {
        out_ = stdout;
        ownsFile_ = false;
        where_ = "standard output";
        return true;
    }
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        error = "cannot write the trace file '" + path + "': " + std::strerror(errno);
        return false;
    }
    out_ = file;
    ownsFile_ = true;
    where_ = path;
    return true;
}

void Trace::fail(int error) {
    if (error_.empty())
        error_ = "cannot write the trace to " + where_ + ": " + std::strerror(error ? error : EIO);
}

void Trace::write(uint64_t frame, const nlohmann::ordered_json& fields) {
    if (!out_ || !error_.empty()) return;
    nlohmann::ordered_json line;
    line["frame"] = frame;
    // The frame number goes in first so that it leads the line; a field also named "frame" would
    // overwrite its value.
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    // Cleared so that fail reports EIO, not a stale error, when the failing call sets no errno.
    errno = 0;
    if (std::fprintf(out_, "%s\n", text.c_str()) < 0 || std::fflush(out_) != 0) fail(errno);
}

bool Trace::close(std::string& error) {
    if (out_) {
        errno = 0;
        if (std::fflush(out_) != 0) fail(errno);
        if (ownsFile_ && std::fclose(out_) != 0) fail(errno);
        out_ = nullptr;
        ownsFile_ = false;
    }
    error = error_;
    return error_.empty();
}

/*
 * Writes one JSON object a line to a file or to standard output, remembering which so that only a
 * file it opened itself is closed.
 */
#include "Trace.h"

#include <cerrno>
#include <cstring>

Trace::~Trace() {
    if (out_ && ownsFile_) std::fclose(out_);
}

bool Trace::open(const std::string& path, std::string& error) {
    if (path == "-") {
        out_ = stdout;
        ownsFile_ = false;
        return true;
    }
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        error = "cannot write the trace file '" + path + "': " + std::strerror(errno);
        return false;
    }
    out_ = file;
    ownsFile_ = true;
    return true;
}

void Trace::write(uint64_t frame, const nlohmann::ordered_json& fields) {
    if (!out_) return;
    nlohmann::ordered_json line;
    line["frame"] = frame;
    // Insertion order is kept, so the frame stays first; a field also called "frame" would
    // overwrite its value in place.
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::fprintf(out_, "%s\n", text.c_str());
    // Flushing each line keeps the trace complete up to a crash.
    std::fflush(out_);
}

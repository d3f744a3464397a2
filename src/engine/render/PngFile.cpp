#include "engine/render/PngFile.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/FileIO.h"
#include "engine/render/ImageLibrary.h"

namespace engine {

namespace {

// An SDL stream that appends what is written to a byte vector (SDL has no growing memory stream).
SDL_RWops* openVectorStream(std::vector<uint8_t>& bytes) {
    SDL_RWops* stream = SDL_AllocRW();
    if (!stream) return nullptr;
    stream->type = SDL_RWOPS_UNKNOWN;
    // Only a pointer is stored, so the vector must outlive the stream.
    stream->hidden.unknown.data1 = &bytes;
    stream->size = [](SDL_RWops* s) -> Sint64 {
        return Sint64(static_cast<std::vector<uint8_t>*>(s->hidden.unknown.data1)->size());
    };
    stream->seek = [](SDL_RWops* s, Sint64, int whence) -> Sint64 {
        // PNG encoding only appends; report the end for a position query.
        auto* v = static_cast<std::vector<uint8_t>*>(s->hidden.unknown.data1);
        return whence == RW_SEEK_CUR || whence == RW_SEEK_END ? Sint64(v->size()) : -1;
    };
    stream->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    stream->write = [](SDL_RWops* s, const void* data, size_t size, size_t count) -> size_t {
        auto* v = static_cast<std::vector<uint8_t>*>(s->hidden.unknown.data1);
        const auto* p = static_cast<const uint8_t*>(data);
        v->insert(v->end(), p, p + size * count);
        // SDL expects the number of items, not bytes: one item of 8 bytes appends 8 bytes and
        // returns 1.
        return count;
    };
    stream->close = [](SDL_RWops* s) -> int {
        SDL_FreeRW(s);
        return 0;
    };
    return stream;
}

}  // namespace

bool writePngFile(SDL_Surface* surface, const std::string& path, std::string& error) {
    if (!surface || path.empty()) {
        error = "no picture to write";
        return false;
    }
    std::vector<uint8_t> bytes;
    SDL_RWops* stream = openVectorStream(bytes);
    if (!stream) {
        error = SDL_GetError();
        return false;
    }
    const ImageLibrary* images = ImageLibrary::load(error);
    if (!images) {
        SDL_RWclose(stream);
        return false;
    }
    if (images->SavePNG_RW(surface, stream, 1) != 0 || bytes.empty()) {
        error = std::string("the picture could not be encoded: ") + SDL_GetError();
        return false;
    }
    // A new file or a regular one is replaced through a temporary file, so that a failed write (a full
    // disk) leaves no empty or cut picture behind and an older one as it was. Anything else at the path
    // (a device, a pipe, a link) is written to as it stands and never removed.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 ? errno == ENOENT : S_ISREG(info.st_mode)) {
        const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return writeFileAtomically(path, text, 0666, false, error);
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    const bool written =
        std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = std::strerror(!written ? writeErrno : errno);
        return false;
    }
    return true;
}

}  // namespace engine

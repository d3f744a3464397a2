/*
 * Checks a picture by its first bytes only, without decoding it, and makes relative picture paths
 * absolute.
 */
#include "store/PictureFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/base/FileIO.h"

std::string pictureFileProblem(const std::string& path) {
    if (path.empty()) return "no file named";
    engine::FileRead read = engine::FileRead::OK;
    std::string reason;
    const int fd = engine::openRegularFile(path, read, reason);
    if (fd < 0) return read == engine::FileRead::MISSING ? std::strerror(ENOENT) : reason;
    unsigned char head[8] = {};
    size_t got = 0;
    // A read may return fewer bytes than asked for or be interrupted, so it repeats until eight
    // bytes or the end of the file.
    while (got < sizeof head) {
        const ssize_t n = ::read(fd, head + got, sizeof head - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The text is taken before close, which may change errno.
            const std::string why = std::strerror(errno);
            ::close(fd);
            return why;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    ::close(fd);
    const bool png = got >= 4 && head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G';
    const bool jpeg = got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
    return png || jpeg ? "" : "it is not a PNG or JPEG picture";
}

std::string absolutePicturePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    // getcwd allocates the buffer here, hence the free below; if it fails, the path is returned
    // unchanged.
    char* cwd = ::getcwd(nullptr, 0);
    const std::string absolute = cwd ? std::string(cwd) + "/" + path : path;
    std::free(cwd);
    return absolute;
}

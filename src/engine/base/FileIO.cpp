#include "engine/base/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>

namespace engine {

namespace {

// From the system's randomness, not the game's seedable generator: a fixed --seed must not give two
// programs the same temporary names.
std::string randomChars(size_t count) {
    static const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<size_t> pick(0, sizeof ALPHABET - 2);
    std::string out;
    for (size_t i = 0; i < count; ++i) out += ALPHABET[pick(device)];
    return out;
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

}  // namespace

int openRegularFile(const std::string& path, FileRead& result, std::string& problem) {
    auto refuse = [&](FileRead why, const std::string& words) {
        result = why;
        problem = words;
        return -1;
    };
    auto notRegular = [&](const struct stat& info) {
        return refuse(FileRead::NOT_REGULAR,
                      S_ISDIR(info.st_mode) ? "it is a directory" : "it is not a regular file");
    };
    struct stat info {};
    // Looked at before it is opened: opening a device or a FIFO may itself do something.
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return refuse(FileRead::MISSING, "");
        return refuse(FileRead::UNREADABLE, std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) return notRegular(info);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return refuse(FileRead::MISSING, "");
        return refuse(FileRead::UNREADABLE, std::strerror(errno));
    }
    // Swapped for something else between the look and the open.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return notRegular(info);
    }
    result = FileRead::OK;
    problem.clear();
    return fd;
}

FileRead readRegularFile(const std::string& path, std::string& bytes, std::string& problem, size_t limit) {
    bytes.clear();
    FileRead result = FileRead::OK;
    const int fd = openRegularFile(path, result, problem);
    if (fd < 0) return result;
    const std::string tooLarge = limit % (1024 * 1024) == 0
                                     ? "it is larger than " + std::to_string(limit / (1024 * 1024)) + " MiB"
                                     : "it is larger than " + std::to_string(limit) + " bytes";
    struct stat info {};
    const bool sized = ::fstat(fd, &info) == 0;
    if (sized && uint64_t(info.st_size) > uint64_t(limit)) {
        ::close(fd);
        problem = tooLarge;
        return FileRead::TOO_LARGE;
    }
    // Room for the size the file has and one byte more, which tells a file that grew since the look;
    // such a file gets more room, up to one byte beyond the limit (which tells one grown past it).
    std::string buffer(sized ? size_t(info.st_size) + 1 : std::min(limit, size_t(4096)) + 1, '\0');
    size_t got = 0;
    while (got < limit + 1) {
        if (got == buffer.size()) buffer.resize(std::min(limit + 1, buffer.size() * 2));
        const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem = std::strerror(errno);
            ::close(fd);
            return FileRead::UNREADABLE;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    ::close(fd);
    if (got > limit) {
        problem = tooLarge;
        return FileRead::TOO_LARGE;
    }
    buffer.resize(got);
    bytes = std::move(buffer);
    return FileRead::OK;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, unsigned mode, bool durable,
                         std::string& error) {
    if (path.empty()) {
        error = "no file named";
        return false;
    }
    const std::filesystem::path file(path);
    const std::string dir = file.has_parent_path() ? file.parent_path().string() : ".";
    // A fresh name, created here and now: nothing planted beside the file (a link above all) is written
    // through.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = path + TEMPORARY_INFIX + randomChars(TEMPORARY_RANDOM_CHARS);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = std::string("cannot create a temporary file beside it: ") + std::strerror(errno);
        return false;
    }
    const bool written = writeAll(fd, bytes) && (!durable || ::fsync(fd) == 0);
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        error = std::strerror(!written ? writeErrno : errno);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = std::string("cannot rename the temporary file over it: ") + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    if (durable) {
        // The rename itself reaches the disk with the directory.
        const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
    }
    return true;
}

}  // namespace engine

/*
 * Judges a picture by its container structure and reads its size, leaving the pixel data packed.
 * inspectPictureFile opens the file, asks PictureCheckMemory whether this identity already passed,
 * and otherwise reads all bytes and hands them to inspectPictureBytes. That picks the PNG or JPEG
 * walker by the leading signature, and the walkers rely on the signature having been matched. A
 * sound result goes back into the memory only when the bytes read agree with the size taken at
 * opening.
 */
#include "engine/render/PictureFile.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/render/PictureCheckMemory.h"

namespace engine {

namespace {

// Larger sides are refused: no renderer takes them, and a damaged header would ask for gigabytes.
constexpr uint32_t MAX_SIDE = 16384;

// Each byte is widened before its shift, so a high first byte does not run into a sign bit. The
// bytes 00 00 01 00 give 256.
uint32_t bigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Both sides must lie in 1 to 16384, which also makes the later casts to int lossless.
bool saneSize(uint32_t width, uint32_t height, std::string& problem) {
    if (width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE) {
        problem = "not a picture that can be decoded (size " + std::to_string(width) + "x" +
                  std::to_string(height) + ")";
        return false;
    }
    return true;
}

bool inspectPng(const unsigned char* bytes, size_t size, PictureFileInfo& info, std::string& problem) {
    // Chunks start after the 8 signature bytes. The caller has checked that there are at least 8,
    // so `size - at` cannot wrap below zero.
    size_t at = 8;
    bool header = false, data = false;
    while (true) {
        // A chunk takes 12 bytes besides its data: length, type and checksum, 4 each.
        if (size - at < 12) {
            problem = "not a picture that can be decoded (the PNG file is cut short)";
            return false;
        }
        const uint32_t length = bigEndian32(bytes + at);
        // Compared by subtraction, so a huge length cannot overflow the sum. The upper limit also
        // keeps `length + 4` within 32 bits for the checksum call.
        if (length > 0x7fffffffu || size - at - 12 < length) {
            problem = "not a picture that can be decoded (the PNG file is cut short)";
            return false;
        }
        const unsigned char* type = bytes + at + 4;
        const unsigned char* body = type + 4;
        // The checksum covers the chunk's type and data.
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, uInt(length + 4));
        if (crc != bigEndian32(body + length)) {
            problem = "not a picture that can be decoded (a damaged PNG chunk)";
            return false;
        }
        // The first chunk has to be the header with its 13 bytes; width and height are its first
        // two numbers.
        if (!header) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) {
                problem = "not a picture that can be decoded (no PNG header)";
                return false;
            }
            header = true;
            if (!saneSize(bigEndian32(body), bigEndian32(body + 4), problem)) return false;
            info.width = int(bigEndian32(body));
            info.height = int(bigEndian32(body + 4));
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            data = true;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            if (!data) {
                problem = "not a picture that can be decoded (a PNG file without pixels)";
                return false;
            }
            // The walk succeeds only here, at the end chunk after at least one data chunk. Bytes
            // behind it are not looked at.
            return true;
        }
        // A header chunk at 8 with 13 data bytes puts the next one at 8 + 12 + 13 = 33.
        at += 12 + size_t(length);
    }
}

bool inspectJpeg(const unsigned char* bytes, size_t size, PictureFileInfo& info, std::string& problem) {
    const std::string cut = "not a picture that can be decoded (the JPEG file is cut short)";
    // The end marker has to be the very last two bytes, which catches a cut file without walking
    // the compressed scan.
    if (size < 4 || bytes[size - 2] != 0xFF || bytes[size - 1] != 0xD9) {
        problem = cut;
        return false;
    }
    size_t at = 2;
    while (true) {
        // Markers may be padded with any number of 0xFF bytes.
        while (at < size && bytes[at] == 0xFF) ++at;
        // The marker and its two length bytes must be there, and an 0xFF must stand before the
        // marker, or the walk has lost its place.
        if (at + 3 > size || bytes[at - 1] != 0xFF) {
            problem = "not a picture that can be decoded (a damaged JPEG segment)";
            return false;
        }
        const unsigned char marker = bytes[at];
        const size_t length = size_t(bytes[at + 1]) << 8 | bytes[at + 2];
        if (length < 2 || size - at - 1 < length) {
            problem = cut;
            return false;
        }
        // Start-of-frame markers: C0 to CF but for C4 (tables), C8 (reserved) and CC (arithmetic tables).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            // The length counts its own 2 bytes, then come 1 for the sample precision and 2 each
            // for height and width: 7 in all. Height comes before width.
            if (length < 7) {
                problem = "not a picture that can be decoded (a damaged JPEG frame header)";
                return false;
            }
            const unsigned char* frame = bytes + at + 3;
            const uint32_t height = uint32_t(frame[1]) << 8 | frame[2];
            const uint32_t width = uint32_t(frame[3]) << 8 | frame[4];
            if (!saneSize(width, height, problem)) return false;
            info.width = int(width);
            info.height = int(height);
            return true;
        }
        // Compressed data or the end of the picture was reached before a frame header, so there is
        // no size to find.
        if (marker == 0xDA || marker == 0xD9) {
            problem = "not a picture that can be decoded (a JPEG file without a frame header)";
            return false;
        }
        // The length leaves out the marker byte, hence the 1. With the marker at 3 and a length of
        // 16, the next 0xFF is expected at 20.
        at += 1 + length;
    }
}

}  // namespace

bool inspectPictureBytes(const unsigned char* bytes, size_t size, PictureFileInfo& info,
                         PictureFormat& format, std::string& problem) {
    static const unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(bytes, PNG_SIGNATURE, 8) == 0) {
        format = PictureFormat::PNG;
        return inspectPng(bytes, size, info, problem);
    }
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        format = PictureFormat::JPEG;
        return inspectJpeg(bytes, size, info, problem);
    }
    format = PictureFormat::OTHER;
    problem = "not a PNG or JPEG picture";
    return false;
}

bool inspectPictureFile(const std::string& path, PictureFileInfo& info, PictureFormat& format,
                        std::string& problem) {
    format = PictureFormat::OTHER;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        problem = std::strerror(errno);
        return false;
    }
    struct stat status {};
    // Taken from the open file rather than the path, so the identity belongs to the bytes read
    // below even if the path is replaced meanwhile.
    const bool known = fstat(fileno(file), &status) == 0;
    // The very same file found sound before (this run or an earlier one) is not read again.
    if (known && S_ISREG(status.st_mode) && PictureCheckMemory::recall(path, status, info, format)) {
        std::fclose(file);
        return true;
    }
    // Read whole, in one read of the size the file has: the files are small, and every checksum needs
    // every byte.
    std::vector<unsigned char> bytes;
    // With no known size the buffer stays empty and the block loop below reads everything.
    if (known && status.st_size > 0) bytes.resize(size_t(status.st_size));
    size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    bytes.resize(got);
    // A file that grew meanwhile is read to its end.
    unsigned char block[4096];
    bool grew = false;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        bytes.insert(bytes.end(), block, block + got);
        grew = true;
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        problem = "it cannot be read";
        return false;
    }
    const bool sound = inspectPictureBytes(bytes.data(), bytes.size(), info, format, problem);
    // Remembered only as the size read: a file written while it was read is checked again next time.
    if (sound && known && !grew && S_ISREG(status.st_mode) && uint64_t(status.st_size) == bytes.size())
        PictureCheckMemory::remember(path, status, info, format);
    return sound;
}

}  // namespace engine

// The other player's picture: only PNG and JPEG files of a sane size are taken, and they are stored
// whole under a name that follows their content.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net/PeerPicture.h"

namespace {

// Most significant byte first, the order PNG uses for its numbers: 256 becomes 00 00 01 00.
std::string be32(uint32_t v) {
    return {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}

// Gives 26 bytes: the signature, the IHDR length and name, the two sizes, then bit depth 8 and
// colour type 6. The chunk announces 13 bytes but only 10 follow, with no checksum or pixels, so a
// case that is taken shows the header alone decides.
std::string pngHeader(uint32_t width, uint32_t height) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(width) + be32(height) + "\x08\x06";
}

std::string jpegHeader(int width, int height) {
    // SOI, an APP0 segment to skip, then the baseline frame header with the size.
    std::string b = "\xFF\xD8";
    // The explicit length keeps the zero byte, at which a plain literal would end. The segment's
    // own length of 4 counts its two length bytes and "JF".
    b += std::string("\xFF\xE0\x00\x04JF", 6);
    // The length 0x11 is 17: two length bytes, one for the precision of 8, four for the size and
    // ten for the components.
    b += std::string("\xFF\xC0\x00\x11\x08", 5);
    // JPEG puts the height before the width, the reverse of PNG.
    b += {char(height >> 8), char(height & 0xFF), char(width >> 8), char(width & 0xFF)};
    b += std::string(12, '\0');
    return b;
}

}  // namespace

TEST(PeerPicture, OnlyPngAndJpegOfASaneSizeAreTaken) {
    struct Case {
        const char* name;
        std::string bytes;
        bool taken;
        const char* extension;
        int width, height;
    };
    const std::vector<Case> cases = {
        {"PNG", pngHeader(256, 128), true, "png", 256, 128},
        {"JPEG after another segment", jpegHeader(64, 32), true, "jpg", 64, 32},
        {"PNG far too large to decode", pngHeader(60000, 60000), false, "", 0, 0},
        {"PNG without pixels", pngHeader(0, 10), false, "", 0, 0},
        {"JPEG without a frame header", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), false, "", 0, 0},
        {"text", "GIF89a this is not a picture we take", false, "", 0, 0},
        {"nothing", "", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peerpicture::Info info;
        std::string why;
        EXPECT_EQ(peerpicture::inspect(c.bytes, info, why), c.taken) << why;
        // A refused picture must come with a reason; its extension and size columns are
        // placeholders and are not compared.
        if (!c.taken) {
            EXPECT_FALSE(why.empty());
            continue;
        }
        EXPECT_EQ(info.extension, c.extension);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
    }
}

TEST(PeerPicture, StoredWholeUnderTheCacheDirectoryByContent) {
    // A writable array, because mkdtemp puts the real name over the X's in place.
    char base[] = "/tmp/flick-picture-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(base));
    setenv("XDG_CACHE_HOME", base, 1);
    EXPECT_EQ(peerpicture::cacheDirectory(), std::string(base) + "/flick");
    // A relative XDG_CACHE_HOME counts as unset, so the path falls back to .cache under HOME.
    setenv("XDG_CACHE_HOME", "relative/is/ignored", 1);
    setenv("HOME", base, 1);
    EXPECT_EQ(peerpicture::cacheDirectory(), std::string(base) + "/.cache/flick");

    // Both have the same header and length, so only the content after it can make the names
    // differ.
    const std::string one = pngHeader(2, 2) + "one", two = pngHeader(2, 2) + "two";
    EXPECT_NE(peerpicture::fileName(one, "png"), peerpicture::fileName(two, "png"));
    EXPECT_EQ(peerpicture::fileName(one, "png"), peerpicture::fileName(one, "png"));

    const std::string directory = peerpicture::cacheDirectory();
    std::string why;
    ASSERT_TRUE(peerpicture::store(directory, "p.png", one, why)) << why;
    ASSERT_TRUE(peerpicture::store(directory, "p.png", two, why)) << why;  // replaced whole
    std::ifstream in(directory + "/p.png", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), two);
    EXPECT_FALSE(peerpicture::store("", "p.png", one, why));
    // Directories cannot be created under /proc, even by root, so this fails for any user.
    EXPECT_FALSE(peerpicture::store("/proc/no-such-place", "p.png", one, why));
    std::system(("rm -rf '" + std::string(base) + "'").c_str());
}

TEST(PeerPicture, TheCacheKeepsEachPictureOnceAndOnlyTheNewestWithinItsBounds) {
    char base[] = "/tmp/flick-picture-cache-XXXXXX";
    ASSERT_TRUE(mkdtemp(base));
    const std::string directory = std::string(base) + "/flick";
    std::string why;
    // Call it only after a first store: directory_iterator throws when the directory does not
    // exist.
    auto count = [&directory] {
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(directory)) n += entry.is_regular_file();
        return n;
    };
    // 200 different pictures, each pruned after it is stored, as the host does.
    std::string last;
    for (int i = 0; i < 200; ++i) {
        const std::string bytes = pngHeader(2, 2) + "picture " + std::to_string(i);
        last = peerpicture::fileName(bytes, "png");
        ASSERT_TRUE(peerpicture::store(directory, last, bytes, why)) << why;
        // The name just stored is passed as the one to keep, so the bound is met by removing other
        // files.
        peerpicture::prune(directory, last);
        ASSERT_LE(count(), peerpicture::MAX_CACHED_FILES) << "after picture " << i;
    }
    EXPECT_EQ(count(), peerpicture::MAX_CACHED_FILES);
    EXPECT_TRUE(std::filesystem::exists(directory + "/" + last));

    // The same picture again is not a second file; a file that merely has its name is replaced.
    const std::string again = pngHeader(2, 2) + "picture 199";
    // `last` is still the name made from "picture 199", so the name and bytes match the file
    // already there. No prune follows, so a second file would show in the count.
    ASSERT_TRUE(peerpicture::store(directory, last, again, why)) << why;
    EXPECT_EQ(count(), peerpicture::MAX_CACHED_FILES);
    { std::ofstream(directory + "/" + last, std::ios::trunc) << "something else"; }
    // The braces above closed the stream, so the wrong content is on disk before this call.
    ASSERT_TRUE(peerpicture::store(directory, last, again, why)) << why;
    std::ifstream in(directory + "/" + last, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), again);

    // The byte bound: three pictures of 40 bytes in a budget of 100 keep the kept one and the newest.
    const std::string small = std::string(base) + "/small";
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        names.push_back("peer-" + std::to_string(i) + ".png");
        ASSERT_TRUE(peerpicture::store(small, names.back(), std::string(40, char('a' + i)), why)) << why;
        // Explicit times one second apart fix the order of age, which files written in quick
        // succession might not show.
        std::filesystem::last_write_time(
            small + "/" + names.back(),
            std::filesystem::file_time_type::clock::now() + std::chrono::seconds(i));
    }
    // Not peer files are never touched.
    std::ofstream(small + "/other.txt") << "mine";
    // The three files hold 120 bytes, over the budget of 100. The first is the oldest but is the
    // one to keep, so the second goes; that leaves 80 bytes and pruning stops, with 1 returned.
    // The limit of 16 files plays no part.
    EXPECT_EQ(peerpicture::prune(small, names[0], 16, 100), 1u);
    EXPECT_TRUE(std::filesystem::exists(small + "/" + names[0]));   // kept, though oldest
    EXPECT_FALSE(std::filesystem::exists(small + "/" + names[1]));  // the oldest of the rest
    EXPECT_TRUE(std::filesystem::exists(small + "/" + names[2]));
    EXPECT_TRUE(std::filesystem::exists(small + "/other.txt"));
    std::filesystem::remove_all(base);
}

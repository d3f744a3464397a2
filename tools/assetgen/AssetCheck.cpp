// assetcheck: loads every catalogued asset with the libraries the game uses (SDL_image, SDL_mixer,
// SDL_ttf) and checks what the game relies on: pictures with alpha where they need it, the drawn
// orientation of pictures the game mirrors or rotates, sounds that decode, are not clipped and end
// quietly, a music track that loops without a jump, fonts that draw every banner text.
// Usage: assetcheck ASSET_DIR     (exit status 1 and one line per fault when something is wrong)
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Catalogue.h"

using namespace assetgen;

namespace {

// Walks the catalogue, opens each asset under the given directory and sends it by kind to the
// picture, sound or font check. Checks report through fault(), which appends to this shared list
// instead of stopping, so one run shows the problems of many assets. Comparisons between pictures
// need state kept across the walk: duplicates are found as pictures arrive, letter heights once
// the walk is done. The audio device must be open before sounds are loaded, because SDL_mixer
// decodes effects into the device's format. The list is printed at the end and decides the exit
// status.
std::vector<std::string> faults;
// checkSound reads raw samples on the strength of these two values and the 16-bit format given
// when the device is opened; change them together.
constexpr int DEVICE_RATE = 44100;
constexpr int DEVICE_CHANNELS = 2;

void fault(const std::string& path, const std::string& what) {
    faults.push_back(path + ": " + what);
}

bool startsWith(const std::string& s, const std::string& p) {
    return s.compare(0, p.size(), p) == 0;
}
// The size test must come first: with a shorter s the unsigned subtraction would wrap and
// compare() would throw.
bool endsWith(const std::string& s, const std::string& p) {
    return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}
bool contains(const std::string& s, const std::string& p) {
    return s.find(p) != std::string::npos;
}

// A loaded picture as straight (not premultiplied) RGBA bytes.
struct Picture {
    int w = 0, h = 0;
    // Describes the file as loaded; the rgba bytes have an alpha byte either way.
    bool hasAlpha = false;
    std::vector<uint8_t> rgba;
    // Row 0 is the top. In a picture 100 wide, (2, 1) starts at byte (100 + 2) * 4 = 408. There is
    // no range check, so x and y must lie inside the picture.
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
    int alpha(int x, int y) const { return at(x, y)[3]; }
    // Mean colour of the pixels at least half opaque inside [x0, x1) x [y0, y1).
    void mean(int x0, int y0, int x1, int y1, double out[4]) const {
        double sum[4] = {0, 0, 0, 0};
        long n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = at(x, y);
                // Alpha is added before the opacity test, so out[3] averages over the whole
                // rectangle while the colours average over the pixels that pass.
                sum[3] += p[3];
                if (p[3] < 128) continue;
                for (int c = 0; c < 3; ++c) sum[c] += p[c];
                ++n;
            }
        // With no pixel opaque enough the colour is reported as 0 instead of dividing by zero.
        for (int c = 0; c < 3; ++c) out[c] = n ? sum[c] / n / 255 : 0;
        // The rectangle must not be empty, since its area is the divisor.
        out[3] = sum[3] / (static_cast<double>(x1 - x0) * (y1 - y0)) / 255;
    }
    // Brightness from 0 to 1 of the mostly opaque pixels; a fully transparent region reads as 0.
    double luminance(int x0, int y0, int x1, int y1) const {
        double m[4];
        mean(x0, y0, x1, y1, m);
        return 0.3 * m[0] + 0.59 * m[1] + 0.11 * m[2];
    }
    // Mean opacity from 0 to 1: a region with half its pixels opaque and half clear gives 0.5.
    double coverage(int x0, int y0, int x1, int y1) const {
        double m[4];
        mean(x0, y0, x1, y1, m);
        return m[3];
    }
};

bool loadPicture(const std::string& full, Picture& pic) {
    SDL_Surface* s = IMG_Load(full.c_str());
    if (!s) return false;
    // Must be read before the conversion, whose target format always has an alpha channel.
    pic.hasAlpha = s->format->Amask != 0;
    // RGBA32 means the byte order R, G, B, A on any machine, which is what at() and its callers
    // index by.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!c) return false;
    pic.w = c->w;
    pic.h = c->h;
    pic.rgba.resize(static_cast<size_t>(c->w) * c->h * 4);
    // Copied row by row because a surface's pitch may be larger than its width times 4.
    for (int y = 0; y < c->h; ++y)
        SDL_memcpy(&pic.rgba[static_cast<size_t>(y) * c->w * 4],
                   static_cast<uint8_t*>(c->pixels) + y * c->pitch, c->w * 4);
    SDL_FreeSurface(c);
    return true;
}

// Matches the parts anywhere in the path, so a new file under a listed folder such as balls/ is
// held to the transparent-corner rule too.
bool isRound(const std::string& p) {
    for (const char* part :
         {"coats/", "borders/", "reflection", "field_pieces/shadow", "pull_circle", "selection_ring",
          "joystick_", "balls/", "picture_frame", "timer_", "training/empty", "training/success",
          "training/fail", "training/reset", "floating_buttons/", "hud/pause", "hud/sound", "hud/music"})
        if (contains(p, part)) return true;
    return false;
}

// Expects at least 8 pixels each way, which main checks first; the quarter-width and two-pixel
// strips below are then never empty.
void checkPicture(const std::string& path, const Picture& pic) {
    const int w = pic.w, h = pic.h;
    if (endsWith(path, ".png") && !pic.hasAlpha) fault(path, "PNG without an alpha channel");
    if (isRound(path)) {
        for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
            if (pic.alpha(x, y) != 0) fault(path, "round picture with an opaque corner");
    }
    if (contains(path, "borders/button_")) {
        if (pic.alpha(w / 2, h / 2) != 0) fault(path, "disc border is not transparent in the middle");
        // Samples one point on the vertical centre line near the top: row 10 of a picture 140
        // high.
        if (pic.alpha(w / 2, h / 14) < 200) fault(path, "disc border has no ring");
    }
    if (contains(path, "coats/coat_") && pic.alpha(w / 2, h / 2) != 255)
        fault(path, "coat is not opaque in the middle");
    if (contains(path, "goal_keepers/gk_") && h < 3.5 * w)
        fault(path, "goalkeeper is not an upright bar (1:4)");
    if (contains(path, "backgrounds/bg_")) {
        double m[4];
        pic.mean(0, 0, w, h, m);
        if (m[3] < 0.999) fault(path, "background is not opaque");
        if (!endsWith(path, "border.png") && !(m[1] > m[0] && m[1] > m[2]))
            fault(path, "background is not grass green");
    }
    if (endsWith(path, "wall_bottom.png") &&
        !(pic.luminance(0, 0, w, 2) > pic.luminance(0, h - 2, w, h) + 0.2))
        fault(path, "bottom wall does not face the pitch with its top edge");
    if (endsWith(path, "wall_bottom_left.png") &&
        !(pic.luminance(w - 2, 0, w, h) > pic.luminance(0, 0, 2, h) + 0.2))
        fault(path, "left wall segment does not face the pitch with its right edge");
    if (endsWith(path, "pull_arrow.png") &&
        !(pic.coverage(0, 0, w / 4, h) > pic.coverage(3 * w / 4, 0, w, h) * 1.5))
        fault(path, "arrow head is not at the left end");
    if (endsWith(path, "goal_post.png")) {
        // Net: see-through but present; the back of the goal (right edge) is framed.
        double net = pic.coverage(w / 4, h / 4, 3 * w / 4, 3 * h / 4);
        if (net < 0.1 || net > 0.8) fault(path, "net is not a see-through mesh");
        if (pic.coverage(w - 16, h / 4, w, 3 * h / 4) < 0.2) fault(path, "no back frame on the right");
    }
    if (startsWith(path, "sprites/messages/gol_") && !contains(path, "full")) {
        // Count the strongly coloured pixels of each kind (outlines are white or dark).
        long blue = 0, yellow = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = pic.at(x, y);
                if (p[3] < 200) continue;
                // The margins leave out greys and white, whose channels are about equal. For
                // example (30, 80, 200) counts as blue since 200 > 90, and (250, 200, 40) as
                // yellow since 250 > 100 and 200 > 70.
                if (p[2] > p[0] + 60) ++blue;
                if (p[0] > p[2] + 60 && p[1] > p[2] + 30) ++yellow;
            }
        bool wantYellow = endsWith(path, "_2.png");
        // Needs both a clear majority and an absolute 500 pixels, so a nearly blank picture cannot
        // pass on ratio alone.
        if (wantYellow && !(yellow > 4 * blue && yellow > 500)) fault(path, "letter is not yellow");
        if (!wantYellow && !(blue > 4 * yellow && blue > 500)) fault(path, "letter is not blue");
    }
    if (endsWith(path, "hud_background.jpg") && w < 4 * h) fault(path, "HUD band is not a wide strip");
}

// Music is loaded as an effect as well, because a chunk exposes the decoded samples that the level
// and loop checks read.
void checkSound(const std::string& path, const std::string& full, bool music) {
    Mix_Chunk* chunk = Mix_LoadWAV(full.c_str());
    if (!chunk) {
        fault(path, std::string("SDL_mixer cannot load it as an effect: ") + Mix_GetError());
        return;
    }
    const int rate = DEVICE_RATE, channels = DEVICE_CHANNELS;  // the device is opened with exactly these
    const auto* s = reinterpret_cast<const int16_t*>(chunk->abuf);
    // alen counts bytes, and n counts samples of both channels together. 176400 bytes are 88200
    // samples, or 44100 stereo frames, which is 1 second.
    size_t n = chunk->alen / 2;
    double seconds = static_cast<double>(n) / channels / rate;
    size_t clipped = 0;
    double peak = 0;
    for (size_t i = 0; i < n; ++i) {
        // The sample is widened to int before abs, so -32768 becomes 32768 without overflow and
        // counts as clipped.
        if (std::abs(s[i]) >= 32767) ++clipped;
        peak = std::max(peak, std::abs(s[i]) / 32768.0);
    }
    if (clipped > 0) fault(path, std::to_string(clipped) + " clipped samples");
    // Also catches a sound with no samples, whose peak stays 0.
    if (peak < 0.2) fault(path, "too quiet (peak " + std::to_string(peak) + ")");
    if (music) {
        if (seconds < 20 || seconds > 40)
            fault(path, "music is " + std::to_string(seconds) + " s long, not 20 to 40 s");
        // The loop point: the jump from the last frame to the first is no bigger than ordinary steps.
        for (int c = 0; c < channels && n > static_cast<size_t>(channels); ++c) {
            // Compares the same channel in the first and last frames. The loop's test on n keeps
            // the index from wrapping below zero.
            double jump = std::abs(s[c] - s[n - channels + c]) / 32768.0;
            if (jump > 0.15) fault(path, "loop point jumps by " + std::to_string(jump));
        }
    } else {
        if (seconds < 0.03 || seconds > 6) fault(path, "effect is " + std::to_string(seconds) + " s long");
        // Ends quietly: the last 5 ms stay below a tenth of the peak.
        size_t tail = static_cast<size_t>(0.005 * rate) * channels;
        // 5 ms is 220 whole frames, or 440 samples; a shorter sound is examined from its start.
        // With a peak of 0.8 the limit is 0.09, and the added 0.01 leaves quiet sounds some room.
        for (size_t i = n > tail ? n - tail : 0; i < n; ++i)
            if (std::abs(s[i]) / 32768.0 > 0.1 * peak + 0.01) {
                fault(path, "does not fade out at its end");
                // One fault per file is enough; otherwise each loud sample would add its own line.
                break;
            }
    }
    Mix_FreeChunk(chunk);
    if (music) {
        Mix_Music* m = Mix_LoadMUS(full.c_str());
        if (!m)
            fault(path, std::string("SDL_mixer cannot load it as music: ") + Mix_GetError());
        else
            Mix_FreeMusic(m);
    }
}

void checkFont(const std::string& path, const std::string& full) {
    TTF_Font* f = TTF_OpenFont(full.c_str(), 32);
    if (!f) {
        fault(path, std::string("SDL_ttf cannot open it: ") + TTF_GetError());
        return;
    }
    for (const std::string& text : fontSampleTexts()) {
        // Decode UTF-8 and ask for each glyph.
        for (size_t i = 0; i < text.size();) {
            // The lead byte gives the length, tested from the largest down because each lower
            // limit also admits the longer forms. For "ç", bytes C3 A7, it yields 3 and length 2;
            // the next byte makes (3 << 6) | 0x27 = 0xE7.
            unsigned char c = static_cast<unsigned char>(text[i]);
            uint32_t cp = c;
            int len = 1;
            if (c >= 0xF0) {
                cp = c & 0x07;
                len = 4;
            } else if (c >= 0xE0) {
                cp = c & 0x0F;
                len = 3;
            } else if (c >= 0xC0) {
                cp = c & 0x1F;
                len = 2;
            }
            // The second condition stops at the end of the text if its last sequence is cut short.
            for (int k = 1; k < len && i + k < text.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            i += len;
            // A space draws nothing, so a font need not supply a glyph for it. The 32-bit call
            // also takes code points above U+FFFF.
            if (cp != ' ' && !TTF_GlyphIsProvided32(f, cp))
                fault(path, "no glyph U+" + std::to_string(cp) + " for \"" + text + "\"");
        }
        SDL_Surface* r = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!r)
            fault(path, "cannot render \"" + text + "\"");
        else
            SDL_FreeSurface(r);
    }
    TTF_CloseFont(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetcheck ASSET_DIR\n");
        // Wrong usage exits with 2, apart from the 1 used for faults and failed audio setup.
        return 2;
    }
    const std::string root = argv[1];
    // Nothing is played, but SDL_mixer needs an open device to decode for, so SDL's dummy driver
    // is enough.
    if (SDL_Init(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "assetcheck: SDL cannot start audio (try SDL_AUDIODRIVER=dummy): %s\n",
                     SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // No changes allowed: decoded chunks are then 16-bit stereo at 44.1 kHz.
    if (Mix_OpenAudioDevice(DEVICE_RATE, AUDIO_S16SYS, DEVICE_CHANNELS, 1024, nullptr, 0) != 0) {
        std::fprintf(stderr, "assetcheck: cannot open audio: %s\n", Mix_GetError());
        return 1;
    }
    TTF_Init();

    std::map<std::string, std::vector<std::string>> sets;  // numbered picture family -> pixel digests
    std::map<std::string, int> letterHeights;
    for (const AssetEntry& e : catalogue()) {
        const std::string full = root + "/" + e.path;
        // Opened just to tell a missing file from one that exists but cannot be decoded.
        SDL_RWops* file = SDL_RWFromFile(full.c_str(), "rb");
        if (!file) {
            fault(e.path, "missing");
            continue;
        }
        SDL_RWclose(file);
        switch (e.kind) {
            case AssetKind::PICTURE: {
                Picture pic;
                if (!loadPicture(full, pic)) {
                    fault(e.path, std::string("SDL_image cannot load it: ") + IMG_GetError());
                    break;
                }
                if (pic.w < 8 || pic.h < 8)
                    fault(e.path, "picture is too small");
                else
                    checkPicture(e.path, pic);
                // The part before the last underscore names the family: coats/coat_3.png belongs
                // to coats/coat.
                size_t us = e.path.rfind('_');
                if (contains(e.path, "coats/") || contains(e.path, "borders/") ||
                    contains(e.path, "goal_keepers/gk_") ||
                    (contains(e.path, "backgrounds/bg_") && !contains(e.path, "border"))) {
                    std::string family = e.path.substr(0, us);
                    // Holds the complete pixel bytes, not a hash, so a match means identical
                    // content.
                    std::string digest(pic.rgba.begin(), pic.rgba.end());
                    for (const std::string& other : sets[family])
                        if (other == digest) fault(e.path, "same picture as another of " + family + "_N");
                    // Added after the comparison, so a picture is never matched against itself.
                    sets[family].push_back(std::move(digest));
                }
                if (startsWith(e.path, "sprites/messages/gol_") && !contains(e.path, "full"))
                    letterHeights[e.path] = pic.h;
                break;
            }
            case AssetKind::EFFECT:
                checkSound(e.path, full, false);
                break;
            case AssetKind::MUSIC:
                checkSound(e.path, full, true);
                break;
            case AssetKind::FONT:
                checkFont(e.path, full);
                break;
        }
    }
    // The map is sorted by path and its first entry sets the reference height. If that one is the
    // odd letter out, the others are reported instead. With no letters the body never runs, so
    // begin() is not dereferenced.
    for (const auto& [path, height] : letterHeights)
        if (height != letterHeights.begin()->second)
            fault(path, "letter height differs from the other letters");

    TTF_Quit();
    Mix_CloseAudio();
    Mix_Quit();
    IMG_Quit();
    SDL_Quit();
    for (const std::string& f : faults) std::fprintf(stderr, "assetcheck: %s\n", f.c_str());
    if (!faults.empty()) return 1;
    std::printf("assetcheck: %zu assets in %s load and look right\n", catalogue().size(), root.c_str());
    return 0;
}

/*
 * Turns float samples into finished MP3 or Ogg Vorbis files. Both writers follow the same path:
 * configure the encoder, open the file, feed the samples in chunks, drain the encoder's held-back
 * data, then flush the file. Any failing write throws, and scope guards release the encoder and
 * the file on the way out. The encoder is configured before the file is opened, so a rejected
 * setting leaves an existing file untouched.
 */
#include "AudioEncoder.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "Canvas.h"

namespace assetgen {
namespace {

struct FileCloser {
    void operator()(FILE* f) const {
        // Ignores the result of fclose, so the writers call fflush themselves first to notice a
        // failed final write.
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

File openForWriting(const std::string& path) {
    makeParentDirs(path);
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) throw std::runtime_error("cannot open " + path + " for writing");
    return f;
}

void writeAll(FILE* f, const void* data, size_t n, const std::string& path) {
    // The encoder may return 0 bytes while it is still buffering; that counts as success.
    if (n && std::fwrite(data, 1, n, f) != n) throw std::runtime_error("cannot write " + path);
}

}  // namespace

void writeMp3(const std::string& path, const std::vector<float>& mono) {
    lame_global_flags* lame = lame_init();
    if (!lame) throw std::runtime_error("cannot start the MP3 encoder");
    // The guard takes over before any setting is made, so each throw below still closes the
    // encoder.
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> guard(lame, lame_close);
    lame_set_in_samplerate(lame, SAMPLE_RATE);
    lame_set_out_samplerate(lame, SAMPLE_RATE);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 128);
    lame_set_quality(lame, 2);
    lame_set_bWriteVbrTag(lame, 0);  // SDL_mixer would play a tag frame as extra silence before the sound
    if (lame_init_params(lame) < 0) throw std::runtime_error("cannot set up the MP3 encoder for " + path);
    File f = openForWriting(path);
    const int chunk = 8192;
    // LAME's worst-case output size for n samples is 1.25 * n + 7200 bytes; for 8192 samples that
    // gives 17440. The 7200 part also covers the final flush.
    std::vector<unsigned char> out(static_cast<size_t>(1.25 * chunk + 7200));
    for (size_t i = 0; i < mono.size(); i += chunk) {
        int n = static_cast<int>(std::min<size_t>(chunk, mono.size() - i));
        // The input is declared as one channel, so the same pointer serves as left and right. The
        // float entry point expects samples in -1..1.
        int bytes = lame_encode_buffer_ieee_float(lame, &mono[i], &mono[i], n, out.data(),
                                                  static_cast<int>(out.size()));
        if (bytes < 0) throw std::runtime_error("MP3 encoding failed for " + path);
        writeAll(f.get(), out.data(), static_cast<size_t>(bytes), path);
    }
    // LAME holds back samples until a frame is full; without this call the end of the sound would
    // be missing.
    int bytes = lame_encode_flush(lame, out.data(), static_cast<int>(out.size()));
    if (bytes < 0) throw std::runtime_error("MP3 encoding failed for " + path);
    writeAll(f.get(), out.data(), static_cast<size_t>(bytes), path);
    if (std::fflush(f.get()) != 0) throw std::runtime_error("cannot write " + path);
}

void writeOgg(const std::string& path, const std::vector<float>& interleaved, float quality) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, SAMPLE_RATE, quality) != 0) {
        // Only vi exists at this point and Cleanup is not yet set up, so it is cleared by hand.
        vorbis_info_clear(&vi);
        throw std::runtime_error("cannot set up the Vorbis encoder for " + path);
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", "Flick - match music");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x464C4B31);  // fixed serial number: the same input gives the same file
    // Releases the encoder state in reverse order of creation, because the block and the analysis
    // state refer to the vorbis_info. It also runs when opening or writing the file throws.
    struct Cleanup {
        ogg_stream_state* os;
        vorbis_block* vb;
        vorbis_dsp_state* vd;
        vorbis_comment* vc;
        vorbis_info* vi;
        ~Cleanup() {
            ogg_stream_clear(os);
            vorbis_block_clear(vb);
            vorbis_dsp_clear(vd);
            vorbis_comment_clear(vc);
            vorbis_info_clear(vi);
        }
    } cleanup{&os, &vb, &vd, &vc, &vi};

    File f = openForWriting(path);
    ogg_page og;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&vd, &vc, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &headerComment);
    ogg_stream_packetin(&os, &headerCode);
    // Flushing forces the three headers onto pages of their own, since Vorbis requires audio data
    // to begin on a fresh page.
    while (ogg_stream_flush(&os, &og) != 0) {
        writeAll(f.get(), og.header, og.header_len, path);
        writeAll(f.get(), og.body, og.body_len, path);
    }
    // A frame is one left/right pair; an odd last value is dropped.
    const size_t frames = interleaved.size() / 2;
    const size_t chunk = 4096;
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        // With 10000 frames the rounds take 4096, 4096, 1808 and then 0; the empty round ends the
        // stream.
        size_t n = std::min(chunk, frames - pos);
        if (n == 0) {
            // Writing 0 samples tells libvorbis the input is over, so it releases the remaining
            // blocks and marks the last packet.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                buffer[0][i] = interleaved[(pos + i) * 2];
                buffer[1][i] = interleaved[(pos + i) * 2 + 1];
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            pos += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                // pageout hands over a page once enough packets have gathered, or when the last
                // packet is in.
                while (!eos && ogg_stream_pageout(&os, &og) != 0) {
                    writeAll(f.get(), og.header, og.header_len, path);
                    writeAll(f.get(), og.body, og.body_len, path);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            // Everything written: flush what is left.
            while (ogg_stream_flush(&os, &og) != 0) {
                writeAll(f.get(), og.header, og.header_len, path);
                writeAll(f.get(), og.body, og.body_len, path);
                if (ogg_page_eos(&og)) eos = true;
            }
            // Ends the loop even if no page carried the end mark; otherwise n would stay 0 and the
            // loop would repeat.
            eos = true;
        }
    }
    if (std::fflush(f.get()) != 0) throw std::runtime_error("cannot write " + path);
}

}  // namespace assetgen

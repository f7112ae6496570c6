// The sound writer. The ADPCM encoder runs the decoder's own arithmetic alongside, so that
// every code it picks is judged by what the player will rebuild from it; per block and channel
// it keeps the predictor and starting step that rebuild the block best.
#include "tools/sound/ZqSdWriter.h"

#include "zq/file/ZqByteReader.h"
#include "zq/file/ZqByteWriter.h"
#include "zq/sd/ZqSdSoundFormat.h"

#if ZQSDW_WMA
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace zqsdw {

namespace {

// Scales the step after each code, in 256ths, indexed by the code's 4-bit pattern (0..7 for codes
// 0..7, 8..15 for -8..-1). Small codes shrink the step and large ones grow it: from a step of 100,
// nibble 0 leaves 89 and nibble 8 leaves 300.
constexpr int32_t ADAPTATION[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                    768, 614, 512, 409, 307, 230, 230, 230};
// Starting steps tried with every predictor for each block and channel; the one whose rebuild errs
// least is kept and stored in the block header.
constexpr int32_t START_DELTAS[] = {16, 48, 160, 512, 1600};

// One channel's coding of one block. The predictor index and starting step go into the block
// header, nibbles holds one code per frame from frame 2 on, and error is the summed square of
// rebuilt minus input over those frames.
struct ChannelCode {
    uint8_t predictor = 0;
    int16_t delta = 16;
    std::vector<uint8_t> nibbles;
    double error = 0.0;
};

// Encodes frames 2.. of one channel of a block (stride `ch`).
ChannelCode encodeChannel(const int16_t* const x, const uint32_t ch, const uint32_t frames,
                          const uint8_t predictor, const int32_t startDelta) {
    ChannelCode out;
    out.predictor = predictor;
    out.delta = static_cast<int16_t>(startDelta);
    const int32_t c1 = zqsd::ADPCM_COEFS[predictor][0];
    const int32_t c2 = zqsd::ADPCM_COEFS[predictor][1];
    // s2 and s1 start from frames 0 and 1 exactly as the header stores them, so the rebuild begins
    // from the same two values.
    int32_t s2 = x[0];
    int32_t s1 = x[ch];
    int32_t delta = startDelta;
    out.nibbles.reserve(frames);
    for (uint32_t i = 2; i < frames; ++i) {
        const int32_t target = x[static_cast<size_t>(i) * ch];
        // Integer division truncates toward zero; with s1=1000, s2=900 and weights of 256 and 0,
        // pred is 1000.
        const int32_t pred = (s1 * c1 + s2 * c2) / 256;
        const double q = static_cast<double>(target - pred) / delta;
        // Rounds the difference to the nearest whole step and holds it to the 4-bit signed range:
        // target 1100, pred 1000 and step 16 give q = 6.25 and code 6.
        const int32_t code = std::clamp(static_cast<int32_t>(std::lround(q)), -8, 7);
        // The rebuilt sample is clamped to 16 bits. It, not the target, becomes s1, so later
        // predictions start from what will be rebuilt and each code's error is counted against
        // that. Code 6 above rebuilds 1096, an error of 4, which adds 16 to the squared sum.
        const int32_t value = std::clamp(pred + code * delta, -32768, 32767);
        const uint32_t nibble = static_cast<uint32_t>(code) & 0x0F;
        out.error += static_cast<double>(value - target) * (value - target);
        s2 = s1;
        s1 = value;
        // Takes the next step from the code's nibble, never below 16: a step of 16 with nibble 6
        // becomes 512*16/256 = 32.
        delta = std::max(16, ADAPTATION[nibble] * delta / 256);
        out.nibbles.push_back(static_cast<uint8_t>(nibble));
    }
    return out;
}

// Eight-bit output keeps the top byte and moves it to unsigned: -32768 becomes 0, 0 becomes 128
// and 32767 becomes 255.
void putPcm(ZqByteWriter& w, const Pcm& pcm, const bool eightBit) {
    for (const int16_t s : pcm.samples) {
        if (eightBit) {
            w.u8(static_cast<uint8_t>((s >> 8) + 128));
        } else {
            w.i16(s);
        }
    }
}

// The file header's fields, in the order putHeader writes them. writeSound fills the loop and
// total fields in frames for PCM, in blocks for ADPCM and in packets for xWMA.
struct Header {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint32_t avgBytes = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
    uint32_t loopCount = 0;
    uint32_t loopStart = 0;
    uint32_t loopLength = 0;
    uint32_t total = 0;
};

void putHeader(ZqByteWriter& w, const Header& h) {
    w.bytes(zqsd::MAGIC, 4);
    w.u16(h.tag);
    w.u16(h.channels);
    w.u32(h.rate);
    w.u32(h.avgBytes);
    w.u16(h.blockAlign);
    w.u16(h.bits);
    w.u32(h.loopCount);
    w.u32(h.loopStart);
    w.u32(h.loopLength);
    w.u32(h.total);
}

#if ZQSDW_WMA
// The table from what the decoder really gives for each packet: a packet's bits may finish a
// frame that the packet before began, so packets give 0, 1 or 2 frames. A player that cuts a
// stream into buffers at packet boundaries then decodes exactly the counts the table holds.
// The counts stop at the input's end so that the padding is cut. False when it cannot decode.
bool recountWma(const std::vector<uint8_t>& packets, const uint16_t blockAlign,
                const uint32_t sampleRate, const uint16_t channels, const int64_t bitRate,
                const uint32_t frames, std::vector<uint32_t>& table) {
    // Runs a WMA version 2 decoder over the packets one at a time and collects every frame each
    // packet yields. After packet i it stores the bytes of 16-bit samples decoded so far, capped
    // at the input's frames: with 1000 frames, 2 channels and 2048 decoded, the entry is 1000*2*2
    // = 4000. table must already hold one entry per packet, which drain in encodeWma gives it.
    const AVCodec* const codec = avcodec_find_decoder(AV_CODEC_ID_WMAV2);
    if (codec == nullptr) {
        return false;
    }
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool ok = ctx != nullptr && packet != nullptr && frame != nullptr;
    if (ok) {
        // The decoder's private data as the audio platform gives it.
        static constexpr uint8_t EXTRA[6] = {0, 0, 0, 0, 1, 0};
        ctx->sample_rate = static_cast<int>(sampleRate);
        av_channel_layout_default(&ctx->ch_layout, channels);
        ctx->bit_rate = bitRate;
        ctx->block_align = blockAlign;
        // The extradata is allocated with libavcodec's zeroed padding after it, and
        // avcodec_free_context frees it with the context.
        ctx->extradata =
            static_cast<uint8_t*>(av_mallocz(sizeof EXTRA + AV_INPUT_BUFFER_PADDING_SIZE));
        ok = ctx->extradata != nullptr;
        if (ok) {
            std::memcpy(ctx->extradata, EXTRA, sizeof EXTRA);
            ctx->extradata_size = sizeof EXTRA;
            ok = avcodec_open2(ctx, codec, nullptr) == 0;
        }
    }
    uint64_t decoded = 0;
    const size_t count = packets.size() / blockAlign;
    for (size_t i = 0; ok && i < count; ++i) {
        ok = av_new_packet(packet, blockAlign) == 0;
        if (!ok) {
            break;
        }
        std::memcpy(packet->data, packets.data() + i * blockAlign, blockAlign);
        const int sent = avcodec_send_packet(ctx, packet);
        av_packet_unref(packet);
        // EAGAIN from send is let through; the frames already waiting are received below either
        // way.
        ok = sent >= 0 || sent == AVERROR(EAGAIN);
        while (ok && avcodec_receive_frame(ctx, frame) == 0) {
            decoded += static_cast<uint64_t>(frame->nb_samples);
            av_frame_unref(frame);
        }
        table[i] = static_cast<uint32_t>(std::min<uint64_t>(decoded, frames) * channels * 2);
    }
    // Reached on success and on failure alike; these free functions accept null pointers, so a
    // failed allocation above needs no separate path.
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    return ok;
}

// libavcodec's WMA version 2 encoder, asked for a bit rate that gives the packet size wanted.
bool encodeWma(const Pcm& pcm, const uint16_t blockAlign, std::vector<uint8_t>& packets,
               std::vector<uint32_t>& table, uint32_t& avgBytes, std::string& error) {
    const AVCodec* const codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    if (codec == nullptr) {
        error = "this libavcodec has no WMA version 2 encoder";
        return false;
    }
    AVCodecContext* ctx = nullptr;
    int frameSize = 0;
    // The packet size follows from the bit rate; try rates around the one that should give it.
    for (int attempt = 0; attempt < 8 && ctx == nullptr; ++attempt) {
        ctx = avcodec_alloc_context3(codec);
        ctx->sample_rate = static_cast<int>(pcm.sampleRate);
        av_channel_layout_default(&ctx->ch_layout, pcm.channels);
        ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
        const int frameLen = pcm.sampleRate <= 16000 ? 512 : pcm.sampleRate <= 22050 ? 1024 : 2048;
        ctx->bit_rate = static_cast<int64_t>(
            std::ceil(static_cast<double>(blockAlign) * pcm.sampleRate * 8.0 / frameLen) + attempt);
        if (avcodec_open2(ctx, codec, nullptr) != 0 || ctx->block_align != blockAlign) {
            avcodec_free_context(&ctx);
            ctx = nullptr;
        }
    }
    if (ctx == nullptr) {
        error = "the encoder gives no packets of that size at this sample rate";
        return false;
    }
    // The real frame length is read from the opened encoder; frameLen above only served the
    // estimate.
    frameSize = ctx->frame_size;
    // The header's bytes per second: 160035 bits per second gives 20004.
    avgBytes = static_cast<uint32_t>(ctx->bit_rate / 8);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = frame != nullptr && packet != nullptr;
    const uint32_t frames = pcm.frames();
    const uint32_t ch = pcm.channels;
    // Takes every packet the encoder has ready; a packet of any size other than blockAlign fails
    // the whole encode. Its table entry is a first count (packet index times frame size, capped at
    // the input), which recountWma later replaces.
    auto drain = [&]() {
        while (ok) {
            const int r = avcodec_receive_packet(ctx, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) {
                break;
            }
            if (r < 0 || packet->size != blockAlign) {
                ok = false;
                break;
            }
            packets.insert(packets.end(), packet->data, packet->data + packet->size);
            // The decoder gives nothing for the first packet and one frame for each later one;
            // the last packets' counts stop at the input's end so that the padding is cut.
            const uint64_t decoded = static_cast<uint64_t>(table.size()) * frameSize;
            table.push_back(static_cast<uint32_t>(std::min<uint64_t>(decoded, frames) * ch * 2));
            av_packet_unref(packet);
        }
    };
    // One frame of silence goes first: it fills the frame the decoder swallows, and the
    // decoded sound then starts with the input's first sample. One more goes last, so that
    // the overlap of the input's last frame is coded too.
    const uint64_t end = static_cast<uint64_t>(frames) + frameSize;
    // With 5000 frames and a frame size of 2048, end is 7048 and padded is 9096, so five frames
    // (10240 samples) are sent: positions 2048 to 7047 carry input frames 0 to 4999, and
    // everything else is zero.
    const uint64_t padded = end + frameSize;
    for (uint64_t at = 0; ok && at < padded; at += static_cast<uint32_t>(frameSize)) {
        frame->nb_samples = frameSize;
        frame->format = AV_SAMPLE_FMT_FLTP;
        av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
        frame->sample_rate = ctx->sample_rate;
        if (av_frame_get_buffer(frame, 0) < 0) {
            ok = false;
            break;
        }
        for (uint32_t c = 0; c < ch; ++c) {
            // The encoder takes planar floats, one plane per channel; 16-bit samples are scaled so
            // that -32768 becomes -1.0.
            float* const dst = reinterpret_cast<float*>(frame->extended_data[c]);
            for (int i = 0; i < frameSize; ++i) {
                const uint64_t f = at + i;
                dst[i] = f >= static_cast<uint64_t>(frameSize) && f < end
                             ? pcm.samples[(f - frameSize) * ch + c] / 32768.0f
                             : 0.0f;
            }
        }
        ok = avcodec_send_frame(ctx, frame) == 0;
        av_frame_unref(frame);
        drain();
    }
    if (ok) {
        // A null frame asks the encoder to flush; drain then takes the packets it still holds.
        avcodec_send_frame(ctx, nullptr);
        drain();
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    // Read before the context is freed, so the decoder in recountWma is told the same rate.
    const int64_t bitRate = ctx->bit_rate;
    avcodec_free_context(&ctx);
    if (ok && !table.empty()) {
        ok = recountWma(packets, blockAlign, pcm.sampleRate, pcm.channels, bitRate, frames, table);
    }
    if (!ok || table.empty()) {
        error = "the WMA encoder failed";
        return false;
    }
    return true;
}

#endif

} // namespace

// Frames are seconds times rate, rounded: 0.5 s at 22050 Hz gives 11025. Channel 0 carries the
// tone at the given amplitude and every other channel at half of it; values are held to [-1, 1]
// before scaling by 32767, so an amplitude of 1.0 peaks at 32767.
Pcm makeTone(const double frequency, const double seconds, const uint32_t sampleRate,
             const uint16_t channels, const double amplitude) {
    Pcm pcm;
    pcm.sampleRate = sampleRate;
    pcm.channels = channels;
    const uint32_t frames = static_cast<uint32_t>(std::lround(seconds * sampleRate));
    pcm.samples.resize(static_cast<size_t>(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i) {
        const double s = amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / sampleRate);
        for (uint32_t c = 0; c < channels; ++c) {
            const double v = c == 0 ? s : s * 0.5;
            pcm.samples[static_cast<size_t>(i) * channels + c] =
                static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
        }
    }
    return pcm;
}

namespace {

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;
// KSDATAFORMAT_SUBTYPE_PCM as it lies in the file.
constexpr uint8_t SUBTYPE_PCM[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                     0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The size of an extensible fmt chunk: the plain 16 bytes, the extension's size, valid bits,
// channel mask and the 16-byte sub-format.
constexpr uint32_t EXTENSIBLE_FORMAT_SIZE = 40;
// The size a streaming writer leaves in the RIFF and data chunk headers.
constexpr uint32_t UNKNOWN_CHUNK_SIZE = 0xFFFFFFFF;

// size is kept so that refusal can tell a too-short extensible chunk from one with a foreign
// sub-format.
struct WavFormat {
    uint32_t size = 0; // of the fmt chunk
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
    // An extensible format whose sub-format is PCM.
    bool extensiblePcm = false;
};

// The fmt chunk's fields; an extensible format names its sub-format after 24 more bytes.
WavFormat readFormat(const ZqByteReader& r, const uint64_t body, const uint32_t size) {
    // Offsets inside the fmt body: tag at 0, channels at 2, rate at 4, block align at 12 and bits
    // at 14; the bytes per second at 8 are not read. The sub-format is only looked for in a chunk
    // of at least 40 bytes, which readWav has already checked lies inside the file.
    WavFormat f;
    f.size = size;
    r.u16(body, f.tag);
    r.u16(body + 2, f.channels);
    r.u32(body + 4, f.rate);
    r.u16(body + 12, f.blockAlign);
    r.u16(body + 14, f.bits);
    const uint8_t* const subtype =
        size >= EXTENSIBLE_FORMAT_SIZE ? r.bytes(body + 24, 16) : nullptr;
    f.extensiblePcm = f.tag == WAVE_FORMAT_EXTENSIBLE && subtype != nullptr &&
                      std::memcmp(subtype, SUBTYPE_PCM, sizeof SUBTYPE_PCM) == 0;
    return f;
}

// Empty when the samples can be taken, else why not.
std::string refusal(const WavFormat& f) {
    // The checks run in this order so that each message names the first thing that is wrong; an
    // extensible chunk too short to hold a sub-format gets its own message before the PCM test.
    if (f.tag == WAVE_FORMAT_EXTENSIBLE && f.size < EXTENSIBLE_FORMAT_SIZE) {
        return "an extensible format chunk of " + std::to_string(f.size) +
               " bytes is too short to name a sub-format (it needs " +
               std::to_string(EXTENSIBLE_FORMAT_SIZE) + ")";
    }
    if (f.tag == WAVE_FORMAT_EXTENSIBLE && !f.extensiblePcm) {
        return "only PCM WAV files are taken (an extensible format whose sub-format is not PCM)";
    }
    if (f.tag != WAVE_FORMAT_PCM && !f.extensiblePcm) {
        return "only PCM WAV files are taken (format tag " + std::to_string(f.tag) + ")";
    }
    if (f.bits != 8 && f.bits != 16) {
        return "only 8- or 16-bit samples are taken (" + std::to_string(f.bits) + " bits)";
    }
    if (f.channels < 1 || f.channels > 2) {
        return "only 1 or 2 channels are taken (" + std::to_string(f.channels) + ")";
    }
    // A frame is one sample of each channel: any other block align does not say where the
    // samples lie.
    if (const uint32_t frame = f.channels * (f.bits / 8u); f.blockAlign != frame) {
        // For 16-bit stereo a frame is 4 bytes, so a file that states a block align of 6 ends
        // here.
        return "the block align of " + std::to_string(f.blockAlign) + " bytes does not fit " +
               std::to_string(f.channels) + " channel(s) of " + std::to_string(f.bits) + " bits (" +
               std::to_string(frame) + " bytes a frame)";
    }
    return {};
}

} // namespace

// Walks the chunks from offset 12; each is an 8-byte id and size, then a body padded to an even
// length. The last fmt chunk of at least 16 bytes seen before the first data chunk decides how
// that data is read, and nothing after the first data chunk is looked at.
bool readWav(const std::vector<uint8_t>& bytes, Pcm& out, std::string& error) {
    const ZqByteReader r(bytes.data(), bytes.size());
    const uint8_t* const riff = r.bytes(0, 12);
    if (riff != nullptr && std::memcmp(riff, "RF64", 4) == 0) {
        error = "an RF64 file (the 64-bit form of WAV) is not taken: write a plain WAV file";
        return false;
    }
    if (riff == nullptr || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        error = "not a WAV file";
        return false;
    }
    WavFormat format;
    bool haveFormat = false;
    uint64_t at = 12;
    while (r.fits(at, 8)) {
        const uint8_t* const id = r.bytes(at, 4);
        uint32_t stored = 0;
        r.u32(at + 4, stored);
        uint64_t size = stored;
        const uint64_t body = at + 8;
        // A writer to a pipe cannot go back to fill in the size: it leaves the largest one,
        // and the samples run to the end of the file.
        if (stored == UNKNOWN_CHUNK_SIZE && std::memcmp(id, "data", 4) == 0) {
            size = r.size() - body;
        }
        if (!r.fits(body, size)) {
            error = "a chunk runs past the end of the file";
            return false;
        }
        // A fmt chunk shorter than 16 bytes is skipped like an unknown one, so a file with only
        // such a chunk ends at 'no fmt chunk before the data'.
        if (std::memcmp(id, "fmt ", 4) == 0 && size >= 16) {
            format = readFormat(r, body, size);
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (!haveFormat) {
                error = "no fmt chunk before the data";
                return false;
            }
            if (error = refusal(format); !error.empty()) {
                return false;
            }
            const uint16_t bits = format.bits;
            const uint16_t channels = format.channels;
            out.sampleRate = format.rate;
            out.channels = channels;
            const uint32_t width = bits / 8;
            // A stray last byte or a cut-short frame is dropped: 10 bytes of 16-bit stereo give 5
            // samples, of which 4 (two frames) are kept.
            const uint64_t n = size / width;
            out.samples.resize(n - n % channels);
            for (uint64_t i = 0; i < out.samples.size(); ++i) {
                if (bits == 8) {
                    uint8_t b = 0;
                    r.u8(body + i, b);
                    // Eight-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0
                    // and 255 becomes 32512.
                    out.samples[i] = static_cast<int16_t>((b - 128) * 256);
                } else {
                    r.i16(body + 2 * i, out.samples[i]);
                }
            }
            return true;
        }
        // Odd sizes are followed by one pad byte: a 15-byte chunk at offset 12 has its body at 20,
        // and the next chunk starts at 36.
        at = body + size + (size & 1);
    }
    error = "no data chunk";
    return false;
}

// Each channel's header takes 7 bytes (predictor, step and two raw samples, those two counted by
// the + 2), and every other byte holds two codes. 512 bytes mono give (512-7)*2/1+2 = 1012 frames,
// and 1024 bytes stereo give (1024-14)*2/2+2 = 1012 as well.
uint32_t adpcmSamplesPerBlock(const uint16_t blockAlign, const uint16_t channels) {
    return (blockAlign - 7u * channels) * 2u / channels + 2u;
}

std::vector<uint8_t> encodeAdpcm(const Pcm& pcm, const uint16_t blockAlign) {
    const uint32_t ch = pcm.channels;
    const uint32_t spb = adpcmSamplesPerBlock(blockAlign, pcm.channels);
    const uint32_t frames = pcm.frames();
    // Blocks cover the frames rounding up, with at least one: 1500 frames at 1012 per block make 2
    // blocks, the second holding 488 input frames and 524 zero frames.
    const uint32_t blocks = std::max<uint32_t>(1, (frames + spb - 1) / spb);
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(blocks) * blockAlign);
    std::vector<int16_t> block(static_cast<size_t>(spb) * ch);
    for (uint32_t b = 0; b < blocks; ++b) {
        std::fill(block.begin(), block.end(), int16_t{0});
        const uint64_t first = static_cast<uint64_t>(b) * spb;
        for (uint64_t i = 0; i < spb && first + i < frames; ++i) {
            for (uint32_t c = 0; c < ch; ++c) {
                block[i * ch + c] = pcm.samples[(first + i) * ch + c];
            }
        }
        // Has room for two channels, the most writeSound lets through. Every predictor is tried
        // with every starting step, and a later candidate replaces the kept one only when strictly
        // better, so on a tie the lowest predictor and step win.
        ChannelCode best[2];
        for (uint32_t c = 0; c < ch; ++c) {
            bool first = true;
            for (uint8_t p = 0; p < zqsd::ADPCM_NR_COEFS; ++p) {
                for (const int32_t d : START_DELTAS) {
                    ChannelCode code = encodeChannel(block.data() + c, ch, spb, p, d);
                    if (first || code.error < best[c].error) {
                        best[c] = std::move(code);
                        first = false;
                    }
                }
            }
        }
        // The block is written in place: its size is fixed and the codes always fit it.
        std::vector<uint8_t> bytes(blockAlign, 0);
        size_t at = 0;
        // Writes that would pass the block's end are dropped while the position still advances, so
        // the block keeps its fixed size.
        const auto putU8 = [&](const uint8_t v) {
            if (at < bytes.size()) {
                bytes[at] = v;
            }
            ++at;
        };
        const auto putI16 = [&](const int16_t v) {
            if (at + 2 <= bytes.size()) {
                ZqByteWriter::store(bytes.data() + at, v);
            }
            at += 2;
        };
        for (uint32_t c = 0; c < ch; ++c) {
            putU8(best[c].predictor);
        }
        for (uint32_t c = 0; c < ch; ++c) {
            putI16(best[c].delta);
        }
        for (uint32_t c = 0; c < ch; ++c) {
            putI16(block[ch + c]); // sample 1: the block's second frame
        }
        for (uint32_t c = 0; c < ch; ++c) {
            putI16(block[c]); // sample 2: its first
        }
        // Codes of frames 2.., channels alternating, high nibble first.
        uint8_t pending = 0;
        bool high = true;
        // Codes run frame by frame, with the channels inside each frame. Mono puts frame 2 in the
        // high nibble and frame 3 in the low one; stereo puts channel 0 high and channel 1 low for
        // each frame.
        for (uint32_t i = 0; i + 2 < spb; ++i) {
            for (uint32_t c = 0; c < ch; ++c) {
                const uint8_t n = best[c].nibbles[i];
                if (high) {
                    pending = static_cast<uint8_t>(n << 4);
                } else {
                    putU8(static_cast<uint8_t>(pending | n));
                }
                high = !high;
            }
        }
        // An odd count of codes leaves half a byte, which is written with a zero low nibble.
        if (!high) {
            putU8(pending);
        }
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

bool writeSound(const Pcm& pcm, const Options& options, std::vector<uint8_t>& out,
                std::string& error) {
    const uint32_t frames = pcm.frames();
    // Checked in this order: channels, rate, empty input, then the loop, whose end is summed in 64
    // bits so that a large start plus length cannot wrap past the check.
    if (pcm.channels < 1 || pcm.channels > 2) {
        error = "the input needs 1 or 2 channels (it has " + std::to_string(pcm.channels) + ")";
        return false;
    }
    if (pcm.sampleRate < zqsd::MIN_RATE || pcm.sampleRate > zqsd::MAX_RATE) {
        error = "the sample rate of " + std::to_string(pcm.sampleRate) + " Hz is outside " +
                std::to_string(zqsd::MIN_RATE) + " to " + std::to_string(zqsd::MAX_RATE) + " Hz";
        return false;
    }
    if (frames == 0) {
        error = "the input has no samples (an empty data chunk)";
        return false;
    }
    if (options.loopCount > zqsd::MAX_LOOP_COUNT || options.loopStart >= frames ||
        static_cast<uint64_t>(options.loopStart) + options.loopLength > frames) {
        error = "the loop region does not lie inside the sound";
        return false;
    }
    // A loop length of 0 runs to the end: 1000 frames with the loop starting at 200 give 800.
    const uint32_t loopLength =
        options.loopLength != 0 ? options.loopLength : frames - options.loopStart;
    Header h;
    h.channels = pcm.channels;
    h.rate = pcm.sampleRate;
    h.loopCount = options.loopCount;
    ZqByteWriter w;
    switch (options.encoding) {
    case Encoding::PCM8:
    case Encoding::PCM16: {
        const bool eight = options.encoding == Encoding::PCM8;
        h.tag = zqsd::FORMAT_PCM;
        h.bits = eight ? 8 : 16;
        // A frame is one sample of each channel: 16-bit stereo gives 4 bytes a frame and, at 44100
        // Hz, 176400 bytes a second.
        h.blockAlign = static_cast<uint16_t>(pcm.channels * h.bits / 8);
        h.avgBytes = pcm.sampleRate * h.blockAlign;
        h.loopStart = options.loopStart;
        h.loopLength = loopLength;
        h.total = frames;
        putHeader(w, h);
        putPcm(w, pcm, eight);
        break;
    }
    case Encoding::ADPCM: {
        // The default is 512 bytes a channel, which gives 1012 frames a block for mono and stereo
        // alike.
        const uint16_t ba = options.blockAlign != 0 ? options.blockAlign
                                                    : static_cast<uint16_t>(512 * pcm.channels);
        if (ba < zqsd::ADPCM_MIN_BLOCK_ALIGN || ba > zqsd::ADPCM_MAX_BLOCK_ALIGN ||
            (ba * 8u) % (4u * pcm.channels) != 0) {
            error = "ADPCM blocks are 22 to 4096 bytes";
            return false;
        }
        const uint32_t spb = adpcmSamplesPerBlock(ba, pcm.channels);
        // Players refuse files of fewer than 22 blocks per channel: pad with silence.
        Pcm padded = pcm;
        // The fewest frames allowed is ADPCM_MIN_BLOCK_ALIGN times the channel count blocks of spb
        // frames. Shorter input gets zero samples added at its end, so the header's total counts
        // the padded blocks.
        const uint32_t minFrames = zqsd::ADPCM_MIN_BLOCK_ALIGN * pcm.channels * spb;
        if (frames < minFrames) {
            padded.samples.resize(static_cast<size_t>(minFrames) * pcm.channels, 0);
        }
        const std::vector<uint8_t> blocks = encodeAdpcm(padded, ba);
        h.tag = zqsd::FORMAT_ADPCM;
        h.bits = 4;
        h.blockAlign = ba;
        // Bytes per second from blocks per second: 22050 Hz with 512-byte blocks of 1012 frames
        // gives 22050*512/1012 = 11155.
        h.avgBytes = static_cast<uint32_t>(static_cast<uint64_t>(pcm.sampleRate) * ba / spb);
        h.total = static_cast<uint32_t>(blocks.size() / ba);
        // The loop is given in whole blocks, with its start rounded down and its end rounded up,
        // then cut at the last block. With 1012 frames a block, a loop from 1500 for 1000 frames
        // becomes blocks 1 up to 3, a length of 2.
        h.loopStart = options.loopStart / spb;
        const uint32_t loopEnd = (options.loopStart + loopLength + spb - 1) / spb;
        h.loopLength = std::min(loopEnd, h.total) - h.loopStart;
        putHeader(w, h);
        for (const auto& pair : zqsd::ADPCM_COEFS) {
            w.i16(pair[0]);
            w.i16(pair[1]);
        }
        w.bytes(blocks.data(), blocks.size());
        break;
    }
    case Encoding::WMA: {
        // Without a block align the first allowed packet size is used; any size outside the list
        // is refused before encoding.
        const uint16_t ba =
            options.blockAlign != 0 ? options.blockAlign : zqsd::WMA_BLOCK_ALIGNS[0];
        if (std::find(std::begin(zqsd::WMA_BLOCK_ALIGNS), std::end(zqsd::WMA_BLOCK_ALIGNS), ba) ==
            std::end(zqsd::WMA_BLOCK_ALIGNS)) {
            error = "xWMA packets are 929, 1487 or 2230 bytes";
            return false;
        }
#if ZQSDW_WMA
        std::vector<uint8_t> packets;
        std::vector<uint32_t> table;
        if (!encodeWma(pcm, ba, packets, table, h.avgBytes, error)) {
            return false;
        }
        h.tag = zqsd::FORMAT_WMA;
        h.bits = 16;
        h.blockAlign = ba;
        // One table entry per packet: the header is followed by the cumulative decoded byte
        // counts, one 32-bit value each, then by the packets; the loop spans them all.
        h.total = static_cast<uint32_t>(table.size());
        h.loopStart = 0;
        h.loopLength = h.total;
        putHeader(w, h);
        for (const uint32_t v : table) {
            w.u32(v);
        }
        w.bytes(packets.data(), packets.size());
        break;
#else
        error = "this build of the writer has no xWMA encoder";
        return false;
#endif
    }
    }
    // out is only replaced here, so on any error above the caller's buffer is left as it was.
    out = w.take();
    return true;
}

} // namespace zqsdw

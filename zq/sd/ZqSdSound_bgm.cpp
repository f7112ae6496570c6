// ZqSdSound: the background-music thread, its file thread and the *Bgm members.
#include "zq/file/ZqByteReader.h"
#include "zq/sd/ZqSdSoundBgm_internal.h"
#include "zq/sd/ZqSdSoundFormat.h"
#include "zq/sd/ZqSdSound_test.h"
#include "zq/system/ZqSystem.h"

#include <algorithm>
#include <cstring>

// The one music thread behind every public member below. It is null when startBgmBody could not
// start it and after quitBgmBody, and each member checks that first.
std::unique_ptr<ZqSdSound::BgmThread> ZqSdSound::m_pBgmThread;

namespace {

// The longest the music thread waits at a time for a command, a finished read or a voice event.
// Queued commands and fades therefore keep being handled during every wait.
constexpr uint32_t SLICE_MS = 10;
// Handed to audioCreateSourceVoice as the highest frequency ratio the voice is created for.
constexpr float MAX_PITCH = 2.0f;
// The WMA packet table has 4 bytes per packet, so this bound admits at most 16384 packets.
constexpr uint32_t MAX_WMA_TABLE_BYTES = 65536;
constexpr uint32_t MAX_WMA_CHUNKS = 65536;

} // namespace

// ---- file thread -------------------------------------------------------------------------

void ZqSdSound::BgmThread::FileThread::request(ZqFile::Io* const io, uint8_t* const destination,
                                               const uint32_t count) {
    // All request fields are written before setEvent wakes the file thread, and m_result is
    // cleared so no earlier result can be read for this request.
    m_pIo = io;
    m_pDestination = destination;
    m_count = count;
    m_result = 0;
    // The event hands the request over; the thread owns it until the done event.
    setEvent();
}

// A request with a null destination is the quit request that run sends. A short read counts as a
// failure and gives 0: asked 4096 bytes and given 1000, the result is 0, and streamTrack then sees
// got < size and stops streaming.
void ZqSdSound::BgmThread::FileThread::run() {
    for (;;) {
        waitEvent(INFINITE_WAIT);
        if (m_pDestination == nullptr) {
            return;
        }
        const uint32_t got = m_pIo != nullptr ? m_pIo->read(m_pDestination, m_count) : 0;
        m_result = got == m_count ? got : 0;
        // m_result is stored before the done event, so readChunk reads it only once it is final.
        m_done.set();
    }
}

// ---- music thread: construction and the main thread's side ---------------------------------

ZqSdSound::BgmThread::BgmThread()
    : m_pOwnIo(std::make_unique<ZqFile::Io>()), m_queue(QUEUE_SIZE),
      m_buffers(std::make_unique<uint8_t[]>(static_cast<size_t>(BUFFER_SIZE) * NR_BUFFERS)) {
    // The thread starts on its own Io; setFileIo can swap in the caller's.
    m_pIo = m_pOwnIo.get();
}

ZqSdSound::BgmThread::~BgmThread() {
    // Only a thread that started and has not yet quit is quit here, so a BgmThread whose begin
    // failed is destroyed without a join.
    if (m_started && !m_ended) {
        quit();
    }
}

bool ZqSdSound::BgmThread::begin() {
    // quit relies on m_started to decide whether there is a thread to stop.
    m_started = start();
    return m_started;
}

// False when the queue refuses the command. The event wakes the music thread if it is blocked in
// commandStep.
bool ZqSdSound::BgmThread::queue(const Cmd& cmd) {
    if (!m_queue.push(cmd)) {
        return false;
    }
    setEvent();
    return true;
}

void ZqSdSound::BgmThread::quit() {
    if (!m_started || m_ended) {
        return;
    }
    Cmd cmd;
    cmd.command = CMD_QUIT;
    // The quit command must get through, so it is retried every millisecond until the queue takes
    // it. The join then waits for run, which stops the file thread and frees the voice and the
    // tables.
    while (!m_queue.push(cmd)) {
        ZqThread::sleep(1);
    }
    setEvent();
    join(INFINITE_WAIT);
    m_ended = true;
}

// m_playing is written by the music thread under m_cs: 1 from taking a track until the next idle
// step.
bool ZqSdSound::BgmThread::isPlaying() {
    const ZqLockGuard guard(m_cs);
    return m_playing != 0;
}

void ZqSdSound::BgmThread::setVolume(const float volume) {
    const ZqLockGuard guard(m_cs);
    // The set volume is stored apart from the fade level, and the voice gets their product.
    m_volume = volume;
    applyVolumeLocked();
}

float ZqSdSound::BgmThread::getVolume() {
    const ZqLockGuard guard(m_cs);
    return m_volume;
}

void ZqSdSound::BgmThread::setPan(const float pan) {
    const ZqLockGuard guard(m_cs);
    m_pan = pan;
    applyPanLocked();
}

void ZqSdSound::BgmThread::setPitch(const float pitch) {
    const ZqLockGuard guard(m_cs);
    m_pitch = pitch;
    // The ratio is kept so that startTrack applies it to the next track's voice.
    zqp::audioSetFrequencyRatio(m_pVoice, pitch);
}

// A stop is queued, and this waits until the music thread reports that nothing plays. m_playing is
// checked again under the lock, because a play queued in between may already have started. A given
// io is held by raw pointer and is not freed here. A null io restores an own Io, creating one
// unless m_pIo already points at it.
bool ZqSdSound::BgmThread::setFileIo(ZqFile::Io* const io) {
    Cmd cmd;
    cmd.command = CMD_STOP;
    while (!queue(cmd)) {
        ZqThread::sleep(1);
    }
    while (isPlaying()) {
        ZqThread::sleep(1);
    }
    const ZqLockGuard guard(m_cs);
    if (m_playing != 0) {
        return false;
    }
    if (io != nullptr) {
        m_pOwnIo.reset();
        m_pIo = io;
    } else if (m_pOwnIo == nullptr || m_pIo != m_pOwnIo.get()) {
        m_pOwnIo = std::make_unique<ZqFile::Io>();
        m_pIo = m_pOwnIo.get();
    }
    return true;
}

// A snapshot for tests, taken under m_cs. thread is true because a thread exists.
zqsd::test::BgmState ZqSdSound::BgmThread::getStreamState() {
    zqsd::test::BgmState s;
    s.thread = true;
    const ZqLockGuard guard(m_cs);
    s.voice = m_pVoice != nullptr;
    s.queued = zqp::audioGetQueuedCount(m_pVoice);
    s.framesQueued = zqp::audioGetFramesQueued(m_pVoice);
    s.draining = m_draining;
    s.reads = m_reads;
    s.seeks = m_seeks;
    s.submits = m_submits;
    s.commands = m_queue.getNrQueued();
    s.fadingOut = m_fadeSpeed < 0.0f;
    s.starts = m_starts;
    return s;
}

// ---- music thread: commands and fades ------------------------------------------------------

uint32_t ZqSdSound::BgmThread::now() {
    return ZqSystem::getTime();
}

// For example, volume 0.8 halfway through a fade (level 0.5) sets the voice to 0.4.
void ZqSdSound::BgmThread::applyVolumeLocked() {
    zqp::audioSetVolume(m_pVoice, m_volume * m_fadeLevel);
}

// calcPan gives two gains. A stereo voice takes them as channel volumes; a mono voice spreads its
// one channel over two outputs through a 1×2 matrix.
void ZqSdSound::BgmThread::applyPanLocked() {
    if (m_pVoice == nullptr) {
        return;
    }
    float gains[2] = {};
    calcPan(gains, m_pan);
    if (m_channels == 2) {
        zqp::audioSetChannelVolumes(m_pVoice, 2, gains);
    } else {
        zqp::audioSetOutputMatrix(m_pVoice, 1, 2, gains);
    }
}

// False for the quit command.
bool ZqSdSound::BgmThread::execute(const Cmd& cmd) {
    // Reads at most TEXT_SIZE - 1 characters, up to the first null.
    const auto text = [&cmd]() {
        return ZqString(cmd.text, std::find(cmd.text, cmd.text + TEXT_SIZE - 1, u'\0'));
    };
    // The fade speed is the level lost per unit of now(). From level 1 with fadeOut 500, the speed
    // is -0.002 and the level reaches 0 after 500 units. A fadeOut below 1 but above 0 is treated
    // as 1.
    const auto fadeOut = [this, &cmd]() {
        const ZqLockGuard guard(m_cs);
        m_lastFadeTime = now();
        // A stop without fade ends the track at the next step, whether the clock moves or not
        // (a fixed-step clock stands still while the program quits).
        if (cmd.fadeOut <= 0.0f) {
            m_fadeLevel = 0.0f;
            m_fadeSpeed = -1.0f;
            return;
        }
        m_fadeSpeed = -m_fadeLevel / std::max(cmd.fadeOut, 1.0f);
    };
    switch (cmd.command) {
    case CMD_DIRECTORY: {
        const ZqLockGuard guard(m_cs);
        m_directory = text();
        break;
    }
    // Clearing the name means nothing starts once the fade ends the track.
    case CMD_STOP:
        m_pendingName.clear();
        fadeOut();
        break;
    // The new name is kept while the current track fades out. run starts it after streamTrack
    // returns, and startTrack uses m_fadeIn.
    case CMD_PLAY:
        m_pendingName = text();
        // The record already holds loop - 1.
        m_pendingLoop = cmd.loop;
        fadeOut();
        m_fadeIn = cmd.fadeIn;
        break;
    case CMD_QUIT:
        return false;
    default:
        break;
    }
    return true;
}

// Every queued command is executed first. Only when none were waiting does this block up to waitMs
// for the event and drain the queue again. With waitMs 0 it only polls. The result is STEP_QUIT or
// whatever fadeStep reports.
int ZqSdSound::BgmThread::commandStep(const uint32_t waitMs) {
    Cmd cmd;
    bool any = false;
    while (m_queue.pop(cmd)) {
        any = true;
        if (!execute(cmd)) {
            return STEP_QUIT;
        }
    }
    if (!any && waitEvent(waitMs)) {
        while (m_queue.pop(cmd)) {
            if (!execute(cmd)) {
                return STEP_QUIT;
            }
        }
    }
    return fadeStep();
}

// The level moves by the elapsed time times the speed: at speed -0.002, 100 units lower it by 0.2.
// A fade-in stops at 1. A fade-out stops at 0 and reports STEP_END_TRACK, which makes readChunk,
// waitQueue and streamTrack give up the track.
int ZqSdSound::BgmThread::fadeStep() {
    const ZqLockGuard guard(m_cs);
    if (m_fadeSpeed == 0.0f) {
        return STEP_GO_ON;
    }
    const uint32_t t = now();
    // The unsigned subtraction still gives the right elapsed time when the clock wraps.
    m_fadeLevel += static_cast<float>(t - m_lastFadeTime) * m_fadeSpeed;
    m_lastFadeTime = t;
    if (m_fadeSpeed > 0.0f && m_fadeLevel >= 1.0f) {
        m_fadeLevel = 1.0f;
        m_fadeSpeed = 0.0f;
    } else if (m_fadeSpeed < 0.0f && m_fadeLevel <= 0.0f) {
        m_fadeLevel = 0.0f;
        m_fadeSpeed = 0.0f;
        applyVolumeLocked();
        return STEP_END_TRACK;
    }
    applyVolumeLocked();
    return STEP_GO_ON;
}

// ---- music thread: the body ----------------------------------------------------------------

void ZqSdSound::BgmThread::run() {
    // The file thread must be running before any read is handed to it. It is stopped and joined
    // after the loop.
    m_fileThread.start();
    for (;;) {
        if (commandStep(SLICE_MS) == STEP_QUIT) {
            break;
        }
        if (m_pendingName.empty()) {
            const ZqLockGuard guard(m_cs);
            // m_playing 0 tells isPlaying and setFileIo that nothing plays.
            m_playing = 0;
            continue;
        }
        {
            const ZqLockGuard guard(m_cs);
            m_playing = 1;
            // m_pTrackIo is the Io that startTrack, readChunk, streamTrack and endTrack use for
            // this track.
            m_pTrackIo = m_pIo;
        }
        // The track is taken: once it has played, nothing is left to start again.
        const ZqString name = std::move(m_pendingName);
        m_pendingName.clear();
        // A track that fails to start still goes through endTrack, which closes its file and
        // destroys any voice.
        if (!startTrack(name)) {
            endTrack();
            continue;
        }
        // streamTrack returns at the end of the track, on a stop or new play (EndTrack), on a
        // quit, or when a seek fails. Only Quit leaves the loop.
        const Flow flow = streamTrack(m_pendingLoop);
        endTrack();
        if (flow == Flow::Quit) {
            break;
        }
    }
    m_fileThread.request(nullptr, nullptr, 0);
    m_fileThread.join(INFINITE_WAIT);
    // endTrack nulls what it frees, so calling it again here does no harm.
    endTrack();
    freeTables();
}

// Closes and forgets the track's Io and destroys the voice. Afterwards m_pVoice is null, so
// startTrack creates a new voice for each track.
void ZqSdSound::BgmThread::endTrack() {
    if (m_pTrackIo != nullptr) {
        m_pTrackIo->close();
        m_pTrackIo = nullptr;
    }
    m_draining = false;
    const ZqLockGuard guard(m_cs);
    if (m_pVoice != nullptr) {
        zqp::audioStop(m_pVoice);
        zqp::audioDestroyVoice(m_pVoice);
        m_pVoice = nullptr;
    }
}

void ZqSdSound::BgmThread::freeTables() {
    m_packets.clear();
    // shrink_to_fit lets the tables' memory go between tracks and at quit.
    m_packets.shrink_to_fit();
    m_chunks.clear();
    m_chunks.shrink_to_fit();
}

// Opens m_directory + name, reads the fixed-size header into the first stream buffer, and lets
// analyzeSound check it. A result of 0 refuses the file. The loop start and length are stored in
// blocks and turned into bytes: loop start 1000 with blockAlign 4 is byte 4000.
bool ZqSdSound::BgmThread::startTrack(const ZqString& name) {
    ZqString path;
    {
        const ZqLockGuard guard(m_cs);
        path = m_directory + name;
    }
    ZqFile::Io* const io = m_pTrackIo;
    uint32_t size = 0;
    if (io == nullptr || !io->ropen(path.c_str(), 0, &size)) {
        return false;
    }
    uint8_t* const header = m_buffers.get();
    if (io->read(header, zqsd::HEADER_SIZE) != zqsd::HEADER_SIZE) {
        return false;
    }
    WaveHeader wave;
    const uint32_t headerSize = analyzeSound(header, size, &wave);
    if (headerSize == 0) {
        return false;
    }
    const ZqByteReader r(header, zqsd::HEADER_SIZE);
    uint32_t loopStart = 0, loopLength = 0, total = 0;
    r.u32(zqsd::OFFSET_LOOP_COUNT, m_fileLoopCount);
    r.u32(zqsd::OFFSET_LOOP_START, loopStart);
    r.u32(zqsd::OFFSET_LOOP_LENGTH, loopLength);
    r.u32(zqsd::OFFSET_TOTAL, total);
    m_fileLoopStart = static_cast<uint64_t>(loopStart) * wave.blockAlign;
    m_fileLoopLength = static_cast<uint64_t>(loopLength) * wave.blockAlign;
    freeTables();

    zqp::AudioFormat format = audioFormatBody(wave);
    m_wma = wave.formatTag == zqsd::FORMAT_WMA;
    // ADPCM coefficient pairs follow the header, 4 bytes each: two i16 values at 4i and 4i + 2.
    if (wave.formatTag == zqsd::FORMAT_ADPCM) {
        constexpr uint32_t COEF_BYTES = 4 * zqsd::ADPCM_NR_COEFS;
        if (io->read(header, COEF_BYTES) != COEF_BYTES) {
            return false;
        }
        const ZqByteReader c(header, COEF_BYTES);
        for (uint32_t i = 0; i < zqsd::ADPCM_NR_COEFS; ++i) {
            c.i16(4 * i, format.coefs[i][0]);
            c.i16(4 * i + 2, format.coefs[i][1]);
        }
        format.samplesPerBlock = wave.samplesPerBlock;
        format.nrCoefs = wave.nrCoefs;
    } else if (m_wma) {
        // The WMA table holds one u32 per block. It is cut into chunks of as many blocks as one
        // buffer holds: with total 10 and perChunk 4, there are 3 chunks of 4, 4 and 2 blocks.
        const uint64_t tableBytes = 4ull * total;
        const uint32_t perChunk = BUFFER_SIZE / wave.blockAlign;
        const uint64_t nrChunks = (static_cast<uint64_t>(total) + perChunk - 1) / perChunk;
        if (tableBytes > MAX_WMA_TABLE_BYTES || nrChunks > MAX_WMA_CHUNKS) {
            return false;
        }
        if (io->read(header, static_cast<uint32_t>(tableBytes)) != tableBytes) {
            return false;
        }
        const ZqByteReader t(header, tableBytes);
        m_packets.resize(total);
        m_chunks.resize(nrChunks);
        uint32_t previous = 0;
        for (uint64_t k = 0; k < nrChunks; ++k) {
            const uint32_t first = static_cast<uint32_t>(k * perChunk);
            const uint32_t count = std::min(perChunk, total - first);
            uint32_t last = 0;
            for (uint32_t i = first; i < first + count; ++i) {
                t.u32(4ull * i, last);
                // previous changes only between chunks, so each entry is the table value less the
                // last value of the previous chunk. With perChunk 4, a table of
                // 100,200,300,400,500,600 gives 100,200,300,400 and then 100,200.
                m_packets[i] = last - previous;
            }
            previous = last;
            // Each chunk points into m_packets, so m_packets must not be resized while the chunks
            // are in use.
            m_chunks[k].packets = m_packets.data() + first;
            m_chunks[k].count = count;
        }
    }
    m_channels = wave.channels;
    m_blockAlign = wave.blockAlign;
    m_headerSize = headerSize;
    m_dataSize = static_cast<uint64_t>(wave.blockAlign) * total;

    const ZqLockGuard guard(m_cs);
    if (m_pVoice == nullptr) {
        m_pVoice = zqp::audioCreateSourceVoice(ZqSdSound::m_pXAudio, format, MAX_PITCH, &m_callback,
                                               nullptr);
        if (m_pVoice == nullptr) {
            return false;
        }
    }
    // A fade-in rises from 0 at 1/m_fadeIn per unit and is used up by this one start; otherwise
    // the track plays at full level.
    if (m_fadeIn > 0.0f) {
        m_fadeLevel = 0.0f;
        m_fadeSpeed = 1.0f / m_fadeIn;
        m_fadeIn = 0.0f;
        m_lastFadeTime = now();
    } else {
        m_fadeLevel = 1.0f;
        m_fadeSpeed = 0.0f;
    }
    applyVolumeLocked();
    applyPanLocked();
    zqp::audioSetFrequencyRatio(m_pVoice, m_pitch);
    ++m_starts;
    return zqp::audioStart(m_pVoice);
}

// The read runs on the file thread while this thread polls commands and fades in slices, so a stop
// or quit is noticed during a slow read. The wait still lasts until the read is done, because the
// file thread writes into the buffer. The first flow other than Done is the one kept.
ZqSdSound::BgmThread::Flow ZqSdSound::BgmThread::readChunk(uint8_t* const destination,
                                                           const uint32_t count, uint32_t& got) {
    m_fileThread.request(m_pTrackIo, destination, count);
    ++m_reads;
    Flow flow = Flow::Done;
    while (!m_fileThread.getDoneEvent().wait(SLICE_MS)) {
        if (flow != Flow::Done) {
            continue;
        }
        const int step = commandStep(0);
        if (step == STEP_QUIT) {
            flow = Flow::Quit;
        } else if (step == STEP_END_TRACK) {
            flow = Flow::EndTrack;
        }
    }
    got = m_fileThread.getResult();
    return flow;
}

// Waits until fewer than below buffers are queued, handling commands meanwhile. A wait of 2 keeps
// at most two buffers with the voice.
ZqSdSound::BgmThread::Flow ZqSdSound::BgmThread::waitQueue(const uint32_t below) {
    while (zqp::audioGetQueuedCount(m_pVoice) >= below) {
        const int step = commandStep(0);
        if (step == STEP_QUIT) {
            return Flow::Quit;
        }
        if (step == STEP_END_TRACK) {
            return Flow::EndTrack;
        }
        m_callback.getEvent().wait(SLICE_MS);
    }
    return Flow::Done;
}

// p is the byte position in the data, n the number of passes already made, b the buffer index and
// k the WMA chunk. [s, e) is the loop region, and loops is the number of passes after the first.
// playBgm with loop 3 gives loops 2: passes 0 and 1 wrap at e, and pass 2 plays on to d.
ZqSdSound::BgmThread::Flow ZqSdSound::BgmThread::streamTrack(const uint32_t loopValue) {
    const uint64_t d = m_dataSize;
    uint32_t loops = loopValue;
    uint64_t s = 0;
    uint64_t e = d;
    if (loopValue == LOOP_VALUE_FILE) {
        s = m_fileLoopStart;
        e = s + m_fileLoopLength;
        loops = m_fileLoopCount;
    }
    const bool endless = loops == LOOP_VALUE_ENDLESS;
    // When all the data fits in the buffers and each pass wraps where the first one stopped, only
    // pass 0 reads. Later passes resubmit from the buffers at offset p - size, since pass 0 filled
    // them in order.
    const bool inMemory =
        d <= static_cast<uint64_t>(BUFFER_SIZE) * NR_BUFFERS && (e == d || endless);
    uint8_t* const buffers = m_buffers.get();

    uint64_t p = 0;
    uint32_t n = 0;
    uint32_t b = 0;
    uint32_t k = 0;
    for (;;) {
        uint32_t size = 0;
        if (m_wma) {
            if (k >= m_chunks.size()) {
                break;
            }
            size = m_chunks[k].count * m_blockAlign;
        } else {
            // An endless loop never runs on past its region; only the last pass plays the tail.
            const uint64_t end = n >= loops && !endless ? d : e;
            size = static_cast<uint32_t>(std::min<uint64_t>(end - p, BUFFER_SIZE));
        }
        if (size == 0) {
            break;
        }
        const uint8_t* data = nullptr;
        if (!inMemory || n == 0) {
            uint32_t got = 0;
            const Flow flow = readChunk(buffers + static_cast<size_t>(b) * BUFFER_SIZE, size, got);
            if (flow != Flow::Done) {
                return flow;
            }
            // A short read, which the file thread reports as 0, ends the stream.
            if (got < size) {
                break;
            }
            p += got;
            data = buffers + static_cast<size_t>(b) * BUFFER_SIZE;
        } else {
            p += size;
            data = buffers + (p - size);
        }
        const Flow flow = waitQueue(2);
        if (flow != Flow::Done) {
            return flow;
        }
        // Reaching e wraps while passes remain, or always when endless. Only the buffer that
        // reaches d with no wrap carries the end-of-stream flag.
        const bool wrap = p >= e && (endless || n != loops);
        zqp::AudioBuffer buffer;
        buffer.data = data;
        buffer.bytes = size;
        if (p >= e && !wrap && p >= d) {
            buffer.flags = zqp::AUDIO_END_OF_STREAM;
        }
        bool submitted = false;
        {
            const ZqLockGuard guard(m_cs);
            submitted = zqp::audioSubmitBuffer(m_pVoice, buffer, m_wma ? &m_chunks[k] : nullptr);
        }
        if (!submitted) {
            break;
        }
        ++m_submits;
        if (!wrap) {
            if (p >= d) {
                break;
            }
            b = (b + 1) % NR_BUFFERS;
            ++k;
        } else {
            if (!inMemory) {
                ++m_seeks;
                // The seek offset counts from the file's start, so the header size is added to the
                // loop start.
                if (!m_pTrackIo->seek(static_cast<int64_t>(s + m_headerSize), 0)) {
                    return Flow::SeekFailed;
                }
                b = (b + 1) % NR_BUFFERS;
            } else {
                // In memory, the next pass starts over at the first buffer.
                b = 0;
            }
            p = s;
            ++n;
            k = 0;
        }
    }
    // m_draining marks that the last buffer is submitted. Commands are still handled until the
    // voice has nothing queued.
    m_draining = true;
    return waitQueue(1);
}

// ---- the public members ---------------------------------------------------------------------

void ZqSdSound::startBgmBody() {
    m_pBgmThread = std::make_unique<BgmThread>();
    // A thread that did not start is dropped, so every public member sees null.
    if (!m_pBgmThread->begin()) {
        m_pBgmThread.reset();
    }
}

void ZqSdSound::quitBgmBody() {
    if (m_pBgmThread != nullptr) {
        m_pBgmThread->quit();
        m_pBgmThread.reset();
    }
}

namespace {

// The text of a command record; false when it does not fit.
bool copyText(char16_t (&out)[ZqSdSound::BgmThread::TEXT_SIZE], const char16_t* const text) {
    // A null text is refused. The length must stay below TEXT_SIZE so that execute finds its end
    // within the record.
    if (text == nullptr) {
        return false;
    }
    const size_t n = std::char_traits<char16_t>::length(text);
    if (n >= ZqSdSound::BgmThread::TEXT_SIZE) {
        return false;
    }
    std::copy_n(text, n, out);
    return true;
}

} // namespace

bool ZqSdSound::playBgm(const char16_t* const name, const uint32_t loop, const float fadeOut,
                        const float fadeIn) {
    // loop is stored as loop - 1, the number of passes after the first that streamTrack counts
    // with.
    if (m_pBgmThread == nullptr || loop < 1 || loop > LOOP_FILE) {
        return false;
    }
    BgmThread::Cmd cmd;
    cmd.command = BgmThread::CMD_PLAY;
    if (!copyText(cmd.text, name)) {
        return false;
    }
    cmd.fadeIn = fadeIn;
    cmd.fadeOut = fadeOut;
    cmd.loop = loop - 1;
    return m_pBgmThread->queue(cmd);
}

bool ZqSdSound::stopBgm(const float fade) {
    if (m_pBgmThread == nullptr) {
        return false;
    }
    BgmThread::Cmd cmd;
    cmd.command = BgmThread::CMD_STOP;
    cmd.fadeOut = fade;
    return m_pBgmThread->queue(cmd);
}

bool ZqSdSound::setBgmDirectory(const char16_t* const directory) {
    if (m_pBgmThread == nullptr) {
        return false;
    }
    BgmThread::Cmd cmd;
    cmd.command = BgmThread::CMD_DIRECTORY;
    // A null directory stands for an empty one.
    if (!copyText(cmd.text, directory != nullptr ? directory : u"")) {
        return false;
    }
    return m_pBgmThread->queue(cmd);
}

bool ZqSdSound::isPlayingBgm() {
    return m_pBgmThread != nullptr && m_pBgmThread->isPlaying();
}

bool ZqSdSound::setBgmVolume(const float volume) {
    if (m_pBgmThread == nullptr) {
        return false;
    }
    m_pBgmThread->setVolume(volume);
    return true;
}

float ZqSdSound::getBgmVolume() {
    return m_pBgmThread != nullptr ? m_pBgmThread->getVolume() : 0.0f;
}

bool ZqSdSound::setBgmPan(const float pan) {
    if (m_pBgmThread == nullptr) {
        return false;
    }
    m_pBgmThread->setPan(pan);
    return true;
}

bool ZqSdSound::setBgmPitch(const float pitch) {
    if (m_pBgmThread == nullptr) {
        return false;
    }
    m_pBgmThread->setPitch(pitch);
    return true;
}

// This blocks until the current track has stopped.
bool ZqSdSound::setBgmFileIo(ZqFile::Io* const io) {
    return m_pBgmThread != nullptr && m_pBgmThread->setFileIo(io);
}

// A default BgmState, with thread false, when no music thread runs.
zqsd::test::BgmState zqsd::test::bgmState() {
    return ZqSdSound::m_pBgmThread != nullptr ? ZqSdSound::m_pBgmThread->getStreamState()
                                              : BgmState{};
}

/*
 * Plays one event through the game harness and writes what it did into an EventOutcome of key and
 * value lines. EventRun::run points g_active at an Active record and installs eventRunFactory. The
 * first request for the event's chapter builds the director, after setting up the play state,
 * snapshotting the generator and the play record, and arming recordings. Every other chapter
 * number except start-up yields an EndMarker, whose create writes the final state, so the
 * director's handover ends the run. A per-frame step in between records phases, runs readers and
 * takes pictures. compareGolden then compares the outcome with a text file, allowing a small
 * difference in numbers.
 */
#include "tests/support/EventRun.h"

#include "tests/support/GameRun.h"
#include "tests/support/GoldenImage.h"

#include "dorvanex/app/CGameStatics.h"
#include "dorvanex/app/ChapterTable.h"
#include "dorvanex/core/input/BtnWriter.h"
#include "dorvanex/core/input/CInputManager.h"
#include "dorvanex/core/input/CInputRecorder.h"
#include "dorvanex/core/input/CPlayerInput.h"
#include "dorvanex/core/input/GameRandom.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/core/opdata/COperationLog.h"
#include "dorvanex/core/opdata/CPlayRecorder.h"
#include "dorvanex/event/CGameDirector.h"
#include "dorvanex/flow/CSequence.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/flow/OperatorErrors.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/RankingStore.h"
#include "dorvanex/scene/CCameraManager.h"
#include "dorvanex/scene/PmEngine.h"
#include "zq/file/ZqFile_test.h"
#include "zq/math/ZqMt19937Ar.h"
#include "zq/platform/os/os.h"
#include "zq/u/pm/ZquPm.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace zqtest {

namespace {

// How many int32 fields playRecordCopy copies and compares; readPlayRecord bounds its counter loop
// by it too.
constexpr uint32_t PLAY_RECORD_FIELDS = 146;
// The play-recorder fields of the event (16 + 4e ..) and the flag and place counters (56 ..).
constexpr uint32_t EVENT_FIELDS_FIRST = 16;
// COUNTERS_FIRST and COUNTERS_LAST are inclusive bounds, so the counters line holds fields 56
// through 135, 80 values in all.
constexpr uint32_t COUNTERS_FIRST = 56;
constexpr uint32_t COUNTERS_LAST = 135;
// sameValue treats two numeric tokens as different only when they are strictly more than this
// apart.
constexpr double GOLDEN_TOLERANCE = 1e-4;

// Any double with four decimals (the largest has 309 integer digits) and its sign.
constexpr size_t NUMBER_CHARS = 320;

// A number as the outcome files store it: printf's %.4f (std::to_chars with a precision is
// printf in the "C" locale, without the format's parsing in every frame).
std::string_view formatNumber(const double value, char (&text)[NUMBER_CHARS]) {
    // NUMBER_CHARS covers every finite double at four decimals, so r.ptr always marks the end of
    // the written text; 12.5 becomes "12.5000", -0.25 becomes "-0.2500".
    const std::to_chars_result r =
        std::to_chars(text, text + NUMBER_CHARS, value, std::chars_format::fixed, 4);
    return {text, static_cast<size_t>(r.ptr - text)};
}

// Owning-string form for callers that keep the text, such as the record lines.
std::string formatNumber(const double value) {
    char text[NUMBER_CHARS];
    return std::string(formatNumber(value, text));
}

std::vector<uint32_t> generatorState() {
    // N words of the twister state plus one extra slot at the back, which getGameRandomState fills
    // through its second pointer; EndMarker compares the whole vector.
    std::vector<uint32_t> state(ZqMt19937Ar::N + 1, 0);
    getGameRandomState(state.data(), &state.back());
    return state;
}

// What one run keeps while the game runs it.
struct Active {
    // The pointers refer to objects owned by EventRun::run's frame and are valid only while it
    // runs.
    const EventSetup* setup = nullptr;
    EventOutcome* out = nullptr;
    GameRun* game = nullptr;
    const std::vector<EventRun::Hook>* hooks = nullptr;
    int32_t chapter = 0;
    // Set once the event chapter has been handed out, so a second request for the same number gets
    // an EndMarker.
    bool made = false;
    CGameDirector* director = nullptr;
    // Game frame at which the director was made; every frame number in the outcome counts from
    // here.
    uint32_t madeFrame = 0;
    // The phase last written as "phase.N"; a new key is set only when the director's phase
    // differs.
    uint32_t lastPhase = 0;
    // First relative frame at which isFinished answered true; -1 until then.
    int64_t finishedFrame = -1;
    // Set when the harness itself ends a demo; EndMarker then reports handed_to as -1 instead of
    // the chapter number asked for.
    bool demoEnding = false;
    // Guards EndMarker so the outcome is written by the first marker only.
    bool ended = false;
    std::vector<uint32_t> generatorBefore;
    std::vector<int32_t> playRecordBefore;
    // First setup or recording error; the per-frame step stops the run once it is non-empty.
    std::string failure;
};

// The run in progress, read by the factory and by EndMarker; it is non-null only inside
// EventRun::run, so runs cannot overlap.
Active* g_active = nullptr;

// The cameras' part of a render: the main camera, and the sub camera of a split screen.
void followCameras(const CGameDirector& director, const float dt) {
    CCameraManager* const cameras = CCameraManager::getInstance();
    if (cameras == nullptr) {
        return;
    }
    // A negative camera index means the director has no main camera to move.
    if (director.getCamera() >= 0) {
        cameras->updateCamera(dt);
    }
    if (director.isSplitScreen()) {
        cameras->updateSubCamera(dt);
    }
}

bool buildImage(const EventSetup& setup, const uint32_t player, std::vector<uint8_t>& image,
                std::string& error) {
    // A script, when given, wins over raw recording bytes; with neither, the image is left empty
    // and the player is not armed.
    if (!setup.scripts[player].empty()) {
        btnfmt::Recording recording;
        return btnw::parse(setup.scripts[player], recording, &error) &&
               btnw::build(recording, image, &error);
    }
    image = setup.recordings[player];
    return true;
}

void applyPlayState(const EventSetup& setup) {
    CGameSettings* const settings = CGameSettings::getInstance();
    // Settings are applied only when the settings object exists; otherwise they are skipped
    // without an error.
    for (const auto& [number, value] : setup.settings) {
        if (settings != nullptr) {
            settings->setValue(number, value);
        }
    }
    CGameWork& work = CGameWork::getInstance();
    // Demo stays off while the session is rebuilt, and is set from the setup only as the last
    // step.
    work.setDemo(false);
    work.resetSession();
    work.resetLastResults();
    work.setAllEventsDone(false);
    work.setMode(setup.mode);
    work.setCharacter(0, setup.characters[0]);
    work.setCharacter(1, setup.characters[1]);
    work.setTicketsPerCredit(setup.ticketsPerCredit);
    work.resetTickets();
    // Tickets can only be consumed, never added: if the reset leaves 3 and the setup asks for 1,
    // two are used; a request for 5 leaves 3.
    while (work.getTicketsLeft() > setup.ticketsLeft && work.getTicketsLeft() > 0) {
        work.consumeTicket();
    }
    work.setPlayerName(setup.name.c_str());
    // Each already-played event is stored with its reference value as one result; the
    // resetLastResults below clears the last results these stores leave.
    for (const uint32_t event : setup.played) {
        const EventRow* const row = findEvent(event);
        work.storeEventResult(event, 0, 1, row != nullptr ? row->referenceValue : 0.0f, 1, 0, 0);
    }
    work.resetLastResults();
    work.setDifficulty(setup.difficulty);
    work.setDemo(setup.demo);
}

void readPlayState(EventOutcome& out) {
    const CGameWork& work = CGameWork::getInstance();
    for (uint32_t e = 0; e < CGameWork::NR_EVENTS; ++e) {
        const CGameWork::EventRecord* const r = work.getEventRecord(e);
        std::ostringstream line;
        // Record line layout: key, played, has result, both values, both grades and the extra
        // field; recordHead reads the first three tokens.
        line << r->key << " " << int{r->played} << " " << int{r->hasResult} << " "
             << formatNumber(r->value[0]) << " " << formatNumber(r->value[1]) << " "
             << int{r->grade[0]} << " " << int{r->grade[1]} << " " << int{r->extra};
        out.set("record." + std::to_string(e), line.str());
    }
    for (uint32_t p = 0; p < 2; ++p) {
        const std::string s = std::to_string(p);
        out.set("last_value." + s, static_cast<double>(work.getLastValue(p)));
        out.set("last_flag." + s, int64_t{work.getLastFlag(p)});
        out.set("last_grade." + s, int64_t{work.getLastGrade(p)});
    }
    out.set("last_key", int64_t{work.getLastKey()});
    out.set("characters",
            std::to_string(work.getCharacter(0)) + " " + std::to_string(work.getCharacter(1)));
    out.set("tickets_left", int64_t{work.getTicketsLeft()});
    out.set("difficulty", int64_t{work.getDifficulty()});
    out.set("events_since_step", int64_t{work.getEventsSinceStep()});
    out.set("all_events_done", int64_t{work.isAllEventsDone() ? 1 : 0});
}

// Empty when there is no play recorder, so two such copies still compare equal.
std::vector<int32_t> playRecordCopy() {
    const int32_t* const fields = playRecordFields();
    return fields != nullptr ? std::vector<int32_t>(fields, fields + PLAY_RECORD_FIELDS)
                             : std::vector<int32_t>{};
}

// Event e's four fields start at 16 + 4e; event 2, for example, reads fields 24 through 27.
void readPlayRecord(const uint32_t event, EventOutcome& out) {
    const int32_t* const fields = playRecordFields();
    if (fields == nullptr) {
        out.set("play_record", "none");
        return;
    }
    std::ostringstream eventFields;
    for (uint32_t i = 0; i < 4; ++i) {
        eventFields << (i > 0 ? " " : "") << fields[EVENT_FIELDS_FIRST + 4 * event + i];
    }
    out.set("play_record.event", eventFields.str());
    std::ostringstream counters;
    // The second bound keeps the loop inside the copied field count even if the counter range were
    // widened.
    for (uint32_t i = COUNTERS_FIRST; i <= COUNTERS_LAST && i < PLAY_RECORD_FIELDS; ++i) {
        counters << (i > COUNTERS_FIRST ? " " : "") << fields[i];
    }
    out.set("play_record.counters", counters.str());
}

// When the table cannot be read, no ranking key is set at all, which compareGolden reports as
// missing if the golden file has one.
void readRanking(const uint32_t event, EventOutcome& out) {
    RankingEntry rows[RANKING_BOARD_ROWS] = {};
    if (!getLocalRankingTable(0, rows, event)) {
        return;
    }
    std::ostringstream line;
    uint32_t played = 0;
    for (const RankingEntry& row : rows) {
        // Only played rows are listed, as name:character:score separated by spaces; "none" when no
        // row was played.
        if (row.played != 0) {
            line << (played++ > 0 ? " " : "") << row.name << ":" << row.character << ":"
                 << formatNumber(row.score);
        }
    }
    out.set("ranking", played > 0 ? line.str() : "none");
}

// The chapter that stands for every number the run does not play: it records what the run
// ended with and lets the harness stop.
class EndMarker : public CSequence {
public:
    explicit EndMarker(const int32_t number) : m_number(number) {}

    // The event's successor is made from this marker, so create runs once the director hands over;
    // it reads every piece of final state into the outcome.
    bool create() override {
        Active* const a = g_active;
        if (a == nullptr || a->ended) {
            return true;
        }
        a->ended = true;
        EventOutcome& out = *a->out;
        // A demo ended by the harness reports -1; otherwise the chapter number the director asked
        // for.
        out.set("handed_to", int64_t{a->demoEnding ? -1 : m_number});
        const CDekaErrorManager& errors = CDekaErrorManager::getInstance();
        // Error row and sub code, or "-1 0" when no error is pending.
        const int32_t row = errors.hasError() ? errors.getCurrent() : -1;
        out.set("error",
                std::to_string(row) + " " + std::to_string(row >= 0 ? errors.getSubCode() : 0));
        out.set("finished_frame", a->finishedFrame);
        // Frames from the director's creation to the handover.
        out.set("end_frame", int64_t{a->game->frames() - a->madeFrame});
        readPlayState(out);
        readPlayRecord(a->setup->event, out);
        out.set("play_record_changed", int64_t{playRecordCopy() != a->playRecordBefore ? 1 : 0});
        readRanking(a->setup->event, out);
        // Only 1 when the event was actually made and the generator's full state equals the
        // snapshot taken before it.
        out.set("generator_restored",
                int64_t{a->made && generatorState() == a->generatorBefore ? 1 : 0});
        if (COperationLog* const log = getOperationLog(); log != nullptr) {
            log->flush();
        }
        return true;
    }
    bool load() override { return true; }
    bool isLoadFinished() override { return true; }
    bool start() override { return true; }
    // Answers false for every frame.
    bool update(float) override { return false; }
    void render(float) override {}

private:
    const int32_t m_number;
};

void armRecordings(Active& a) {
    // Demo runs arm no recordings here.
    if (a.setup->demo) {
        return;
    }
    CInputManager* const input = CInputManager::getInstance();
    // Mode 1 is battle: two players get recordings; every other mode arms player 1 only.
    const uint32_t players = a.setup->mode == 1 ? 2 : 1;
    for (uint32_t p = 0; p < players; ++p) {
        std::vector<uint8_t> image;
        std::string error;
        if (!buildImage(*a.setup, p, image, error)) {
            // The failure is kept but the loop moves on, so the other player's error is not hidden
            // by an early return; a later failure overwrites the earlier one.
            a.failure = "recording of player " + std::to_string(p) + ": " + error;
            continue;
        }
        CPlayerInput* const player = input != nullptr ? input->getPlayerInput(p) : nullptr;
        // No recording, or no player input, leaves that player unarmed without an error.
        if (image.empty() || player == nullptr) {
            continue;
        }
        if (!player->getRecorder().loadFromMemory(image.data(), image.size())) {
            a.failure = "the recording of player " + std::to_string(p) + " did not load";
            continue;
        }
        // Only player 1's recording swaps the generator and feeds the frame times.
        player->armReplay(p == 0);
    }
}

// Both particle engines' generators as a new program has them: a run's pictures must not
// depend on the runs before it in the same process.
void startParticleGenerators() {
    // A default-made state is what both engines start from in a fresh process.
    const ZquPm::RandState start;
    for (const uint32_t engine : {0u, 1u}) {
        getPmEngine(engine).setRandState(PmEngine::RandState{start.state, start.counter, start.h});
    }
}

std::unique_ptr<CSequence> makeEventChapter(Active& a) {
    // Play state and particle generators are set before the snapshots, so EndMarker's comparisons
    // measure only what the event itself changed.
    applyPlayState(*a.setup);
    startParticleGenerators();
    a.generatorBefore = generatorState();
    a.playRecordBefore = playRecordCopy();
    const ChapterRow* const row = findChapter(a.chapter);
    std::unique_ptr<CSequence> chapter;
    // A setup's own maker replaces the chapter table's, which is how tests play a director no
    // chapter makes.
    if (a.setup->make) {
        chapter = a.setup->make();
    } else if (row != nullptr) {
        chapter = row->make(*row);
    }
    a.director = dynamic_cast<CGameDirector*>(chapter.get());
    if (a.director == nullptr) {
        a.failure = "chapter " + std::to_string(a.chapter) + " is not an event director";
        // The non-director chapter is still returned; the failure ends the run at its next step.
        return chapter;
    }
    armRecordings(a);
    a.madeFrame = a.game->frames();
    // Made in this frame's script step: its create runs as it joins the tasks, so it is in
    // phase 1 from here.
    a.lastPhase = CSequence::PHASE_LOAD;
    // Phase 1 is recorded at relative frame 0 because the director enters it in this frame.
    a.out->set("phase.1", int64_t{0});
    // Hooks run after the recordings are armed and before the director's first update.
    for (const EventRun::Hook& hook : *a.hooks) {
        hook(*a.director);
    }
    return chapter;
}

std::unique_ptr<CSequence> eventRunFactory(const int32_t number) {
    Active* const a = g_active;
    // Start-up chapters, and any request outside a run, go to the game's own factory.
    if (number == chapterNumber(ChapterId::STARTUP) || a == nullptr) {
        return SequenceFactory(number);
    }
    if (number == a->chapter && !a->made) {
        a->made = true;
        return makeEventChapter(*a);
    }
    // Any other number, including the event chapter asked for again, ends the run here.
    return std::make_unique<EndMarker>(number);
}

bool sameValue(const std::string& expected, const std::string& actual) {
    // Identical text matches at once; otherwise the two values are compared token by token.
    if (expected == actual) {
        return true;
    }
    std::istringstream a(expected);
    std::istringstream b(actual);
    std::string x;
    std::string y;
    while (a >> x) {
        if (!(b >> y)) {
            return false;
        }
        char* endX = nullptr;
        char* endY = nullptr;
        const double vx = std::strtod(x.c_str(), &endX);
        const double vy = std::strtod(y.c_str(), &endY);
        // A token counts as a number only if strtod consumed all of it and at least one character,
        // so "-" or "1.5x" are compared as text.
        const bool numbers = *endX == 0 && *endY == 0 && endX != x.c_str() && endY != y.c_str();
        // "1.00000 2" matches "1.00001 2"; "1.0 a" never matches "1.0 b".
        if (numbers ? std::fabs(vx - vy) > GOLDEN_TOLERANCE : x != y) {
            return false;
        }
    }
    // Tokens left over in the actual value mean a count mismatch.
    return !(b >> y);
}

std::vector<std::pair<std::string, std::string>> parseOutcome(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> values;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The first " = " splits each line, so a value may contain " = " itself; lines without it
        // are skipped.
        const size_t eq = line.find(" = ");
        if (eq != std::string::npos) {
            values.emplace_back(line.substr(0, eq), line.substr(eq + 3));
        }
    }
    return values;
}

} // namespace

// ---- outcome ----

void EventOutcome::set(const std::string_view key, const std::string_view value) {
    // Kept in first-set order.
    const auto at = m_index.find(key);
    // A new key is appended to m_values, with its index in m_index; text() therefore lists keys in
    // the order first set.
    if (at == m_index.end()) {
        m_index.emplace(std::string(key), m_values.size());
        m_values.emplace_back(key, value);
        return;
    }
    // Setting a key again replaces its value in place and keeps its position.
    std::string& kept = m_values[at->second].second;
    if (kept != value) {
        kept.assign(value);
    }
}

void EventOutcome::set(const std::string_view key, const double value) {
    char text[NUMBER_CHARS];
    set(key, formatNumber(value, text));
}

void EventOutcome::set(const std::string_view key, const int64_t value) {
    // 24 bytes hold any int64, whose longest form, the minimum with its sign, has 20 characters.
    char text[24];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    set(key, std::string_view(text, static_cast<size_t>(r.ptr - text)));
}

void EventOutcome::set(const std::string_view key, const char16_t* const name) {
    // The names a reader sets in every frame are short: narrowed on the stack.
    char text[128];
    // Names of up to 128 code units are narrowed into the stack buffer; at the 129th the whole
    // name is narrowed again on the heap.
    size_t length = 0;
    for (; name[length] != u'\0'; ++length) {
        if (length == sizeof text) {
            set(key, narrow(name));
            return;
        }
        text[length] = static_cast<char>(name[length]);
    }
    set(key, std::string_view(text, length));
}

std::string EventOutcome::get(const std::string& key) const {
    const auto at = m_index.find(key);
    // A missing key gives an empty string, so number() returns 0 for it.
    return at != m_index.end() ? m_values[at->second].second : std::string();
}

bool EventOutcome::has(const std::string& key) const {
    return m_index.count(key) != 0;
}

double EventOutcome::number(const std::string& key) const {
    return std::strtod(get(key).c_str(), nullptr);
}

std::string EventOutcome::text() const {
    std::string text;
    for (const auto& [k, v] : m_values) {
        text += k + " = " + v + "\n";
    }
    return text;
}

// ---- runs ----

EventRun::EventRun(EventSetup setup) : EventRun(std::move(setup), Options{}) {}

// The setup and options are moved in; readers, hooks and pictures are added afterwards through the
// chaining calls.
EventRun::EventRun(EventSetup setup, Options options)
    : m_setup(std::move(setup)), m_options(std::move(options)) {}

EventRun& EventRun::reader(Reader reader) {
    m_readers.push_back(std::move(reader));
    return *this;
}

EventRun& EventRun::onMade(Hook hook) {
    m_hooks.push_back(std::move(hook));
    return *this;
}

EventRun& EventRun::pictureWhen(Predicate predicate, Image& out) {
    m_pictures.emplace_back(std::move(predicate), &out);
    return *this;
}

EventRun& EventRun::picturesEvery(const uint32_t period, PictureSink sink) {
    m_picturePeriod = period;
    m_pictureSink = std::move(sink);
    return *this;
}

std::string EventRun::run(EventOutcome& out) {
    GameRun::Options gameOptions;
    gameOptions.maxFrames = m_options.maxFrames;
    gameOptions.dataFolder = m_options.dataFolder;
    gameOptions.stepMs = m_options.stepMs;
    GameRun game(gameOptions);
    // The static objects of the entry, made once the run's calendar and drives are set.
    CGameStatics statics;

    Active active;
    active.setup = &m_setup;
    active.out = &out;
    active.game = &game;
    active.hooks = &m_hooks;
    // Each event's chapter number is FIRST_EVENT_CHAPTER plus the event number.
    active.chapter = FIRST_EVENT_CHAPTER + static_cast<int32_t>(m_setup.event);
    g_active = &active;
    // From here every chapter the game asks for comes through eventRunFactory, which reads
    // g_active.
    CSequenceManager::getInstance()->setFactory(&eventRunFactory);

    // One flag per pictureWhen request, so each is taken at most once.
    std::vector<bool> pictured(m_pictures.size(), false);
    // The frame last drawn (its render moved the cameras), and the periodic picture in flight.
    uint32_t drawnFrame = ~0u;
    Image periodic;
    uint32_t periodicFrame = ~0u;
    // The jitter only varies the wall-clock sleeps below; it does not touch the game's generator.
    std::mt19937 jitter(std::random_device{}());
    // With jitter the file worker is slowed as well; the fixed-step frames wait for it.
    struct WorkerDelay {
        explicit WorkerDelay(const bool on) { zqfile::test::delayWorker(on ? 3 : 0); }
        ~WorkerDelay() { zqfile::test::delayWorker(0); }
        WorkerDelay(const WorkerDelay&) = delete;
        WorkerDelay& operator=(const WorkerDelay&) = delete;
    } const workerDelay(m_options.jitter);
    // The event is made before the start-up chapter's first update, which hands over to the
    // boot.
    game.then("start-up runs, then the event is made",
              [&active] {
                  // Waits until sequence 0, the start-up chapter, is running, then switches
                  // straight to the event chapter.
                  CSequenceManager* const manager = CSequenceManager::getInstance();
                  const CSequence* const task = manager->getCurrentTask();
                  if (manager->getCurrentSequence() != 0 || task == nullptr ||
                      task->getPhase() != CSequence::PHASE_RUN) {
                      return false;
                  }
                  manager->setNextSequence(active.chapter);
                  manager->applyNextSequence();
                  return true;
              })
        .then("the event runs to its end", [&] {
            // Sleeps of 0 to 3 ms between frames.
            if (m_options.jitter) {
                zqp::sleepMs(static_cast<long>(jitter() % 4));
            }
            // The run ends once EndMarker has written the outcome or a failure is known.
            if (active.ended || !active.failure.empty()) {
                return true;
            }
            CSequenceManager* const manager = CSequenceManager::getInstance();
            // Frames before the director is the manager's current task, or after it has handed
            // over, are skipped.
            if (active.director == nullptr || manager->getCurrentTask() != active.director) {
                return false;
            }
            CGameDirector& director = *active.director;
            const uint32_t frame = game.frames() - active.madeFrame;
            // The periodic picture asked for in the previous frame is handed to the sink now, with
            // the relative frame it was taken at.
            if (periodicFrame != ~0u) {
                m_pictureSink(periodicFrame, periodic);
                periodicFrame = ~0u;
            }
            // What the previous frame's render would have done to the cameras, unless it drew.
            if (m_options.followCameras && game.frames() != drawnFrame + 1 &&
                director.getPhase() == CSequence::PHASE_RUN) {
                followCameras(director, static_cast<float>(m_options.stepMs));
            }
            if (director.getPhase() != active.lastPhase) {
                active.lastPhase = director.getPhase();
                // Each phase change is recorded once, as "phase.N" set to the relative frame it
                // was first seen in.
                out.set("phase." + std::to_string(active.lastPhase), int64_t{frame});
            }
            // With endOnceRunning the run stops as soon as the director reaches its run phase.
            if (m_options.endOnceRunning && director.getPhase() == CSequence::PHASE_RUN) {
                return true;
            }
            const bool finished = director.isFinished();
            if (finished && active.finishedFrame < 0) {
                active.finishedFrame = frame;
            }
            // Readers run in every frame and may set the same keys again; only the last value is
            // kept.
            for (const Reader& reader : m_readers) {
                reader(director, out);
            }
            for (size_t i = 0; i < m_pictures.size(); ++i) {
                if (!pictured[i] && m_pictures[i].first(director)) {
                    pictured[i] = true;
                    game.picture(game.frames(), *m_pictures[i].second);
                    drawnFrame = game.frames();
                }
            }
            // With a period of 30, pictures are taken at relative frames 0, 30, 60 and so on, but
            // only in the run phase and not in a frame already drawn.
            if (m_picturePeriod > 0 && frame % m_picturePeriod == 0 &&
                director.getPhase() == CSequence::PHASE_RUN && drawnFrame != game.frames()) {
                game.picture(game.frames(), periodic);
                drawnFrame = game.frames();
                periodicFrame = frame;
            }
            // Demo play never hands over by itself: once update has answered true for a frame,
            // the harness ends the director as the attract chapter does.
            if (finished && m_setup.demo && frame > active.finishedFrame && !active.demoEnding) {
                out.set("demo_still_running", int64_t{1});
                active.demoEnding = true;
                manager->setNextSequence(chapterNumber(ChapterId::SELECT_GAME));
                manager->applyNextSequence();
            }
            return false;
        });

    // A failure from the game run comes first; the run's own failure is used only when the game
    // reported none.
    std::string failure = game.run();
    g_active = nullptr;
    if (failure.empty()) {
        failure = active.failure;
    }
    if (!failure.empty()) {
        // Where it stopped: the chapter, the director's phase and the frame (the event's state
        // is in the outcome through its reader).
        return failure + " (chapter " + std::to_string(active.chapter) + ", phase " +
               std::to_string(active.lastPhase) + ", frame " + std::to_string(game.frames()) + ")";
    }

    // The operation-log rows of the run, from e:'s day file.
    std::ostringstream rows;
    uint32_t nrRows = 0;
    // A missing log folder sets ec and yields no entries instead of throwing, so log_rows becomes
    // "none".
    const std::filesystem::path logs = game.environment().driveE() / "SPORTS_OPTION" / "log";
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(logs, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".csv") {
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            // A line is counted once, under the first type it contains.
            for (const char* const type : {"Game Start", "Select Game", "Game End"}) {
                if (line.find(type) != std::string::npos) {
                    // The row's text from its type on (the stamp differs by nothing but is
                    // not what a test checks).
                    const size_t comma = line.find(',', line.find(',', line.find(',') + 1) + 1);
                    rows << (nrRows++ > 0 ? " | " : "") << line.substr(comma + 1);
                    break;
                }
            }
        }
    }
    out.set("log_rows", nrRows > 0 ? rows.str() : "none");
    return "";
}

// ---- golden files ----

std::string compareGolden(const std::string& name, const EventOutcome& outcome) {
    // Golden files live under ZQ_TEST_SOURCE_DIR when it is set and non-empty, otherwise under the
    // working folder.
    const char* const root = std::getenv("ZQ_TEST_SOURCE_DIR");
    const std::string path = std::string(root != nullptr && root[0] != 0 ? root : ".") +
                             "/tests/data/dorvanex/events/" + name + ".txt";
    // When updating, the outcome is written as the new golden file and counts as a match.
    if (zqtest::updatingGoldens()) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream file(path, std::ios::binary);
        file << outcome.text();
        return file ? "" : "cannot write " + path;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return "no golden outcome " + path + " (ZQ_UPDATE_GOLDEN=1 writes it)";
    }
    std::stringstream text;
    text << file.rdbuf();
    const auto expected = parseOutcome(text.str());
    std::string differences;
    // Each expected key must exist and match through sameValue; key order is not compared.
    for (const auto& [key, value] : expected) {
        if (!outcome.has(key)) {
            differences += key + ": missing, expected " + value + "\n";
        } else if (!sameValue(value, outcome.get(key))) {
            differences += key + ": " + outcome.get(key) + ", expected " + value + "\n";
        }
    }
    // Each outcome key missing from the golden file is reported as well, so both sides must hold
    // the same keys.
    for (const auto& [key, value] : outcome.values()) {
        bool known = false;
        for (const auto& e : expected) {
            known = known || e.first == key;
        }
        if (!known) {
            differences += key + ": " + value + ", not in the golden file\n";
        }
    }
    return differences;
}

std::string tapScript(const uint32_t seed, const uint32_t seconds, const uint32_t periodMs,
                      const uint32_t startMs) {
    // Frames of 16 ms: 10 seconds gives 625 frames.
    const uint32_t frames = seconds * 1000 / 16;
    std::string script = "seed " + std::to_string(seed) + "\nframes " + std::to_string(frames) +
                         "*16\nbuttons 0 1 2\n";
    // Button 0 is pressed every periodMs from startMs and released half a period later; 10 s with
    // period 200 and start 0 gives taps at 0 through 9600, 49 in all.
    for (uint32_t t = startMs; t + periodMs < seconds * 1000; t += periodMs) {
        script +=
            "on " + std::to_string(t) + " 0\noff " + std::to_string(t + periodMs / 2) + " 0\n";
    }
    return script;
}

std::vector<std::string> numberedKeys(const std::string_view head, const uint32_t count,
                                      const std::string_view tail) {
    std::vector<std::string> keys;
    keys.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // ("runner.", 2, ".x") gives runner.0.x and runner.1.x.
        keys.push_back(std::string(head) + std::to_string(i) + std::string(tail));
    }
    return keys;
}

std::string narrow(const char16_t* text) {
    std::string s;
    for (; *text != u'\0'; ++text) {
        // Each UTF-16 unit is cast to char, so only ASCII text comes through unchanged.
        s += static_cast<char>(*text);
    }
    return s;
}

std::vector<uint8_t> demoRecordingOf(const uint32_t event) {
    std::ifstream in(GameRun::builtDataFolder() + "/Btn/ButtonSave_Game" + std::to_string(event) +
                         ".btn",
                     std::ios::binary);
    // A missing file gives an empty recording, which armRecordings then skips.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

EventSetup demoSetup(const uint32_t event, const int32_t mode) {
    EventSetup setup;
    setup.event = event;
    setup.mode = mode;
    setup.recordings[0] = demoRecordingOf(event);
    // In battle mode both players replay the same recording.
    if (mode == 1) {
        setup.recordings[1] = setup.recordings[0];
    }
    return setup;
}

} // namespace zqtest

// The event harness: one event chapter (17 + event) run inside the game's real root task on
// GameRun (fixed-step frames, fresh drives, the fixed calendar, drawing off), with the play
// state, the recordings and the operator settings of a setup, and its outcome read as
// key = value text for golden files.
//
// A run: the game's static objects are made, the real start-up chapter (0) loads the resident
// bank and sets up the background, then the harness sets the play state and makes the event's
// chapter from the chapter table, and arms the recordings right after (player 2's without the
// generator, so that player 1's owns it). Every other chapter number becomes an end marker that
// records the number (and for 42 the pending operator error) and ends the run. Demo play loads
// the data set's recording itself; its director never hands over, so the harness ends the run
// once the director has finished, as the attract chapter would.
//
// Golden files live in tests/data/dorvanex/events/<name>.txt; ZQ_UPDATE_GOLDEN=1 rewrites them.
// Numbers compare within 1e-4. Main thread only.
#pragma once

#include "dorvanex/event/EventStateMachine.h"
#include "tests/support/GoldenImage.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

class CGameDirector;

namespace zqtest {

// A name of the game's as the outcome files store it (the game's names are ASCII).
std::string narrow(const char16_t* text);
// The name an outcome file stores for a state, from its event's table ("" for a state without
// a name or a row). Every event test names its states through this one.
template <typename State>
std::string stateName(const std::type_identity_t<std::span<const EventStateRow<State>>> table,
                      const State state) {
    return narrow(EventStateMachine<State>(table, state).name());
}

// Keys numbered from 0, head + number + tail ("best.0", "best.1", ...): a reader makes its
// numbered keys once rather than in every frame.
std::vector<std::string> numberedKeys(std::string_view head, uint32_t count,
                                      std::string_view tail = "");

class GameRun;

struct EventSetup {
    uint32_t event = 0;
    // 0 single, 1 battle.
    int32_t mode = 0;
    int32_t characters[2] = {5, 0};
    int32_t difficulty = 2;
    int32_t ticketsPerCredit = 3;
    int32_t ticketsLeft = 3;
    std::string name = "GUEST";
    // Events whose records are preset as played (won, with the event's reference value).
    std::vector<uint32_t> played;
    // Operator settings {number, value}.
    std::vector<std::pair<int32_t, int32_t>> settings;
    bool demo = false;
    // Per player: a tools/btn script, else a ".btn" image, else nothing armed.
    std::string scripts[2];
    std::vector<uint8_t> recordings[2];
    // Makes the director in place of the chapter table's row (the stand-in event's tests play
    // the stand-in on the event chapter they choose); empty: the table's.
    std::function<std::unique_ptr<CGameDirector>()> make;
};

// The outcome, in the order it is written.
class EventOutcome {
public:
    // Readers set their keys in every frame: a key is found without a copy of it, and a value
    // equal to the one kept leaves it as it is. Numbers are written with four decimals.
    void set(std::string_view key, std::string_view value);
    void set(std::string_view key, double value);
    void set(std::string_view key, int64_t value);
    // A name of the game's, stored as narrow() writes it.
    void set(std::string_view key, const char16_t* name);
    // "" when absent.
    std::string get(const std::string& key) const;
    bool has(const std::string& key) const;
    double number(const std::string& key) const;
    std::string text() const;
    const std::vector<std::pair<std::string, std::string>>& values() const { return m_values; }

private:
    // Looks a key up from a view of it.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(const std::string_view key) const {
            return std::hash<std::string_view>{}(key);
        }
    };

    std::vector<std::pair<std::string, std::string>> m_values;
    // Where each key stands in m_values.
    std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> m_index;
};

class EventRun {
public:
    struct Options {
        uint32_t maxFrames = 20000;
        // Empty: the build's data set.
        std::string dataFolder;
        // A random real-time sleep of 0 to 3 ms in every pump turn and before each of the
        // file worker's requests.
        bool jitter = false;
        // The fixed frame step in milliseconds (the recordings' frames are replayed one a
        // step).
        uint32_t stepMs = 16;
        // The cameras move on in every frame as drawing moves them, also in the frames that
        // are not drawn (with drawing off they stand still between pictures).
        bool followCameras = false;
        // The run ends (the game quits) in the first frame the director runs, its loads
        // done: for checks that need a made event around them but not its play.
        bool endOnceRunning = false;
    };
    // Reads what is particular to an event into the outcome (the director is the running one).
    using Reader = std::function<void(const CGameDirector& director, EventOutcome& out)>;
    using Hook = std::function<void(CGameDirector& director)>;
    using Predicate = std::function<bool(const CGameDirector& director)>;

    explicit EventRun(EventSetup setup);
    EventRun(EventSetup setup, Options options);

    // Called every frame while the director runs, and once when it has finished.
    EventRun& reader(Reader reader);
    // Called right after the director is made and the recordings are armed.
    EventRun& onMade(Hook hook);
    // A picture of the presented frame once the predicate first holds (drawn for that frame).
    EventRun& pictureWhen(Predicate predicate, Image& out);
    // A picture of the presented frame every `period` frames of the running director, each
    // handed to the sink with the director's frame (from its making).
    using PictureSink = std::function<void(uint32_t frame, const Image& picture)>;
    EventRun& picturesEvery(uint32_t period, PictureSink sink);

    // "" when the run reached an end, else what stopped it.
    std::string run(EventOutcome& out);

private:
    EventSetup m_setup;
    Options m_options;
    std::vector<Reader> m_readers;
    std::vector<Hook> m_hooks;
    std::vector<std::pair<Predicate, Image*>> m_pictures;
    uint32_t m_picturePeriod = 0;
    PictureSink m_pictureSink;
};

// Compares the outcome with tests/data/dorvanex/events/<name>.txt (numbers within 1e-4), or
// rewrites the file under ZQ_UPDATE_GOLDEN=1; "" when they match, else the differences.
std::string compareGolden(const std::string& name, const EventOutcome& outcome);

// A tools/btn script: frames of 16 ms for the given seconds, button 0 tapped every period ms
// from start ms on (on for half the period).
std::string tapScript(uint32_t seed, uint32_t seconds, uint32_t periodMs, uint32_t startMs = 0);

// The built data set's recorded input of the event's attract demo (empty when it is missing).
std::vector<uint8_t> demoRecordingOf(uint32_t event);
// The event in the mode (0 single, 1 battle) with the demo's recording played by player 1, and
// by player 2 too in battle.
EventSetup demoSetup(uint32_t event, int32_t mode);

} // namespace zqtest

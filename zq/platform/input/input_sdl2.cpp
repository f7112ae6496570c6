// The input service on SDL2. The window's pump shows every SDL event to this layer on the
// main thread; the events update one snapshot per device under a lock, and readers on the
// polling thread copy the snapshot under the same lock. Presses are latched until read so
// that a tap between two readings is not lost.
#include "zq/platform/input/input.h"

#include "zq/platform/os/utf.h"
#include "zq/platform/window/window_sdl2_internal.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zqp {

// One per open device, owned by the service's devices list; callers hold the raw pointer, which
// stays valid until inputClose or inputStop. The keyboard and the mouse have neither a joystick
// nor a pad.
struct InputDevice {
    InputDeviceInfo info;
    // For a game pad this is the joystick taken from the pad and is closed with it; for other
    // controllers it is opened and closed directly.
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* pad = nullptr;
    // SDL instance id of an open controller; -1 for the keyboard and the mouse, which
    // deviceOfInstance never matches because it checks the kind first.
    SDL_JoystickID instance = -1;
    // Set when SDL reports the controller removed; nothing clears it, so every later inputRead
    // returns Lost until the device is closed.
    bool lost = false;
    // The snapshot, guarded by the service's lock.
    uint8_t down[InputState::NR_BUTTONS] = {};
    // Set to BUTTON_DOWN on every press and cleared only by inputRead, which ORs it with down, so
    // a press released before the next reading still reads as down once.
    uint8_t latched[InputState::NR_BUTTONS] = {};
    // For the mouse, movement summed since the last reading (zeroed by each read); for
    // controllers, the latest position.
    int32_t axes[InputState::NR_AXES] = {};
    uint32_t povs[InputState::NR_POVS] = {InputState::POV_CENTRED, InputState::POV_CENTRED,
                                          InputState::POV_CENTRED, InputState::POV_CENTRED};
    // Direction-pad buttons of a game pad (bit 0 up, 1 down, 2 left, 3 right).
    uint8_t dpad = 0;
};

namespace {

// controllerPath cuts paths to this many UTF-16 units; inputOpenController compares cut paths on
// both sides, so long paths still match.
constexpr size_t MAX_PATH_LENGTH = 260;
// Each wheel step SDL reports counts as this much: a y of -2 adds -240 to axis 2.
constexpr int32_t WHEEL_NOTCH = 120;

// The one service state; onEvent and the public functions take mutex before touching the devices,
// their snapshots, the arrival queue or the focus flag.
struct Service {
    std::mutex mutex;
    bool started = false;
    WindowHandle window = nullptr;
    uint32_t windowId = 0;
    bool focused = false;
    std::vector<std::unique_ptr<InputDevice>> devices;
    // Instance ids of controllers as they were added, oldest first; inputTakeArrival drops those
    // already open or no longer attached.
    std::deque<SDL_JoystickID> arrivals;
};

// A function-local static, built on first use; C++ makes that first construction thread-safe.
Service& service() {
    static Service s;
    return s;
}

// Kept outside the lock so the listener can be set and the read count fetched from any thread
// without taking mutex.
std::atomic<InputKeyListener> g_keyListener{nullptr};
std::atomic<uint64_t> g_keyboardReads{0};

// Makes the range symmetric as input.h promises: SDL's -32768 becomes -32767, everything else
// passes unchanged.
int32_t clampAxis(const int32_t v) {
    return std::clamp<int32_t>(v, -32767, 32767);
}

// Movement piles up while nobody reads it; it saturates rather than wraps.
int32_t addMovement(const int32_t sum, const int64_t delta) {
    // The delta is first clamped to int32 range, then added in 64 bits and clamped again: a sum of
    // INT32_MAX - 5 plus 10 gives INT32_MAX instead of wrapping negative.
    return static_cast<int32_t>(std::clamp<int64_t>(
        static_cast<int64_t>(sum) + std::clamp<int64_t>(delta, INT32_MIN, INT32_MAX), INT32_MIN,
        INT32_MAX));
}

// SDL hat mask to hundredths of a degree clockwise from up; any mask not listed, centred included,
// reads as POV_CENTRED.
uint32_t hatAngle(const uint8_t hat) {
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return InputState::POV_CENTRED;
    }
}

// The direction pad as a hat; opposite directions cancel.
uint32_t dpadAngle(const uint8_t bits) {
    // Up and right (bits 1 and 8) build SDL_HAT_RIGHTUP, 4500; up and down together cancel, so
    // 1|2|8 gives plain right, 9000, and 1|2 gives POV_CENTRED.
    uint8_t hat = SDL_HAT_CENTERED;
    if ((bits & 1) != 0 && (bits & 2) == 0) {
        hat |= SDL_HAT_UP;
    }
    if ((bits & 2) != 0 && (bits & 1) == 0) {
        hat |= SDL_HAT_DOWN;
    }
    if ((bits & 4) != 0 && (bits & 8) == 0) {
        hat |= SDL_HAT_LEFT;
    }
    if ((bits & 8) != 0 && (bits & 4) == 0) {
        hat |= SDL_HAT_RIGHT;
    }
    return hatAngle(hat);
}

// Pad button to button number, or -1 for the direction pad.
int padButton(const int button) {
    // Follows the pad layout in input.h; the direction-pad buttons and anything unknown give -1,
    // after which callers try dpadBit.
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return 0;
    case SDL_CONTROLLER_BUTTON_B:
        return 1;
    case SDL_CONTROLLER_BUTTON_X:
        return 2;
    case SDL_CONTROLLER_BUTTON_Y:
        return 3;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return 4;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return 5;
    case SDL_CONTROLLER_BUTTON_BACK:
        return 6;
    case SDL_CONTROLLER_BUTTON_START:
        return 7;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        return 8;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        return 9;
    case SDL_CONTROLLER_BUTTON_GUIDE:
        return 10;
    case SDL_CONTROLLER_BUTTON_MISC1:
        return 11;
    case SDL_CONTROLLER_BUTTON_PADDLE1:
        return 12;
    case SDL_CONTROLLER_BUTTON_PADDLE2:
        return 13;
    case SDL_CONTROLLER_BUTTON_PADDLE3:
        return 14;
    case SDL_CONTROLLER_BUTTON_PADDLE4:
        return 15;
    case SDL_CONTROLLER_BUTTON_TOUCHPAD:
        return 16;
    default:
        return -1;
    }
}

// Bits as in InputDevice::dpad; 0 for any other button, so ORing it in or masking it out leaves
// dpad as it was.
uint8_t dpadBit(const int button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return 1;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return 2;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return 4;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return 8;
    default:
        return 0;
    }
}

// Gives the layout of input.h, where each trigger comes after its own stick; unknown axes give -1
// and are skipped by callers.
int padAxis(const int axis) {
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        return 0;
    case SDL_CONTROLLER_AXIS_LEFTY:
        return 1;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        return 2;
    case SDL_CONTROLLER_AXIS_RIGHTX:
        return 3;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        return 4;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        return 5;
    default:
        return -1;
    }
}

// Numbers past the snapshot are ignored. A release clears down but leaves latched, so the press
// stays visible to the next read.
void setButton(InputDevice& d, const size_t n, const bool pressed) {
    if (n >= InputState::NR_BUTTONS) {
        return;
    }
    d.down[n] = pressed ? InputState::BUTTON_DOWN : 0;
    if (pressed) {
        d.latched[n] = InputState::BUTTON_DOWN;
    }
}

// The first device of that kind; the open functions allow at most one keyboard and one mouse. Like
// the other lookups here, the caller must hold the lock.
InputDevice* deviceOfKind(Service& s, const InputKind kind) {
    for (const auto& d : s.devices) {
        if (d->info.kind == kind) {
            return d.get();
        }
    }
    return nullptr;
}

InputDevice* deviceOfInstance(Service& s, const SDL_JoystickID id) {
    for (const auto& d : s.devices) {
        if (d->info.kind == InputKind::Controller && d->instance == id) {
            return d.get();
        }
    }
    return nullptr;
}

// Whether an open controller already has this instance id, which is how the open and arrival paths
// avoid handing out a controller twice.
bool isOpen(Service& s, const SDL_JoystickID id) {
    return deviceOfInstance(s, id) != nullptr;
}

// ASCII letters only; other bytes, UTF-8 sequences included, pass through unchanged.
std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// Where an event node sits on the machine: its parent in the device tree, which stays the
// same when the controller is plugged into the same port again (the node's own name carries
// a number that grows on every plug-in).
std::string physicalLocation(const char* devPath) {
    // Only a node directly under /dev/input/ is resolved, e.g. /dev/input/event7 to the real path
    // of /sys/class/input/event7/device/device/..; any other path is used as given.
    const std::string prefix = "/dev/input/";
    const std::string p = devPath;
    if (p.compare(0, prefix.size(), prefix) != 0 || p.find('/', prefix.size()) != p.npos) {
        return p;
    }
    const std::string sys = "/sys/class/input/" + p.substr(prefix.size()) + "/device/device/..";
    // realpath with a null buffer allocates the result, released with free below; when it fails
    // (no such node in sysfs) the node path itself is the identity.
    char* resolved = realpath(sys.c_str(), nullptr);
    if (resolved == nullptr) {
        return p;
    }
    std::string out = resolved;
    free(resolved);
    return out;
}

// The stable identity of the controller at an SDL device index.
std::u16string controllerPath(const int index) {
    // Vendor and product are 16-bit, so the head is at most 22 characters plus the terminator,
    // within 32.
    char head[32];
    std::snprintf(head, sizeof head, "hid#vid_%04x&pid_%04x#",
                  static_cast<unsigned>(SDL_JoystickGetDeviceVendor(index)),
                  static_cast<unsigned>(SDL_JoystickGetDeviceProduct(index)));
    std::string ident;
    const char* const sdlPath = SDL_JoystickPathForIndex(index);
    if (sdlPath != nullptr && sdlPath[0] != 0) {
        ident = physicalLocation(sdlPath);
    } else {
        // Devices without a node (virtual ones): the driver's id and the product name.
        char guid[33] = {};
        // A GUID string is 32 hex digits plus the terminator, hence 33.
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
        const char* const name = SDL_JoystickNameForIndex(index);
        ident = std::string("sdl#") + guid + "#" + (name != nullptr ? name : "");
    }
    // The whole path is lower-cased after joining, so the hex digits and any product name compare
    // the same whatever case SDL reports.
    std::u16string path = utf8ToUtf16(lower(head + ident));
    if (path.size() > MAX_PATH_LENGTH) {
        path.resize(MAX_PATH_LENGTH);
    }
    return path;
}

// Reads the whole state of a freshly opened controller into its snapshot.
void readInitialState(InputDevice& d) {
    // Pads are read through the pad mapping, others through the raw joystick, limited to the same
    // counts of axes, 32 buttons and hats that onEvent accepts. It runs before the device joins
    // the list, so no lock is needed.
    if (d.pad != nullptr) {
        for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
            const int n = padAxis(a);
            if (n >= 0) {
                d.axes[n] = clampAxis(
                    SDL_GameControllerGetAxis(d.pad, static_cast<SDL_GameControllerAxis>(a)));
            }
        }
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
            const bool pressed =
                SDL_GameControllerGetButton(d.pad, static_cast<SDL_GameControllerButton>(b)) != 0;
            const int n = padButton(b);
            if (n >= 0) {
                setButton(d, static_cast<size_t>(n), pressed);
            } else if (pressed) {
                d.dpad |= dpadBit(b);
            }
        }
        d.povs[0] = dpadAngle(d.dpad);
        return;
    }
    const int nrAxes = std::min<int>(SDL_JoystickNumAxes(d.joystick), InputState::NR_AXES);
    for (int a = 0; a < nrAxes; ++a) {
        d.axes[a] = clampAxis(SDL_JoystickGetAxis(d.joystick, a));
    }
    const int nrButtons = std::min(SDL_JoystickNumButtons(d.joystick), 32);
    for (int b = 0; b < nrButtons; ++b) {
        setButton(d, static_cast<size_t>(b), SDL_JoystickGetButton(d.joystick, b) != 0);
    }
    const int nrHats = std::min<int>(SDL_JoystickNumHats(d.joystick), InputState::NR_POVS);
    for (int h = 0; h < nrHats; ++h) {
        d.povs[h] = hatAngle(SDL_JoystickGetHat(d.joystick, h));
    }
}

// Runs on the pumping thread for every SDL event and holds the lock for the whole switch, the key
// listener call included; a listener must therefore not call functions here that take the lock,
// since std::mutex is not recursive.
void onEvent(const SDL_Event& e, void*) {
    Service& s = service();
    const std::lock_guard<std::mutex> hold(s.mutex);
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Repeats are skipped; scan codes with no key code (0) reach neither the keyboard nor the
        // listener, and the listener hears keys even when no keyboard is open.
        if (e.key.repeat == 0) {
            InputDevice* const d = deviceOfKind(s, InputKind::Keyboard);
            const uint8_t code = inputKeyCodeFromUsage(e.key.keysym.scancode);
            if (d != nullptr && code != 0) {
                setButton(*d, code, e.type == SDL_KEYDOWN);
            }
            const InputKeyListener listener = g_keyListener.load();
            if (listener != nullptr && code != 0) {
                listener(code, e.type == SDL_KEYDOWN);
            }
        }
        break;
    case SDL_MOUSEMOTION:
        // Relative motion is added up until the next read, which zeroes it.
        if (InputDevice* const d = deviceOfKind(s, InputKind::Mouse)) {
            d->axes[0] = addMovement(d->axes[0], e.motion.xrel);
            d->axes[1] = addMovement(d->axes[1], e.motion.yrel);
        }
        break;
    case SDL_MOUSEWHEEL:
        if (InputDevice* const d = deviceOfKind(s, InputKind::Mouse)) {
            // With a flipped wheel SDL reports y inverted, so it is negated back to the physical
            // direction.
            const int64_t y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED
                                  ? -static_cast<int64_t>(e.wheel.y)
                                  : static_cast<int64_t>(e.wheel.y);
            d->axes[2] = addMovement(d->axes[2], y * WHEEL_NOTCH);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (InputDevice* const d = deviceOfKind(s, InputKind::Mouse)) {
            // SDL numbers left 1, middle 2, right 3, X1 4, X2 5.
            static constexpr int ORDER[] = {-1, 0, 2, 1, 3, 4, 5, 6, 7};
            const int n = e.button.button < 9 ? ORDER[e.button.button] : -1;
            if (n >= 0) {
                setButton(*d, static_cast<size_t>(n), e.type == SDL_MOUSEBUTTONDOWN);
            }
        }
        break;
    // Raw joystick events feed only controllers opened without a pad mapping; a pad takes its
    // state from the controller events below, in its own layout.
    case SDL_JOYAXISMOTION:
        if (InputDevice* const d = deviceOfInstance(s, e.jaxis.which);
            d != nullptr && d->pad == nullptr && e.jaxis.axis < InputState::NR_AXES) {
            d->axes[e.jaxis.axis] = clampAxis(e.jaxis.value);
        }
        break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        if (InputDevice* const d = deviceOfInstance(s, e.jbutton.which);
            d != nullptr && d->pad == nullptr && e.jbutton.button < 32) {
            setButton(*d, e.jbutton.button, e.jbutton.state == SDL_PRESSED);
        }
        break;
    case SDL_JOYHATMOTION:
        if (InputDevice* const d = deviceOfInstance(s, e.jhat.which);
            d != nullptr && d->pad == nullptr && e.jhat.hat < InputState::NR_POVS) {
            d->povs[e.jhat.hat] = hatAngle(e.jhat.value);
        }
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (InputDevice* const d = deviceOfInstance(s, e.caxis.which);
            d != nullptr && d->pad != nullptr) {
            const int n = padAxis(e.caxis.axis);
            if (n >= 0) {
                d->axes[n] = clampAxis(e.caxis.value);
            }
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (InputDevice* const d = deviceOfInstance(s, e.cbutton.which);
            d != nullptr && d->pad != nullptr) {
            const bool pressed = e.cbutton.state == SDL_PRESSED;
            const int n = padButton(e.cbutton.button);
            if (n >= 0) {
                setButton(*d, static_cast<size_t>(n), pressed);
            } else {
                const uint8_t bit = dpadBit(e.cbutton.button);
                d->dpad = pressed ? d->dpad | bit : d->dpad & ~bit;
                d->povs[0] = dpadAngle(d->dpad);
            }
        }
        break;
    // Queued for every controller added, open or not; the event's device index is turned into the
    // instance id that later events and isOpen use.
    case SDL_JOYDEVICEADDED:
        s.arrivals.push_back(SDL_JoystickGetDeviceInstanceID(e.jdevice.which));
        break;
    // The device stays in the list, marked lost, until its owner closes it.
    case SDL_JOYDEVICEREMOVED:
        if (InputDevice* const d = deviceOfInstance(s, e.jdevice.which)) {
            d->lost = true;
        }
        break;
    // Focus is tracked only for the window passed to inputStart.
    case SDL_WINDOWEVENT:
        if (e.window.windowID == s.windowId) {
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                s.focused = true;
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                s.focused = false;
                // Buttons held when the focus went stay held in SDL's view; let them go.
                if (InputDevice* const m = deviceOfKind(s, InputKind::Mouse)) {
                    // Only the held state is cleared; a read while unfocused also discards latched
                    // presses and movement.
                    std::fill(std::begin(m->down), std::end(m->down), 0);
                }
            }
        }
        break;
    default:
        break;
    }
}

// Takes ownership; caller holds the lock. The returned pointer outlives vector growth because only
// the unique_ptr moves.
InputDevice* addDevice(Service& s, std::unique_ptr<InputDevice> d) {
    s.devices.push_back(std::move(d));
    return s.devices.back().get();
}

// A pointer not in the list is ignored. Closing the pad also releases the joystick taken from it,
// so only one of the two is closed.
void closeLocked(Service& s, InputDevice* const device) {
    const auto it = std::find_if(s.devices.begin(), s.devices.end(),
                                 [device](const auto& d) { return d.get() == device; });
    if (it == s.devices.end()) {
        return;
    }
    if (device->pad != nullptr) {
        SDL_GameControllerClose(device->pad);
    } else if (device->joystick != nullptr) {
        SDL_JoystickClose(device->joystick);
    }
    s.devices.erase(it);
}

} // namespace

// A second start returns true and keeps the first window. The hint is set before the subsystems
// start, and the listener is added only after the state is filled, so the first event sees a
// started service.
bool inputStart(const WindowHandle window) {
    Service& s = service();
    if (s.started) {
        return true;
    }
    // Controllers are read whatever window has the focus, as a cabinet's are.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        return false;
    }
    SDL_Window* const sdl = sdlWindow(window);
    {
        const std::lock_guard<std::mutex> hold(s.mutex);
        s.window = window;
        s.windowId = sdl != nullptr ? SDL_GetWindowID(sdl) : 0;
        s.focused = sdl != nullptr && SDL_GetKeyboardFocus() == sdl;
        s.arrivals.clear();
        s.started = true;
    }
    addSdlEventListener(&onEvent, nullptr);
    return true;
}

// The listener goes first, so no event can touch a device while the list is being emptied.
void inputStop() {
    Service& s = service();
    if (!s.started) {
        return;
    }
    removeSdlEventListener(&onEvent, nullptr);
    {
        const std::lock_guard<std::mutex> hold(s.mutex);
        while (!s.devices.empty()) {
            closeLocked(s, s.devices.back().get());
        }
        s.arrivals.clear();
        s.window = nullptr;
        s.windowId = 0;
        s.focused = false;
        s.started = false;
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

InputDevice* inputOpenKeyboard() {
    Service& s = service();
    const std::lock_guard<std::mutex> hold(s.mutex);
    // A second keyboard cannot be opened while one is; the same holds for the mouse below.
    if (!s.started || deviceOfKind(s, InputKind::Keyboard) != nullptr) {
        return nullptr;
    }
    auto d = std::make_unique<InputDevice>();
    d->info.kind = InputKind::Keyboard;
    d->info.productName = u"Keyboard";
    return addDevice(s, std::move(d));
}

InputDevice* inputOpenMouse() {
    Service& s = service();
    const std::lock_guard<std::mutex> hold(s.mutex);
    if (!s.started || deviceOfKind(s, InputKind::Mouse) != nullptr) {
        return nullptr;
    }
    auto d = std::make_unique<InputDevice>();
    d->info.kind = InputKind::Mouse;
    d->info.productName = u"Mouse";
    // Axes 0, 1 and 2 (X, Y and wheel) are movements.
    d->info.relativeAxes = 0x7;
    return addDevice(s, std::move(d));
}

// The callback is called without the lock held, once per SDL device index.
bool inputEnumControllers(const InputPathCallback fn, void* const arg) {
    const int n = SDL_NumJoysticks();
    if (!service().started || n < 0) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        fn(controllerPath(i).c_str(), arg);
    }
    return true;
}

InputDevice* inputOpenController(const char16_t* const path) {
    Service& s = service();
    if (!s.started || path == nullptr) {
        return nullptr;
    }
    // The lock is held only around the isOpen check and the final insertion, not during the SDL
    // open calls.
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        {
            const std::lock_guard<std::mutex> hold(s.mutex);
            if (isOpen(s, id)) {
                continue;
            }
        }
        if (controllerPath(i) != path) {
            continue;
        }
        auto d = std::make_unique<InputDevice>();
        d->info.kind = InputKind::Controller;
        d->info.path = controllerPath(i);
        // Product id in the high 16 bits, vendor id in the low, as InputDeviceInfo describes.
        d->info.vidPid = (static_cast<uint32_t>(SDL_JoystickGetDeviceProduct(i)) << 16) |
                         SDL_JoystickGetDeviceVendor(i);
        if (SDL_IsGameController(i)) {
            d->pad = SDL_GameControllerOpen(i);
            d->joystick = d->pad != nullptr ? SDL_GameControllerGetJoystick(d->pad) : nullptr;
        } else {
            d->joystick = SDL_JoystickOpen(i);
        }
        // Failure also covers a pad that opened but gave no joystick; the pad is closed again and
        // null returned.
        if (d->joystick == nullptr) {
            if (d->pad != nullptr) {
                SDL_GameControllerClose(d->pad);
            }
            return nullptr;
        }
        // Taken from the opened joystick; controller events are matched against this id.
        d->instance = SDL_JoystickInstanceID(d->joystick);
        const char* const name =
            d->pad != nullptr ? SDL_GameControllerName(d->pad) : SDL_JoystickName(d->joystick);
        d->info.productName = utf8ToUtf16(name != nullptr ? name : "");
        // Without this the first reading would show released buttons and centred axes until the
        // controller's next event.
        readInitialState(*d);
        const std::lock_guard<std::mutex> hold(s.mutex);
        return addDevice(s, std::move(d));
    }
    return nullptr;
}

// Pops ids until one is neither open nor gone; returns false once the queue is empty, so stale
// arrivals are silently discarded.
bool inputTakeArrival(std::u16string& path) {
    Service& s = service();
    if (!s.started) {
        return false;
    }
    for (;;) {
        SDL_JoystickID id = -1;
        {
            const std::lock_guard<std::mutex> hold(s.mutex);
            if (s.arrivals.empty()) {
                return false;
            }
            id = s.arrivals.front();
            s.arrivals.pop_front();
            if (isOpen(s, id)) {
                continue;
            }
        }
        // The controller may have gone again before its arrival was taken.
        const int n = SDL_NumJoysticks();
        for (int i = 0; i < n; ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                path = controllerPath(i);
                return true;
            }
        }
    }
}

void inputClose(InputDevice* const device) {
    if (device == nullptr) {
        return;
    }
    Service& s = service();
    const std::lock_guard<std::mutex> hold(s.mutex);
    closeLocked(s, device);
}

bool inputGetInfo(const InputDevice* const device, InputDeviceInfo& out) {
    if (device == nullptr) {
        return false;
    }
    const std::lock_guard<std::mutex> hold(service().mutex);
    out = device->info;
    return true;
}

// The device must not be null. Lost wins over every other result, and a NotAcquired read leaves
// out untouched.
InputResult inputRead(InputDevice* const device, InputState& out) {
    Service& s = service();
    const std::lock_guard<std::mutex> hold(s.mutex);
    if (device->lost) {
        return InputResult::Lost;
    }
    // Movement and latched presses gathered while another window had focus are thrown away rather
    // than delivered later.
    if (device->info.kind == InputKind::Mouse && !s.focused) {
        // The mouse belongs to the window in front: movement made elsewhere is dropped.
        std::fill(std::begin(device->axes), std::end(device->axes), 0);
        std::fill(std::begin(device->latched), std::end(device->latched), 0);
        return InputResult::NotAcquired;
    }
    for (size_t i = 0; i < InputState::NR_BUTTONS; ++i) {
        out.buttons[i] = device->down[i] | device->latched[i];
        device->latched[i] = 0;
    }
    for (size_t i = 0; i < InputState::NR_AXES; ++i) {
        out.axes[i] = device->axes[i];
    }
    std::copy(std::begin(device->povs), std::end(device->povs), std::begin(out.povs));
    if (device->info.kind == InputKind::Mouse) {
        // Mouse readings are the movement since the previous one.
        std::fill(std::begin(device->axes), std::end(device->axes), 0);
    }
    if (device->info.kind == InputKind::Keyboard) {
        // Counted only for reads that returned Ok, so a waiting test sees the count rise only once
        // a key could have been taken.
        g_keyboardReads.fetch_add(1);
    }
    return InputResult::Ok;
}

uint64_t inputKeyboardReads() {
    return g_keyboardReads.load();
}

void inputSetKeyListener(const InputKeyListener listener) {
    g_keyListener.store(listener);
}

// Also false when inputStart was given no window, since windowId stays 0 then.
bool inputIsForeground() {
    Service& s = service();
    const std::lock_guard<std::mutex> hold(s.mutex);
    return s.started && s.windowId != 0 && s.focused;
}

bool inputGetCursorPos(int32_t& x, int32_t& y) {
    int gx = 0;
    int gy = 0;
    // The button mask SDL returns is not used, and this always reports success.
    SDL_GetGlobalMouseState(&gx, &gy);
    x = gx;
    y = gy;
    return true;
}

bool inputSetCursorPos(const int32_t x, const int32_t y) {
    return SDL_WarpMouseGlobal(x, y) == 0;
}

// Only the window's position is subtracted; inputClientToScreen adds it back, so the two are
// inverses.
bool inputScreenToClient(int32_t& x, int32_t& y) {
    SDL_Window* const w = sdlWindow(service().window);
    if (w == nullptr) {
        return false;
    }
    int wx = 0;
    int wy = 0;
    SDL_GetWindowPosition(w, &wx, &wy);
    x -= wx;
    y -= wy;
    return true;
}

bool inputClientToScreen(int32_t& x, int32_t& y) {
    SDL_Window* const w = sdlWindow(service().window);
    if (w == nullptr) {
        return false;
    }
    int wx = 0;
    int wy = 0;
    SDL_GetWindowPosition(w, &wx, &wy);
    x += wx;
    y += wy;
    return true;
}

} // namespace zqp

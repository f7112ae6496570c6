/*
 * Checks ZqInput frame by frame inside a running system: keyboard, mouse and window events are
 * pushed as SDL events, controllers are virtual sticks, and the extension device takes records
 * pushed straight into its queue. Each FrameScript step is called once per frame until it returns
 * true and the next step begins; run returns an empty string when every step completed. A step
 * that waits for input to arrive returns false until the reading shows it, so a test does not
 * depend on how many frames the event polling takes. Virtual-input stepping runs at fixed frame
 * times set through the system's test hook. The last tests check the key code table without
 * running frames.
 */
#include "zq/platform/input/input.h"
#include "zq/input/ZqInput.h"
#include "zq/input/ZqKey.h"
#include "zq/system/ZqSystem.h"
#include "zq/system/ZqSystem_test.h"
#include "zq/u/vinput/ZquVirtualInput.h"

#include "tests/support/FrameScript.h"
#include "tests/support/InputTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using zqtest::expectPressHoldRelease;
using zqtest::Frame;
using zqtest::FrameScript;

// Each frame's held, on, off and repeat readings of A are recorded; expectPressHoldRelease checks
// the series against a pressed value of 0x80 and DEFAULT_REPEAT_TIME.
TEST(ZqInput, KeyPressHoldRepeatAndReleaseFrameByFrame) {
    FrameScript s;
    std::vector<Frame> frames;
    auto record = [&frames] {
        frames.push_back({ZqSystem::getTimeTick(), ZqInput::getKeyboardButton(ZqKey::A),
                          ZqInput::getKeyboardButtonOn(ZqKey::A),
                          ZqInput::getKeyboardButtonOff(ZqKey::A),
                          ZqInput::getKeyboardButtonRepeat(ZqKey::A)});
    };
    uint32_t heldFrames = 0;
    uint32_t after = 0;
    s.then("press",
           [] {
               zqtest::pushKey(SDL_SCANCODE_A, true);
               return true;
           })
        .then("hold past the repeat time",
              [&] {
                  record();
                  // Counts frames in which A reads held; the step ends at the sixtieth.
                  heldFrames += frames.back().held != 0;
                  return heldFrames >= 60;
              })
        .then("release",
              [&] {
                  // Recorded before the key-up is pushed, so the series includes the last held
                  // frame.
                  record();
                  zqtest::pushKey(SDL_SCANCODE_A, false);
                  return true;
              })
        .then("see the release", [&] {
            record();
            // Five frames read as released, so the off edge and the idle frames after it are both
            // in the series.
            after += frames.back().held == 0;
            return after >= 5;
        });
    ASSERT_EQ(s.run("keys"), "");
    expectPressHoldRelease(frames, 0x80, ZqInput::DEFAULT_REPEAT_TIME);
}

// A press and release pushed in one frame must still show an on and an off edge of 0x80 even
// though the key never reads as held.
TEST(ZqInput, TapBetweenTwoReadingsIsSeen) {
    FrameScript s;
    bool on = false;
    bool off = false;
    s.then("tap", [] {
         zqtest::pushKey(SDL_SCANCODE_RETURN, true);
         zqtest::pushKey(SDL_SCANCODE_RETURN, false);
         return true;
     }).then("see on and off", [&] {
        // On and off are kept across frames, since the two edges may show in different frames.
        on = on || ZqInput::getKeyboardButtonOn(ZqKey::RETURN) == 0x80;
        off = off || ZqInput::getKeyboardButtonOff(ZqKey::RETURN) == 0x80;
        return on && off && ZqInput::getKeyboardButton(ZqKey::RETURN) == 0;
    });
    EXPECT_EQ(s.run("tap", 600), "");
}

// The extension device's records come straight from the caller, so its frames are exact.
TEST(ZqInput, ExtensionRecordsApplyInTheNextFrame) {
    FrameScript s;
    ZqInput* ext = nullptr;
    s.then("push",
           [&] {
               ext = ZqInput::getDevice(ZqInput::DEVICE_NR_EXTENSION);
               EXPECT_NE(ext, nullptr);
               EXPECT_EQ(ext->getVidPid(), ZqInput::VIDPID_EXTENSION);
               EXPECT_EQ(std::u16string(ext->getProductName()), u"Extension Device");
               EXPECT_EQ(ext->getNrButtons(), 25u);
               EXPECT_EQ(ext->getNrAxes(), 4u);
               EXPECT_EQ(ext->getNrPovs(), 0u);
               ZqInput::pushExtensionInputData(10, ZqInput::OBJECT_TYPE_BUTTON, 3, 1);
               ZqInput::pushExtensionInputData(11, ZqInput::OBJECT_TYPE_BUTTON, 3, 0);
               ZqInput::pushExtensionInputData(12, ZqInput::OBJECT_TYPE_BUTTON, 5, 1);
               ZqInput::pushExtensionInputData(13, ZqInput::OBJECT_TYPE_AXIS, 1, -20000);
               // Objects the device does not have are skipped.
               ZqInput::pushExtensionInputData(14, ZqInput::OBJECT_TYPE_BUTTON, 30, 1);
               ZqInput::pushExtensionInputData(15, ZqInput::OBJECT_TYPE_POV, 0, 9000);
               ZqInput::pushExtensionInputData(16, ZqInput::OBJECT_TYPE_AXIS, 4, 100);
               return true;
           })
        .then("applied",
              [&] {
                  // All seven records are queued, including those for objects the device lacks;
                  // those are only left out when state is applied.
                  EXPECT_EQ(ZqInput::getNrQueueBufs(), 7u);
                  // Index 3 is the fourth record pushed, the axis record, with its time, object
                  // and value as given.
                  const ZqInput::Buf* const b = ZqInput::getQueueBuf(3);
                  EXPECT_TRUE(b != nullptr && b->pDevice == ext && b->time == 13 &&
                              b->objectType == ZqInput::OBJECT_TYPE_AXIS && b->objectNr == 1 &&
                              b->value == -20000);
                  // Seven records fill indices 0 to 6, so index 7 is past the end.
                  EXPECT_EQ(ZqInput::getQueueBuf(7), nullptr);
                  // Pressed and released within one frame: on and off, not held.
                  EXPECT_EQ(ext->getButtonOn(3), 1);
                  EXPECT_EQ(ext->getButtonOff(3), 1);
                  EXPECT_EQ(ext->getButton(3), 0);
                  // The extension device reports buttons as 1, not 0x80 like the keyboard.
                  EXPECT_EQ(ext->getButtonOn(5), 1);
                  EXPECT_EQ(ext->getButton(5), 1);
                  EXPECT_EQ(ext->getAxis(1), -20000);
                  // The on value of an axis is the value it moved to, -20000 here.
                  EXPECT_EQ(ext->getAxisOn(1), -20000);
                  EXPECT_EQ(ext->getButton(30), 0);
                  EXPECT_EQ(ext->getPov(0), -1);
                  ZqInput::pushExtensionInputData(20, ZqInput::OBJECT_TYPE_BUTTON, 5, 0);
                  ZqInput::pushExtensionInputData(21, ZqInput::OBJECT_TYPE_AXIS, 1, 0);
                  return true;
              })
        .then("released",
              [&] {
                  EXPECT_EQ(ext->getButtonOn(3), 0) << "edges last one frame";
                  EXPECT_EQ(ext->getButtonOff(3), 0);
                  EXPECT_EQ(ext->getButtonOff(5), 1);
                  EXPECT_EQ(ext->getButton(5), 0);
                  // When the axis returns to 0, its off value is the value it left, -20000.
                  EXPECT_EQ(ext->getAxisOff(1), -20000);
                  EXPECT_EQ(ext->getAxis(1), 0);
                  for (int i = 0; i < 1100; ++i) {
                      // Alternating 1 and 0 for more records than the queue holds, so the queue
                      // fills.
                      ZqInput::pushExtensionInputData(30, ZqInput::OBJECT_TYPE_BUTTON, 0, i & 1);
                  }
                  return true;
              })
        .then("a full queue drops the rest", [&] {
            EXPECT_EQ(ZqInput::getNrQueueBufs(), ZqInput::NR_QUEUE_BUF);
            // The high-water mark reaches the queue size too.
            EXPECT_EQ(ZqInput::getMaxQueueBuf(), ZqInput::NR_QUEUE_BUF);
            return true;
        });
    EXPECT_EQ(s.run("extension"), "");
}

// Every held button of a device advances the device's one button timer.
TEST(ZqInput, ExtensionPushesWhileInputStartsAndStopsAreDropped) {
    // The board's thread keeps pushing while input restarts; the sanitizer build sees any
    // record written into a queue that is being freed.
    std::atomic<bool> stop{false};
    // Counts pushes the queue accepted; pushExtensionInputData returns false when a record is not
    // taken.
    std::atomic<uint32_t> taken{0};
    std::thread board([&] {
        while (!stop.load()) {
            if (ZqInput::pushExtensionInputData(1, ZqInput::OBJECT_TYPE_BUTTON, 0, 1)) {
                ++taken;
            }
        }
    });
    // Two hundred starts and stops while the other thread keeps pushing.
    for (int i = 0; i < 200; ++i) {
        ZqInput::sysInit();
        ZqInput::sysQuit();
    }
    stop.store(true);
    board.join();
    // The loop ends with sysQuit, so with input stopped a push is refused.
    EXPECT_FALSE(ZqInput::pushExtensionInputData(1, ZqInput::OBJECT_TYPE_BUTTON, 0, 1));
}

// Player 1's and player 2's red buttons on the board, as the game assigns them.
constexpr uint8_t BOARD_P1_BUTTON = 5;
constexpr uint8_t BOARD_P2_BUTTON = 15;

// One press case of stepsPerPress: its length in milliseconds and whether player 2's button is
// held throughout.
struct PressCase {
    uint32_t pressMs;
    bool otherHeld; // player 2's button held on the same board the whole time
};

// Steps a game reads from one press of player 1's button (its on or repeat through the virtual
// input, as a menu cursor moves), for each case at one frame time. A press covers the frames
// until its length has passed; the cases run one after another with everything released.
std::vector<uint32_t> stepsPerPress(const uint32_t frameMs, const std::vector<PressCase>& cases) {
    // Every frame advances time by frameMs until setFixedStep(0) restores the normal step at the
    // end.
    zqsystem::test::setFixedStep(frameMs);
    std::vector<uint32_t> steps(cases.size(), 0);
    ZquVirtualInput* input = nullptr;
    size_t current = 0;
    uint32_t frame = 0;
    FrameScript s;
    s.then("assign", [&] {
         // A virtual input whose button 0 is player 1's board button; steps are read from that
         // button's on and repeat.
         input = ZquVirtualInput::create(1, 1, 0, 0);
         EXPECT_NE(input, nullptr);
         if (input != nullptr) {
             input->assignButtonByDeviceNr(ZqInput::DEVICE_NR_EXTENSION, BOARD_P1_BUTTON, 0);
         }
         return true;
     }).then("press each case", [&] {
        // Without a virtual input there is nothing to read, so the step ends and every count stays
        // 0.
        if (input == nullptr) {
            return true;
        }
        const PressCase& c = cases[current];
        // The press is rounded up to whole frames: 250 ms at 33 ms frames gives (250 + 32) / 33 =
        // 8 frames, held for 264 ms.
        const uint32_t heldFrames = (c.pressMs + frameMs - 1) / frameMs;
        // Frames 0..4: settle with player 2's button as the case wants; the press is
        // pushed in frame 5 and applies in frame 6; read until well after its release.
        if (frame == 0) {
            ZqInput::pushExtensionInputData(0, ZqInput::OBJECT_TYPE_BUTTON, BOARD_P2_BUTTON,
                                            c.otherHeld ? 1 : 0);
        } else if (frame == 5) {
            ZqInput::pushExtensionInputData(0, ZqInput::OBJECT_TYPE_BUTTON, BOARD_P1_BUTTON, 1);
        } else if (frame == 5 + heldFrames) {
            ZqInput::pushExtensionInputData(0, ZqInput::OBJECT_TYPE_BUTTON, BOARD_P1_BUTTON, 0);
        }
        // Counting starts after frame 5, the frame the press is pushed in, since it applies only
        // in frame 6.
        if (frame > 5 && (input->getButtonOn(0) != 0 || input->getButtonRepeat(0) != 0)) {
            ++steps[current];
        }
        // Each case runs five settling frames, the press, five frames and one more second of
        // frames, so a late repeat is still counted; at 16 ms with 100 ms pressed that is 5 + 7 +
        // 5 + 62 = 79 frames.
        if (++frame < 5 + heldFrames + 5 + 1000 / frameMs) {
            return false;
        }
        // The frame counter restarts for the next case; the step ends after the last case.
        frame = 0;
        return ++current == cases.size();
    });
    EXPECT_EQ(s.run("presses", 20000), "");
    zqsystem::test::setFixedStep(0);
    return steps;
}

// One press moves a cursor one step unless it is held past the repeat time, at any frame time
// and whatever else on the board is held: each button repeats on its own time.
TEST(ZqInput, OnePressIsOneStepUnlessHeldPastTheRepeatTime) {
    std::vector<PressCase> cases;
    for (const bool other : {false, true}) {
        // The same eight lengths each with and without player 2's button held, 16 cases per frame
        // time.
        for (const uint32_t ms : {20u, 50u, 100u, 150u, 200u, 250u, 280u, 700u}) {
            cases.push_back({ms, other});
        }
    }
    for (const uint32_t frameMs : {16u, 33u, 50u, 100u}) {
        const std::vector<uint32_t> steps = stepsPerPress(frameMs, cases);
        for (size_t i = 0; i < cases.size(); ++i) {
            const PressCase& c = cases[i];
            const std::string label = std::to_string(c.pressMs) + " ms press at " +
                                      std::to_string(frameMs) + " ms frames" +
                                      (c.otherHeld ? ", player 2 holding" : "");
            // Compared by the asked length, while the held length was rounded up to whole frames.
            if (c.pressMs < ZqInput::DEFAULT_REPEAT_TIME) {
                EXPECT_EQ(steps[i], 1u) << label;
            } else {
                // Held to the repeat time and two frames past it: the repeat has begun.
                EXPECT_GE(steps[i], 2u) << label;
            }
        }
    }
}

TEST(ZqInput, ControllerButtonsAxesAndHat) {
    FrameScript s;
    zqtest::VirtualStick stick;
    ZqInput* pad = nullptr;
    s.then("attach",
           [&] {
               // Attached with vendor 0x1234 and product 0x5678, which the following step reads
               // back.
               EXPECT_TRUE(stick.attach("Zq Stick", 0x1234, 0x5678));
               return true;
           })
        .then("placed in the first controller slot",
              [&] {
                  pad = ZqInput::getDevice(3);
                  if (pad == nullptr) {
                      return false;
                  }
                  EXPECT_TRUE(ZqInput::isDeviceChanged());
                  // The product id fills the upper 16 bits and the vendor id the lower: 0x5678 and
                  // 0x1234 give 0x56781234.
                  EXPECT_EQ(pad->getVidPid(), 0x56781234u);
                  EXPECT_EQ(std::u16string(pad->getProductName()), u"Zq Stick");
                  const std::u16string path = pad->getHidPath();
                  EXPECT_NE(path.find(u"vid_1234&pid_5678"), std::u16string::npos);
                  // The path contains the product name in lower case.
                  EXPECT_NE(path.find(u"zq stick"), std::u16string::npos) << "lower case";
                  EXPECT_EQ(pad->getNrButtons(), 32u);
                  EXPECT_EQ(pad->getNrAxes(), 8u);
                  EXPECT_EQ(pad->getNrPovs(), 4u);
                  EXPECT_EQ(pad->getDeviceNr(), 3);
                  stick.button(2, true);
                  return true;
              })
        // Each step changes one object: the polling thread may read between two SDL events,
        // so an edge is checked in the first frame that shows the change it belongs to.
        .then("button seen",
              [&] {
                  if (pad->getButton(2) == 0) {
                      return false;
                  }
                  EXPECT_EQ(pad->getButtonOn(2), 0x80);
                  stick.axis(0, 10000);
                  stick.axis(1, 20000);
                  stick.hat(0, SDL_HAT_LEFTUP);
                  return true;
              })
        .then("axes and hat seen",
              [&] {
                  if (pad->getAxis(1) == 0 || pad->getPov(0) < 0) {
                      return false;
                  }
                  EXPECT_EQ(pad->getAxis(1), 20000);
                  // 10000 lies inside the default dead zone of axis 0, so it reads 0 until the
                  // zone is narrowed.
                  EXPECT_EQ(pad->getAxis(0), 0) << "inside the default dead zone";
                  // The left-up hat position reads 31500; a centred hat reads -1.
                  EXPECT_EQ(pad->getPov(0), 31500);
                  pad->setAxisThreshold(0, 100, -100);
                  // Applied to axis 1's 20000, the expected 30100 is 20000 scaled by 1.5 (6144
                  // over 4096) plus 100.
                  pad->setAxisMulAdd(1, 6144, 100);
                  return true;
              })
        .then("dead zone narrowed, axis scaled",
              [&] { return pad->getAxis(0) == 10000 && pad->getAxis(1) == 30100; })
        .then("release button",
              [&] {
                  stick.button(2, false);
                  return true;
              })
        .then("button released",
              [&] {
                  if (pad->getButton(2) != 0) {
                      return false;
                  }
                  EXPECT_EQ(pad->getButtonOff(2), 0x80);
                  stick.hat(0, SDL_HAT_CENTERED);
                  return true;
              })
        .then("hat released", [&] {
            if (pad->getPov(0) != -1) {
                return false;
            }
            // When the hat returns to centre, its off value is the position it left, 31500.
            EXPECT_EQ(pad->getPovOff(0), 31500);
            stick.detach();
            return true;
        });
    EXPECT_EQ(s.run("stick", 1500), "");
}

TEST(ZqInput, GamePadUsesThePadLayout) {
    FrameScript s;
    zqtest::VirtualStick stick;
    ZqInput* pad = nullptr;
    s.then("attach",
           [&] {
               // The final true attaches the stick with the pad layout, which remaps its objects.
               EXPECT_TRUE(stick.attach("Zq Pad", 0x0ABC, 0x0DEF, true));
               return true;
           })
        .then("press B, left trigger, direction pad up-left",
              [&] {
                  pad = ZqInput::getDevice(3);
                  if (pad == nullptr) {
                      return false;
                  }
                  stick.button(1, true);
                  stick.button(11, true);
                  stick.button(13, true);
                  stick.axis(4, 32767);
                  return true;
              })
        .then("seen", [&] {
            // Waits for all three changes, since they may arrive in different frames.
            if (pad->getButton(1) == 0 || pad->getPov(0) != 31500 || pad->getAxis(2) == 0) {
                return false;
            }
            // Buttons 11 and 13 are direction buttons in the pad layout, read through POV 0 as
            // up-left, 31500, not as buttons.
            EXPECT_EQ(pad->getButton(11), 0) << "direction buttons are the POV";
            // SDL axis 4 is read as axis 2, at its full value of 32767.
            EXPECT_EQ(pad->getAxis(2), 32767);
            stick.detach();
            return true;
        });
    EXPECT_EQ(s.run("pad", 1500), "");
}

// A controller comes back to the slot it left when it returns to the same place, even though
// another new controller took a free slot meanwhile.
TEST(ZqInput, ControllerReturnsToItsSlotByPath) {
    FrameScript s;
    zqtest::VirtualStick a;
    zqtest::VirtualStick b;
    zqtest::VirtualStick c;
    std::vector<std::u16string> names;
    // Finds the controller slot, 3 to 7, whose device has the product name; -1 when none has it.
    auto slotOf = [](const char16_t* const name) {
        for (uint32_t n = 3; n < 8; ++n) {
            const ZqInput* const d = ZqInput::getDevice(n);
            if (d != nullptr && std::u16string(d->getProductName()) == name) {
                return static_cast<int>(n);
            }
        }
        return -1;
    };
    s.then("attach a", [&] { return a.attach("Stick A", 0x1111, 0x2222); })
        .then("a in 3", [&] { return slotOf(u"Stick A") == 3; })
        .then("attach b", [&] { return b.attach("Stick B", 0x1111, 0x2222); })
        .then("b in 4",
              [&] {
                  if (slotOf(u"Stick B") != 4) {
                      return false;
                  }
                  // Two devices with the same vendor and product are chained by getNextSameVidPid
                  // in slot order, and the chain ends with null.
                  EXPECT_EQ(ZqInput::getDevice(3)->getNextSameVidPid(), ZqInput::getDevice(4));
                  EXPECT_EQ(ZqInput::getDevice(4)->getNextSameVidPid(), nullptr);
                  a.detach();
                  return true;
              })
        .then("a gone",
              [&] {
                  if (ZqInput::getDevice(3) != nullptr) {
                      return false;
                  }
                  EXPECT_TRUE(ZqInput::isDeviceChanged());
                  return true;
              })
        .then("attach c", [&] { return c.attach("Stick C", 0x3333, 0x4444); })
        .then("c in 5, not in a's slot", [&] { return slotOf(u"Stick C") == 5; })
        .then("attach a again", [&] { return a.attach("Stick A", 0x1111, 0x2222); })
        .then("a back in 3", [&] { return slotOf(u"Stick A") == 3; })
        .then("detach all", [&] {
            a.detach();
            b.detach();
            c.detach();
            return true;
        });
    EXPECT_EQ(s.run("replug", 2000), "");
}

TEST(ZqInput, MenuShortcutsAnswerOnlyInFront) {
    FrameScript s;
    zqtest::VirtualStick stick;
    // Return, Down and right Shift are held while the window is not in front.
    s.then("hold Return and Down in the background",
           [] {
               zqtest::pushKey(SDL_SCANCODE_RETURN, true);
               zqtest::pushKey(SDL_SCANCODE_DOWN, true);
               zqtest::pushKey(SDL_SCANCODE_RSHIFT, true);
               return true;
           })
        .then("held, but the shortcuts are silent",
              [] {
                  if (ZqInput::getKeyboardButton(ZqKey::RETURN) == 0 ||
                      ZqInput::getKeyboardButton(ZqKey::DOWN) == 0 ||
                      ZqInput::getKeyboardShiftButton() == 0) {
                      return false;
                  }
                  // Keys read as held in the background, but the menu readings stay 0.
                  EXPECT_EQ(ZqInput::getSelect(), 0);
                  EXPECT_EQ(ZqInput::getDown(), 0);
                  // Only Shift is held, so the control reading must be 0.
                  EXPECT_EQ(ZqInput::getKeyboardControlButton(), 0);
                  zqtest::pushFocus(true);
                  return true;
              })
        .then("in front",
              [] {
                  if (ZqInput::getSelect() == 0) {
                      return false;
                  }
                  EXPECT_EQ(ZqInput::getSelect(), 0x80);
                  // The down reading is the key's 0x80 negated.
                  EXPECT_EQ(ZqInput::getDown(), -0x80) << "the key value negated";
                  EXPECT_EQ(ZqInput::getUp(), 0);
                  EXPECT_EQ(ZqInput::getCancel(), 0);
                  zqtest::pushKey(SDL_SCANCODE_RETURN, false);
                  zqtest::pushKey(SDL_SCANCODE_DOWN, false);
                  return true;
              })
        .then("keys up: a controller answers",
              [&] {
                  if (ZqInput::getSelect() != 0) {
                      return false;
                  }
                  EXPECT_TRUE(stick.attach("Menu Stick", 0x5555, 0x6666));
                  return true;
              })
        .then("stick in",
              [&] {
                  if (ZqInput::getDevice(3) == nullptr) {
                      return false;
                  }
                  // Stick button 1 is read as cancel, and axis 1 pushed negative as up.
                  stick.button(1, true);
                  stick.axis(1, -30000);
                  return true;
              })
        .then("cancel and up from the stick",
              [&] {
                  if (ZqInput::getCancel() == 0 || ZqInput::getUp() == 0) {
                      return false;
                  }
                  // For a stick, the up reading is the raw axis value, -30000.
                  EXPECT_EQ(ZqInput::getUp(), -30000) << "the axis value";
                  zqtest::pushFocus(false);
                  return true;
              })
        .then("background again", [&] {
            // With the window in the background again, the stick's up and cancel read 0 while it
            // is still held.
            if (ZqInput::getUp() != 0) {
                return false;
            }
            EXPECT_EQ(ZqInput::getCancel(), 0);
            stick.detach();
            return true;
        });
    EXPECT_EQ(s.run("menu", 1500), "");
}

TEST(ZqInput, MouseMovementIsCountedOncePerReading) {
    FrameScript s;
    int sumX = 0;
    int sumWheel = 0;
    int pushes = 0;
    uint8_t movingSeen = 0;
    s.then("focus",
           [] {
               zqtest::pushFocus(true);
               return true;
           })
        .wait(3)
        .then("move the same amount every frame",
              [&] {
                  // Readings are summed every frame; counted once per reading, twenty moves of 3
                  // sum to exactly 60.
                  sumX += ZqInput::getMouseX();
                  sumWheel += ZqInput::getMouseWheel();
                  if (pushes < 20) {
                      zqtest::pushMouseMotion(3, 0);
                      ++pushes;
                  }
                  if (pushes == 1) {
                      // One wheel event and one right-button press, pushed only in the frame of
                      // the first move.
                      zqtest::pushMouseWheel(1);
                      zqtest::pushMouseButton(SDL_BUTTON_RIGHT, true);
                  }
                  // A single wheel event sums to 120, and the right button is read at index 1.
                  return sumX == 60 && sumWheel == 120 && ZqInput::getMouseButton(1) != 0;
              })
        .then("move the window",
              [&] {
                  EXPECT_EQ(ZqInput::getMouseButton(0), 0);
                  // Tells input the window moved, which sets the moving count read in the next
                  // step.
                  ZqInput::winProcMove(0, 0);
                  return true;
              })
        .then("moving count falls by one a frame", [&] {
            movingSeen = ZqInput::m_windowMovingCt;
            return true;
        });
    EXPECT_EQ(s.run("mouse", 1500), "");
    // Read one frame after the move, the count must be 2.
    EXPECT_EQ(movingSeen, 2);
}

// The named codes are the numbers the game's screens and cameras use.
TEST(ZqInputKeys, NamedCodesKeepTheGamesNumbers) {
    // Each named key with the number it must keep; O is written in hex as 0x18, which is 24.
    const std::pair<ZqKey::CODE, int> rows[] = {
        {ZqKey::RETURN, 28},  {ZqKey::UP, 200},    {ZqKey::DOWN, 208},
        {ZqKey::LEFT, 203},   {ZqKey::RIGHT, 205}, {ZqKey::V, 47},
        {ZqKey::O, 0x18},     {ZqKey::LMENU, 56},  {ZqKey::W, 17},
        {ZqKey::S, 31},       {ZqKey::A, 30},      {ZqKey::D, 32},
        {ZqKey::T, 20},       {ZqKey::ESCAPE, 1},  {ZqKey::NUMPADENTER, 0x9C},
        {ZqKey::RMENU, 0xB8},
    };
    for (const auto& [key, number] : rows) {
        EXPECT_EQ(static_cast<int>(key), number);
    }
}

// The key table maps each key to its own code; a few keys the game names are checked by code.
TEST(ZqInputKeys, TableGivesEachKeyItsOwnCode) {
    // Each of these SDL scancodes must give exactly this code.
    const std::map<SDL_Scancode, uint8_t> named = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_RETURN, 0x1C},    {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_UP, 0xC8},     {SDL_SCANCODE_DOWN, 0xD0},      {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD},  {SDL_SCANCODE_V, 0x2F},         {SDL_SCANCODE_O, 0x18},
        {SDL_SCANCODE_LALT, 0x38},   {SDL_SCANCODE_RALT, 0xB8},      {SDL_SCANCODE_KP_8, 0x48},
        {SDL_SCANCODE_F12, 0x58},    {SDL_SCANCODE_DELETE, 0xD3},    {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_RCTRL, 0x9D},  {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_PAUSE, 0xC5},
    };
    for (const auto& [sc, code] : named) {
        EXPECT_EQ(zqp::inputKeyCodeFromUsage(sc), code) << SDL_GetScancodeName(sc);
    }
    // Keys that share a code on purpose.
    const std::map<SDL_Scancode, SDL_Scancode> aliases = {
        {SDL_SCANCODE_NONUSHASH, SDL_SCANCODE_BACKSLASH},
        {SDL_SCANCODE_AUDIOMUTE, SDL_SCANCODE_MUTE},
        {SDL_SCANCODE_SYSREQ, SDL_SCANCODE_PRINTSCREEN},
    };
    std::map<uint8_t, SDL_Scancode> owner;
    int mapped = 0;
    // Every scancode SDL defines, to check that no two different keys share a code.
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        const uint8_t code = zqp::inputKeyCodeFromUsage(static_cast<uint32_t>(sc));
        if (code == 0) {
            continue;
        }
        ++mapped;
        // A key with an alias is counted as the key it shares its code with, so the pair counts as
        // one owner.
        const auto alias = aliases.find(static_cast<SDL_Scancode>(sc));
        const SDL_Scancode self =
            alias != aliases.end() ? alias->second : static_cast<SDL_Scancode>(sc);
        // emplace gives false when the code already has an owner; then that owner must be this
        // same key.
        const auto [it, fresh] = owner.emplace(code, self);
        EXPECT_TRUE(fresh || it->second == self)
            << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc)) << " and "
            << SDL_GetScancodeName(it->second) << " share code " << int(code);
    }
    // Every key of a full-size keyboard has a code: letters, digits, F1-F12, the pad, the
    // editing block, modifiers.
    for (int sc = SDL_SCANCODE_A; sc <= SDL_SCANCODE_KP_PERIOD; ++sc) {
        EXPECT_NE(zqp::inputKeyCodeFromUsage(static_cast<uint32_t>(sc)), 0)
            << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
    }
    // The eight modifiers, left and right Ctrl, Shift, Alt and GUI.
    for (int sc = SDL_SCANCODE_LCTRL; sc <= SDL_SCANCODE_RGUI; ++sc) {
        EXPECT_NE(zqp::inputKeyCodeFromUsage(static_cast<uint32_t>(sc)), 0);
    }
    // A value beyond any scancode gives 0, the code for no key.
    EXPECT_EQ(zqp::inputKeyCodeFromUsage(100000), 0);
    // More than 120 scancodes must have a code, so the table cannot shrink unnoticed.
    EXPECT_GT(mapped, 120);
}

} // namespace

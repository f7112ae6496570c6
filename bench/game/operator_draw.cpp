// The operator screens' drawing: the main menu's display (13 lines, the help lines, the save
// prompt's entries and the status) against the same strings printed with the line font inside
// one begin/end; and the error frame (six boxes and twelve lines) against six sprite quads and
// twelve prints in one batch. One run on one device (headless, 1024 x 768), inside a frame's
// drawing, with the operator fonts made from the data set's face. Each iteration is a whole
// frame: the process's processor time from an idle device through the submission until the
// device has finished it (glFinish), so the driver's rasteriser threads count and no commands
// pile up. Repeated and interleaved; the program prints both ratios against the goal of 1.25
// and the resident set over the runs.
#include "dorvanex/core/render/GameRender.h"
#include "dorvanex/operator/CErrorFrame.h"
#include "dorvanex/operator/CTestDisp.h"
#include "dorvanex/operator/CTestDisp_test.h"
#include "dorvanex/operator/OperatorErrorTable.h"
#include "dorvanex/scene/CSPSprite.h"
#include "dorvanex/scene/TestMenuFonts.h"
#include "zq/gl/ZqGlFont.h"
#include "zq/platform/fs/readfile.h"
#include "zq/platform/os/os.h"
#include "zq/system/ZqSystem.h"
#include "zq/task/ZqTask.h"

#include "bench/support/FinishedFrame.h"
#include "bench/support/FrameBench.h"
#include "bench/support/MedianReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double GOAL = 1.25;
// Whole frames leave nothing behind: the process may grow by this much over the runs (the
// driver sets up its buffers in the first frames, about 30 MiB; frames that left their commands
// queued grew it by gigabytes).
constexpr double RESIDENT_GROWTH_MIB = 64.0;
constexpr const char* FACE_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const TestLineDesc MENU[13] = {
    {"%s I/O CHECK%s", 422, 100, 18, TEST_WHITE, TestArg::str("    "), TestArg::str("    "),
     TestLineKind::FORMAT_TEXT, 1},
    {"    SCREEN CHECK", 422, 118, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"    COLOR CHECK", 422, 136, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"    ROM CHECK", 422, 154, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"    SOUND OPTIONS", 422, 172, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"    GAME OPTIONS", 422, 190, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"    COIN OPTIONS", 422, 208, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"    BOOKKEEPING", 422, 226, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"    RANKING DATA", 422, 244, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"%sCLOCK%s", 422, 262, 18, TEST_WHITE, TestArg::str("> "), TestArg::str(" <"),
     TestLineKind::FORMAT_TEXT, 1},
    {"    ALL FACTORY SETTINGS", 422, 298, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"    GAME MODE", 422, 352, 18, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
    {"  MAIN MENU", 431, 50, 36, TEST_WHITE, {}, {}, TestLineKind::PLAIN, 1},
};

struct Printed {
    std::u16string text;
    int x;
    int y;
    // The font and colour of the same print in the display (the fair peer's).
    TestMenuFont font = TestMenuFont::LINE;
    uint32_t colour = TEST_WHITE;
};

struct Scene {
    std::unique_ptr<CTestDisp> menu;
    std::vector<Printed> menuPrints;
    // The same prints with the fonts and colours the display uses: the display draws through
    // six fonts (a glyph sheet each) and sets a colour per line, which the one-font peer does
    // not.
    std::vector<Printed> menuFairPrints;
    std::unique_ptr<CErrorFrame> frame;
    std::vector<Printed> framePrints;
    // The frame's lines as the display prints them: the wide signs as themselves (the plain
    // peer prints their UTF-8 bytes as three Latin glyphs each), each line in its colour.
    std::vector<Printed> frameFairPrints;
    std::vector<std::unique_ptr<CSPSprite2D>> boxes;
};
Scene* gScene = nullptr;

std::u16string widen(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

void printAll(const std::vector<Printed>& prints) {
    ZqGlFont* const font = getTestMenuFont(TestMenuFont::LINE);
    ZqGlFont::begin();
    for (const Printed& p : prints) {
        font->printf(p.x, p.y, u"%s", p.text.c_str());
    }
    ZqGlFont::end();
}

void printWithFonts(const std::vector<Printed>& prints) {
    ZqGlFont::begin();
    for (const Printed& p : prints) {
        ZqGlFont::setColor(p.colour);
        getTestMenuFont(p.font)->printf(p.x, p.y, u"%s", p.text.c_str());
    }
    ZqGlFont::end();
}

void BM_MenuDisplay(benchmark::State& state) {
    zqbench::timeFinishedFrames(state, [] { gScene->menu->draw(); });
}

void BM_MenuPrintf(benchmark::State& state) {
    zqbench::timeFinishedFrames(state, [] { printAll(gScene->menuPrints); });
}

void BM_MenuPrintfSameFonts(benchmark::State& state) {
    zqbench::timeFinishedFrames(state, [] { printWithFonts(gScene->menuFairPrints); });
}

void BM_ErrorFrame(benchmark::State& state) {
    zqbench::timeFinishedFrames(state, [] { gScene->frame->draw(); });
}

void BM_FrameQuadsAndPrintf(benchmark::State& state) {
    zqbench::timeFinishedFrames(state, [] {
        for (const auto& box : gScene->boxes) {
            box->draw();
        }
        printAll(gScene->framePrints);
    });
}

void BM_FrameQuadsAndPrintfSameText(benchmark::State& state) {
    zqbench::timeFinishedFrames(state, [] {
        for (const auto& box : gScene->boxes) {
            box->draw();
        }
        printWithFonts(gScene->frameFairPrints);
    });
}

bool buildScene(Scene& s) {
    std::vector<uint8_t> face;
    std::string error;
    if (!zqp::readWholeFile(FACE_FILE, 16u << 20, face, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    const auto make = [&face] {
        return ZqGlFont::create(ZqGlFont::ATB_BOLD, 7, 19, face.data(),
                                static_cast<unsigned>(face.size()), u"Geneva");
    };
    setTestMenuFont(make());
    for (int n = 0; n < 3; ++n) {
        setTestMenuPromptFont(n, make());
    }
    setTestMenuHelpFont(make());
    setTestMenuStatusFont(make());

    s.menu = std::make_unique<CTestDisp>(13, MENU);
    s.menu->select(0);
    s.menu->setPrompt(true);
    s.menu->setStatus(CTestDisp::STATUS_SAVING);
    const testdisp::test::View view = testdisp::test::viewOf(*s.menu);
    for (const auto& line : view.lines) {
        s.menuPrints.push_back({widen(line.text), line.x, line.y});
    }
    for (const std::string& help : testdisp::test::helpSetTexts(1)) {
        if (!help.empty()) {
            s.menuPrints.push_back({widen(help), 368, 650});
        }
    }
    for (const char* text : {"YOU HAVE NOT SAVED YET.  SAVE CHANGES NOW?           /", "YES", "NO",
                             "YES", "NO", "  NOW SAVING   "}) {
        s.menuPrints.push_back({widen(text), 287, 450});
    }
    for (const auto& line : view.lines) {
        s.menuFairPrints.push_back(
            {widen(line.text), line.x, line.y, TestMenuFont::LINE, line.colour});
    }
    for (const std::string& help : testdisp::test::helpSetTexts(1)) {
        if (!help.empty()) {
            s.menuFairPrints.push_back({widen(help), 368, 650, TestMenuFont::HELP});
        }
    }
    const Printed prompt[] = {
        {u"YOU HAVE NOT SAVED YET.  SAVE CHANGES NOW?           /", 287, 450, TestMenuFont::PROMPT},
        {u"YES", 287, 450, TestMenuFont::PROMPT_YES},
        {u"NO", 287, 450, TestMenuFont::PROMPT_NO},
        {u"YES", 287, 450, TestMenuFont::PROMPT_YES, TEST_WHITE},
        {u"NO", 287, 450, TestMenuFont::PROMPT_NO, TEST_RED},
        {u"  NOW SAVING   ", 287, 450, TestMenuFont::STATUS},
    };
    s.menuFairPrints.insert(s.menuFairPrints.end(), std::begin(prompt), std::end(prompt));

    ErrorRecord record{};
    copyErrorRecord(record, DATACHK5, 0);
    s.frame = std::make_unique<CErrorFrame>(CErrorFrame::Layout::NOTICE);
    s.frame->setError(record);
    const testdisp::test::View frameView = testdisp::test::viewOf(s.frame->getText());
    for (const auto& line : frameView.lines) {
        s.framePrints.push_back({widen(line.text), line.x, line.y});
    }
    const CTestDisp& frameText = s.frame->getText();
    for (int32_t i = 0; i < frameText.getCount(); ++i) {
        const CTestDisp::Item* const item = frameText.getItem(i);
        if (item->visible && !item->shown.empty()) {
            s.frameFairPrints.push_back(
                {item->shown, item->x, item->y, TestMenuFont::LINE, item->color});
        }
    }
    for (int i = 0; i < CErrorFrame::NR_BOXES; ++i) {
        auto box = std::make_unique<CSPSprite2D>(606.0f, 4.0f);
        box->setCenter(0.0f, 0.0f);
        box->setPosition(209.0f, 282.0f + 30.0f * static_cast<float>(i));
        box->setColor32(0xFFFFFF00u);
        s.boxes.push_back(std::move(box));
    }
    return true;
}

// The benchmark's body, inside the framework's first frame.
bool runBench(int argc, char** argv) {
    bool ok = false;
    createGameVertexDeclarations();
    Scene scene;
    gScene = &scene;
    if (buildScene(scene)) {
        const zqbench::ResidentWatch resident;
        zqbench::MedianReporter reporter(false);
        ok = zqbench::runRepeated(argc, argv, reporter);
        std::printf("\n");
        resident.report(RESIDENT_GROWTH_MIB);
        const auto report = [&reporter](const char* what, const char* ours, const char* peer) {
            const double a = reporter.time(ours);
            const double b = reporter.time(peer);
            std::printf("%s: %.1f us, peer %.1f us a whole frame\n", what, a, b);
            zqbench::printFigure(what, b > 0.0 ? a / b : 0.0, zqbench::Goal::AT_MOST, GOAL);
        };
        report("main menu display", "BM_MenuDisplay", "BM_MenuPrintf");
        report("main menu display, fair (six fonts, colours)", "BM_MenuDisplay",
               "BM_MenuPrintfSameFonts");
        report("error frame", "BM_ErrorFrame", "BM_FrameQuadsAndPrintf");
        report("error frame, fair (same characters, colours)", "BM_ErrorFrame",
               "BM_FrameQuadsAndPrintfSameText");
    }
    scene.menu.reset();
    scene.frame.reset();
    scene.boxes.clear();
    releaseTestMenuFonts();
    releaseGameVertexDeclarations();
    gScene = nullptr;
    return ok;
}

BENCHMARK(BM_MenuDisplay)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuPrintf)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuPrintfSameFonts)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ErrorFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameQuadsAndPrintf)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameQuadsAndPrintfSameText)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    const bool ok = zqbench::runInFirstFrame("dorvanexbenchop", 1024, 768,
                                             [&] { return runBench(argc, argv); });
    return ok ? 0 : 1;
}

// The javelin's pieces of the data set: the field laid on the stadium's grass (the throwing
// arc, the sector's two lines and an arc across the sector every 10 m, so that a shot of a
// landed spear shows how far it went), and the attract demo's recorded input (button 0 skips
// the introduction, a tap every other frame through each run-up and the tables, button 1 alone
// when the angle gauge stands near 45 degrees in each attempt).
#pragma once

#include "tools/dataset/DataSetLongJump.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zqds {

// The sector's lines run from its centre, 8 m behind the throwing line on the runway's axis
// (z 0), at this angle either side of the axis (rad, 29 degrees between them); the distance
// arcs around the centre cross the axis every JAVELIN_MARK_STEP_M metres beyond the line, up
// to JAVELIN_FIELD_M.
constexpr float JAVELIN_SECTOR_HALF_ANGLE = 0.2527f;
constexpr float JAVELIN_ARC_RADIUS_CM = 800.0f;
constexpr float JAVELIN_MARK_STEP_M = 10.0f;
constexpr float JAVELIN_FIELD_M = 110.0f;
// The lines' paint (cm wide).
constexpr float JAVELIN_LINE_CM = 15.0f;

// The field's lines on the stadium's grass, as painted-line strips (DataSetPaintedLine.h).
std::vector<StageQuad> makeJavelinField();
// Points along the middle of the field's lines and arcs, at most stepCm apart (world cm).
std::vector<std::array<float, 3>> javelinFieldPoints(float stepCm);

// The tools/btn script of "Btn/ButtonSave_Game3.btn".
std::string makeJavelinDemoScript();

} // namespace zqds

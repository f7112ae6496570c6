// The javelin's pieces of the data set: the attract demo's recorded input (button 0 skips the
// introduction, a tap every other frame through each run-up and the tables, button 1 alone
// when the angle gauge stands near 45 degrees in each attempt).
#pragma once

#include <string>

namespace zqds {

// The tools/btn script of "Btn/ButtonSave_Game3.btn".
std::string makeJavelinDemoScript();

} // namespace zqds

cmake_minimum_required(VERSION 3.25)
# The manifest-row check must fail, naming the file, on each planted row number (run with
# cmake -P, -DSOURCE_DIR=<tree>): a row a file requests by its own constant, a header's row
# that a file including it looks up, a row the data-set builder compares, a request pair's row,
# a list of rows a loop requests, a row whose name says it is a texture.
# Each plant in a variable of its own: a CMake list would cut its text at the semicolons.
set(_plant_0 "dorvanex/screens/CTitle.cpp|constexpr int32_t SHEET = 165;\nvoid plant() { addRequest(SHEET, KIND_TEXTURE); }")
set(_plant_1 "dorvanex/scene/CLensFlare.h|constexpr int32_t FLARE_TEXTURE = 165;")
set(_plant_2 "tools/dataset/DataSetHud.cpp|constexpr uint32_t BADGE = 52;\nbool plant(uint32_t row) { return row == BADGE; }")
set(_plant_3 "dorvanex/play/CGameWork.cpp|constexpr uint32_t PANEL = 53;\nconst CResourceRequest r = {PANEL, KIND_TEXTURE};")
set(_plant_4 "dorvanex/operator/CTMScene.cpp|constexpr int32_t CARDS[] = {900, 901};\nvoid plant() { for (const int32_t row : CARDS) {} }")
set(_plant_5 "dorvanex/screens/CTitle.cpp|constexpr int32_t LOGO_TEXTURE = 170;")
include(${CMAKE_CURRENT_LIST_DIR}/DorvanexPlantedCheck.cmake)
foreach(_i RANGE 5)
    dorvanex_expect_planted_failure(${CMAKE_CURRENT_LIST_DIR}/DorvanexManifestRowsCheck.cmake
                                    "manifest-row" "${_plant_${_i}}")
endforeach()
message(STATUS "The manifest-row check fails on every planted row number")

cmake_minimum_required(VERSION 3.25)
# The manifest-row check must fail, naming the file, on each planted row number (run with
# cmake -P, -DSOURCE_DIR=<tree>): a row a file requests by its own constant, a header's row
# that a file including it looks up, a row the data-set builder compares, a request pair's row,
# a list of rows a loop requests, a row whose name says it is a texture.
# Each plant in a variable of its own: a CMake list would cut its text at the semicolons.
set(_plant_0 "dorvanex/screens/CTitle.cpp|constexpr int32_t SHEET = 165;\nvoid plant() { addRequest(SHEET, KIND_TEXTURE); }")
set(_plant_1 "dorvanex/scene/CLensFlare.h|constexpr int32_t FLARE_TEXTURE = 165;")
set(_plant_2 "tools/dataset/DataSetHud.cpp|constexpr uint32_t BADGE = 52;\nbool plant(uint32_t row) { return row == BADGE; }")
set(_plant_3 "dorvanex/core/play/CGameWork.cpp|constexpr uint32_t PANEL = 53;\nconst CResourceRequest r = {PANEL, KIND_TEXTURE};")
set(_plant_4 "dorvanex/operator/CTMScene.cpp|constexpr int32_t CARDS[] = {900, 901};\nvoid plant() { for (const int32_t row : CARDS) {} }")
set(_plant_5 "dorvanex/screens/CTitle.cpp|constexpr int32_t LOGO_TEXTURE = 170;")
foreach(_i RANGE 5)
    set(_plant "${_plant_${_i}}")
    string(FIND "${_plant}" "|" _bar)
    string(SUBSTRING "${_plant}" 0 ${_bar} _file)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} "-DPLANT=${_plant}"
                -P ${CMAKE_CURRENT_LIST_DIR}/DorvanexManifestRowsCheck.cmake
        RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
    if(_rc EQUAL 0)
        message(FATAL_ERROR "The manifest-row check passed with ${_plant} planted")
    endif()
    string(FIND "${_err}" "${_file}: " _at)
    if(_at EQUAL -1)
        message(FATAL_ERROR "The manifest-row check failed for another reason with ${_plant}:\n${_err}")
    endif()
endforeach()
message(STATUS "The manifest-row check fails on every planted row number")

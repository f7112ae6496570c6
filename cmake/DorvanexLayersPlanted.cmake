cmake_minimum_required(VERSION 3.25)
# The layering check must fail, naming the line, on each planted include (run with cmake -P,
# -DSOURCE_DIR=<tree>): an upward include, an include of tools/, a framework header other than
# the chief header and the allowed platform contracts, an event including even an allowed
# platform contract, one event including another, a file outside every layer or in a folder no
# layer names, the chapters' flow reaching up to the event bases, two lowest peers
# including each other, a longer cycle among them, a heads-up including its director, and an
# athlete (its header, a source, a topic source, a shared runner, a computer opponent) including
# its director or a heads-up.
set(_plants
    "dorvanex/core/render/GameRender.cpp|dorvanex/app/TaskRoot.h"
    "dorvanex/scene/CResourceManager.cpp|dorvanex/play/CGameWork.h"
    "dorvanex/core/cabinet/CCredit.cpp|dorvanex/flow/CSequenceManager.h"
    "dorvanex/play/CGameWork.cpp|tools/btn/zqbtn.h"
    "dorvanex/screens/CTitle.cpp|zq/gl/ZqGlDevice.h"
    "dorvanex/core/render/GameRender.cpp|zq/gl/ZqGlTexture.h"
    "dorvanex/core/input/CInputManager.cpp|zq/platform/input/input.h"
    "dorvanex/events/arena/a/A.cpp|zq/platform/gpu/gpu.h"
    "dorvanex/events/track/a/A.cpp|dorvanex/events/track/b/B.h"
    "dorvanex/Loose.cpp|zq/zq.h"
    "dorvanex/unplaced/A.cpp|zq/zq.h"
    "dorvanex/flow/CStep.cpp|dorvanex/event/CGameDirector.h"
    "dorvanex/core/render/GameRender.cpp|dorvanex/core/cabinet/CCredit.h"
    "dorvanex/core/input/CInputManager.cpp|dorvanex/core/opdata/CGameSettings.h"
    "dorvanex/events/arena/boxing/CBoxingHud.cpp|dorvanex/events/arena/boxing/CBoxingDirector.h"
    "dorvanex/events/arena/common/CArenaHud.h|dorvanex/events/arena/common/CArenaDirector.h"
    "dorvanex/events/track/javelin/CJavelinPlayer.cpp|dorvanex/events/track/javelin/CJavelinDirector.h"
    "dorvanex/events/track/javelin/CJavelinPlayer.h|dorvanex/events/track/javelin/CJavelinHud.h"
    "dorvanex/events/track/100m/CPlayer100M_control.cpp|dorvanex/events/track/common/CRaceDirector.h"
    "dorvanex/events/track/common/CTrackRunner.cpp|dorvanex/events/track/common/CTrackHud.h"
    "dorvanex/events/arena/fencing/CPlayerFencingAI2.cpp|dorvanex/event/CHudBase.h"
    "dorvanex/events/arena/weightlifting/CWLPlayer.cpp|dorvanex/events/arena/common/CArenaDirector.h")
include(${CMAKE_CURRENT_LIST_DIR}/DorvanexPlantedCheck.cmake)
foreach(_plant ${_plants})
    dorvanex_expect_planted_failure(${CMAKE_CURRENT_LIST_DIR}/DorvanexLayersCheck.cmake
                                    "layering" "${_plant}")
endforeach()
message(STATUS "The layering check fails on every planted include")

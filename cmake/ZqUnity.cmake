# Sanitizer builds compile each library's and tool's sources a batch at a time as one unit
# (CMake's unity build): a unit then parses its headers once and compiles each inline function
# and template it uses once, which halves the build of the libraries. Optimised builds compile
# every file on its own, so that each keeps compiling with only its own includes.
#
# The files below are compiled on their own: each declares a file-local name that another file
# of its library declares too (a constant, a helper, a state enumeration); and a game file that
# the data-set builder compiles as well, since a unit holding it would be linked from both.
set(ZQ_UNITY_ALONE
    dorvanex/core/opdata/CPlayRecorder.cpp
    dorvanex/devtest/CTestInternetRanking.cpp
    dorvanex/devtest/CTestViewers.cpp
    dorvanex/event/CGameDirector_render.cpp
    dorvanex/event/CScoreBase.cpp
    dorvanex/event/CpuPickers.cpp
    dorvanex/events/arena/boxing/CBoxingDirector_states.cpp
    dorvanex/events/arena/clay/CShootDirector.cpp
    dorvanex/events/arena/clay/CShootDirector_states.cpp
    dorvanex/events/arena/fencing/CFencingDirector2_states.cpp
    dorvanex/events/arena/fencing/CPlayerFencing2_trail.cpp
    dorvanex/events/arena/tabletennis/CPingPangDirector_states.cpp
    dorvanex/events/arena/tabletennis/CPingPangHud.cpp
    dorvanex/events/arena/tabletennis/CPingPangPlayer.cpp
    dorvanex/events/track/hurdles/C110MPlayer.cpp
    dorvanex/events/track/hurdles/HurdleRules.cpp
    dorvanex/events/track/javelin/CJavelinHud.cpp
    dorvanex/events/track/javelin/CJavelinPlayer.cpp
    dorvanex/events/track/polevault/CVaultDirector_states.cpp
    dorvanex/events/track/polevault/CVaultPlayer.cpp
    dorvanex/operator/CSceneTestAllFactorySetting.cpp
    dorvanex/operator/CSceneTestBookkeeping.cpp
    dorvanex/operator/CSceneTestClock.cpp
    dorvanex/operator/CSceneTestCoinOption.cpp
    dorvanex/operator/CSceneTestGameOption.cpp
    dorvanex/operator/CSceneTestLampCheck.cpp
    dorvanex/operator/CSceneTestNetwork.cpp
    dorvanex/operator/CSceneTestRankingData.cpp
    dorvanex/operator/CSceneTestRomCheck.cpp
    dorvanex/operator/CSceneTestSoundOption.cpp
    dorvanex/operator/CSceneTestmenu.cpp
    dorvanex/scene/CCharacterRT.cpp
    dorvanex/screens/CSelectGame.cpp
    dorvanex/screens/CSelectMode.cpp
    tools/dataset/CameraPaths.cpp
    tools/dataset/DataSetBoxing.cpp
    tools/dataset/DataSetBuilder_accessories.cpp
    tools/dataset/DataSetBuilder_animations.cpp
    tools/dataset/DataSetBuilder_faces.cpp
    tools/dataset/DataSetClay.cpp
    tools/dataset/DataSetEventArt.cpp
    tools/dataset/DataSetFencing.cpp
    tools/dataset/DataSetHurdles.cpp
    tools/dataset/DataSetPingPang.cpp
    tools/dataset/DataSetResultPanel.cpp
    tools/dataset/DataSetScreens.cpp
    zq/crypto/ZqBlowfish.cpp
    zq/crypto/ZqCamellia.cpp
    zq/crypto/ZqMontgomery.cpp
    zq/crypto/ZqSha512.cpp
    zq/dg/ZqDgClothSimulator.cpp
    zq/dg/ZqDgTriangle.cpp
    zq/file/ZqFile_io.cpp
    zq/file/ZquPathList.cpp
    zq/gl/ZqGlState.cpp
    zq/gl/ZqGlSystem_caps.cpp
    zq/io/ZqTicketDispenser.cpp
    zq/platform/log/log_posix.cpp
    zq/platform/os/os_posix.cpp
    zq/sd/ZqSdSound_bgm.cpp
    zq/xml/ZqXmlNode.cpp
)

# Marks the files of ZQ_UNITY_ALONE in every target of `dir` and its subfolders.
function(zq_unity_alone dir)
    get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_target ${_targets})
        get_target_property(_sources ${_target} SOURCES)
        get_target_property(_source_dir ${_target} SOURCE_DIR)
        if(NOT _sources)
            continue()
        endif()
        foreach(_source ${_sources})
            if(_source MATCHES "^\\$<")
                continue()
            endif()
            get_filename_component(_path ${_source} ABSOLUTE BASE_DIR ${_source_dir})
            file(RELATIVE_PATH _relative ${PROJECT_SOURCE_DIR} ${_path})
            if(_relative IN_LIST ZQ_UNITY_ALONE)
                set_source_files_properties(${_path} TARGET_DIRECTORY ${_target}
                                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endforeach()
    endforeach()
    get_property(_folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(_folder ${_folders})
        zq_unity_alone(${_folder})
    endforeach()
endfunction()

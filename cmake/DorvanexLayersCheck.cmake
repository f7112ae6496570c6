cmake_minimum_required(VERSION 3.25)
# The game's layering, checked on its include lines (run with cmake -P):
#   -DSOURCE_DIR=<tree>   the tree whose dorvanex/ folder is read
#   -DPLANT=<file>|<header>   (optional) reads as if <file> also included <header>, for the test
#                         that the check fails where it should
# Every include of a game header must point to the same layer, a lower one, or a peer of the
# core's layer brackets; tools/ is never included; of the framework only its chief header and
# the platform contracts the game may use. The peers of the lowest layer may include each other,
# but not round in a cycle (each is its own library, linked after those it includes). Fails
# naming every line that breaks a rule. Within an event, its heads-up (C*Hud) never includes a
# director: the director hands it what it shows. An athlete (an event's C*Player* or C*Runner*
# files) never includes an event's director (C*Director*) or any heads-up (C*Hud*): it reports
# through return values or its listener.

# The layers, lowest first; the folders of one entry are peers.
set(_ranks
    "core/render|core/input|core/opdata|core/sound|core/cabinet"
    "dld"
    "scene"
    "flow|play"
    "event"
    "events|screens|operator"
    "devtest"
    "app")
# Peers that may include each other (the event folders and screens may not).
set(_peer_ranks 0 3)

# The framework headers the game may include: the chief header, which carries every public
# header, and the platform contracts the game uses itself.
set(DORVANEX_ZQ_ALLOWED
    zq/zq.h
    zq/platform/os/calendar.h zq/platform/os/utf.h zq/platform/fs/fs.h zq/platform/gpu/gpu.h
    zq/platform/window/window.h)

# Edges that still run upward, each "<file> <header>"; any other fails the check. None is left:
# where a low module needs a higher one, the low one owns a hook that the composition root
# connects (app/GameLinks).
set(DORVANEX_LAYER_EXCEPTIONS "")

# Heads-ups that still include their director, each "<file> <header>"; any other fails. None
# is left: every heads-up is handed what it shows.
set(DORVANEX_HUD_DIRECTOR_EXCEPTIONS "")

# The layer of a game path (dorvanex/...), "" outside every layer; its rank in _rank. Each
# path is worked out once: headers are asked for at every include.
function(_layer_of path out rank)
    get_property(_known GLOBAL PROPERTY "_layer_of ${path}" SET)
    if(_known)
        get_property(_pair GLOBAL PROPERTY "_layer_of ${path}")
        list(GET _pair 0 _layer)
        list(GET _pair 1 _found)
        set(${out} "${_layer}" PARENT_SCOPE)
        set(${rank} ${_found} PARENT_SCOPE)
        return()
    endif()
    set(_layer "")
    if(path MATCHES "^dorvanex/core/([^/]+)/")
        set(_layer "core/${CMAKE_MATCH_1}")
    elseif(path MATCHES "^dorvanex/(events/(track|arena)/[^/]+)/")
        set(_layer "${CMAKE_MATCH_1}")
    elseif(path MATCHES "^dorvanex/([^/]+)/")
        set(_layer "${CMAKE_MATCH_1}")
    endif()
    set(_top "${_layer}")
    if(_layer MATCHES "^events/")
        set(_top events)
    endif()
    set(_found -1)
    set(_i 0)
    foreach(_entry ${_ranks})
        if(_top MATCHES "^(${_entry})$")
            set(_found ${_i})
        endif()
        math(EXPR _i "${_i} + 1")
    endforeach()
    if(_found EQUAL -1)
        set(_layer "")
    endif()
    set_property(GLOBAL PROPERTY "_layer_of ${path}" "${_layer};${_found}")
    set(${out} "${_layer}" PARENT_SCOPE)
    set(${rank} ${_found} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE _files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/dorvanex/*.h ${SOURCE_DIR}/dorvanex/*.cpp)
list(SORT _files)
set(_problems "")
set(_peer_edges "")
set(_lines_of_plant "")
if(PLANT)
    string(REPLACE "|" ";" _plant "${PLANT}")
    list(GET _plant 0 _plant_file)
    list(GET _plant 1 _plant_header)
    list(APPEND _files ${_plant_file})
    list(REMOVE_DUPLICATES _files)
endif()
foreach(_file ${_files})
    set(_includes "")
    if(EXISTS ${SOURCE_DIR}/${_file})
        file(STRINGS ${SOURCE_DIR}/${_file} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(_line ${_lines})
            if(_line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
                list(APPEND _includes "${CMAKE_MATCH_1}")
            endif()
        endforeach()
    endif()
    if(PLANT AND _file STREQUAL _plant_file)
        list(APPEND _includes "${_plant_header}")
    endif()
    _layer_of(${_file} _from _from_rank)
    if(_from STREQUAL "")
        list(APPEND _problems "${_file}: outside every layer")
        continue()
    endif()
    foreach(_header ${_includes})
        if("${_file} ${_header}" IN_LIST DORVANEX_LAYER_EXCEPTIONS)
            continue()
        endif()
        if(_file MATCHES "^dorvanex/events/.*/C[^/]*Hud\\.(h|cpp)$"
           AND _header MATCHES "/C[^/]*Director[^/]*\\.h$"
           AND NOT "${_file} ${_header}" IN_LIST DORVANEX_HUD_DIRECTOR_EXCEPTIONS)
            list(APPEND _problems
                 "${_file}: includes ${_header}: a heads-up is handed what it shows, never reads a director")
        endif()
        if(_header MATCHES "^dorvanex/events/.*/C[^/]*Director[^/]*\\.h$" OR _header MATCHES "^dorvanex/.*/C[^/]*Hud[^/]*\\.h$")
            if(_file MATCHES "^dorvanex/events/.*/C[^/]*(Player|Runner)[^/]*\\.(h|cpp)$")
                list(APPEND _problems
                     "${_file}: includes ${_header}: an athlete reports what happened, never reaches its director or a heads-up")
            endif()
        endif()
        if(_header MATCHES "^tools/")
            list(APPEND _problems "${_file}: includes ${_header}: the game never includes tools/")
        elseif(_header MATCHES "^zq/")
            # The events draw through the framework's classes only, never the device.
            if(_from MATCHES "^events" AND _header MATCHES "^zq/platform/")
                list(APPEND _problems
                     "${_file}: includes ${_header}: the events never reach the platform layer")
            elseif(NOT _header IN_LIST DORVANEX_ZQ_ALLOWED)
                list(APPEND _problems
                     "${_file}: includes ${_header}: only zq/zq.h and the allowed platform contracts")
            endif()
        elseif(_header MATCHES "^dorvanex/")
            _layer_of(${_header} _to _to_rank)
            set(_ok FALSE)
            if(_to STREQUAL _from OR (_to_rank GREATER -1 AND _to_rank LESS _from_rank))
                set(_ok TRUE)
            elseif(_to_rank EQUAL _from_rank AND _from_rank IN_LIST _peer_ranks)
                set(_ok TRUE)
            elseif(_from MATCHES "^events/arena/" AND _to STREQUAL "events/arena/common")
                set(_ok TRUE)
            elseif(_from MATCHES "^events/track/" AND _to STREQUAL "events/track/common")
                set(_ok TRUE)
            endif()
            if(NOT _ok)
                list(APPEND _problems "${_file}: includes ${_header}: ${_from} may not include ${_to}")
            elseif(_from_rank EQUAL 0 AND _to_rank EQUAL 0 AND NOT _to STREQUAL _from)
                # An edge between two lowest peers, with the first line that makes it.
                string(REGEX REPLACE "[/>]" "_" _key "${_from}>${_to}")
                if(NOT DEFINED _witness_${_key})
                    set(_witness_${_key} "${_file}: includes ${_header}")
                    list(APPEND _peer_edges "${_from}>${_to}")
                endif()
            endif()
        else()
            list(APPEND _problems "${_file}: includes ${_header}: outside the game and the framework")
        endif()
    endforeach()
endforeach()
# Cycles among the lowest peers: a peer that reaches itself through their include edges. The
# peers are few, so the reach is grown edge by edge until it no longer changes.
list(GET _ranks 0 _lowest)
string(REPLACE "|" ";" _lowest "${_lowest}")
foreach(_peer ${_lowest})
    string(REPLACE "/" "_" _key "${_peer}")
    set(_reach_${_key} "")
endforeach()
set(_grown TRUE)
while(_grown)
    set(_grown FALSE)
    foreach(_edge ${_peer_edges})
        string(REPLACE ">" ";" _ends "${_edge}")
        list(GET _ends 0 _a)
        list(GET _ends 1 _b)
        string(REPLACE "/" "_" _ka "${_a}")
        string(REPLACE "/" "_" _kb "${_b}")
        set(_new ${_reach_${_ka}} ${_b} ${_reach_${_kb}})
        list(REMOVE_DUPLICATES _new)
        list(LENGTH _new _n_new)
        list(LENGTH _reach_${_ka} _n_old)
        if(_n_new GREATER _n_old)
            set(_reach_${_ka} ${_new})
            set(_grown TRUE)
        endif()
    endforeach()
endwhile()
foreach(_edge ${_peer_edges})
    string(REPLACE ">" ";" _ends "${_edge}")
    list(GET _ends 0 _a)
    list(GET _ends 1 _b)
    string(REPLACE "/" "_" _kb "${_b}")
    if(_a IN_LIST _reach_${_kb})
        string(REGEX REPLACE "[/>]" "_" _key "${_edge}")
        list(APPEND _problems "${_witness_${_key}}: ${_a} -> ${_b} closes a cycle among the lowest peers")
    endif()
endforeach()

if(_problems)
    list(JOIN _problems "\n  " _text)
    message(FATAL_ERROR "The game's layering is broken:\n  ${_text}")
endif()
list(LENGTH _files _count)
message(STATUS "The game's layering holds in ${_count} files")

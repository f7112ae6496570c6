cmake_minimum_required(VERSION 3.25)
# Manifest rows are numbered once, in dorvanex/scene/ManifestRows.h (run with cmake -P):
#   -DSOURCE_DIR=<tree>     the tree whose dorvanex/ and tools/ folders are read
#   -DPLANT=<file>|<text>   (optional) reads as if <file> also held the line <text>, for the test
#                           that the check fails where it should
# A row is recognised by what the code does with it, not by its name ("row" also names table,
# texel and error rows here): a `constexpr` integer, or integer array, given literal numbers,
# whose name the game or the data-set builder hands to the manifest somewhere in the tree:
#   - the first argument of a look-up by row: addRequest, getResourceEntry, isLoaded, getModel,
#     getTexture, getAnimation, getTextureAnimation, getCameraAnimation, getLayout,
#     getEffectSet, getFace, load, and the track events' requestRows and requestChapterLayouts;
#   (in its own file, or for a header in a file including it directly or through one header)
#   - the row of a request pair {NAME, KIND_...};
#   - compared with a variable named row (row == NAME, NAME == row);
#   - the list a loop takes its rows from (for (... row : NAME)).
# Rows handed on inside a structure escape those uses, so a name that says what it numbers is a
# row too: ..._MODEL(S), ..._TEXTURE(S), ..._ANIMATION(S) given 100 or more (counts and sizes,
# NR_, MAX_ and H_, and texture slots below 100 are not rows).
# Such a constant defined anywhere but ManifestRows.h fails, naming its file and line, unless
# its file is on the exemption list below (empty: every row is named in ManifestRows.h).

# Files allowed to define rows of their own while they move them into ManifestRows.h; a file
# listed here that defines none fails too, so the list stays exact.
set(DORVANEX_ROW_EXEMPTIONS)

set(_home dorvanex/scene/ManifestRows.h)
set(_name "[A-Z][A-Z0-9_]*")
set(_lookups "addRequest|getResourceEntry|isLoaded|getModel|getTexture|getAnimation|getTextureAnimation|getCameraAnimation|getLayout|getEffectSet|getFace|load|requestRows|requestChapterLayouts")
set(_uses
    "(${_lookups})\\([ \t\r\n]*${_name}[ \t\r\n]*[,)]"
    "\\{[ \t\r\n]*${_name}[ \t\r\n]*,[ \t\r\n]*KIND_"
    "[^A-Za-z0-9_]row[ \t]*==[ \t]*${_name}"
    "${_name}[ \t]*==[ \t]*row[^A-Za-z0-9_]"
    "[^A-Za-z0-9_]row[ \t]*:[ \t]*${_name}[ \t]*\\)")
set(_definition
    "constexpr[ \t]+(const[ \t]+)?(u?int(8|16|32|64)_t|int|unsigned|auto)[ \t]+(${_name})[ \t]*(<[^>]*>)?[ \t]*=[ \t]*(\\{[0-9, \t\r\n]*\\}|[0-9]+)[ \t]*@")

file(GLOB_RECURSE _files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/dorvanex/*.h ${SOURCE_DIR}/dorvanex/*.cpp
     ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp)
list(SORT _files)
if(PLANT)
    string(FIND "${PLANT}" "|" _bar)
    string(SUBSTRING "${PLANT}" 0 ${_bar} _plant_file)
    math(EXPR _after "${_bar} + 1")
    string(SUBSTRING "${PLANT}" ${_after} -1 _plant_text)
    list(APPEND _files ${_plant_file})
    list(REMOVE_DUPLICATES _files)
endif()

# First pass: the names each file hands to the manifest, the files including each header, and
# every literal definition with its file.
set(_defined "")
foreach(_file ${_files})
    set(_text "")
    if(EXISTS ${SOURCE_DIR}/${_file})
        file(READ ${SOURCE_DIR}/${_file} _text)
    endif()
    if(PLANT AND _file STREQUAL _plant_file)
        string(APPEND _text "\n${_plant_text}\n")
    endif()
    # Semicolons and brackets would cut the text's matches into CMake list items.
    string(REPLACE ";" "@" _text "${_text}")
    string(REPLACE "[" "<" _text "${_text}")
    string(REPLACE "]" ">" _text "${_text}")
    set(_used_${_file} "")
    foreach(_use ${_uses})
        string(REGEX MATCHALL "${_use}" _hits "${_text}")
        foreach(_hit ${_hits})
            string(REGEX REPLACE "^(${_lookups})\\(" "" _hit "${_hit}")
            string(REGEX REPLACE "[^A-Za-z0-9_]row[^A-Za-z0-9_]|^row[^A-Za-z0-9_]|KIND_.*$" " " _hit
                                 "${_hit}")
            string(REGEX MATCHALL "${_name}" _names "${_hit}")
            list(APPEND _used_${_file} ${_names})
        endforeach()
    endforeach()
    string(REGEX MATCHALL "#[ \t]*include[ \t]*\"[^\"]+\"" _incs "${_text}")
    foreach(_inc ${_incs})
        string(REGEX REPLACE ".*\"([^\"]+)\"" "\\1" _inc "${_inc}")
        list(APPEND _includers_${_inc} ${_file})
    endforeach()
    if(_file STREQUAL _home)
        continue()
    endif()
    string(REGEX MATCHALL "${_definition}" _defs "${_text}")
    foreach(_def ${_defs})
        string(REGEX MATCH "${_definition}" _ignored "${_def}")
        set(_const "${CMAKE_MATCH_4}")
        string(REGEX MATCH "[0-9]+" _first "${CMAKE_MATCH_6}")
        list(APPEND _defined "${_file}|${_const}|${_first}")
    endforeach()
endforeach()

# A definition is a row when its own file, or (for a header) a file that includes it directly or
# through one other header, hands its name to the manifest.
set(_problems "")
set(_exempt_used "")
foreach(_entry ${_defined})
    string(REPLACE "|" ";" _parts "${_entry}")
    list(GET _parts 0 _file)
    list(GET _parts 1 _const)
    list(GET _parts 2 _value)
    set(_row FALSE)
    if(_const MATCHES "_(MODELS?|TEXTURES?|ANIMATIONS?)$" AND NOT _const MATCHES "^(NR|MAX|H)_"
       AND _value GREATER_EQUAL 100)
        set(_row TRUE)
    elseif(_const IN_LIST _used_${_file})
        set(_row TRUE)
    elseif(_file MATCHES "\\.h$")
        # Its readers: the files that include it, and the files that include those (worked out
        # once a header).
        if(NOT DEFINED _readers_${_file})
            set(_readers ${_includers_${_file}})
            foreach(_reader ${_includers_${_file}})
                list(APPEND _readers ${_includers_${_reader}})
            endforeach()
            set(_readers_${_file} ${_readers})
        endif()
        set(_readers ${_readers_${_file}})
        foreach(_user ${_readers})
            if(_const IN_LIST _used_${_user})
                set(_row TRUE)
                break()
            endif()
        endforeach()
    endif()
    if(NOT _row)
        continue()
    endif()
    if(_file IN_LIST DORVANEX_ROW_EXEMPTIONS)
        list(APPEND _exempt_used ${_file})
        continue()
    endif()
    list(APPEND _problems "${_file}: ${_const}: a manifest row numbered outside ${_home}")
endforeach()
foreach(_file ${DORVANEX_ROW_EXEMPTIONS})
    if(NOT _file IN_LIST _exempt_used)
        list(APPEND _problems "${_file}: exempted but defines no manifest row: take it off the list")
    endif()
endforeach()
if(_problems)
    list(JOIN _problems "\n  " _text)
    message(FATAL_ERROR "Manifest rows are numbered outside ${_home}:\n  ${_text}")
endif()
list(LENGTH _files _count)
message(STATUS "Every manifest row in ${_count} files is numbered in ${_home}")

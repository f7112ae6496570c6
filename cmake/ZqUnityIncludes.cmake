# cmake -DOUTPUT=<header> -DSOURCES=<a.cpp;b.cpp...> -P ZqUnityIncludes.cmake
# Writes the header a test program's unity source includes before its first test file: every
# #include line of the program's sources, relative ones made absolute. A test file's own includes
# then find their headers already read, so that the namespace each file is wrapped in holds only
# that file's own code. The header is rewritten only when its text changes.
set(_lines "#pragma once\n")
foreach(_src ${SOURCES})
    get_filename_component(_dir ${_src} DIRECTORY)
    file(STRINGS ${_src} _includes REGEX "^[ \t]*#[ \t]*include[ \t]")
    foreach(_inc ${_includes})
        if(_inc MATCHES "#[ \t]*include[ \t]+\"([^\"]+)\"")
            set(_path ${_dir}/${CMAKE_MATCH_1})
            if(EXISTS ${_path})
                set(_inc "#include \"${_path}\"")
            endif()
        endif()
        string(APPEND _lines "${_inc}\n")
    endforeach()
endforeach()
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "${_lines}" @ONLY)

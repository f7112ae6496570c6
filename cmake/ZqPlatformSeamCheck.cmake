# Run by the platform_seam test: every probe target must fail to build with the seam's message.
# One build of all the probes, kept going past failures: each start of the build tool reads the
# whole build graph, which costs more than a probe's compile.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${PROBES} -- -k 0
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
# The build tool prints each failed step after a line "FAILED: <its outputs>"; a probe's step
# runs from its line to the next such line.
foreach(probe ${PROBES})
    string(REGEX MATCH "FAILED: [^\n]*/${probe}\\.dir/[^\n]*" line "${out}")
    if(line STREQUAL "")
        message(FATAL_ERROR "${probe}: a library header compiled outside zq/platform\n${out}")
    endif()
    string(FIND "${out}" "${line}" at)
    string(SUBSTRING "${out}" ${at} -1 step)
    string(LENGTH "${line}" skip)
    string(SUBSTRING "${step}" ${skip} -1 rest)
    string(FIND "${rest}" "FAILED: " next)
    if(next GREATER -1)
        string(SUBSTRING "${rest}" 0 ${next} rest)
    endif()
    if(NOT rest MATCHES "belongs to the platform layer")
        message(FATAL_ERROR "${probe} failed for another reason:\n${line}${rest}")
    endif()
    message(STATUS "${probe}: refused")
endforeach()

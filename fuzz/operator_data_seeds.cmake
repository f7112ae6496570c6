# Seeds for fuzz_operator_data: pairs of copies of the settings that zqopdata writes (newer,
# older, damaged), each pair the e: copy followed by the f: copy. Run with
# -DZQOPDATA=<zqopdata> -DOUT=<folder>.
file(REMOVE_RECURSE ${OUT} ${OUT}-new ${OUT}-parts)
file(MAKE_DIRECTORY ${OUT} ${OUT}-new ${OUT}-parts)

function(write name)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 ${ZQOPDATA} --settings ${ARGN}
                            ${OUT}-parts/${name}
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "zqopdata could not write ${name}")
    endif()
endfunction()

function(pair name first second)
    execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${OUT}-parts/${first} ${OUT}-parts/${second}
                    OUTPUT_FILE ${OUT}/${name} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "could not pair ${first} and ${second}")
    endif()
endfunction()

write(new --time 1796904000)
write(old --time 1796800000)
write(damaged --damage --time 1796904000)
pair(new_old new old)
pair(old_new old new)
pair(damaged_old damaged old)

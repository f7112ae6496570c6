# Shared by the planted-input scripts: runs a check script (cmake -P) with one plant,
# "<file>|<text>", and stops unless the check fails naming that file. what names the check in
# the messages.
function(dorvanex_expect_planted_failure check what plant)
    string(FIND "${plant}" "|" _bar)
    string(SUBSTRING "${plant}" 0 ${_bar} _file)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} "-DPLANT=${plant}" -P ${check}
        RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
    if(_rc EQUAL 0)
        message(FATAL_ERROR "The ${what} check passed with ${plant} planted")
    endif()
    string(FIND "${_err}" "${_file}: " _at)
    if(_at EQUAL -1)
        message(FATAL_ERROR "The ${what} check failed for another reason with ${plant}:\n${_err}")
    endif()
endfunction()

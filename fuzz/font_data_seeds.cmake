# Seeds for fuzz_font_data: small TrueType fonts that zqtestfont writes. Run with
# -DZQTESTFONT=<zqtestfont> -DOUT=<folder>.
file(REMOVE_RECURSE ${OUT} ${OUT}-new)
file(MAKE_DIRECTORY ${OUT} ${OUT}-new)
execute_process(COMMAND ${ZQTESTFONT} ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "zqtestfont could not write the fonts")
endif()

# Seeds for fuzz_effect_set: the effect archives of the game's data set. Run with
# -DZQDATASET=<zqdataset> -DOUT=<folder>.
file(REMOVE_RECURSE ${OUT} ${OUT}-new)
file(MAKE_DIRECTORY ${OUT} ${OUT}-new)
execute_process(COMMAND ${ZQDATASET} --effects ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "zqdataset could not write the effect archives")
endif()

# Seeds for fuzz_movie_file: the tiny movies the plug-in's tests make, written by zqtestmovie.
# Run with -DZQTESTMOVIE=<zqtestmovie> -DOUT=<folder>.
file(REMOVE_RECURSE ${OUT} ${OUT}-new)
file(MAKE_DIRECTORY ${OUT} ${OUT}-new)
execute_process(COMMAND ${ZQTESTMOVIE} ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "zqtestmovie could not write the movies")
endif()

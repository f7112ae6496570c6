# Seeds for fuzz_face_file: the ten faces of the game's data set, as zqdataset writes them. Run
# with -DZQDATASET=<zqdataset> -DOUT=<folder>.
file(REMOVE_RECURSE ${OUT} ${OUT}-new)
file(MAKE_DIRECTORY ${OUT} ${OUT}-new)
execute_process(COMMAND ${ZQDATASET} --faces ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "zqdataset could not write the faces")
endif()

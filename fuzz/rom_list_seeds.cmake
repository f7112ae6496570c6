# Seeds for fuzz_rom_list: the ROM check list of the data set the build wrote beside zqdataset.
# Run with -DZQDATASET=<zqdataset> -DOUT=<folder>.
file(REMOVE_RECURSE ${OUT} ${OUT}-new)
file(MAKE_DIRECTORY ${OUT} ${OUT}-new)
get_filename_component(_bin ${ZQDATASET} DIRECTORY)
set(_list ${_bin}/Application/data/TestMenu/path.lst)
if(NOT EXISTS ${_list})
    message(FATAL_ERROR "no ROM check list at ${_list}: build dorvanex_data first")
endif()
file(COPY ${_list} DESTINATION ${OUT})

# Turns a manual page written for scdoc into roff:
#   cmake -DSCDOC=… -DSOURCE_DATE_EPOCH=… -DINPUT=… -DOUTPUT=… -P scdoc.cmake
# scdoc dates the page by SOURCE_DATE_EPOCH (seconds since 1970), else by the clock.
set(ENV{SOURCE_DATE_EPOCH} ${SOURCE_DATE_EPOCH})
execute_process(COMMAND ${SCDOC} INPUT_FILE ${INPUT} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "scdoc could not read ${INPUT}")
endif()

# Turns a manual page written for scdoc into roff: cmake -DSCDOC=… -DINPUT=… -DOUTPUT=… -P scdoc.cmake
execute_process(COMMAND ${SCDOC} INPUT_FILE ${INPUT} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "scdoc could not read ${INPUT}")
endif()

# Writes OUTPUT as IN compressed by gzip at its best, without the name or time stamp of IN, so that
# the same text always gives the same bytes.
#   cmake -DIN=<file> -DOUTPUT=<file>.gz -P gzip_file.cmake
execute_process(COMMAND gzip -9 -n -c ${IN} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${IN}")
endif()

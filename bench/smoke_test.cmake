# Runs the first case a benchmark program lists once, as the tests' smoke run: the test sets
# VEXA_BENCH_SMOKE, so the program's cases are small and run once. Fails when the program
# fails or a case reports an error (a benchmark that stops with an error still exits 0).
#   cmake -DPROGRAM=bench_x -P smoke_test.cmake
execute_process(COMMAND "${PROGRAM}" --benchmark_list_tests
                OUTPUT_VARIABLE cases ERROR_VARIABLE list_error RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --benchmark_list_tests failed (${listed}):\n${list_error}")
endif()
string(REGEX MATCH "^[^\n]+" first "${cases}")
if(first STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} lists no benchmark")
endif()
# The case's name as a regular expression that matches it alone.
string(REGEX REPLACE "([][.*+?^$(){}|\\\\])" "\\\\\\1" pattern "${first}")
execute_process(COMMAND "${PROGRAM}" "--benchmark_filter=^${pattern}$"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
message("${out}${err}")
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (${code}) on ${first}")
endif()
if(out MATCHES "ERROR OCCURRED" OR err MATCHES "ERROR OCCURRED")
  message(FATAL_ERROR "${first} stopped with an error")
endif()
if(NOT out MATCHES "${pattern}")
  message(FATAL_ERROR "${first} did not run")
endif()

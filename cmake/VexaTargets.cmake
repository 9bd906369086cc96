# Helpers that keep one CMakeLists.txt per folder short.
#
# vexa_library(NAME folder [PUBLIC deps...] [PRIVATE deps...])
#   A static library from every .cpp under the folder (recursively; a subfolder named
#   "module" holds the sources of modules opened at run time and is left out). A folder
#   with no sources yet becomes an interface library, so dependants can name it already.
# vexa_tests(NAME name [LIBS libs...] [TIMEOUT seconds])
#   A GoogleTest program from every .cpp in the current test folder, with the shared
#   test main (one QApplication), each test registered with CTest (with its own time
#   limit when TIMEOUT is given, in place of ctest's --timeout).

set(VEXA_WARNINGS -Wall -Wextra)
# GCC 12 reports std::string copies in optimised builds as overlapping memcpy
# (a known false positive of -Wrestrict in libstdc++); it says nothing of our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND VEXA_WARNINGS -Wno-restrict)
endif()

function(vexa_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  list(FILTER sources EXCLUDE REGEX "/module/[^/]*$")
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_compile_options(${name} PRIVATE ${VEXA_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC} ${ARG_PRIVATE})
  endif()
endfunction()

function(vexa_tests name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${VEXA_WARNINGS})
  target_link_libraries(${name} PRIVATE vexa_testing ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE
    VEXA_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    VEXA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(timeout)
  if(ARG_TIMEOUT)
    set(timeout TIMEOUT ${ARG_TIMEOUT})
  endif()
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${timeout}
    DISCOVERY_TIMEOUT 60)
endfunction()

# Every third-party library of the program, found once, as imported targets.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Test)
find_package(qpdf REQUIRED)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)

pkg_check_modules(VEXA_FONTS REQUIRED IMPORTED_TARGET freetype2 fontconfig harfbuzz harfbuzz-subset)
pkg_check_modules(VEXA_GM REQUIRED IMPORTED_TARGET GraphicsMagick++)
pkg_check_modules(VEXA_MARIADB REQUIRED IMPORTED_TARGET libmariadb)
# MuPDF ships only static archives on Debian; link them with their companions.
pkg_check_modules(VEXA_MUPDF REQUIRED mupdf)

# The name a shared library's users ask the dynamic loader for (its SONAME), for a
# library the program opens only when it first needs it.
function(vexa_soname variable library)
  get_filename_component(file "${library}" REALPATH)
  get_filename_component(name "${file}" NAME)
  find_program(VEXA_OBJDUMP objdump)
  if(VEXA_OBJDUMP)
    execute_process(COMMAND "${VEXA_OBJDUMP}" -p "${file}" OUTPUT_VARIABLE dump ERROR_QUIET)
    if(dump MATCHES "SONAME +([^ \t\r\n]+)")
      set(name "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${variable} "${name}" PARENT_SCOPE)
endfunction()

find_library(VEXA_ZINT_LIBRARY NAMES zint REQUIRED)
find_path(VEXA_ZINT_INCLUDE NAMES zint.h REQUIRED)
add_library(vexa_zint INTERFACE)
target_link_libraries(vexa_zint INTERFACE ${VEXA_ZINT_LIBRARY})
target_include_directories(vexa_zint INTERFACE ${VEXA_ZINT_INCLUDE})
# The engine opens Zint the first time it makes a barcode, by its SONAME.
add_library(vexa_zint_headers INTERFACE)
target_include_directories(vexa_zint_headers INTERFACE ${VEXA_ZINT_INCLUDE})
vexa_soname(VEXA_ZINT_SONAME "${VEXA_ZINT_LIBRARY}")
target_compile_definitions(vexa_zint_headers INTERFACE VEXA_ZINT_LIBRARY="${VEXA_ZINT_SONAME}")

find_library(VEXA_GS_LIBRARY NAMES gs REQUIRED)
find_path(VEXA_GS_INCLUDE NAMES ghostscript/iapi.h REQUIRED)
add_library(vexa_gs INTERFACE)
target_link_libraries(vexa_gs INTERFACE ${VEXA_GS_LIBRARY})
target_include_directories(vexa_gs INTERFACE ${VEXA_GS_INCLUDE})
# The engine opens Ghostscript only when it first runs it, by the name the library's
# users ask the dynamic loader for (its SONAME).
add_library(vexa_gs_headers INTERFACE)
target_include_directories(vexa_gs_headers INTERFACE ${VEXA_GS_INCLUDE})
vexa_soname(VEXA_GS_SONAME "${VEXA_GS_LIBRARY}")
target_compile_definitions(vexa_gs_headers INTERFACE VEXA_GHOSTSCRIPT_LIBRARY="${VEXA_GS_SONAME}")

add_library(vexa_mupdf INTERFACE)
target_include_directories(vexa_mupdf INTERFACE ${VEXA_MUPDF_STATIC_INCLUDE_DIRS})
target_link_directories(vexa_mupdf INTERFACE ${VEXA_MUPDF_STATIC_LIBRARY_DIRS})
target_link_libraries(vexa_mupdf INTERFACE ${VEXA_MUPDF_STATIC_LIBRARIES})
# Debian's libmupdf.a uses the system HarfBuzz, which mupdf.pc does not list.
target_link_libraries(vexa_mupdf INTERFACE harfbuzz)
add_library(vexa_fonts INTERFACE)
target_link_libraries(vexa_fonts INTERFACE PkgConfig::VEXA_FONTS)
add_library(vexa_gm INTERFACE)
target_link_libraries(vexa_gm INTERFACE PkgConfig::VEXA_GM)
add_library(vexa_mariadb INTERFACE)
target_link_libraries(vexa_mariadb INTERFACE PkgConfig::VEXA_MARIADB)
# The SQL export opens the client library when it first connects.
add_library(vexa_mariadb_headers INTERFACE)
target_include_directories(vexa_mariadb_headers INTERFACE ${VEXA_MARIADB_INCLUDE_DIRS})
find_library(VEXA_MARIADB_LIBRARY NAMES mariadb HINTS ${VEXA_MARIADB_LIBRARY_DIRS} REQUIRED)
vexa_soname(VEXA_MARIADB_SONAME "${VEXA_MARIADB_LIBRARY}")
target_compile_definitions(vexa_mariadb_headers INTERFACE VEXA_MARIADB_LIBRARY="${VEXA_MARIADB_SONAME}")

if(VEXA_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
# The tests and benchmarks encode the JPEG 2000 pictures of their fixtures with OpenJPEG
# (the program itself decodes them through MuPDF).
if(VEXA_BUILD_TESTS OR VEXA_BUILD_BENCH)
  pkg_check_modules(VEXA_OPENJPEG REQUIRED IMPORTED_TARGET libopenjp2)
  add_library(vexa_openjpeg INTERFACE)
  target_link_libraries(vexa_openjpeg INTERFACE PkgConfig::VEXA_OPENJPEG)
endif()
if(VEXA_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# The programs allocate through jemalloc: qpdf's objects, the writers' small strings and the
# worker threads' buffers come and go by the hundred thousand in a run, and glibc's allocator
# (two arenas shared by every thread, see engine/heap.cpp) spent a fifth of a page tool's
# time on them. Linked into every program that links the engine, named first among its
# libraries so that its malloc, free and operator new are the ones every library binds to.
# Not in sanitizer builds, whose runtime has its own allocator (a test program built without
# the sanitizers checks the allocator there too).
option(VEXA_JEMALLOC "Allocate through jemalloc (not with VEXA_SANITIZE)" ON)
add_library(vexa_allocator INTERFACE)
set(VEXA_ALLOCATOR_LIBRARY "")
if(VEXA_JEMALLOC)
  pkg_check_modules(VEXA_JEMALLOC_PC REQUIRED jemalloc)
  find_library(VEXA_JEMALLOC_LIBRARY NAMES jemalloc HINTS ${VEXA_JEMALLOC_PC_LIBRARY_DIRS} REQUIRED)
  add_library(vexa_jemalloc INTERFACE)
  target_link_options(vexa_jemalloc INTERFACE "LINKER:--push-state,--no-as-needed" "${VEXA_JEMALLOC_LIBRARY}"
                      "LINKER:--pop-state")
  target_include_directories(vexa_jemalloc INTERFACE ${VEXA_JEMALLOC_PC_INCLUDE_DIRS})
  target_compile_definitions(vexa_jemalloc INTERFACE VEXA_HEAP_JEMALLOC)
  if(NOT VEXA_SANITIZE)
    target_link_libraries(vexa_allocator INTERFACE vexa_jemalloc)
    set(VEXA_ALLOCATOR_LIBRARY "${VEXA_JEMALLOC_LIBRARY}")
  endif()
endif()

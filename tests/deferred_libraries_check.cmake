# The deferred-libraries check (run by CTest: cmake -DPROGRAM=<program> -DMODULE=<picture
# module> -DRENDERER=<renderer module> -P deferred_libraries_check.cmake). The picture
# library (GraphicsMagick), MuPDF, Zint, Ghostscript and the MariaDB client are opened when
# first needed, so that a start of the program does not load them and the libraries they
# bring: fails when the program names one of them among the libraries it needs at start,
# or when the picture module does not bring GraphicsMagick itself, or the renderer's module
# MuPDF's decoders; and when the program does not bind its symbols at start (so that no
# first call reads the loader's tables back in after the start-up has let go of them).
if(NOT PROGRAM OR NOT MODULE OR NOT RENDERER)
  message(FATAL_ERROR "deferred_libraries_check: give -DPROGRAM=<program> -DMODULE=<module> -DRENDERER=<module>")
endif()
find_program(objdump objdump)
if(NOT objdump)
  message(FATAL_ERROR "objdump is missing (package binutils)")
endif()

function(needed_libraries file variable)
  execute_process(COMMAND "${objdump}" -p "${file}" RESULT_VARIABLE result OUTPUT_VARIABLE dump ERROR_VARIABLE dump)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "objdump -p ${file}:\n${dump}")
  endif()
  string(REGEX MATCHALL "NEEDED +[^ \t\r\n]+" lines "${dump}")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "NEEDED +" "" name "${line}")
    list(APPEND names "${name}")
  endforeach()
  set(${variable} "${names}" PARENT_SCOPE)
endfunction()

needed_libraries("${PROGRAM}" program_needs)
find_program(readelf readelf)
if(NOT readelf)
  message(FATAL_ERROR "readelf is missing (package binutils)")
endif()
execute_process(COMMAND "${readelf}" -d "${PROGRAM}" OUTPUT_VARIABLE program_dynamic ERROR_QUIET)
if(NOT program_dynamic MATCHES "BIND_NOW")
  message(FATAL_ERROR "${PROGRAM} binds its symbols lazily (link it with -z now)")
endif()
set(deferred "")
foreach(name IN LISTS program_needs)
  if(name MATCHES "GraphicsMagick|^libgs\\.|mariadb|mysqlclient|^libzint\\.|^libmujs\\.|^libgumbo\\.|^libopenjp2\\.|^libjbig2dec\\.")
    list(APPEND deferred "${name}")
  endif()
endforeach()
if(deferred)
  string(REPLACE ";" ", " deferred "${deferred}")
  message(FATAL_ERROR "${PROGRAM} is linked with ${deferred}, which it should open only when first needed")
endif()

needed_libraries("${MODULE}" module_needs)
if(NOT module_needs MATCHES "GraphicsMagick")
  message(FATAL_ERROR "${MODULE} does not bring GraphicsMagick: ${module_needs}")
endif()
needed_libraries("${RENDERER}" renderer_needs)
if(NOT renderer_needs MATCHES "libopenjp2" OR NOT renderer_needs MATCHES "libjbig2dec")
  message(FATAL_ERROR "${RENDERER} does not bring MuPDF's decoders: ${renderer_needs}")
endif()
message(STATUS "deferred libraries check: ${PROGRAM} links none of the libraries opened on first use and binds its symbols at start")

# The layer check (run by CTest: cmake -DSOURCE_DIR=<src> -P layer_check.cmake).
# Fails, naming every offending include, when
#   - a file of the engine (src/engine) includes a Qt header: the engine has no Qt;
#   - a writer (*_writer*.h/.cpp) includes a header of the desktop layer (ui/) or a
#     window (*_window.h): writers never touch widgets;
#   - a file outside src/engine includes a header of the libraries the engine wraps
#     (qpdf, MuPDF, FreeType, HarfBuzz, GraphicsMagick, Zint, Ghostscript);
#   - a file of a headless run (src/variable_data, src/album) includes a header of the
#     desktop layer (ui/) or a window, or names the desktop layer (ui::) through another
#     header: the run reports through an interface of its own.
if(NOT SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "layer_check: give -DSOURCE_DIR=<the src folder>")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

set(include_line "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
# <QString>, <QtCore/qstring.h>, <qglobal.h>
set(qt_header "^(Q[A-Za-z0-9_]*|Qt[A-Za-z]+/.*|q[a-z0-9_]+\\.h)$")
set(writer_forbidden "^(ui/.*|(.*/)?[^/]*_window\\.h)$")
set(engine_only "^(qpdf/.*|mupdf/.*|ft2build\\.h|freetype/.*|hb\\.h|hb-[^/]*\\.h|Magick\\+\\+(\\.h|/.*)|zint\\.h|ghostscript/.*|iapi\\.h)$")

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.hh"
     "${SOURCE_DIR}/*.hpp" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.cc" "${SOURCE_DIR}/*.c")
set(violations "")
foreach(file IN LISTS files)
  set(in_engine FALSE)
  if(file MATCHES "^engine/")
    set(in_engine TRUE)
  endif()
  get_filename_component(name "${file}" NAME)
  set(headless FALSE)
  if(file MATCHES "^(variable_data|album)/")
    set(headless TRUE)
  endif()
  set(is_writer FALSE)
  if(name MATCHES "_writer[^/]*\\.(h|cpp)$")
    set(is_writer TRUE)
  endif()
  if(headless)
    file(STRINGS "${SOURCE_DIR}/${file}" desktop_uses REGEX "(^|[^A-Za-z0-9_:])ui::")
    foreach(line IN LISTS desktop_uses)
      string(STRIP "${line}" line)
      list(APPEND violations "src/${file}: a headless run names the desktop layer: ${line}")
    endforeach()
  endif()
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "${include_line}")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "${include_line}")
      continue()
    endif()
    set(header "${CMAKE_MATCH_1}")
    if(in_engine AND header MATCHES "${qt_header}")
      list(APPEND violations "src/${file}: the engine includes a Qt header: ${header}")
    endif()
    if(is_writer AND header MATCHES "${writer_forbidden}")
      list(APPEND violations "src/${file}: a writer includes a window or desktop-layer header: ${header}")
    endif()
    if(headless AND header MATCHES "${writer_forbidden}")
      list(APPEND violations "src/${file}: a headless run includes a window or desktop-layer header: ${header}")
    endif()
    if(NOT in_engine AND header MATCHES "${engine_only}")
      list(APPEND violations "src/${file}: only src/engine includes this library's header: ${header}")
    endif()
  endforeach()
endforeach()

list(LENGTH files checked)
if(violations)
  foreach(violation IN LISTS violations)
    message(NOTICE "${violation}")
  endforeach()
  list(LENGTH violations count)
  message(FATAL_ERROR "layer_check: ${count} include(s) or use(s) break the layers")
endif()
message(STATUS "layer_check: ${checked} files keep to their layers")

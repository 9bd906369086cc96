# The layer check (run by CTest: cmake -DSOURCE_DIR=<src> -P layer_check.cmake).
# Fails, naming every offending include, when
#   - a file of the engine (src/engine) includes a Qt header: the engine has no Qt;
#   - a writer (*_writer*.h/.cpp) includes a header of the desktop layer (ui/) or a
#     window (*_window.h): writers never touch widgets;
#   - a file outside src/engine includes a header of the libraries the engine wraps
#     (qpdf, MuPDF, FreeType, HarfBuzz, GraphicsMagick, Zint, Ghostscript);
#   - a file of a headless run (src/variable_data, src/album) includes a header of the
#     desktop layer (ui/) or a window, or names the desktop layer (ui::) through another
#     header: the run reports through an interface of its own;
#   - two source files of the engine use each other (a.cpp includes b.h and b.cpp includes
#     a.h): each concern of the engine uses those below it, one way;
#   - a tool (any folder but src/start, src/app and src/script) includes a header of the
#     start window (start/): a tool opens another through the kit's registry
#     (toolkit/tool_registry.h).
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
  set(above_tools FALSE)
  if(file MATCHES "^(start|app|script)/")
    set(above_tools TRUE)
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
    if(NOT above_tools AND header MATCHES "^start/")
      list(APPEND violations "src/${file}: a tool includes a header of the start window: ${header}")
    endif()
    if(NOT in_engine AND header MATCHES "${engine_only}")
      list(APPEND violations "src/${file}: only src/engine includes this library's header: ${header}")
    endif()
  endforeach()
endforeach()

list(LENGTH files checked)
# The engine's source files, one way: by source file (name without .cpp), the engine headers
# it includes.
file(GLOB engine_sources RELATIVE "${SOURCE_DIR}/engine" "${SOURCE_DIR}/engine/*.cpp")
foreach(source IN LISTS engine_sources)
  string(REGEX REPLACE "\\.cpp$" "" unit "${source}")
  file(STRINGS "${SOURCE_DIR}/engine/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"engine/[^\"]+\\.h\"")
  set(uses_${unit} "")
  foreach(line IN LISTS lines)
    if(line MATCHES "\"engine/([^\"]+)\\.h\"")
      list(APPEND uses_${unit} "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()
foreach(source IN LISTS engine_sources)
  string(REGEX REPLACE "\\.cpp$" "" unit "${source}")
  foreach(used IN LISTS uses_${unit})
    if(NOT used STREQUAL unit AND DEFINED uses_${used} AND EXISTS "${SOURCE_DIR}/engine/${unit}.h")
      list(FIND uses_${used} "${unit}" back)
      if(back GREATER -1 AND unit STRLESS used)
        list(APPEND violations "src/engine/${unit}.cpp and src/engine/${used}.cpp include each other's headers")
      endif()
    endif()
  endforeach()
endforeach()

if(violations)
  foreach(violation IN LISTS violations)
    message(NOTICE "${violation}")
  endforeach()
  list(LENGTH violations count)
  message(FATAL_ERROR "layer_check: ${count} include(s) or use(s) break the layers")
endif()
message(STATUS "layer_check: ${checked} files keep to their layers")

# The order in which the dynamic loader searches a program's libraries for a symbol.
#
# Each symbol reference of each library a program loads (all of them bound while it
# starts) is looked up in the program's global scope: the program, then its libraries in
# the order of its list of needed libraries and theirs, breadth first, until one of them
# defines the symbol. As the link leaves it, the libraries most references go to stand far
# back: the C and C++ runtimes behind Qt, JPEG, qpdf, fontconfig, FreeType, HarfBuzz and
# zlib, and what qpdf and Qt bring (GnuTLS with nettle, hogweed and unistring, D-Bus, ICU)
# behind thirty or forty others. vexa_order_symbol_search(target) names those libraries
# first among the program's needed libraries, those most looked up first (counted with
# LD_DEBUG=bindings on a replayed step): the same libraries are loaded, only the order of
# the search changes.
#
# A symbol defined by more than one library (an inline function or template instance that
# Qt's or ICU's libraries each export, a function libm exports as well as libc) must keep
# the definition it binds to, so libraries that share definitions keep their order among
# themselves: Qt's Widgets, Gui and Core, ICU's i18n before its uc, libm before libc.
#
# Only libraries the program loads anyway are named: those found among the dependencies of
# the libraries it links (where qpdf uses another TLS library, none of GnuTLS's). Those it
# does not link for its own use are listed in the program as well
# (vexa_search_order_libraries): at the end of the start-up they let go of their code as
# before, as libraries only its libraries bring (engine/loader_tables.h). Not in sanitizer
# builds, whose runtime has to come first.

set(VEXA_SYMBOL_SEARCH_ORDER
    Qt6Widgets Qt6Gui Qt6Core m c stdc++ qpdf icui18n icuuc nettle gnutls unistring dbus-1
    harfbuzz Qt6DBus hogweed systemd X11 png16 freetype gmp jpeg zstd b2 p11-kit md
    fontconfig lzma z glib-2.0 double-conversion tasn1)

# The libraries the program links and whose dependencies it loads at start, and with them
# those it is linked with for its own use.
set(VEXA_SYMBOL_SEARCH_ROOTS Qt6Widgets qpdf fontconfig freetype harfbuzz-subset harfbuzz jpeg z)
set(VEXA_SYMBOL_SEARCH_OWN ${VEXA_SYMBOL_SEARCH_ROOTS} Qt6Gui Qt6Core stdc++ m gcc_s c)

function(vexa_symbol_search_libraries variable added_variable)
  set(roots "")
  foreach(name IN LISTS VEXA_SYMBOL_SEARCH_ROOTS)
    find_library(VEXA_SEARCH_ROOT_${name} NAMES ${name})
    if(VEXA_SEARCH_ROOT_${name})
      list(APPEND roots "${VEXA_SEARCH_ROOT_${name}}")
    endif()
  endforeach()
  set(script "${PROJECT_BINARY_DIR}/symbol_search_dependencies.cmake")
  file(WRITE "${script}"
       "file(GET_RUNTIME_DEPENDENCIES LIBRARIES \${roots} RESOLVED_DEPENDENCIES_VAR found)\n"
       "foreach(file IN LISTS found)\n  message(\"\${file}\")\nendforeach()\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-Droots=${roots}" -P "${script}"
                  ERROR_VARIABLE listed RESULT_VARIABLE failed)
  if(failed)
    set(${variable} "" PARENT_SCOPE)
    set(${added_variable} "" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "\n" ";" loaded "${listed}")
  list(APPEND loaded ${roots})
  set(ordered "")
  set(added "")
  foreach(name IN LISTS VEXA_SYMBOL_SEARCH_ORDER)
    foreach(file IN LISTS loaded)
      get_filename_component(file_name "${file}" NAME)
      string(REGEX REPLACE "\\.so(\\..*)?$" "" base "${file_name}")
      if(base STREQUAL "lib${name}")
        list(APPEND ordered "${file}")
        if(NOT name IN_LIST VEXA_SYMBOL_SEARCH_OWN)
          list(APPEND added "${file_name}")
        endif()
        break()
      endif()
    endforeach()
  endforeach()
  set(${variable} "${ordered}" PARENT_SCOPE)
  set(${added_variable} "${added}" PARENT_SCOPE)
endfunction()

if(NOT VEXA_SANITIZE AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  vexa_symbol_search_libraries(VEXA_SYMBOL_SEARCH_LIBRARIES VEXA_SYMBOL_SEARCH_ADDED)
  # The allocator before all: its malloc and free must be the ones the C library's users find.
  if(VEXA_SYMBOL_SEARCH_LIBRARIES AND VEXA_ALLOCATOR_LIBRARY)
    list(PREPEND VEXA_SYMBOL_SEARCH_LIBRARIES "${VEXA_ALLOCATOR_LIBRARY}")
  endif()
endif()

function(vexa_order_symbol_search target)
  if(NOT VEXA_SYMBOL_SEARCH_LIBRARIES)
    return()
  endif()
  target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed" ${VEXA_SYMBOL_SEARCH_LIBRARIES}
                      "LINKER:--pop-state")
  set(names "")
  foreach(name IN LISTS VEXA_SYMBOL_SEARCH_ADDED)
    string(APPEND names "\"${name}\\0\"\n    ")
  endforeach()
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}_search_order_libraries.cpp")
  string(CONCAT content
         "// Written by cmake/VexaSymbolSearch.cmake: the libraries named among the program's needed\n"
         "// libraries only for the order of the loader's symbol search, each name ended by a nul.\n"
         "extern \"C\" const char vexa_search_order_libraries[] =\n    ${names}\"\";\n")
  file(CONFIGURE OUTPUT "${source}" CONTENT "${content}" @ONLY)
  target_sources(${target} PRIVATE "${source}")
endfunction()

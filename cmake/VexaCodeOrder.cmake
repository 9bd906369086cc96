# The functions a replayed step runs (cmake/used_code.txt, written by cmake/used_code.py)
# linked next to each other at the start of each program's code, instead of wherever their
# source files put them. The system maps a program's code 64 KiB around each page that a
# run touches: the few hundred kilobytes a step runs, spread over the whole program, kept
# some 2 MiB of it resident. Only the order of the code changes; a function missing from the
# list is linked where it was, a name no longer in the program matches nothing.
#
# Each function gets a section of its own (-ffunction-sections), and a linker script that
# the linker adds to its own (INSERT) puts the listed ones first in the code, the rest
# after them as the linker orders it. Not for sanitizer builds, whose code differs.

function(vexa_order_used_code)
  set(list_file "${CMAKE_CURRENT_SOURCE_DIR}/cmake/used_code.txt")
  if(VEXA_SANITIZE OR NOT EXISTS "${list_file}")
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list_file}")
  file(STRINGS "${list_file}" names REGEX "^[A-Za-z_][A-Za-z0-9_.]*$")
  set(patterns "")
  foreach(name IN LISTS names)
    # A constructor or destructor is listed under one of its names; its code may sit in
    # the section of another (complete and base object ones share one body).
    string(REGEX REPLACE "([CD])[0-5]E" "\\1?E" name "${name}")
    if(name MATCHES "^(.*)\\.cold$")
      string(APPEND patterns "    *(.text.unlikely.${CMAKE_MATCH_1})\n")
    elseif(name MATCHES "^_GLOBAL__sub_I_")
      string(APPEND patterns "    *(.text.startup.${name})\n")
    else()
      string(APPEND patterns "    *(.text.${name})\n")
    endif()
  endforeach()
  # Named by the list's contents, so that a new list relinks every program.
  file(MD5 "${list_file}" digest)
  string(SUBSTRING "${digest}" 0 12 digest)
  set(script "${PROJECT_BINARY_DIR}/used_code-${digest}.ld")
  # The section is the code's own .text (tools that read a program's symbols look for them
  # there), placed where the linker's .text goes and taking what that takes, in its order,
  # after the listed functions; the linker's own .text is left empty and dropped.
  string(APPEND patterns
         "    *(.text.unlikely .text.*_unlikely .text.unlikely.*)\n"
         "    *(.text.exit .text.exit.*)\n"
         "    *(.text.startup .text.startup.*)\n"
         "    *(.text.hot .text.hot.*)\n"
         "    *(SORT(.text.sorted.*))\n"
         "    *(.text .stub .text.* .gnu.linkonce.t.*)\n")
  file(GLOB earlier "${PROJECT_BINARY_DIR}/used_code-*.ld")
  list(REMOVE_ITEM earlier "${script}")
  if(earlier)
    file(REMOVE ${earlier})
  endif()
  file(WRITE "${script}.new" "SECTIONS\n{\n  .text :\n  {\n${patterns}  }\n}\nINSERT BEFORE .text;\n")
  file(COPY_FILE "${script}.new" "${script}" ONLY_IF_DIFFERENT)
  file(REMOVE "${script}.new")
  add_compile_options(-ffunction-sections)
  add_link_options("-Wl,-T,${script}")
endfunction()

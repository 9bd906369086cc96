# The install check (run by CTest: cmake -DBUILD_DIR=<build> -DPREFIX=<empty folder>
# -P install_check.cmake). Installs the build into PREFIX and fails unless exactly the
# program, its picture module, the uninstaller, the desktop entry and its icon were
# installed, the two programs can be run, the program finds its module from where it was
# installed, and desktop-file-validate finds nothing wrong in the entry.
cmake_policy(SET CMP0057 NEW) # if(... IN_LIST ...)
if(NOT BUILD_DIR OR NOT PREFIX)
  message(FATAL_ERROR "install_check: give -DBUILD_DIR=<build folder> -DPREFIX=<folder>")
endif()
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

file(GLOB_RECURSE installed RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
set(expected
    bin/vexapdfpro
    bin/vexapdfpro-uninstall
    lib/vexapdfpro/vexapdfpro-magick.so
    lib/vexapdfpro/vexapdfpro-renderer.so
    share/applications/vexapdfpro.desktop
    share/icons/hicolor/256x256/apps/vexapdfpro.png)
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n  " got "${installed}")
  string(REPLACE ";" "\n  " want "${expected}")
  message(FATAL_ERROR "installed:\n  ${got}\nexpected:\n  ${want}")
endif()
foreach(program vexapdfpro vexapdfpro-uninstall)
  execute_process(COMMAND test -x "${PREFIX}/bin/${program}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${program} was installed but cannot be run")
  endif()
endforeach()

# The program opens its picture module through its run path, which must lead from the
# installed program to the installed module.
file(READ_ELF "${PREFIX}/bin/vexapdfpro" RUNPATH runpath)
if(NOT runpath STREQUAL "$ORIGIN/../lib/vexapdfpro")
  message(FATAL_ERROR "the installed program's run path is \"${runpath}\", not \"$ORIGIN/../lib/vexapdfpro\"")
endif()

find_program(validator desktop-file-validate)
if(NOT validator)
  message(FATAL_ERROR "desktop-file-validate is missing (package desktop-file-utils)")
endif()
set(entry "${PREFIX}/share/applications/vexapdfpro.desktop")
execute_process(COMMAND "${validator}" "${entry}" RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate ${entry}:\n${output}")
endif()
file(STRINGS "${entry}" lines)
foreach(wanted "Exec=vexapdfpro" "Icon=vexapdfpro")
  if(NOT wanted IN_LIST lines)
    message(FATAL_ERROR "the desktop entry lacks ${wanted}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
message(STATUS "install check: ${PREFIX} held exactly the five files")

# Installs ${BUILD} under DESTDIR=${DEST} with prefix /usr/local and checks the result.
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE ${DEST})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${DEST} ${CMAKE_COMMAND} --install ${BUILD} --prefix /usr/local
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${err}")
endif()
set(root ${DEST}/usr/local)
foreach(f bin/orvix bin/liborvixdb.so bin/orvixdb share/applications/orvix.desktop
          share/icons/hicolor/scalable/apps/orvix.svg)
  if(NOT EXISTS ${root}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

# The menu entry starts the installed program by name and shows its icon.
file(STRINGS ${root}/share/applications/orvix.desktop entry)
foreach(line IN ITEMS "Exec=orvix" "Icon=orvix" "Type=Application")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "orvix.desktop lacks the line ${line}")
  endif()
endforeach()
if(VALIDATE)
  execute_process(COMMAND ${VALIDATE} ${root}/share/applications/orvix.desktop RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${out}${err}")
  endif()
endif()
file(READ ${root}/share/icons/hicolor/scalable/apps/orvix.svg icon)
if(NOT icon MATCHES "^<svg ")
  message(FATAL_ERROR "orvix.svg is not an SVG drawing")
endif()

# The installed programs start: the admin command creates an instance, and
# the program, with no display here, says so (its libraries resolved).
execute_process(COMMAND ${CMAKE_COMMAND} -E env ORVIX_DB_DIR=${DEST}/instances ${root}/bin/orvixdb create INSTALLTEST
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
execute_process(COMMAND ${CMAKE_COMMAND} -E env ORVIX_DB_DIR=${DEST}/instances ${root}/bin/orvixdb list
                RESULT_VARIABLE rc2 OUTPUT_VARIABLE listed ERROR_VARIABLE err2)
if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0 OR NOT listed MATCHES "INSTALLTEST")
  message(FATAL_ERROR "installed orvixdb: ${rc} ${out}${err} / ${rc2} ${listed}${err2}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
                        ${root}/bin/orvix
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "^orvix: no display")
  message(FATAL_ERROR "installed orvix: ${rc} ${out}${err}")
endif()
file(REMOVE_RECURSE ${DEST})

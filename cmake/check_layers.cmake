# Fails when a source file includes a folder that sits above its own or that
# its folder does not use, in any spelling ("x/y.h", "../x/y.h", <x/y.h>), and
# when src/ holds a folder this list does not place.
# Run as: cmake -DSOURCE_DIR=<src> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
#
# Each folder may include itself and the folders listed for it, nothing else.
set(allowed_model)
set(allowed_codec model)
set(allowed_config model)
set(allowed_transport model ble)
set(allowed_ble model codec)
# The port scanner reads USB ids through the same facility the USB link opens.
set(allowed_probe model transport)
set(allowed_session model codec config transport ble probe)
set(allowed_ui model codec config session)
# --list prints the port scan and ends, with no session to ask.
set(allowed_host model config probe session ui)
set(layers model codec config transport ble probe session ui host)

set(violations)
file(GLOB entries LIST_DIRECTORIES true ${SOURCE_DIR}/*)
foreach(entry IN LISTS entries)
  get_filename_component(name ${entry} NAME)
  if(IS_DIRECTORY ${entry} AND NOT name IN_LIST layers)
    list(APPEND violations "${name}/: a folder the layer list does not place")
  endif()
endforeach()

set(include_pattern "^[ \t]*#[ \t]*include[ \t]*[\"<](\\.\\./)*([a-z_]+)/")
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "${include_pattern}")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "${include_pattern}.*$" "\\2" target "${line}")
      if(NOT target STREQUAL layer AND target IN_LIST layers AND NOT target IN_LIST allowed_${layer})
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
        list(APPEND violations "${shown}: ${layer} may not include ${target}/")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n" report)
  message(FATAL_ERROR "Includes that run upward or sideways:\n${report}")
endif()
message(STATUS "Every include runs downward")

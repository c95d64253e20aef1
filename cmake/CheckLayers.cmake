# cmake -DSOURCE_DIR=<tree>/src -P CheckLayers.cmake
#
# Fails when a file under src/ includes a header of a folder its own folder may not use,
# so the layers stay as docs/ARCHITECTURE.md draws them: the program on top; the builder,
# the settings dialog, the Screen Saver panel, the runtime and the export beside each
# other; media, effects and widgets below them; the platform and the base at the bottom.
# A folder may always use itself; sub-folders (platform/audio) belong to their top folder.

# Which folders each folder may include from. A folder missing here is an error, so
# a new folder has to take its place in the order before it builds.
set(uses_app builder settingsdialog panel runtime export installer media effects widgets platform base)
set(uses_builder settingsdialog runtime export installer media effects widgets platform base)
set(uses_settingsdialog runtime media effects widgets platform base)
set(uses_panel installer widgets platform base)
set(uses_export runtime media effects platform base)
set(uses_runtime media effects widgets platform base)
set(uses_installer platform base)
set(uses_effects media platform base)
set(uses_media platform base)
set(uses_widgets platform base)
set(uses_platform base)
set(uses_base "")

if(NOT SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "CheckLayers: SOURCE_DIR must name the src folder")
endif()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
list(SORT files)
set(faults "")
foreach(file ${files})
  string(REGEX MATCH "^[^/]+" folder "${file}")
  if(folder STREQUAL file)
    continue()  # files directly in src/ belong to no layer
  endif()
  if(NOT DEFINED uses_${folder})
    list(APPEND faults "${file}: the folder '${folder}' has no place in cmake/CheckLayers.cmake")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*" "\\1" used "${line}")
    if(used STREQUAL folder OR NOT IS_DIRECTORY "${SOURCE_DIR}/${used}")
      continue()
    endif()
    list(FIND uses_${folder} "${used}" allowed)
    if(allowed EQUAL -1)
      string(STRIP "${line}" line)
      list(APPEND faults "${file}: ${folder}/ may not use ${used}/ (${line})")
    endif()
  endforeach()
endforeach()

# One fault a line, unwrapped, so that a reader (and the fixture test) sees each whole.
list(LENGTH faults count)
if(count GREATER 0)
  foreach(fault ${faults})
    message(NOTICE "${fault}")
  endforeach()
  message(FATAL_ERROR "${count} includes against the layers")
endif()
message(STATUS "Layers hold: ${SOURCE_DIR}")

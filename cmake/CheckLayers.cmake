# cmake -DSOURCE_DIR=<tree>/src -P CheckLayers.cmake
#
# Fails when a file under src/ includes a header of a folder its own folder may not use,
# so the layers stay as docs/ARCHITECTURE.md draws them: the program on top; the builder,
# the settings dialog, the Screen Saver panel, the runtime, the export and the idle
# watcher beside each other; the show's core below them; media, music, effects, the drop
# target, widgets and the installer below that; making a saver active, the platform and
# the base at the bottom. A folder may always use itself. A sub-folder with a row of its
# own (builder/project) is a place of its own; any other (platform/password) belongs to
# its top folder.

# Which places each place may include from. Naming a folder lets in its sub-folders
# too. A top folder missing here is an error, so a new folder has to take its place in
# the order before it builds.
set(uses_app builder settingsdialog panel runtime export idle installer show music media effects widgets drop
    activation platform base)
set(uses_builder settingsdialog runtime export installer show music media effects widgets drop activation platform
    base)
# The builder's project stays free of its window: no page or form header comes in.
set(uses_builder/project runtime installer show media effects widgets drop activation platform base)
set(uses_builder/window builder/project settingsdialog runtime export installer show music media effects widgets
    drop activation platform base)
set(uses_settingsdialog runtime show media effects widgets platform base)
set(uses_panel runtime idle installer widgets activation platform base)
set(uses_export runtime show music media effects platform base)
set(uses_runtime show music media effects widgets platform base)
# The idle watcher's room: its program is in app/, and the panel reads its record.
set(uses_idle platform base)
set(uses_installer activation platform base)
# The show's core: the slide sequence and the driver that makes slides of it.
set(uses_show effects media platform base)
set(uses_music media platform base)
set(uses_drop media platform base)
set(uses_effects media platform base)
set(uses_media platform base)
set(uses_widgets platform base)
# Making a program the active saver: the installer, the builder, the panel and the
# watcher's program share it; it stands on the platform alone.
set(uses_activation platform base)
set(uses_platform base)
set(uses_base "")

# The place a path (a file, or the path an include names) belongs to: its first two
# folders when they have a row, else its top folder.
function(place_of path out)
  string(REGEX MATCH "^[^/]+" top "${path}")
  string(REGEX MATCH "^[^/]+/[^/]+/" sub "${path}")
  string(REGEX REPLACE "/$" "" sub "${sub}")
  if(sub AND DEFINED uses_${sub})
    set(${out} "${sub}" PARENT_SCOPE)
  else()
    set(${out} "${top}" PARENT_SCOPE)
  endif()
endfunction()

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
  place_of("${file}" place)
  file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" path "${line}")
    string(REGEX MATCH "^[^/]+" top "${path}")
    if(NOT IS_DIRECTORY "${SOURCE_DIR}/${top}")
      continue()
    endif()
    place_of("${path}" used)
    if(used STREQUAL place)
      continue()
    endif()
    list(FIND uses_${place} "${used}" allowed)
    list(FIND uses_${place} "${top}" allowed_top)
    if(allowed EQUAL -1 AND allowed_top EQUAL -1)
      string(STRIP "${line}" line)
      list(APPEND faults "${file}: ${place}/ may not use ${used}/ (${line})")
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

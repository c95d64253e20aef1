# What the targets that link Qt get, decided in one walk over the tree once every target
# is defined (dorix_qt_targets, called last by the top CMakeLists.txt).
#
# moc: only the targets that link Qt6::Widgets themselves, where our QObject classes
# live, and the tests (cmake/DorixTesting.cmake); anywhere else it would cost a scan, a
# compiler run for its predefined macros and an empty source to compile, for nothing.
# A QObject in a library without QtWidgets needs AUTOMOC ON beside it.
#
# Precompiled Qt headers for every target that links Qt itself: most of a Qt source's
# compile time is these headers, and every test includes all of QtCore through <QtTest>.
#
# Two headers: cmake/QtWidgetsPch.h (QtCore, QtGui, QtWidgets) for the targets that link
# Qt6::Widgets themselves, cmake/QtCorePch.h (QtCore) for the others, which may link
# less than QtWidgets. Each is compiled once per build by a tiny library of its own
# (dorix_pch_core, dorix_pch_widgets) and reused by the others (REUSE_FROM), so reusing
# it never waits for a larger target. GCC takes a precompiled header only where it was
# made with the same -fPIC or -fPIE; Qt asks everything that links it for -fPIC, programs
# included, so one compile serves libraries, modules, programs and tests alike.
#
# ccache caches compiles that use a precompiled header only with the sloppiness below;
# a build with ccache as its launcher gets it through the launcher's environment.
option(DORIX_PCH "Precompile the Qt headers" ON)

# The launcher as the user gave it, for what starts a build of its own.
set(DORIX_COMPILER_LAUNCHER "${CMAKE_CXX_COMPILER_LAUNCHER}")

if(DORIX_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros
    ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

function(dorix_pch_hosts)
  set(source ${CMAKE_BINARY_DIR}/dorix_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Holds a precompiled Qt header.\n")
  add_library(dorix_pch_core STATIC ${source})
  target_link_libraries(dorix_pch_core PRIVATE Qt6::Core)
  target_precompile_headers(dorix_pch_core PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/QtCorePch.h>")
  add_library(dorix_pch_widgets STATIC ${source})
  target_link_libraries(dorix_pch_widgets PRIVATE Qt6::Widgets)
  target_precompile_headers(dorix_pch_widgets PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/QtWidgetsPch.h>")
endfunction()

# Every target below dir that links a Qt module itself gets moc if it links QtWidgets,
# and the precompiled header of its kind. Modules with hidden symbols go without the
# header: it was compiled for default visibility.
function(dorix_qt_targets dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    if(target MATCHES "^dorix_pch_" OR NOT links MATCHES "Qt6::"
       OR NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    if("Qt6::Widgets" IN_LIST links)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
    endif()
    if(NOT DORIX_PCH OR visibility)
      continue()
    elseif("Qt6::Widgets" IN_LIST links)
      target_precompile_headers(${target} REUSE_FROM dorix_pch_widgets)
    else()
      target_precompile_headers(${target} REUSE_FROM dorix_pch_core)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    dorix_qt_targets(${subdir})
  endforeach()
endfunction()

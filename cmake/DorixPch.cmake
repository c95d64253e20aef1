# One precompiled header of the Qt headers (cmake/QtPrecompiled.h) for every target that
# links Qt itself: most of a Qt source's compile time is these headers, and every test
# includes all of QtCore through <QtTest>.
#
# GCC takes a precompiled header only where it was made with the same -fPIC or -fPIE;
# Qt asks everything that links it for -fPIC, programs included, so one header serves
# libraries, modules, programs and tests alike. dorix_pch makes it, the others reuse it
# (REUSE_FROM): the headers are compiled once per build, not once per target. Its host
# is a tiny library of its own, so reusing the header never waits for a larger target.
#
# ccache caches compiles that use a precompiled header only with the sloppiness below;
# a build with ccache as its launcher gets it through the launcher's environment.
option(DORIX_PCH "Precompile the Qt headers" ON)

if(DORIX_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros
    ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

function(dorix_pch_host)
  set(source ${CMAKE_BINARY_DIR}/dorix_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Holds the precompiled Qt headers.\n")
  add_library(dorix_pch STATIC ${source})
  target_link_libraries(dorix_pch PRIVATE Qt6::Core)
  target_precompile_headers(dorix_pch PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/cmake/QtPrecompiled.h>")
endfunction()

# Every target below dir that links a Qt module itself gets the header.
# Modules with hidden symbols are left out: the header was compiled for default
# visibility.
function(dorix_use_qt_pch dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    if(target STREQUAL "dorix_pch" OR NOT links MATCHES "Qt6::" OR visibility)
      continue()
    endif()
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_precompile_headers(${target} REUSE_FROM dorix_pch)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    dorix_use_qt_pch(${subdir})
  endforeach()
endfunction()

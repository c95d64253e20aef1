# cmake -DBUILD_DIR=... -P CheckCacheable.cmake
# The tests' compile commands name no folder of this checkout in a definition (only
# TestSupport.cpp holds them): ccache rewrites the paths of -I and of the sources below
# its base_dir, not those in definitions, which would keep it from serving a test's object
# to another checkout of the same sources.
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${BUILD_DIR}/compile_commands.json commands REGEX "\"command\": .* -c [^ ]*/tests/")
if(NOT commands)
  message(FATAL_ERROR "no test's compile command in ${BUILD_DIR}/compile_commands.json")
endif()
foreach(command ${commands})
  if(command MATCHES "-D(QT_TESTCASE_BUILDDIR|QT_TESTCASE_SOURCEDIR|DORIX_BUILD_DIR|DORIX_SOURCE_DIR)="
     AND NOT command MATCHES "/tests/support/TestSupport\\.cpp\"")
    string(REGEX REPLACE ".* -c " "" file "${command}")
    message(SEND_ERROR "a checkout's folder in the definitions of ${file}")
  endif()
endforeach()

add_custom_target(sanitize_tests)

# Qt Test puts each test's build and source folders on its command line (for QFINDTESTDATA,
# which no test uses): the compiler cache would then serve no test to another checkout.
get_target_property(qt_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${qt_test_definitions}")
# The slow tests are built by `make test-slow` alone, which runs them.
add_custom_target(slow_tests)

# dorix_add_test(NAME name SOURCES files... LIBS libs... [LABELS labels...] [ENV vars...])
# One QtTest executable per class under test, run by ctest on Qt's offscreen platform.
# Labels the runs use (scripts/run-tests.sh):
#   slow      left out of `make build` and `make test`; `make test-slow` builds and
#             runs them
#   sanitize  run again by the sanitizer pass
#   waits     spends its time waiting (idle times, intervals, other programs), not
#             computing: it runs beside the others without a processor of its own
#             (given by the table DORIX_WAITING_TESTS in tests/CMakeLists.txt)
# Every other test takes one of the processors ctest is given (RESOURCE_GROUPS).
function(dorix_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  # Each test is a QObject whose slots are its cases.
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests AUTOMOC ON)
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test dorix_testsupport ${T_LIBS})
  # A test includes its own moc output, so moc's compilation unit is empty: loading the
  # precompiled Qt header (cmake/DorixQt.cmake) would be all its work.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config;${T_ENV}"
    TIMEOUT 300)
  # Timings and waiting from the tables in tests/CMakeLists.txt.
  if(T_NAME IN_LIST DORIX_WAITING_TESTS)
    list(APPEND T_LABELS waits)
  endif()
  list(FILTER DORIX_TEST_SECONDS INCLUDE REGEX "^${T_NAME}=")
  if(DORIX_TEST_SECONDS)
    string(REGEX REPLACE "^.*=" "" seconds "${DORIX_TEST_SECONDS}")
    set_tests_properties(${T_NAME} PROPERTIES COST ${seconds})
  endif()
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(NOT "waits" IN_LIST T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_GROUPS processors:1)
  endif()
  if("slow" IN_LIST T_LABELS)
    set_target_properties(${T_NAME} PROPERTIES EXCLUDE_FROM_ALL ON)
    add_dependencies(slow_tests ${T_NAME})
  endif()
  # The sanitizer pass builds only what it runs.
  if("sanitize" IN_LIST T_LABELS)
    add_dependencies(sanitize_tests ${T_NAME})
  endif()
endfunction()

# dorix_add_test_run(NAME name TEST test ENV vars...)
# One more run of a test made by dorix_add_test (same folder), in another environment
# and with its labels.
function(dorix_add_test_run)
  cmake_parse_arguments(T "" "NAME;TEST" "ENV" ${ARGN})
  add_test(NAME ${T_NAME} COMMAND ${T_TEST})
  get_test_property(${T_TEST} ENVIRONMENT env)
  get_test_property(${T_TEST} LABELS labels)
  get_test_property(${T_TEST} RESOURCE_GROUPS groups)
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env};${T_ENV}" TIMEOUT 300)
  if(labels)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${labels}")
  endif()
  if(groups)
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_GROUPS "${groups}")
  endif()
endfunction()

add_custom_target(sanitize_tests)

# dorix_add_test(NAME name SOURCES files... LIBS libs... [LABELS labels...] [ENV vars...])
# One QtTest executable per class under test, run by ctest on Qt's offscreen platform.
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
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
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
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env};${T_ENV}" TIMEOUT 300)
  if(labels)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${labels}")
  endif()
endfunction()

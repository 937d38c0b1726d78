# One test executable per folder of tests. Each TEST() becomes its own CTest
# entry (discovered when ctest runs, so building stays cheap).
#
#   qorin_add_test_executable(NAME <name> SOURCES <files...> LIBS <targets...>)
#
# Every test requires the fixture "qorin_pg": one private PostgreSQL cluster
# per ctest run with a migrated template database, which the test support
# (backend/tests/support/backend_testing.h) clones for each test. Tests find
# it through QORIN_TEST_PG_DIR (its cluster.env holds host, port and user).
set(QORIN_TEST_TIMEOUT 300 CACHE STRING "Seconds a single test may run (heavy tests need minutes on a busy machine)")
set(QORIN_TEST_PG_DIR ${PROJECT_BINARY_DIR}/test-pg)

function(qorin_add_test_executable)
  cmake_parse_arguments(T "" "NAME;TIMEOUT;COST" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${QORIN_TEST_TIMEOUT})
  endif()
  # ctest starts the costliest tests first; without a measured cost (a fresh
  # build folder) it goes by this one, so long tests do not end a run alone
  if(NOT T_COST)
    set(T_COST 0)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_compile_options(${T_NAME} PRIVATE -Winvalid-pch)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Qt6::Test)
  # One precompiled header per set of libraries: executables with the same
  # libraries compile with the same flags, so the first one's header serves
  # the rest (each would otherwise spend about a minute on its own copy).
  string(MD5 pch_key "${T_LIBS}")
  get_property(pch_host GLOBAL PROPERTY QORIN_TEST_PCH_${pch_key})
  if(pch_host)
    target_precompile_headers(${T_NAME} REUSE_FROM ${pch_host})
  else()
    target_precompile_headers(${T_NAME} PRIVATE
      <gtest/gtest.h> <gmock/gmock.h> <QString> <QJsonObject> <QJsonArray> <QJsonDocument> <QDateTime>)
    set_property(GLOBAL PROPERTY QORIN_TEST_PCH_${pch_key} ${T_NAME})
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      TIMEOUT ${T_TIMEOUT}
      COST ${T_COST}
      FIXTURES_REQUIRED qorin_pg
      # One variable only: gtest_discover_tests flattens lists. The client test
      # main sets QORIN_SOURCE_DIR, QORIN_BUILD_DIR and QORIN_TEST_PG_DIR themselves.
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# The setup and cleanup tests of the qorin_pg fixture (called once, by the backend).
function(qorin_add_database_fixture tool)
  add_test(NAME qorin_pg_setup COMMAND ${tool} setup ${QORIN_TEST_PG_DIR} ${PROJECT_SOURCE_DIR}/scripts/pg)
  add_test(NAME qorin_pg_cleanup COMMAND ${tool} cleanup ${QORIN_TEST_PG_DIR} ${PROJECT_SOURCE_DIR}/scripts/pg)
  set_tests_properties(qorin_pg_setup PROPERTIES FIXTURES_SETUP qorin_pg TIMEOUT 180)
  set_tests_properties(qorin_pg_cleanup PROPERTIES FIXTURES_CLEANUP qorin_pg TIMEOUT 60)
endfunction()

# The tests that depend on the day, the month or the year carry the label
# "dates" (LABEL dates-costly: the end-to-end walks and the tests that walk a
# table of dates under a clock of their own): scripts/test-dates runs them
# under faketime at the dates that break calendars. Names are gtest patterns
# of the executable's tests ("Suite.*", "Suite.Name"); the label is set when
# ctest has discovered them, and a later call's label wins over an earlier's.
function(qorin_date_tests target)
  cmake_parse_arguments(D "" "LABEL" "" ${ARGN})
  if(NOT D_LABEL)
    set(D_LABEL dates)
  endif()
  set(alternatives "")
  foreach(pattern IN LISTS D_UNPARSED_ARGUMENTS)
    string(REPLACE "." "\\\\." regex "${pattern}")
    string(REPLACE "*" ".*" regex "${regex}")
    list(APPEND alternatives "${regex}")
  endforeach()
  list(JOIN alternatives "|" regex)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_${D_LABEL}.cmake)
  file(WRITE ${script}
    "foreach(t IN LISTS ${target}_TESTS)\n"
    "  if(t MATCHES \"^(${regex})$\")\n"
    "    set_tests_properties(\"\${t}\" PROPERTIES LABELS ${D_LABEL})\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

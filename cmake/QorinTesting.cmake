# One test executable per folder of tests. Each TEST() becomes its own CTest
# entry (discovered when ctest runs, so building stays cheap).
#
#   qorin_add_test_executable(NAME <name> SOURCES <files...> LIBS <targets...>)
set(QORIN_TEST_TIMEOUT 120 CACHE STRING "Seconds a single test may run")

function(qorin_add_test_executable)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Qt6::Test)
  target_precompile_headers(${T_NAME} PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <QString> <QJsonObject> <QJsonArray> <QJsonDocument> <QDateTime>)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      TIMEOUT ${QORIN_TEST_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QORIN_SOURCE_DIR=${PROJECT_SOURCE_DIR};QORIN_BUILD_DIR=${PROJECT_BINARY_DIR}")
endfunction()

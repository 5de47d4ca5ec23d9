# tavorin_add_test(name SOURCES a.cpp b.cpp LIBS lib1 lib2 [OWN_MAIN])
# OWN_MAIN: the sources bring their own main() (a Qt application object first).
# One GoogleTest executable per engine target; every test runs headless and
# finds its fixtures through TAVORIN_TEST_DATA and the shared samples folder.
function(tavorin_add_test name)
  cmake_parse_arguments(T "OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest)
  if(NOT T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    TAVORIN_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    TAVORIN_SAMPLES="${PROJECT_SOURCE_DIR}/../shared/samples"
    TAVORIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

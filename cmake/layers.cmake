# dbdel_layer(name deps...): one static library per folder of src/, from every
# .cpp in it, so that a module is added by adding its file. A folder below
# another (hosts/terminal) gives its last name to the library (dbdel_terminal).
function(dbdel_layer name)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  get_filename_component(target ${name} NAME)
  add_library(dbdel_${target} STATIC ${sources})
  target_include_directories(dbdel_${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  foreach(dep IN LISTS ARGN)
    target_link_libraries(dbdel_${target} PUBLIC dbdel_${dep})
  endforeach()
endfunction()

# dbdel_tests(name libs...): one test program per folder of tests/, from every
# *_test.cpp in it, run with DBDEL_JOURNAL set to DBDEL_TEST_JOURNAL.
function(dbdel_tests name)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${name}/*_test.cpp)
  get_filename_component(target ${name} NAME)
  add_executable(${target}_tests ${sources})
  target_link_libraries(${target}_tests PRIVATE dbdel_test_support ${ARGN} GTest::gtest_main)
  gtest_discover_tests(${target}_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60 ENVIRONMENT
                       "DBDEL_JOURNAL=${DBDEL_TEST_JOURNAL}")
endfunction()

# dbdel_layer(name deps...): one static library per folder of src/, from every
# .cpp in it, so that a module is added by adding its file.
function(dbdel_layer name)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  add_library(dbdel_${name} STATIC ${sources})
  target_include_directories(dbdel_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  foreach(dep IN LISTS ARGN)
    target_link_libraries(dbdel_${name} PUBLIC dbdel_${dep})
  endforeach()
endfunction()

# dbdel_tests(name libs...): one test program per folder of tests/, from every
# *_test.cpp in it.
function(dbdel_tests name)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${name}/*_test.cpp)
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE dbdel_test_support ${ARGN} GTest::gtest_main)
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60)
endfunction()

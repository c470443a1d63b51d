# One static library per folder: every *.cpp of the folder except the tests
# (*_test.cpp) and fuzz targets (*_fuzz.cpp), with the folder's Qt Designer
# forms (*.ui), compiled by AUTOUIC into ui_<name>.h. Its tests are every *_test.cpp,
# linked into one GoogleTest executable per folder.
function(cambiali_layer name)
  cmake_parse_arguments(L "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  set(_src)
  set(_tests)
  foreach(f ${_all})
    if(f MATCHES "_test\\.cpp$")
      list(APPEND _tests ${f})
    elseif(f MATCHES "_fuzz\\.cpp$")
    else()
      list(APPEND _src ${f})
    endif()
  endforeach()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_DEPS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  if(_tests)
    add_executable(${name}_tests ${_tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${L_TEST_DEPS} GTest::gtest GTest::gtest_main Qt6::Test)
    target_compile_definitions(${name}_tests PRIVATE
      CAMBIALI_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      CAMBIALI_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

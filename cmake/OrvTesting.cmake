find_package(GTest REQUIRED)
include(GoogleTest)

# orv_add_test_module(NAME KIND core|gui|x11 LIBS ...): one test executable made of the
# .cpp files of the current folder. core tests run a QCoreApplication, gui tests a
# QApplication on the offscreen platform, x11 tests a QApplication on the X server that
# test.sh starts (DISPLAY).
function(orv_add_test_module name)
  cmake_parse_arguments(ARG "" "KIND;TIMEOUT" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(exe test_${name})
  if(ARG_KIND STREQUAL "core")
    set(main ${CMAKE_SOURCE_DIR}/tests/support/CoreTestMain.cpp)
    set(qt Qt6::Core)
  else()
    set(main ${CMAKE_SOURCE_DIR}/tests/support/GuiTestMain.cpp)
    set(qt Qt6::Widgets)
  endif()
  add_executable(${exe} ${sources} ${main})
  target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(${exe} PRIVATE
    ORV_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data/"
    ORV_BIN_DIR="${ORV_BIN_DIR}/")
  target_link_libraries(${exe} PRIVATE orv_build ${qt} GTest::gtest GTest::gmock ${ARG_LIBS})
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # One value per property: gtest_discover_tests splits list values into separate words.
  set(platform "")
  if(ARG_KIND STREQUAL "gui")
    set(platform ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(labels ${ARG_KIND})
  # Tests on the one X server share its keyboard grabs, focus and clipboard: one at a time.
  set(lock "")
  if(ARG_KIND STREQUAL "x11")
    set(lock RESOURCE_LOCK x11_session)
  endif()
  gtest_discover_tests(${exe}
    DISCOVERY_TIMEOUT 60
    # Test names carry the parameter index, not a byte dump of the value.
    NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8" ${platform} LABELS "${labels}" TIMEOUT ${ARG_TIMEOUT}
    ${lock})
endfunction()

# One interface target carries the language level, the warnings and Qt's strictness
# defines; every target of the project links it.
add_library(orv_build INTERFACE)
target_compile_features(orv_build INTERFACE cxx_std_20)
target_compile_options(orv_build INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow=compatible-local -Wold-style-cast
  -Woverloaded-virtual -Wnon-virtual-dtor -Wcast-qual -Werror)
target_compile_definitions(orv_build INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_USE_QSTRINGBUILDER
  QT_DISABLE_DEPRECATED_BEFORE=0x060400 QT_NO_KEYWORDS)
if(ORV_SANITIZE)
  target_compile_options(orv_build INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  target_link_options(orv_build INTERFACE -fsanitize=address,undefined)
endif()

# Adds every immediate subfolder that has a CMakeLists.txt, so a new module only
# needs its own folder.
function(orv_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# orv_add_library(NAME [SHARED] SOURCES_GLOB_DIR dir LIBS ...): a library made of the
# .cpp and .h files of the current folder.
function(orv_add_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC orv_build ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

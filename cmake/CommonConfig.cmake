# One interface target that carries the language level, warnings and defines;
# every target of the project links it.
add_library(vendra_common INTERFACE)
target_compile_features(vendra_common INTERFACE cxx_std_20)
target_compile_options(vendra_common INTERFACE -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
target_include_directories(vendra_common INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)

option(VENDRA_WERROR "Treat warnings as errors" OFF)
if(VENDRA_WERROR)
  target_compile_options(vendra_common INTERFACE -Werror)
endif()

option(VENDRA_ASSERTIONS "Checked standard library (_GLIBCXX_ASSERTIONS)" OFF)
if(VENDRA_ASSERTIONS)
  target_compile_definitions(vendra_common INTERFACE _GLIBCXX_ASSERTIONS)
endif()

# address / thread: sanitizer builds of the core and its tests.
set(VENDRA_SANITIZE "" CACHE STRING "Sanitizer build: empty, address, thread or fuzzer")
if(VENDRA_SANITIZE STREQUAL "address")
  target_compile_options(vendra_common INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(vendra_common INTERFACE -fsanitize=address,undefined)
elseif(VENDRA_SANITIZE STREQUAL "fuzzer")
  # clang: coverage for libFuzzer in every library, the fuzzer's main only in the targets.
  target_compile_options(vendra_common INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(vendra_common INTERFACE -fsanitize=address,undefined)
elseif(VENDRA_SANITIZE STREQUAL "thread")
  target_compile_options(vendra_common INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(vendra_common INTERFACE -fsanitize=thread)
endif()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, so
# that a new area needs no line in its parent.
function(vendra_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child IN LISTS children)
    if(EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# vendra_add_library(name [PUBLIC targets...] [PRIVATE targets...])
# One static library of every source in the current folder. The core's
# layers each call it once; a folder may use only what it names here, so an
# include of a higher layer fails to link. Third-party libraries go PRIVATE,
# so that the layers above (and the window side) do not inherit them.
function(vendra_add_library name)
  cmake_parse_arguments(L "" "" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC vendra_common ${L_PUBLIC} PRIVATE ${L_PRIVATE})
endfunction()

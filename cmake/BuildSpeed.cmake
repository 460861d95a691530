# Build hygiene and build speed, applied to every target of the tree.
#
# Included from the top-level CMakeLists.txt before the areas are added. It turns warnings into
# errors in CI and, once every directory has been processed, walks all targets and gives the test
# and benchmark executables unity builds. Nothing here is needed in an area's own CMakeLists.txt:
# a new test binary under tests/ or bench/ gets it by itself.
#
# Precompiled headers were measured and left out: in the sanitizer build each target's header
# costs 4-7 s and saves less than that, since the time goes into instantiating and generating
# code rather than into parsing.

# CI builds with warnings as errors, so that a warning is fixed when it appears.
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "")
  set(quiz_werror_default ON)
else()
  set(quiz_werror_default OFF)
endif()
option(QUIZ_WERROR "Treat compiler warnings as errors (on when CI is set)" ${quiz_werror_default})
if(QUIZ_WERROR)
  add_compile_options(-Werror)
endif()

# Unity builds compile several test files as one translation unit, which saves parsing GoogleTest
# and the engine headers and instantiating the same templates again for each file. Names at file
# scope (anonymous namespaces, static functions) must therefore differ between the files of one
# test binary.
option(QUIZ_UNITY "Unity builds of the test and benchmark executables" ON)
set(QUIZ_UNITY_BATCH_SIZE 8 CACHE STRING "Files per unity translation unit")

# Every buildsystem target defined in DIR and below.
function(quiz_collect_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    quiz_collect_targets("${sub}" below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(quiz_speed_up_target target)
  get_target_property(type ${target} TYPE)
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH area "${CMAKE_SOURCE_DIR}" "${dir}")
  if(QUIZ_UNITY AND type STREQUAL "EXECUTABLE" AND area MATCHES "^(tests|bench)(/|$)")
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUIZ_UNITY_BATCH_SIZE})
  endif()
endfunction()

function(quiz_speed_up_all_targets)
  quiz_collect_targets("${CMAKE_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    quiz_speed_up_target(${target})
  endforeach()
endfunction()

# Runs when the top-level CMakeLists.txt is done, so every area's targets exist by then.
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL quiz_speed_up_all_targets)

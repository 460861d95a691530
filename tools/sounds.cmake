# Sound effects and music are synthesised at build time by tools/make-sounds.sh (sox).
#   include(${CMAKE_SOURCE_DIR}/tools/sounds.cmake)
#   add_dependencies(<client target> quiz_sounds)
# The files land in ${QUIZ_SOUNDS_DIR} (= <build>/generated/resources/sounds) and are rebuilt
# whenever the script changes.
set(QUIZ_SOUNDS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/make-sounds.sh)
set(QUIZ_SOUNDS_DIR ${CMAKE_BINARY_DIR}/generated/resources/sounds)
set(QUIZ_SOUND_NAMES Button PopupClose Correct Incorrect WheelTick WheelPrize Reward Music)
set(QUIZ_SOUND_FILES)
foreach(name IN LISTS QUIZ_SOUND_NAMES)
    list(APPEND QUIZ_SOUND_FILES ${QUIZ_SOUNDS_DIR}/${name}.wav)
endforeach()

find_program(QUIZ_SOX_EXECUTABLE sox)
if(NOT QUIZ_SOX_EXECUTABLE)
    # The game still runs without sounds; keep the target so dependents configure.
    message(WARNING "sox not found: the game's sounds will not be built (install the sox package)")
    add_custom_target(quiz_sounds)
    return()
endif()

add_custom_command(
    OUTPUT ${QUIZ_SOUND_FILES}
    COMMAND bash ${QUIZ_SOUNDS_SCRIPT} ${QUIZ_SOUNDS_DIR}
    DEPENDS ${QUIZ_SOUNDS_SCRIPT}
    COMMENT "Synthesising sounds into ${QUIZ_SOUNDS_DIR}"
    VERBATIM)
add_custom_target(quiz_sounds ALL DEPENDS ${QUIZ_SOUND_FILES})

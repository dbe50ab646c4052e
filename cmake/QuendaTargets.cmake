# Helpers shared by every layer, test suite, benchmark and tool.

# Warnings are always on; they fail the build only with QUENDA_WERROR, so that a packager's newer
# compiler cannot break a release build over a new warning.
function(quenda_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(QUENDA_WERROR)
        target_compile_options(${target} PRIVATE -Werror -Wno-error=deprecated-declarations)
        # GCC 12 reports a false -Wrestrict inside std::string at -O3 (GCC bug 105329): seen, not fatal.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
            target_compile_options(${target} PRIVATE -Wno-error=restrict)
        endif()
    endif()
    target_compile_options(${target} PRIVATE -Wno-missing-field-initializers)
endfunction()

# Links `target` with the given Quenda layers; naming one that does not exist (yet) is an error.
function(quenda_link_layers target scope)
    foreach(layer ${ARGN})
        if(NOT TARGET ${layer})
            message(FATAL_ERROR "${target}: unknown layer ${layer} (misspelled, or defined after its user)")
        endif()
        target_link_libraries(${target} ${scope} ${layer})
    endforeach()
endfunction()

# quenda_layer(NAME [LAYERS lower layers...] [LIBS external libraries...]):
# a static library of every .cpp in the calling folder.
function(quenda_layer name)
    cmake_parse_arguments(ARG "" "" "LAYERS;LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(NOT sources)
        message(FATAL_ERROR "${name}: no sources in ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    quenda_link_layers(${name} PUBLIC ${ARG_LAYERS})
    quenda_warnings(${name})
endfunction()

# quenda_test_suite(NAME LAYER [LIBS ...]): one GoogleTest binary of every .cpp in the calling folder,
# testing LAYER (and through it everything below).
function(quenda_test_suite name layer)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        message(FATAL_ERROR "${name}: no test sources in ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    add_executable(${name} ${sources})
    quenda_link_layers(${name} PRIVATE ${layer})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE QUENDA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    quenda_warnings(${name})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

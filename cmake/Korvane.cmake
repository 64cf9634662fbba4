# The standard headers most sources include; the libraries, the tests and the benchmarks
# precompile them.
set(KV_STD_HEADERS <algorithm> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <memory>
    <optional> <span> <string> <string_view> <utility> <vector>)

# kv_library(NAME DIR DEPS...): one library per source folder; main.cpp files are left out.
function(kv_library name)
    cmake_parse_arguments(KV "" "" "DEPS" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
    if(srcs)
        add_library(${name} STATIC ${srcs})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${KV_DEPS})
        target_precompile_headers(${name} PRIVATE ${KV_STD_HEADERS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${KV_DEPS})
    endif()
endfunction()

# kv_embed(TARGET NAME BASE FILES...): compiles FILES into TARGET; NAME() returns them.
function(kv_embed target name base)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DNAME=${name} -DBASE=${base}
                "-DFILES=${ARGN}" -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake
        DEPENDS ${ARGN} ${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake
        COMMENT "Embedding ${name}" VERBATIM)
    target_sources(${target} PRIVATE ${out})
endfunction()

# kv_test_options(TARGET): what every test binary is compiled with.
function(kv_test_options target)
    target_link_libraries(${target} PRIVATE kv_test_support GTest::gmock GTest::gtest_main)
    if(KV_SANITIZE)
        # Tests compare fields of the packed records through the framework's const references;
        # the program itself stays under the alignment check.
        target_compile_options(${target} PRIVATE -fno-sanitize=alignment)
    endif()
endfunction()

# kv_tests(NAME DEPS...): one GoogleTest binary from tests/<folder>/*.cpp
function(kv_tests name)
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT srcs)
        return()
    endif()
    add_executable(${name} ${srcs})
    target_link_libraries(${name} PRIVATE ${ARGN})
    kv_test_options(${name})
    # The framework's headers are compiled once, in tests/support, for every test binary.
    target_precompile_headers(${name} REUSE_FROM kv_test_headers)
    # Each test runs in a process of its own: linked at a fixed address, a sanitized binary
    # starts without relocating its million pointers first.
    target_link_options(${name} PRIVATE -no-pie)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
        PROPERTIES ENVIRONMENT "KV_SOURCE_DIR=${PROJECT_SOURCE_DIR};KV_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

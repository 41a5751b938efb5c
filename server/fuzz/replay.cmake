# The fuzz targets' checks, compiled into the unit tests: fuzz_corpus_test.cpp
# replays every kept input of server/fuzz/corpus and server/fuzz/regressions
# through them, so a fixed finding stays fixed without clang.
file(GLOB LUMAKOR_FUZZ_REPLAY_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_fuzz.cpp)
target_sources(lumakor-tests PRIVATE ${LUMAKOR_FUZZ_REPLAY_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/fuzz_check.cpp)
target_include_directories(lumakor-tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(lumakor-tests PRIVATE LUMAKOR_FUZZ_REPLAY=1)

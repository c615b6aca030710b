ov_fuzz_target(NAME version_info SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/version_info.cpp LINK win rtl
               CORPUS corpus/version_info)

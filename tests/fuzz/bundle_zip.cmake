ov_fuzz_target(NAME bundle_zip SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bundle_zip.cpp LINK WardlingRtl rtl
               CORPUS corpus/bundle_zip)

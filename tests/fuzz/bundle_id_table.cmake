ov_fuzz_target(NAME bundle_id_table SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bundle_id_table.cpp LINK WardlingRtl rtl
               CORPUS corpus/bundle_id_table)

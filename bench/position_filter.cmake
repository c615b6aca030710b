# One particle-filter step at 500 and 5,000 particles next to a plain bootstrap filter step.
ov_bench(position_filter_bench LIBS AccuracyReport)
target_compile_definitions(position_filter_bench PRIVATE OV_ACCURACY_DEMO_DIR="${PROJECT_SOURCE_DIR}/apps/accuracyreport/demo")

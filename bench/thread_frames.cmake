ov_bench(thread_frames_bench LIBS Loomwatch host)
if(TARGET thread_frames_bench)
  ov_module_resources(thread_frames_bench ${OV_LOOMWATCH_RESOURCES})
endif()

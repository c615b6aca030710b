ov_bench(thread_list_window_bench LIBS Loomwatch Penmark host)
if(TARGET thread_list_window_bench)
  ov_module_resources(thread_list_window_bench ${OV_LOOMWATCH_RESOURCES})
endif()

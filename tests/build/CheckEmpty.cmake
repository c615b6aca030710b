# Fails when anything was written into the folder HOME (the home the tests ran in), naming it.
file(GLOB_RECURSE Written LIST_DIRECTORIES true RELATIVE ${HOME} ${HOME}/* ${HOME}/.*)
if(Written)
  list(JOIN Written "\n  " Names)
  message(FATAL_ERROR "tests wrote into their home folder ${HOME}:\n  ${Names}")
endif()

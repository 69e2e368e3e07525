# The training run of the profile-guided build (cmake -P): each of ENGINES,
# instrumented programs in the folder TREE, searches the benchmark; the
# profiles they write beside their objects are copied to the same places
# under TO, where the compiler looks for them; STAMP is touched last.
foreach(VAR TREE TO ENGINES STAMP)
  if(NOT DEFINED ${VAR})
    message(FATAL_ERROR "pgo-train.cmake: ${VAR} is not set")
  endif()
endforeach()

# Counts of an earlier run would add up with this one's.
file(GLOB_RECURSE OLD "${TREE}/CMakeFiles/*.gcda")
if(OLD)
  file(REMOVE ${OLD})
endif()

foreach(ENGINE ${ENGINES})
  execute_process(COMMAND "${TREE}/${ENGINE}" bench 16 1 10 default depth
                  WORKING_DIRECTORY "${TREE}"
                  RESULT_VARIABLE STATUS OUTPUT_VARIABLE OUT ERROR_VARIABLE ERR)
  if(NOT STATUS EQUAL 0)
    message(FATAL_ERROR "pgo-train.cmake: the training run of ${ENGINE} failed (${STATUS}):\n${OUT}${ERR}")
  endif()
endforeach()

file(GLOB_RECURSE PROFILES RELATIVE "${TREE}" "${TREE}/CMakeFiles/*.gcda")
if(NOT PROFILES)
  message(FATAL_ERROR "pgo-train.cmake: the training runs wrote no profile under ${TREE}")
endif()
foreach(P ${PROFILES})
  configure_file("${TREE}/${P}" "${TO}/${P}" COPYONLY)
endforeach()
file(TOUCH "${STAMP}")

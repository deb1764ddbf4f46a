
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/odds-engines/odds/chain.cpp" "CMakeFiles/didired_odds.dir/odds/chain.cpp.o" "gcc" "CMakeFiles/didired_odds.dir/odds/chain.cpp.o.d"
  "/work/wt/odds-engines/odds/distribution.cpp" "CMakeFiles/didired_odds.dir/odds/distribution.cpp.o" "gcc" "CMakeFiles/didired_odds.dir/odds/distribution.cpp.o.d"
  "/work/wt/odds-engines/odds/distribution_price.cpp" "CMakeFiles/didired_odds.dir/odds/distribution_price.cpp.o" "gcc" "CMakeFiles/didired_odds.dir/odds/distribution_price.cpp.o.d"
  "/work/wt/odds-engines/odds/fibonacci_chain.cpp" "CMakeFiles/didired_odds.dir/odds/fibonacci_chain.cpp.o" "gcc" "CMakeFiles/didired_odds.dir/odds/fibonacci_chain.cpp.o.d"
  "/work/wt/odds-engines/odds/loss_limit.cpp" "CMakeFiles/didired_odds.dir/odds/loss_limit.cpp.o" "gcc" "CMakeFiles/didired_odds.dir/odds/loss_limit.cpp.o.d"
  "/work/wt/odds-engines/odds/martingale_chain.cpp" "CMakeFiles/didired_odds.dir/odds/martingale_chain.cpp.o" "gcc" "CMakeFiles/didired_odds.dir/odds/martingale_chain.cpp.o.d"
  "/work/wt/odds-engines/odds/module.cpp" "CMakeFiles/didired_odds.dir/odds/module.cpp.o" "gcc" "CMakeFiles/didired_odds.dir/odds/module.cpp.o.d"
  "/work/wt/odds-engines/odds/workers.cpp" "CMakeFiles/didired_odds.dir/odds/workers.cpp.o" "gcc" "CMakeFiles/didired_odds.dir/odds/workers.cpp.o.d"
  )

# Targets to which this target links which contain Fortran sources.
set(CMAKE_Fortran_TARGET_LINKED_INFO_FILES
  )

# Targets to which this target links which contain Fortran sources.
set(CMAKE_Fortran_TARGET_FORWARD_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")


# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/odds-engines/frame/arguments.cpp" "CMakeFiles/module_frame.dir/frame/arguments.cpp.o" "gcc" "CMakeFiles/module_frame.dir/frame/arguments.cpp.o.d"
  "/work/wt/odds-engines/frame/module_frame.cpp" "CMakeFiles/module_frame.dir/frame/module_frame.cpp.o" "gcc" "CMakeFiles/module_frame.dir/frame/module_frame.cpp.o.d"
  "/work/wt/odds-engines/frame/operation.cpp" "CMakeFiles/module_frame.dir/frame/operation.cpp.o" "gcc" "CMakeFiles/module_frame.dir/frame/operation.cpp.o.d"
  "/work/wt/odds-engines/frame/process_state.cpp" "CMakeFiles/module_frame.dir/frame/process_state.cpp.o" "gcc" "CMakeFiles/module_frame.dir/frame/process_state.cpp.o.d"
  "/work/wt/odds-engines/frame/traceback.cpp" "CMakeFiles/module_frame.dir/frame/traceback.cpp.o" "gcc" "CMakeFiles/module_frame.dir/frame/traceback.cpp.o.d"
  )

# Targets to which this target links which contain Fortran sources.
set(CMAKE_Fortran_TARGET_LINKED_INFO_FILES
  )

# Targets to which this target links which contain Fortran sources.
set(CMAKE_Fortran_TARGET_FORWARD_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")

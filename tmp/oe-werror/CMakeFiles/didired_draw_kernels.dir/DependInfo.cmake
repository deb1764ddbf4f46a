
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/odds-engines/strategy/simulation/simd/dispatch.cpp" "CMakeFiles/didired_draw_kernels.dir/strategy/simulation/simd/dispatch.cpp.o" "gcc" "CMakeFiles/didired_draw_kernels.dir/strategy/simulation/simd/dispatch.cpp.o.d"
  "/work/wt/odds-engines/strategy/simulation/simd/kernels_avx2.cpp" "CMakeFiles/didired_draw_kernels.dir/strategy/simulation/simd/kernels_avx2.cpp.o" "gcc" "CMakeFiles/didired_draw_kernels.dir/strategy/simulation/simd/kernels_avx2.cpp.o.d"
  "/work/wt/odds-engines/strategy/simulation/simd/kernels_scalar.cpp" "CMakeFiles/didired_draw_kernels.dir/strategy/simulation/simd/kernels_scalar.cpp.o" "gcc" "CMakeFiles/didired_draw_kernels.dir/strategy/simulation/simd/kernels_scalar.cpp.o.d"
  "/work/wt/odds-engines/strategy/simulation/simd/kernels_sse2.cpp" "CMakeFiles/didired_draw_kernels.dir/strategy/simulation/simd/kernels_sse2.cpp.o" "gcc" "CMakeFiles/didired_draw_kernels.dir/strategy/simulation/simd/kernels_sse2.cpp.o.d"
  )

# Targets to which this target links which contain Fortran sources.
set(CMAKE_Fortran_TARGET_LINKED_INFO_FILES
  )

# Targets to which this target links which contain Fortran sources.
set(CMAKE_Fortran_TARGET_FORWARD_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")

file(REMOVE_RECURSE
  "CMakeFiles/didired_draw_kernels.dir/strategy/simulation/simd/dispatch.cpp.o"
  "CMakeFiles/didired_draw_kernels.dir/strategy/simulation/simd/dispatch.cpp.o.d"
  "CMakeFiles/didired_draw_kernels.dir/strategy/simulation/simd/kernels_avx2.cpp.o"
  "CMakeFiles/didired_draw_kernels.dir/strategy/simulation/simd/kernels_avx2.cpp.o.d"
  "CMakeFiles/didired_draw_kernels.dir/strategy/simulation/simd/kernels_scalar.cpp.o"
  "CMakeFiles/didired_draw_kernels.dir/strategy/simulation/simd/kernels_scalar.cpp.o.d"
  "CMakeFiles/didired_draw_kernels.dir/strategy/simulation/simd/kernels_sse2.cpp.o"
  "CMakeFiles/didired_draw_kernels.dir/strategy/simulation/simd/kernels_sse2.cpp.o.d"
  "libdidired_draw_kernels.a"
  "libdidired_draw_kernels.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/didired_draw_kernels.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()

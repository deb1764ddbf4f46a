file(REMOVE_RECURSE
  "CMakeFiles/bare_draws.dir/bench/bare_draws.cpp.o"
  "CMakeFiles/bare_draws.dir/bench/bare_draws.cpp.o.d"
  "bare_draws"
  "bare_draws.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/bare_draws.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()

file(REMOVE_RECURSE
  "CMakeFiles/round2_check.dir/tests/native/round2_check.cpp.o"
  "CMakeFiles/round2_check.dir/tests/native/round2_check.cpp.o.d"
  "round2_check"
  "round2_check.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/round2_check.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()

file(REMOVE_RECURSE
  "CMakeFiles/didired_odds.dir/odds/chain.cpp.o"
  "CMakeFiles/didired_odds.dir/odds/chain.cpp.o.d"
  "CMakeFiles/didired_odds.dir/odds/distribution.cpp.o"
  "CMakeFiles/didired_odds.dir/odds/distribution.cpp.o.d"
  "CMakeFiles/didired_odds.dir/odds/distribution_price.cpp.o"
  "CMakeFiles/didired_odds.dir/odds/distribution_price.cpp.o.d"
  "CMakeFiles/didired_odds.dir/odds/fibonacci_chain.cpp.o"
  "CMakeFiles/didired_odds.dir/odds/fibonacci_chain.cpp.o.d"
  "CMakeFiles/didired_odds.dir/odds/loss_limit.cpp.o"
  "CMakeFiles/didired_odds.dir/odds/loss_limit.cpp.o.d"
  "CMakeFiles/didired_odds.dir/odds/martingale_chain.cpp.o"
  "CMakeFiles/didired_odds.dir/odds/martingale_chain.cpp.o.d"
  "CMakeFiles/didired_odds.dir/odds/module.cpp.o"
  "CMakeFiles/didired_odds.dir/odds/module.cpp.o.d"
  "CMakeFiles/didired_odds.dir/odds/workers.cpp.o"
  "CMakeFiles/didired_odds.dir/odds/workers.cpp.o.d"
  "didired_odds.cpython-312-x86_64-linux-gnu.so"
  "didired_odds.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/didired_odds.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()

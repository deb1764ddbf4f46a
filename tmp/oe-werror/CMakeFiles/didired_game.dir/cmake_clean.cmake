file(REMOVE_RECURSE
  "CMakeFiles/didired_game.dir/game/martingale_cents.cpp.o"
  "CMakeFiles/didired_game.dir/game/martingale_cents.cpp.o.d"
  "CMakeFiles/didired_game.dir/game/py_money.cpp.o"
  "CMakeFiles/didired_game.dir/game/py_money.cpp.o.d"
  "CMakeFiles/didired_game.dir/game/stake_refusal.cpp.o"
  "CMakeFiles/didired_game.dir/game/stake_refusal.cpp.o.d"
  "libdidired_game.a"
  "libdidired_game.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/didired_game.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()

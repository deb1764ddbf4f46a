file(REMOVE_RECURSE
  "CMakeFiles/module_frame.dir/frame/arguments.cpp.o"
  "CMakeFiles/module_frame.dir/frame/arguments.cpp.o.d"
  "CMakeFiles/module_frame.dir/frame/module_frame.cpp.o"
  "CMakeFiles/module_frame.dir/frame/module_frame.cpp.o.d"
  "CMakeFiles/module_frame.dir/frame/operation.cpp.o"
  "CMakeFiles/module_frame.dir/frame/operation.cpp.o.d"
  "CMakeFiles/module_frame.dir/frame/process_state.cpp.o"
  "CMakeFiles/module_frame.dir/frame/process_state.cpp.o.d"
  "CMakeFiles/module_frame.dir/frame/traceback.cpp.o"
  "CMakeFiles/module_frame.dir/frame/traceback.cpp.o.d"
  "libmodule_frame.a"
  "libmodule_frame.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/module_frame.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()

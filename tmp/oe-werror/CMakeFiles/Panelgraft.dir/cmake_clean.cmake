file(REMOVE_RECURSE
  "CMakeFiles/Panelgraft.dir/installer/file_replacement.cpp.o"
  "CMakeFiles/Panelgraft.dir/installer/file_replacement.cpp.o.d"
  "CMakeFiles/Panelgraft.dir/installer/install_run.cpp.o"
  "CMakeFiles/Panelgraft.dir/installer/install_run.cpp.o.d"
  "CMakeFiles/Panelgraft.dir/installer/line_editing.cpp.o"
  "CMakeFiles/Panelgraft.dir/installer/line_editing.cpp.o.d"
  "CMakeFiles/Panelgraft.dir/installer/module.cpp.o"
  "CMakeFiles/Panelgraft.dir/installer/module.cpp.o.d"
  "Panelgraft.cpython-312-x86_64-linux-gnu.so"
  "Panelgraft.pdb"
  "generated/panelgraft_lines.hpp"
  "generated/panelgraft_operations.hpp"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/Panelgraft.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()


# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/developer_tools.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()

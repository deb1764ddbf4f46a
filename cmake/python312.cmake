# Chooses the CPython 3.12 to build for, then finds it with its headers. An
# explicit -DPython3_EXECUTABLE=... (or the interpreter scikit-build-core
# passes) wins; otherwise pyenv's newest 3.12 is taken, since the plain
# python3 of these machines is another version; otherwise python3.12 on PATH.
if(NOT Python3_EXECUTABLE AND Python_EXECUTABLE)
  set(Python3_EXECUTABLE "${Python_EXECUTABLE}")
endif()
if(NOT Python3_EXECUTABLE)
  set(_didired_pyenv_root "$ENV{PYENV_ROOT}")
  if(NOT _didired_pyenv_root)
    find_program(_didired_pyenv pyenv)
    if(_didired_pyenv)
      execute_process(COMMAND "${_didired_pyenv}" root
                      OUTPUT_VARIABLE _didired_pyenv_root
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
  if(NOT _didired_pyenv_root)
    set(_didired_pyenv_root "$ENV{HOME}/.pyenv")
  endif()
  file(GLOB _didired_candidates "${_didired_pyenv_root}/versions/3.12*/bin/python3.12")
  if(_didired_candidates)
    list(SORT _didired_candidates COMPARE NATURAL ORDER DESCENDING)
    list(GET _didired_candidates 0 Python3_EXECUTABLE)
  endif()
endif()
if(NOT Python3_EXECUTABLE)
  find_program(Python3_EXECUTABLE NAMES python3.12)
endif()
find_package(Python3 3.12 EXACT REQUIRED COMPONENTS Interpreter Development.Module)
message(STATUS "Building for ${Python3_EXECUTABLE} (${Python3_VERSION})")

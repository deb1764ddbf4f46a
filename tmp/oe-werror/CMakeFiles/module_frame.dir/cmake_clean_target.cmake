file(REMOVE_RECURSE
  "libmodule_frame.a"
)

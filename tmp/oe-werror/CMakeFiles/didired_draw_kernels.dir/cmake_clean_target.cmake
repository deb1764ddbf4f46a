file(REMOVE_RECURSE
  "libdidired_draw_kernels.a"
)

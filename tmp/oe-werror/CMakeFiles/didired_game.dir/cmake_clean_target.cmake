file(REMOVE_RECURSE
  "libdidired_game.a"
)

"""The stand-in host's own machinery behind its modules Rotaplay and
Live_Graph: the simulated and scripted tables, the virtual clock, the chip
breakdown, the records and the e-mail outbox."""

"""The stand-in host's own machinery behind its modules Rotaplay and
Live_Graph: the simulated and scripted tables, the virtual clock, the chip
breakdown, the records (HostRecord, the record a run hands over) and the
e-mail outbox, the page server (its request guard, served page, form
rules and run start) and its runs, safe file writes, the one
rule of what may be written where (folder_rules), the one writer per folder
(writer_lock), and the project's one path module (project_paths)."""

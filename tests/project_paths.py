"""The project's paths under the name the tests of the odds modules import
them by (the stand-in's one path module, standin_host.project_paths, which
the tests' conftest puts on the import path)."""

from standin_host.project_paths import BUILD_DIR, JOB_DIR, ROOT, STANDIN_DIR, TESTS_DIR  # noqa: F401

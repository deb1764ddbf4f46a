import random

import pytest


@pytest.fixture
def seeded():
    """Seeds the shared generator and restores its state afterwards."""
    saved = random.getstate()

    def seed(value):
        random.seed(value)

    yield seed
    random.setstate(saved)

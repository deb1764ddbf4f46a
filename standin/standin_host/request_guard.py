"""The request guard: what a request must be before the page server acts on
it. Every request must name the server in Host (a page of another site
that resolves its own name to 127.0.0.1 still sends its own name); a POST
must come from the server's origin, carry the token that the served page
holds and be one JSON object of at most MAX_BODY bytes; and the whole
request must arrive before one deadline."""

import hmac
import io
import json
import time

MAX_BODY = 64 * 1024


class Refused(Exception):
    """A request the server does not act on: the HTTP status and the
    message to answer with."""

    def __init__(self, status, message):
        super().__init__(message)
        self.status = status
        self.message = message


class DeadlineReader(io.RawIOBase):
    """A connection's reading side with one deadline for the whole request:
    a client that sends slowly, or not at all, is cut off at it."""

    def __init__(self, connection, seconds):
        self._connection = connection
        self._deadline = time.monotonic() + seconds

    def readable(self):
        return True

    def readinto(self, buffer):
        left = self._deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError("the request took too long")
        self._connection.settimeout(left)
        return self._connection.recv_into(buffer)


def names_this_server(headers, origins):
    """Whether the request's Host is one of the server's own `origins`."""
    return headers.get("Host") in {origin.split("//", 1)[1] for origin in origins}


def action_body(headers, rfile, origins, token):
    """The JSON object a POST carries, read from `rfile` once the request
    is known to come from the served page; Refused otherwise."""
    if headers.get("Origin") not in origins:
        raise Refused(403, "actions are taken only from this host's page")
    sent = headers.get("X-Didired-Token", "")
    if not hmac.compare_digest(sent.encode("utf-8", "replace"), token.encode("ascii")):
        raise Refused(403, "actions are taken only from this host's page (reload it)")
    if headers.get_content_type() != "application/json":
        raise Refused(415, "the request must be JSON")
    try:
        length = int(headers.get("Content-Length", ""))
    except ValueError:
        raise Refused(411, "the request needs a Content-Length") from None
    if not 0 <= length <= MAX_BODY:
        raise Refused(413, "the request is too large")
    try:
        body = json.loads(rfile.read(length).decode("utf-8"))
    except (UnicodeDecodeError, ValueError, RecursionError):
        raise Refused(400, "the request is not valid JSON") from None
    if not isinstance(body, dict):
        raise Refused(400, "the request must be a JSON object")
    return body

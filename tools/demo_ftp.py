"""The demo's FTP servers (pyftpdlib from Debian's python3-pyftpdlib), all on loopback
and all served by one event loop on one thread:

- anonymous: the media files under /pub;
- with a login: the same files for one user and password, anonymous refused;
- busy: greets, then refuses every login with a reply of the kind the program takes
  for a full server.
"""

import logging
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.ioloop import IOLoop
from pyftpdlib.log import config_logging
from pyftpdlib.servers import FTPServer

from demo_pages import BUSY_REPLY, FTP_PASSWORD, FTP_USER


def _handler(name, banner, authorizer, rate):
    dtp = type(name + "DTP", (ThrottledDTPHandler,), {"write_limit": rate, "read_limit": 0})
    return type(name, (FTPHandler,), {
        "banner": banner,
        "authorizer": authorizer,
        "dtp_handler": dtp if rate else FTPHandler.dtp_handler,
        "auth_failed_timeout": 0,
    })


class _BusyHandler(FTPHandler):
    banner = "TuneTrawl demo FTP server (busy) ready."

    def ftp_USER(self, line):
        self.respond(BUSY_REPLY)
        self.close_when_done()


class FtpServers:
    def __init__(self, root, pub, ports, rate_bytes, verbose=False):
        """root: the anonymous user's directory; pub: the files (the login's home).
        ports: (anonymous, login, busy), 0 for a free port."""
        config_logging(level=logging.INFO if verbose else logging.WARNING)
        anonymous = DummyAuthorizer()
        anonymous.add_anonymous(root, perm="elr")
        login = DummyAuthorizer()
        login.add_user(FTP_USER, FTP_PASSWORD, pub, perm="elr",
                       msg_login="Welcome, listener.")
        self.loop = IOLoop()
        handlers = (
            _handler("AnonymousHandler", "TuneTrawl demo FTP server (anonymous) ready.",
                     anonymous, rate_bytes),
            _handler("LoginHandler", "TuneTrawl demo FTP server (members only) ready.",
                     login, rate_bytes),
            _BusyHandler,
        )
        self.servers = [FTPServer(("127.0.0.1", port), handler, ioloop=self.loop)
                        for port, handler in zip(ports, handlers)]
        self.ports = tuple(s.address[1] for s in self.servers)
        self.thread = threading.Thread(target=self._run, name="ftp", daemon=True)

    def _run(self):
        self.loop.loop(timeout=0.5, blocking=True)

    def start(self):
        self.thread.start()

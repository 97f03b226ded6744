#!/usr/bin/python3
"""A pyftpdlib server for the interoperability tests, in the foreground until killed."""

import argparse
import logging

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--anonymous", action="store_true")
    parser.add_argument("--max-users", type=int, default=0)
    parser.add_argument("--full-message", default="Too many users - please try again later")
    parser.add_argument("--no-epsv", action="store_true")
    parser.add_argument("--masquerade")
    args = parser.parse_args()

    logging.basicConfig(level=logging.WARNING)
    authorizer = DummyAuthorizer()
    if args.user:
        authorizer.add_user(args.user, args.password or "", args.root, perm="elr")
    if args.anonymous:
        authorizer.add_anonymous(args.root)

    class Handler(FTPHandler):
        # Open control connections; past --max-users a newcomer gets our own 421 text.
        active = 0

        def handle(self):
            if args.max_users and Handler.active >= args.max_users:
                self.respond("421 " + args.full_message)
                self.close_when_done()
                return
            Handler.active += 1
            self._counted = True
            super().handle()

        def close(self):
            if getattr(self, "_counted", False):
                self._counted = False
                Handler.active -= 1
            super().close()

    Handler.authorizer = authorizer
    Handler.auth_failed_timeout = 0
    if args.no_epsv:
        Handler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k != "EPSV"}
    if args.masquerade:
        Handler.masquerade_address = args.masquerade

    server = FTPServer((args.host, args.port), Handler)
    server.serve_forever()


if __name__ == "__main__":
    main()

#!/usr/bin/python3
# An FTP server for the tests: pyftpdlib on 127.0.0.1, on a free port, serving a folder.
#   ftp_server.py <root> <command log> [--nt-listing] [--refuse-rnto]
# Prints "PORT <n>" once it listens; writes every command it receives (PASS hidden) to the
# log, one a line; ends on SIGTERM.
import os
import signal
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, log_path = sys.argv[1], sys.argv[2]
options = set(sys.argv[3:])
log = open(log_path, "a", buffering=1)


class Handler(FTPHandler):
    def pre_process_command(self, line, cmd, arg):
        log.write(("PASS ****" if cmd == "PASS" else line) + "\n")
        return super().pre_process_command(line, cmd, arg)

    def ftp_RNTO(self, path):
        if "--refuse-rnto" in options:
            self.respond("553 Renaming refused.")
            return
        return super().ftp_RNTO(path)

    def ftp_LIST(self, path):
        if "--nt-listing" not in options:
            return super().ftp_LIST(path)
        lines = []
        for name in sorted(os.listdir(path)):
            full = os.path.join(path, name)
            st = os.stat(full)
            t = time.gmtime(st.st_mtime)
            stamp = time.strftime("%m-%d-%y  %I:%M%p", t)
            size = "<DIR>" if os.path.isdir(full) else str(st.st_size)
            lines.append("%s  %14s %s\r\n" % (stamp, size, name))
        self.push_dtp_data("".join(lines).encode("utf-8"), isproducer=False, cmd="LIST")
        return path


authorizer = DummyAuthorizer()
authorizer.add_user("tester", "s3cret-pw", root, perm="elradfmwMT")
Handler.authorizer = authorizer
Handler.permit_foreign_addresses = True
server = FTPServer(("127.0.0.1", 0), Handler)
# Ends at once: closing the server from inside the handler, while its loop runs, could
# leave the process waiting for good. The log is written line by line.
signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
print("PORT %d" % server.address[1], flush=True)
server.serve_forever()

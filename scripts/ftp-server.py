"""A plain FTP server on loopback for the tests and the demo (pyftpdlib).

Usage: ftp-server.py HOST PORT USER ROOT; the password comes from KOLVIRA_FTP_PASSWORD.
"""
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    host, port, user, root = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, os.environ["KOLVIRA_FTP_PASSWORD"], root, perm="elradfmwMT")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.passive_ports = range(30000, 30100)
    handler.masquerade_address = host
    server = FTPServer((host, port), handler)
    server.serve_forever()


if __name__ == "__main__":
    main()

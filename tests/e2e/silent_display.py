"""A display that takes every connection and never says a word, as a stopped X server or a dead
ssh forward does: the kernel completes the connection, nobody answers the greeting."""

import os
import random
import socket
import threading


class SilentDisplay:
    def __init__(self):
        os.makedirs("/tmp/.X11-unix", mode=0o1777, exist_ok=True)
        self.held = []
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        for _ in range(100):
            number = random.randrange(1000, 30000)
            path = f"/tmp/.X11-unix/X{number}"
            if os.path.exists(path) or os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            try:
                self.listener.bind(path)
                break
            except OSError:
                continue
        else:
            raise OSError("no free display number for a silent display")
        self.path = path
        self.display = f":{number}"
        self.listener.listen(16)
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.held.append(connection)

    def close(self):
        self.listener.close()
        for connection in self.held:
            connection.close()
        os.unlink(self.path)

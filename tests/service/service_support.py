"""What the service tests share: a working folder laid out as the build lays
out the program's, a config.xml with saved demo accounts, the program
started with --service on a notify socket of the test's own, and its API."""

import hashlib
import http.client
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time

PASSWORDS = {20260001: "demo0001", 20260002: "demo0002", 20260003: "超市2026", 20260004: "demo0004"}


def digest(password):
    return hashlib.md5(password.encode()).hexdigest().upper()


def config_xml(accounts):
    """accounts: {uin: {attribute: value}}; every one gets its saved password."""
    users = "".join(f'        <user id="{uin}" passwd="{digest(PASSWORDS[uin])}" />\n' for uin in accounts)
    items = "".join(
        f'        <item uin="{uin}" ' + " ".join(f'{k}="{v}"' for k, v in attrs.items()) + " />\n"
        for uin, attrs in accounts.items())
    return ('<?xml version="1.0" encoding="UTF-8" ?>\n<main>\n'
            f'    <users id="0" passwd="">\n{users}    </users>\n'
            f'    <etc>\n{items}    </etc>\n'
            '    <endpoints world="embedded" />\n</main>\n')


class NotifySocket:
    """The datagram socket systemd would listen on, bound in the folder."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "notify.sock")
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.sock.bind(self.path)
        self.messages = []

    def wait_for(self, predicate, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for message in self.messages:
                if predicate(message):
                    return message
            self.sock.settimeout(max(0.01, deadline - time.monotonic()))
            try:
                self.messages.append(self.sock.recv(4096).decode())
            except socket.timeout:
                pass
        raise AssertionError(f"no such notification in {timeout} s; got {self.messages}")

    def close(self):
        self.sock.close()


class Service:
    """vendra --service in a fresh working folder, with its API's address and token."""

    def __init__(self, bin_dir, src_dir, cmake, accounts, speed="20", journal=False, extra_env=None):
        self.work = tempfile.mkdtemp(prefix="vendra-service-")
        subprocess.run([cmake, f"-DDATA={src_dir}/data", f"-DDEST={self.work}", "-P",
                        f"{src_dir}/cmake/CopyData.cmake"], check=True)
        for name in ("world.json", "accounts.json"):
            shutil.copy(os.path.join(bin_dir, name), self.work)
        self.write_config(accounts)
        self.notify = NotifySocket(self.work)
        env = {"PATH": "/usr/bin:/bin", "HOME": self.work, "XDG_CONFIG_HOME": os.path.join(self.work, "config-home"),
               "NOTIFY_SOCKET": self.notify.path, "LANG": "C"}
        env.update(extra_env or {})
        self.out = open(os.path.join(self.work, "out.txt"), "wb")
        if journal:
            # What systemd sets when it connects standard output to the journal.
            info = os.fstat(self.out.fileno())
            env["JOURNAL_STREAM"] = f"{info.st_dev}:{info.st_ino}"
        self.process = subprocess.Popen([os.path.join(bin_dir, "vendra"), "--service", "--api", "127.0.0.1:0",
                                         "--speed", speed], cwd=self.work, env=env, stdout=self.out,
                                        stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        self.notify.wait_for(lambda m: "READY=1" in m, 60)
        with open(os.path.join(self.work, "control.url")) as f:
            url = f.read().strip()
        self.port = int(url.rsplit(":", 1)[1].strip("/"))
        with open(os.path.join(self.work, "control.token")) as f:
            self.token = f.read().strip()

    def write_config(self, accounts):
        path = os.path.join(self.work, "config.xml")
        with open(path, "w") as f:
            f.write(config_xml(accounts))
        os.chmod(path, 0o600)

    def request(self, method, path, body=None, token=None, source="127.0.0.1", raw=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60, source_address=(source, 0))
        headers = {}
        if token is None:
            token = self.token
        if token:
            headers["Authorization"] = "Bearer " + token
        data = raw if raw is not None else (json.dumps(body).encode() if body is not None else None)
        if data is not None:
            headers["Content-Type"] = "application/json"
        connection.request(method, path, body=data, headers=headers)
        response = connection.getresponse()
        text = response.read().decode()
        connection.close()
        try:
            return response.status, json.loads(text) if text else None
        except ValueError:
            return response.status, text

    def account(self, uin):
        status, answer = self.request("GET", f"/api/accounts/{uin}")
        return answer if status == 200 else None

    def wait_until(self, predicate, timeout, what):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if predicate():
                return
            time.sleep(0.1)
        raise AssertionError(f"{what}: not within {timeout} s\n" + self.output())

    def output(self):
        self.out.flush()
        with open(os.path.join(self.work, "out.txt"), encoding="utf-8", errors="replace") as f:
            return f.read()

    def terminate(self):
        """SIGTERM; the exit status and how long the end took."""
        started = time.monotonic()
        self.process.send_signal(signal.SIGTERM)
        status = self.process.wait(timeout=30)
        return status, time.monotonic() - started

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.notify.close()
        self.out.close()
        shutil.rmtree(self.work, ignore_errors=True)

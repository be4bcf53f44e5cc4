"""/metrics of the real `vendra --service`: Debian's promtool accepts it,
counters never fall between scrapes, and a real Prometheus, started here on
loopback with the token as its credentials, scrapes it and answers a query
for a demo account. Arguments: the program's folder, the source folder, cmake."""

import json
import os
import re
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import urllib.request

from service_support import Service

BIN, SRC, CMAKE = sys.argv[1:4]
MARKED = {"start_with_service": 1}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def samples(text):
    """{name{labels}: value} of the text format's sample lines."""
    found = {}
    for line in text.splitlines():
        if line and not line.startswith("#"):
            key, value = line.rsplit(" ", 1)
            found[key] = float(value)
    return found


def counter_names(text):
    return {m.group(1) for m in re.finditer(r"^# TYPE (\S+) counter$", text, re.M)}


class MetricsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = Service(BIN, SRC, CMAKE, {20260001: MARKED, 20260002: MARKED}, speed="50")
        cls.service.wait_until(lambda: cls.service.account(20260001)["state"] == "scanning", 60, "scanning")

    @classmethod
    def tearDownClass(cls):
        cls.service.close()

    def metrics(self):
        status, text = self.service.request("GET", "/metrics")
        self.assertEqual(status, 200)
        return text

    def test_promtool_accepts_the_text_and_counters_only_rise(self):
        first = self.metrics()
        check = subprocess.run(["promtool", "check", "metrics"], input=first.encode(), capture_output=True)
        self.assertEqual(check.returncode, 0, check.stdout.decode() + check.stderr.decode() + first)
        self.assertEqual(check.stdout.decode() + check.stderr.decode(), "", "promtool's lint has remarks")
        for family in ("vendra_account_state", "vendra_account_connected", "vendra_accounts",
                       "vendra_account_rounds_total", "vendra_account_welcomes_total",
                       "vendra_account_gold_gained_total", "vendra_account_exp_gained_total",
                       "vendra_account_praise_gained_total", "vendra_account_reconnections_total",
                       "vendra_scheduler_queue_length", "vendra_scheduler_late_ticks_total",
                       "vendra_resident_memory_bytes", "vendra_open_files"):
            self.assertIn(f"# TYPE {family} ", first)
        before = samples(first)
        self.assertGreater(before["vendra_resident_memory_bytes"], 1e6)
        self.assertGreater(before["vendra_open_files"], 3)
        # Welcomes come within the first round; the counters then rise.
        self.service.wait_until(lambda: samples(self.metrics()).get(
            'vendra_account_welcomes_total{uin="20260002",kind="perfect"}', 0) >= 1, 60, "a perfect welcome")
        after = samples(self.metrics())
        self.assertGreater(after['vendra_account_gold_gained_total{uin="20260002"}'], 0)
        for name in counter_names(first):
            for key, value in before.items():
                if key.split("{")[0] == name:
                    self.assertGreaterEqual(after.get(key, value), value, key)

    def test_a_real_prometheus_scrapes_it(self):
        work = tempfile.mkdtemp(prefix="vendra-prometheus-")
        token_file = os.path.join(self.service.work, "control.token")
        port = free_port()
        with open(os.path.join(work, "prometheus.yml"), "w") as f:
            f.write(f"""global:
  scrape_interval: 1s
  scrape_timeout: 1s
scrape_configs:
  - job_name: vendra
    authorization:
      type: Bearer
      credentials_file: {token_file}
    static_configs:
      - targets: ["127.0.0.1:{self.service.port}"]
""")
        log = open(os.path.join(work, "prometheus.log"), "wb")
        prometheus = subprocess.Popen(
            ["prometheus", f"--config.file={work}/prometheus.yml", f"--storage.tsdb.path={work}/data",
             f"--web.listen-address=127.0.0.1:{port}"], stdout=log, stderr=subprocess.STDOUT,
            stdin=subprocess.DEVNULL)
        try:
            # A stop ends the open round: once the round has brought gold,
            # the account has a round to show.
            self.service.wait_until(lambda: self.service.account(20260001)["totals"]["gold"] > 0, 60,
                                    "gold in the first round")
            self.assertEqual(self.service.request("POST", "/api/accounts/20260001/stop")[0], 200)
            query = urllib.parse.quote('sum(vendra_account_rounds_total{uin="20260001"})')
            result = []
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline and not (result and float(result[0]["value"][1]) >= 1):
                time.sleep(0.5)
                try:
                    with urllib.request.urlopen(f"http://127.0.0.1:{port}/api/v1/query?query={query}", timeout=5) as r:
                        result = json.load(r)["data"]["result"]
                except OSError:
                    pass
            log.flush()
            with open(os.path.join(work, "prometheus.log")) as f:
                self.assertTrue(result, f.read()[-3000:])
            self.assertGreaterEqual(float(result[0]["value"][1]), 1, result)
            query = urllib.parse.quote('vendra_account_state{uin="20260001",state="stopped"}')
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/api/v1/query?query={query}", timeout=5) as r:
                state = json.load(r)["data"]["result"]
            self.assertEqual(state[0]["metric"]["job"], "vendra")
        finally:
            prometheus.terminate()
            prometheus.wait(timeout=30)
            log.close()
            subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)

"""The real `vendra --service` process against its embedded world: systemd's
notifications, SIGHUP and SIGTERM, and the control API over HTTP.
Arguments: the program's folder, the source folder, cmake."""

import os
import re
import sys
import time
import unittest

from captcha_reader import load_font, read_captcha
from service_support import PASSWORDS, Service

BIN, SRC, CMAKE = sys.argv[1:4]
MARKED = {"start_with_service": 1}


class ServiceLifecycleTest(unittest.TestCase):
    def setUp(self):
        # A watchdog of 0.4 s, as WatchdogSec= would set it.
        self.service = Service(BIN, SRC, CMAKE, {20260001: MARKED, 20260002: {}}, journal=True,
                               extra_env={"WATCHDOG_USEC": "400000"})
        self.addCleanup(self.service.close)

    def test_notifies_reloads_and_ends_on_sigterm(self):
        service = self.service
        status = service.notify.wait_for(lambda m: "STATUS=" in m, 5)
        self.assertIn("READY=1", service.notify.messages[0])
        self.assertRegex(status, r"STATUS=scanning \d, paused 0, stopped \d, failing 0")
        service.wait_until(lambda: service.account(20260001)["state"] == "scanning", 30, "20260001 scanning")
        self.assertIsNone(service.account(20260002), "saved, but not marked to start with the service")
        service.notify.wait_for(lambda m: "STATUS=scanning 1, paused 0, stopped 0, failing 0" in m, 10)
        started = time.monotonic()
        count = len([m for m in service.notify.messages if m == "WATCHDOG=1"])
        service.notify.wait_for(lambda m: len([x for x in service.notify.messages if x == "WATCHDOG=1"]) >= count + 3, 5)
        self.assertLess(time.monotonic() - started, 2.0, "the watchdog is fed at half its interval")

        # Under the journal: a priority, no stamp of our own, no colours.
        service.wait_until(lambda: "获取登录信息成功" in service.output(), 30, "the first key fetch")
        lines = [line for line in service.output().splitlines() if line]
        for line in lines:
            self.assertRegex(line, r"^<[3-6]>", line)
            self.assertNotIn("\x1b", line)
        self.assertTrue(any(re.match(r"^<6>20260001 获取登录信息成功", line) for line in lines), lines)

        # SIGHUP: a second account joins, the first one's setting changes,
        # and an account no longer marked leaves.
        service.write_config({20260001: {**MARKED, "rescan_interval": 7}, 20260002: MARKED, 20260003: {}})
        service.process.send_signal(1)
        service.wait_until(lambda: (service.account(20260002) or {}).get("state") == "scanning", 30,
                           "20260002 joined")
        status, settings = service.request("GET", "/api/accounts/20260001/settings")
        self.assertEqual((status, settings["rescan_interval"]), (200, 7))
        service.notify.wait_for(lambda m: "STATUS=scanning 2, paused 0, stopped 0, failing 0" in m, 10)
        service.write_config({20260002: MARKED})
        service.process.send_signal(1)
        service.wait_until(lambda: service.account(20260001) is None, 10, "20260001 left")

        # A config.xml that cannot be read changes nothing.
        with open(os.path.join(service.work, "config.xml"), "w") as f:
            f.write("<main><users")
        service.process.send_signal(1)
        service.wait_until(lambda: "config.xml stays as it was" in service.output(), 10, "the refused reload")
        self.assertEqual(service.account(20260002)["state"], "scanning")

        code, took = service.terminate()
        self.assertEqual(code, 0, service.output())
        self.assertLess(took, 2.0)
        service.notify.wait_for(lambda m: "STOPPING=1" in m, 1)


class ControlApiTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = Service(BIN, SRC, CMAKE, {20260001: MARKED, 20260002: MARKED, 20260003: MARKED})
        cls.service.wait_until(
            lambda: all(cls.service.account(uin)["state"] == "scanning" for uin in (20260001, 20260002, 20260003)),
            60, "three accounts scanning")

    @classmethod
    def tearDownClass(cls):
        cls.service.close()

    def test_tokens_are_required_and_wrong_ones_banned(self):
        service = self.service
        for path in ("/api/accounts", "/metrics"):
            self.assertEqual(service.request("GET", path, token="")[0], 401, path)
            self.assertEqual(service.request("GET", path, token="0" * 64)[0], 401, path)
        self.assertEqual(service.request("GET", "/api/accounts", token=service.token[:-1])[0], 401)
        # Another loopback address, so that this one keeps its access.
        for attempt in range(5):
            self.assertEqual(service.request("GET", "/api/accounts", token="x", source="127.0.0.2")[0], 401)
        self.assertEqual(service.request("GET", "/api/accounts", source="127.0.0.2")[0], 403,
                         "the right token, from an address that is banned")
        self.assertEqual(service.request("GET", "/api/accounts")[0], 200)
        self.assertNotIn(service.token, service.output(), "the token reached a log line")

    def test_bad_requests_are_refused(self):
        service = self.service
        status, _ = service.request("PUT", "/api/accounts/20260001/settings", raw=b"{" + b" " * 70000 + b"}")
        self.assertEqual(status, 413)
        self.assertEqual(service.request("PUT", "/api/accounts/20260001/settings", raw=b"[1,")[0], 400)
        self.assertEqual(service.request("GET", "/api/accounts/" + "9" * 300)[0], 414)
        self.assertEqual(service.request("GET", "/api/accounts/20269999")[0], 404)
        self.assertEqual(service.request("POST", "/api/accounts/20269999/stop")[0], 409)

    def test_commands(self):
        service = self.service
        uin = 20260002
        for command, state in (("pause", "paused"), ("resume", "scanning"), ("stop", "stopped"),
                               ("start", "scanning")):
            status, answer = service.request("POST", f"/api/accounts/{uin}/{command}")
            self.assertEqual((status, answer["result"]), (200, "ok"), command)
            service.wait_until(lambda: service.account(uin)["state"] == state, 10, f"{command}: {state}")
        self.assertEqual(service.request("POST", "/api/accounts/all/pause")[0], 200)
        states = {a["uin"]: a["state"] for a in service.request("GET", "/api/accounts")[1]["accounts"]}
        self.assertEqual(set(states.values()), {"paused"}, states)
        # The list keeps each account's text between requests; once the pause
        # has settled, every entry is what the account's own answer says.
        service.wait_until(lambda: service.request("GET", "/api/accounts")[1]["accounts"] ==
                           [service.account(uin) for uin in states], 10, "the list agrees with each account")
        self.assertEqual(service.request("POST", "/api/accounts/all/resume")[0], 200)

    def test_account_pages(self):
        service = self.service
        _, whole = service.request("GET", "/api/accounts?lines=0")
        self.assertFalse(whole["more"])
        walked, after, more = [], 0, True
        while more:
            _, page = service.request("GET", f"/api/accounts?lines=0&after={after}&count=1")
            self.assertEqual(len(page["accounts"]), 1, page)
            after, more = page["accounts"][0]["uin"], page["more"]
            walked.append(after)
        self.assertEqual(walked, [a["uin"] for a in whole["accounts"]])
        self.assertGreater(len(walked), 1)
        _, past = service.request("GET", f"/api/accounts?after={walked[-1]}")
        self.assertEqual((past["accounts"], past["more"], past["counts"]), ([], False, whole["counts"]))

    def test_log_pages(self):
        service = self.service
        service.wait_until(lambda: service.account(20260001)["log"]["last"] >= 10, 30, "ten log lines")
        _, page = service.request("GET", "/api/accounts/20260001/log?after=3&count=4")
        self.assertEqual((page["first"], len(page["lines"])), (4, 4))
        _, whole = service.request("GET", "/api/accounts/20260001/log?after=0&count=8")
        self.assertEqual(page["lines"], whole["lines"][3:7])
        _, past = service.request("GET", f"/api/accounts/20260001/log?after={page['last'] + 1000}")
        self.assertEqual(past["lines"], [])

    def test_settings_are_checked_as_the_dialog_checks_them(self):
        service = self.service
        path = "/api/accounts/20260003/settings"
        cases = [({"rescan_interval": 100000}, "rescan_interval", "请输入一个在 0 和 99999 之间的整数。"),
                 ({"less_percent": "12x"}, "less_percent", "请输入一个整数。"),
                 ({"buy_goods_num": 1.5}, "buy_goods_num", "请输入一个整数。"),
                 ({"vendra_shelf": [1, 0]}, "vendra_shelf", "需要 6 个 0 或 1"),
                 ({"no_such_setting": 1}, "no_such_setting", "没有这项设置")]
        with open(os.path.join(service.work, "config.xml"), "rb") as f:
            before = f.read()
        for change, field, message in cases:
            status, answer = service.request("PUT", path, change)
            self.assertEqual((status, answer["field"], answer["error"]), (400, field, message), change)
        with open(os.path.join(service.work, "config.xml"), "rb") as f:
            self.assertEqual(f.read(), before, "a refused change was saved")

        status, answer = service.request("PUT", path, {"rescan_interval": " 9 ", "check_auto_help": 0})
        self.assertEqual((status, answer["rescan_interval"], answer["check_auto_help"]), (200, 9, 0))
        self.assertEqual(service.request("GET", path)[1]["rescan_interval"], 9)
        with open(os.path.join(service.work, "config.xml"), encoding="utf-8") as f:
            self.assertRegex(f.read(), r'uin="20260003"[^>]* rescan_interval="9"')

    def test_the_captcha_account_logs_in_remotely(self):
        """The number and password, the picture read as a person reads it (a
        second one asked for, as "看不清，换一张"), the answer; then it scans."""
        service = self.service
        uin, path = 20260004, "/api/accounts/20260004/login"
        font = load_font(SRC)
        status, step = service.request("POST", path, {"password": PASSWORDS[uin]})
        self.assertEqual((status, step["result"]), (200, "captcha"), step)
        self.assertEqual(len(read_captcha(step["image"], font)), 4)
        status, step = service.request("POST", path, {"new_captcha": True})
        self.assertEqual((status, step["result"]), (200, "captcha"), step)
        answer = read_captcha(step["image"], font)
        status, step = service.request("POST", path, {"password": PASSWORDS[uin], "captcha": answer.lower()})
        self.assertEqual((status, step["result"]), (200, "logged_in"), step)

        service.wait_until(lambda: (service.account(uin) or {}).get("state") == "scanning", 30, "20260004 scanning")
        service.wait_until(lambda: "获取登录信息成功" in "\n".join(
            service.request("GET", f"/api/accounts/{uin}/log?after=0&count=500")[1]["lines"]), 30, "its first key")
        with open(os.path.join(service.work, "config.xml"), encoding="utf-8") as f:
            self.assertRegex(f.read(), rf'<user id="{uin}" passwd="[^"]+"', "kept for the next start")

    def test_history_and_metrics_answer(self):
        service = self.service
        status, rounds = service.request("GET", "/api/accounts/20260001/history")
        self.assertEqual((status, type(rounds)), (200, list))
        status, days = service.request("GET", "/api/accounts/20260001/history?per=day&from=2026-01-01&to=2099-01-01")
        self.assertEqual((status, type(days)), (200, list))
        status, text = service.request("GET", "/metrics")
        self.assertEqual(status, 200)
        self.assertIn('vendra_account_state{uin="20260001",state="scanning"} 1', text)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)

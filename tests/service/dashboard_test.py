"""The dashboard as a person meets it: headless Chromium (Debian's chromium
and chromium-driver, through python3-selenium) opens the page of a real
`vendra --service`, sees its three accounts, and a click on one account's
stop button stops that account, as the API then says; the captcha account
logs in with the text its picture shows. Screenshots go to the artefacts
folder. Arguments: the program's folder, the source folder,
cmake, the artefacts folder."""

import os
import sys
import tempfile
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service as DriverService
from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions as EC
from selenium.webdriver.support.ui import WebDriverWait

from captcha_reader import load_font, read_captcha
from service_support import Service

BIN, SRC, CMAKE, ARTEFACTS = sys.argv[1:5]
UINS = (20260001, 20260002, 20260003)


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--window-size=1280,900", f"--user-data-dir={profile}", "--lang=zh-CN"):
        options.add_argument(argument)
    return webdriver.Chrome(service=DriverService("/usr/bin/chromedriver"), options=options)


class DashboardTest(unittest.TestCase):
    def setUp(self):
        self.service = Service(BIN, SRC, CMAKE, {uin: {"start_with_service": 1} for uin in UINS})
        self.addCleanup(self.service.close)
        self.service.wait_until(lambda: all(self.service.account(u)["state"] == "scanning" for u in UINS), 60,
                                "three accounts scanning")
        self.profile = tempfile.TemporaryDirectory(prefix="vendra-chromium-")
        self.addCleanup(self.profile.cleanup)
        self.browser = start_browser(self.profile.name)
        self.addCleanup(self.browser.quit)
        # The table is drawn anew at every poll: a row found a moment ago
        # may be gone, and is then looked for again.
        self.wait = WebDriverWait(self.browser, 30, ignored_exceptions=(StaleElementReferenceException,))

    def row(self, uin):
        return self.browser.find_element(By.CSS_SELECTOR, f'#accounts tbody tr[data-uin="{uin}"]')

    def shown(self, uin, selector):
        """The text of a cell of an account's row, read again if the row was redrawn meanwhile."""
        return self.wait.until(lambda b: self.row(uin).find_element(By.CSS_SELECTOR, selector).text)

    def press(self, uin, selector):
        """A click on a button of an account's row, again if the row was redrawn under it."""
        self.wait.until(lambda b: self.row(uin).find_element(By.CSS_SELECTOR, selector).click() or True)

    def test_shows_the_accounts_and_stops_one(self):
        browser = self.browser
        browser.get(f"http://127.0.0.1:{self.service.port}/")
        self.wait.until(EC.visibility_of_element_located((By.ID, "token")))
        self.assertFalse(browser.find_element(By.ID, "dashboard").is_displayed(), "shown without a token")
        browser.find_element(By.ID, "token").send_keys(self.service.token)
        browser.find_element(By.CSS_SELECTOR, "#token-entry button").click()

        self.wait.until(lambda b: len(b.find_elements(By.CSS_SELECTOR, "#accounts tbody tr")) == 3)
        uins = self.wait.until(lambda b: [int(r.get_attribute("data-uin"))
                                          for r in b.find_elements(By.CSS_SELECTOR, "#accounts tbody tr")])
        self.assertEqual(uins, list(UINS))
        self.assertEqual(self.shown(20260002, ".state"), "扫描中")
        self.assertNotIn(self.service.token, browser.current_url)

        self.press(20260002, 'button[data-command="stop"]')
        self.service.wait_until(lambda: self.service.account(20260002)["state"] == "stopped", 10,
                                "the click stopped 20260002")
        self.wait.until(lambda b: self.row(20260002).get_attribute("data-state") == "stopped")
        self.assertEqual(self.shown(20260002, ".state"), "已停止")
        for uin in (20260001, 20260003):
            self.assertEqual(self.service.account(uin)["state"], "scanning", uin)

        # The stop ended 20260002's round: once history.db has it, today's
        # gains in its row are the history's.
        self.service.wait_until(lambda: self.service.account(20260002)["today"]["gold"] > 0, 20,
                                "20260002's round in today's history")
        today = self.service.account(20260002)["today"]
        self.wait.until(lambda b: [c.text for c in self.row(20260002).find_elements(By.CSS_SELECTOR, ".today")]
                        == [str(today[gain]) for gain in ("gold", "exp", "praise")])

        # The account's log, under its row.
        self.wait.until(lambda b: self.row(20260001).click() or True)
        self.wait.until(lambda b: len(b.find_elements(By.CSS_SELECTOR, "#log li")) > 3)
        self.assertIn("获取登录信息成功", browser.find_element(By.ID, "log").text)
        os.makedirs(ARTEFACTS, exist_ok=True)
        browser.save_screenshot(os.path.join(ARTEFACTS, "dashboard.png"))

    def test_the_captcha_account_logs_in_with_the_pictures_text(self):
        browser = self.browser
        browser.get(f"http://127.0.0.1:{self.service.port}/#token={self.service.token}")
        self.wait.until(lambda b: len(b.find_elements(By.CSS_SELECTOR, "#accounts tbody tr")) == 3)
        browser.find_element(By.ID, "login-uin").send_keys("20260004")
        browser.find_element(By.ID, "login-password").send_keys("demo0004")
        browser.find_element(By.ID, "login-button").click()
        self.wait.until(EC.visibility_of_element_located((By.ID, "captcha-image")))
        self.wait.until(lambda b: b.execute_script("return document.getElementById('captcha-image').naturalWidth") > 0)
        self.assertEqual(browser.find_element(By.ID, "login-message").text, "请输入验证码")
        first = browser.find_element(By.ID, "captcha-image").get_attribute("src")
        os.makedirs(ARTEFACTS, exist_ok=True)
        browser.save_screenshot(os.path.join(ARTEFACTS, "dashboard-login.png"))

        # 看不清，换一张: the picture that comes next is the one to read.
        browser.find_element(By.ID, "captcha-again").click()
        self.wait.until(lambda b: b.find_element(By.ID, "captcha-image").get_attribute("src") != first)
        answer = read_captcha(browser.find_element(By.ID, "captcha-image").get_attribute("src"), load_font(SRC))
        browser.find_element(By.ID, "captcha-text").send_keys(answer)
        browser.find_element(By.ID, "login-button").click()
        self.wait.until(lambda b: b.find_element(By.ID, "login-message").text == "登录成功，开始扫描")
        self.assertFalse(browser.find_element(By.ID, "captcha").is_displayed())
        self.service.wait_until(lambda: (self.service.account(20260004) or {}).get("state") == "scanning", 30,
                                "20260004 scanning")
        self.wait.until(lambda b: self.row(20260004).get_attribute("data-state") == "scanning")
        browser.save_screenshot(os.path.join(ARTEFACTS, "dashboard-logged-in.png"))

    def shown_uins(self):
        return [int(r.get_attribute("data-uin")) for r in self.browser.find_elements(By.CSS_SELECTOR, "#accounts tbody tr")]

    def test_many_accounts_come_a_page_at_a_time(self):
        browser = self.browser
        browser.get(f"http://127.0.0.1:{self.service.port}/#token={self.service.token}")
        self.wait.until(lambda b: len(self.shown_uins()) == 3)
        self.assertFalse(browser.find_element(By.ID, "pager").is_displayed(), "a pager for one page")
        browser.get("about:blank")  # a new fragment alone would not load the page again
        browser.get(f"http://127.0.0.1:{self.service.port}/#token={self.service.token}&per=2")
        pages = [("第 1 页（每页 2 个）", list(UINS[:2]), False, True),
                 ("第 2 页（每页 2 个）", list(UINS[2:]), True, False)]
        for step, (number, uins, previous, following) in enumerate(pages + pages[-2::-1]):
            if step == 1:
                browser.find_element(By.ID, "page-next").click()
            elif step == 2:
                browser.find_element(By.ID, "page-previous").click()
            self.wait.until(lambda b: self.shown_uins() == uins and b.find_element(By.ID, "page-number").text == number)
            self.assertEqual(browser.find_element(By.ID, "page-previous").is_enabled(), previous, number)
            self.assertEqual(browser.find_element(By.ID, "page-next").is_enabled(), following, number)
        # The counts above the table stay those of every account.
        self.assertIn("扫描中 3", browser.find_element(By.ID, "counts").text)
        os.makedirs(ARTEFACTS, exist_ok=True)
        browser.save_screenshot(os.path.join(ARTEFACTS, "dashboard-pages.png"))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)

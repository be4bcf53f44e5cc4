// The dashboard: the accounts of the service, their commands, one account's
// log and daily gains, and the number login. Every request carries the
// token; texts from the service are shown as text, never as markup.
"use strict";

const STATE_NAMES = { scanning: "扫描中", paused: "已暂停", stopped: "已停止", failing: "需要登录" };
const COMMANDS = {
  scanning: [["pause", "暂停"], ["stop", "停止扫描"]],
  paused: [["resume", "继续"], ["stop", "停止扫描"]],
  stopped: [["start", "开始扫描"]],
  failing: [],
};
const POLL_MS = 2000;
const GOLD_COLUMNS = ["gold_welcome", "gold_tycoon", "gold_help", "gold_gift", "gold_reward"];

let token = "";
let selected = 0;
let logLast = 0;
// Many accounts come a page at a time (`#per=N` sets how many): pageStarts
// holds the number each page starts after, from the first page to the one shown.
let pageSize = 100;
let pageStarts = [0];
let pageLastUin = 0;
let pageMore = false;
let listAsked = 0;

const $ = (id) => document.getElementById(id);

function takePageSize() {
  const match = /(?:^#|&)per=(\d+)/.exec(location.hash);
  if (match && Number(match[1]) > 0) pageSize = Number(match[1]);
}

function takeToken() {
  // A link may bring it in the fragment, which never reaches a server log.
  const match = /(?:^#|&)token=([0-9a-f]+)/.exec(location.hash);
  if (match) {
    sessionStorage.setItem("kestrune-token", match[1]);
    history.replaceState(null, "", location.pathname);
  }
  token = sessionStorage.getItem("kestrune-token") || "";
}

async function api(method, path, body) {
  const options = { method, headers: { Authorization: "Bearer " + token } };
  if (body !== undefined) {
    options.headers["Content-Type"] = "application/json";
    options.body = JSON.stringify(body);
  }
  const response = await fetch(path, options);
  if (response.status === 401 || response.status === 403) {
    showTokenForm();
    throw new Error("令牌无效");
  }
  const answer = await response.json().catch(() => ({ error: "请求失败：" + response.status }));
  if (!response.ok && answer.error === undefined && answer.errors === undefined)
    throw new Error("请求失败：" + response.status);
  return answer;
}

function showTokenForm() {
  $("dashboard").hidden = true;
  $("token-form").hidden = false;
  $("connection").textContent = "未连接";
}

function cell(row, text, className) {
  const td = row.insertCell();
  td.textContent = text;
  if (className) td.className = className;
  return td;
}

// "金币：123" shows as 123 in its column.
function statValue(text) {
  if (!text) return "-";
  const colon = text.indexOf("：");
  return colon < 0 ? text : text.slice(colon + 1);
}

function renderAccounts(answer) {
  const body = $("accounts").tBodies[0];
  body.replaceChildren();
  for (const account of answer.accounts) {
    const row = body.insertRow();
    row.dataset.uin = account.uin;
    row.dataset.state = account.state;
    if (account.uin === selected) row.classList.add("selected");
    cell(row, String(account.uin), "uin");
    const state = cell(row, "", "");
    const badge = document.createElement("span");
    badge.className = "state state-" + account.state;
    badge.textContent = STATE_NAMES[account.state] || account.state;
    state.appendChild(badge);
    cell(row, account.status, "status");
    cell(row, statValue(account.stats.gold));
    cell(row, statValue(account.stats.exp));
    cell(row, statValue(account.stats.welcome));
    cell(row, statValue(account.stats.praise));
    for (const gain of ["gold", "exp", "praise"]) cell(row, String(account.today[gain]), "today");
    const actions = cell(row, "", "actions");
    for (const [command, caption] of COMMANDS[account.state] || []) {
      const button = document.createElement("button");
      button.textContent = caption;
      button.dataset.command = command;
      button.addEventListener("click", (event) => {
        event.stopPropagation();
        command_(account.uin, command);
      });
      actions.appendChild(button);
    }
    if (account.state === "failing") {
      const button = document.createElement("button");
      button.textContent = "重新登录";
      button.addEventListener("click", (event) => {
        event.stopPropagation();
        $("login-uin").value = account.uin;
        $("login-password").focus();
      });
      actions.appendChild(button);
    }
    row.addEventListener("click", () => select(account.uin));
  }
  const c = answer.counts;
  $("counts").textContent = `扫描中 ${c.scanning} · 已暂停 ${c.paused} · 已停止 ${c.stopped} · 需要登录 ${c.failing}`;
}

function pageOfAccounts() {
  // The log of the selected account comes on its own: the list needs no lines.
  return api("GET", `/api/accounts?lines=0&after=${pageStarts.at(-1)}&count=${pageSize}`);
}

async function loadAccounts() {
  let answer = await pageOfAccounts();
  // The accounts of the page shown were removed: the page before it stands in.
  while (answer.accounts.length === 0 && pageStarts.length > 1) {
    pageStarts.pop();
    answer = await pageOfAccounts();
  }
  return answer;
}

function showPager(answer) {
  const page = pageStarts.length;
  pageMore = answer.more;
  pageLastUin = answer.accounts.length ? answer.accounts.at(-1).uin : pageStarts.at(-1);
  $("pager").hidden = page === 1 && !answer.more;
  $("page-previous").disabled = page === 1;
  $("page-next").disabled = !answer.more;
  $("page-number").textContent = `第 ${page} 页（每页 ${pageSize} 个）`;
}

function turnPage(step) {
  if (step > 0 && pageMore) pageStarts.push(pageLastUin);
  else if (step < 0 && pageStarts.length > 1) pageStarts.pop();
  else return;
  refresh();
}

async function refresh() {
  if (!token) return showTokenForm();
  const asked = ++listAsked;
  try {
    const answer = await loadAccounts();
    // A page turned meanwhile: the newer answer shows.
    if (asked !== listAsked) return;
    renderAccounts(answer);
    showPager(answer);
    $("dashboard").hidden = false;
    $("token-form").hidden = true;
    $("connection").textContent = "已连接 · " + new Date().toLocaleTimeString("zh-CN", { hour12: false });
    if (selected) await refreshLog();
  } catch (error) {
    $("connection").textContent = error.message;
  }
}

async function command_(uin, command) {
  const path = uin ? `/api/accounts/${uin}/${command}` : `/api/accounts/all/${command}`;
  try {
    const answer = await api("POST", path);
    $("message").textContent = (answer.errors || []).map((e) => `${e.uin}：${e.error}`).join("；");
    $("message").classList.add("error");
  } catch (error) {
    $("message").textContent = error.message;
  }
  refresh();
}

async function select(uin) {
  selected = uin;
  logLast = 0;
  $("detail").hidden = false;
  $("detail-uin").textContent = String(uin);
  $("log").replaceChildren();
  for (const row of $("accounts").tBodies[0].rows) row.classList.toggle("selected", Number(row.dataset.uin) === uin);
  await Promise.all([refreshLog(), drawChart(uin)]);
}

async function refreshLog() {
  const uin = selected;
  const page = await api("GET", `/api/accounts/${uin}/log?after=${logLast}&count=500`);
  if (uin !== selected || page.error) return;
  const list = $("log");
  if (logLast === 0 && page.first > 1) list.start = page.first;
  for (const line of page.lines) {
    const item = document.createElement("li");
    item.textContent = line;
    list.appendChild(item);
  }
  if (page.lines.length) {
    logLast = page.first + page.lines.length - 1;
    list.scrollTop = list.scrollHeight;
  }
}

function day(offset) {
  const date = new Date(Date.now() + offset * 86400000);
  const pad = (n) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

// The last 14 days' gold, one bar a day, drawn as SVG.
async function drawChart(uin) {
  const days = await api("GET", `/api/accounts/${uin}/history?per=day&from=${day(-13)}&to=${day(0)}`);
  if (uin !== selected || !Array.isArray(days)) return;
  const gold = new Map(days.map((d) => [d.period, GOLD_COLUMNS.reduce((sum, c) => sum + (d[c] || 0), 0)]));
  const labels = Array.from({ length: 14 }, (_, i) => day(i - 13));
  const values = labels.map((d) => gold.get(d) || 0);
  const top = Math.max(1, ...values);
  const ns = "http://www.w3.org/2000/svg";
  const svg = document.createElementNS(ns, "svg");
  svg.setAttribute("viewBox", "0 0 700 160");
  labels.forEach((label, i) => {
    const height = Math.round((values[i] / top) * 120);
    const bar = document.createElementNS(ns, "rect");
    bar.setAttribute("class", "bar");
    bar.setAttribute("x", 10 + i * 49);
    bar.setAttribute("y", 135 - height);
    bar.setAttribute("width", 36);
    bar.setAttribute("height", height);
    svg.appendChild(bar);
    const value = document.createElementNS(ns, "text");
    value.setAttribute("x", 12 + i * 49);
    value.setAttribute("y", 130 - height);
    value.textContent = values[i] ? String(values[i]) : "";
    svg.appendChild(value);
    const text = document.createElementNS(ns, "text");
    text.setAttribute("x", 12 + i * 49);
    text.setAttribute("y", 152);
    text.textContent = label.slice(5);
    svg.appendChild(text);
  });
  $("chart").replaceChildren(svg);
  if (!days.length) {
    const empty = document.createElement("p");
    empty.textContent = "还没有记录的轮次";
    $("chart").appendChild(empty);
  }
}

function showLoginStep(step) {
  const captcha = step.result === "captcha";
  $("captcha").hidden = !captcha;
  if (captcha) {
    $("captcha-image").src = step.image;
    $("captcha-text").value = "";
    $("captcha-text").focus();
  }
  const texts = { logged_in: "登录成功，开始扫描", captcha: "请输入验证码" };
  $("login-message").textContent = step.error || texts[step.result] || step.message || "";
  $("login-message").classList.toggle("error", step.result === "failed" || step.error !== undefined);
  if (step.result === "logged_in") {
    $("login-password").value = "";
    refresh();
  }
}

async function logIn(event) {
  event.preventDefault();
  const uin = $("login-uin").value.trim();
  const body = { password: $("login-password").value };
  if (!$("captcha").hidden) body.captcha = $("captcha-text").value.trim();
  $("login-button").disabled = true;
  $("login-message").textContent = "正在登录……";
  try {
    showLoginStep(await api("POST", `/api/accounts/${encodeURIComponent(uin)}/login`, body));
  } catch (error) {
    $("login-message").textContent = error.message;
  } finally {
    $("login-button").disabled = false;
  }
}

async function newCaptcha(event) {
  event.preventDefault();
  const uin = $("login-uin").value.trim();
  showLoginStep(await api("POST", `/api/accounts/${encodeURIComponent(uin)}/login`, { new_captcha: true }));
}

$("token-entry").addEventListener("submit", (event) => {
  event.preventDefault();
  token = $("token").value.trim();
  sessionStorage.setItem("kestrune-token", token);
  refresh();
});
for (const button of document.querySelectorAll("[data-all]"))
  button.addEventListener("click", () => command_(0, button.dataset.all));
$("login-form").addEventListener("submit", logIn);
$("captcha-again").addEventListener("click", newCaptcha);
$("page-previous").addEventListener("click", () => turnPage(-1));
$("page-next").addEventListener("click", () => turnPage(1));

takePageSize();
takeToken();
refresh();
setInterval(refresh, POLL_MS);

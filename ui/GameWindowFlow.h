#pragma once
// "打开游戏": the shown account's game page in the game window, with the
// keys of its last completed key fetch, taken after the scan stopped. The game lets an account play from one place only,
// so the scan stops before the window opens.

#include <QUrl>

#include <functional>

class CVendraWrapDlg;
class QWidget;
struct Endpoints;
struct GameKeys;

enum class GamePlatform { Qzone, Pengyou };

// The platform's game page with the keys in the order openid, openkey, pfkey.
QUrl GamePageUrl(const Endpoints& endpoints, GamePlatform platform, const GameKeys& keys);

// Shows the game window for the address; COpenGameDlg unless a test puts
// something else in its place.
using GameWindowShow = std::function<void(const QUrl&)>;

// The whole flow for the panel: no keys yet is told and nothing else
// happens; otherwise the user is asked, the scan stopped and the window shown.
void OpenGameWindow(CVendraWrapDlg& panel, const Endpoints& endpoints, GamePlatform platform, QWidget* parent,
                    const GameWindowShow& show);

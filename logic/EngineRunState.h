#pragma once

// What the account panel asked of its engine; polled by the scan thread.
enum class EngineRunState : int {
    Stopped = 0,
    Running = 1,
    Paused = 2,
};

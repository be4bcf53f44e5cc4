#pragma once
#include "app/Options.h"

// The program without its window, until Ctrl+C; its exit status.
int RunHeadless(const Options& options);

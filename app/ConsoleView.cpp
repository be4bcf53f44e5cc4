/*
 * Builds each line whole, prefix first, then writes it under one process-wide lock and flushes, so
 * lines from several views appear at once and unbroken.
 */
#include "app/ConsoleView.h"

#include <cstdio>
#include <mutex>

void ConsoleView::Print(const std::string& line)
{
    static std::mutex lock;
    std::lock_guard guard(lock);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void ConsoleView::AppendLog(const std::string& line)
{
    Print(prefix_ + line);
}

void ConsoleView::ShowStatus(const std::string& text)
{
    Print(prefix_ + "<" + text + ">");
}

void ConsoleView::ShowStats(const StatsTexts& texts)
{
    Print(prefix_ + texts.gold + "  " + texts.exp + "  " + texts.welcome + "  " + texts.praise);
}

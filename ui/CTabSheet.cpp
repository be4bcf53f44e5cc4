/*
 * Adds pages up to kMaxPages and refuses further ones untouched.
 */
#include "ui/CTabSheet.h"

bool CTabSheet::AddPage(QWidget* page, const QString& title)
{
    if (count() >= kMaxPages)
        return false;
    addTab(page, title);
    return true;
}

#pragma once
// How every dialog of the program is framed: a title bar with the close
// button and no maximise button, opened centred on the main window.
// A fixed dialog keeps the size its layout asks for; a resizable one can
// grow, but never shrinks below what its controls need.

#include <Qt>

class QDialog;

enum class DialogSizing { Fixed, Resizable };

void FrameDialog(QDialog& dialog, DialogSizing sizing);
// The frame alone, for a box that sizes itself (the message boxes).
void FrameBox(QDialog& box);

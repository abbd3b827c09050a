#pragma once
// Serves the commands whose dialogs and documents live in their subsystems:
// instrument, temperament, base frequency, MIDI device, the warm-up window,
// the help documents and the about box.
class CMainFrame;
class KeyboardView;

void ConnectDialogCommands(CMainFrame& frame, KeyboardView& view);

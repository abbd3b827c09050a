#pragma once
// The numeric identifiers of the user's commands. Menus, toolbar buttons and
// accelerators all name a command by its identifier, and one handler serves
// it whichever way it was given. The texts are in app/ui/CommandTable.
namespace CommandId {

// File
constexpr int FileNew = 57600;     // Ctrl+N only: no menu item, no button
constexpr int FileOpen = 57601;
constexpr int FileSave = 57603;
constexpr int FileSaveAs = 57604;
constexpr int FilePrint = 57607;   // Ctrl+P: no handler, no effect
constexpr int FileMru1 = 57616;    // the recent files: 57616..57619
constexpr int AppExit = 57665;
constexpr int AppAbout = 57664;

// Standard edit and pane keys: no handler, no effect.
constexpr int EditCopy = 57634;
constexpr int EditCut = 57635;
constexpr int EditPaste = 57637;
constexpr int EditUndo = 57643;
constexpr int NextPane = 57680;
constexpr int PrevPane = 57681;

// Standard MIDI Files: the selected memory out, all eight out, one in.
constexpr int FileExportSmf = 32830;
constexpr int FileExportAllSmf = 32831;
constexpr int FileImportSmf = 32832;

// Settings
constexpr int MidiDevice = 32775;
constexpr int Instrument = 1020;
constexpr int Temperament = 32808;
constexpr int BaseFrequency = 32823;
constexpr int PitchMeter = 32833;  // the pitch meter window, Ctrl+M
constexpr int WarmUp = 32850;  // the warm-up window, Ctrl+W

// Help
constexpr int HelpReadMe = 32819;
constexpr int HelpTuningFile = 32821;

// Memories and recording: memory 1 is 32779, memory n (2..8) 32779 + n
// (32780 is not used); record 32788.
constexpr int Memory1 = 32779;
constexpr int Record = 32788;
constexpr int Memory(int index) { return index == 0 ? Memory1 : 32780 + index; }

// MIDI ports: open and start (connect), stop and close (disconnect).
constexpr int Connect = 32773;
constexpr int Disconnect = 32772;

}  // namespace CommandId

/*
 * Turns a MIDI Out failure into one of two translated messages for the user, or an empty text when
 * nothing failed.
 */
#include "midi/ui/MidiOutErrorText.h"

#include <QCoreApplication>

namespace {
// Marked for translation under the "CMidiPort" context; the translate calls below must name that
// same context to find them.
const char* const kSysExPrepareFailed =
    QT_TRANSLATE_NOOP("CMidiPort", "SysExバッファの準備に失敗しました");
const char* const kSysExWriteFailed =
    QT_TRANSLATE_NOOP("CMidiPort", "SysExバッファの書き込みに失敗しました");
}  // namespace

QString MidiOutErrorText(MidiOutError error) {
    switch (error) {
        case MidiOutError::None:
            return QString();
        case MidiOutError::NotOpen:
        case MidiOutError::InvalidMessage:
            return QCoreApplication::translate("CMidiPort", kSysExPrepareFailed);
        case MidiOutError::DeviceGone:
        case MidiOutError::DeviceFailed:
            return QCoreApplication::translate("CMidiPort", kSysExWriteFailed);
    }
    // Reached only for a value that no case above names.
    return QString();
}

#pragma once
// The document: the name and path under which the eight memories were last
// opened or saved, and whether they changed since. It holds no data of its
// own; the memories are the keyboard view's, reached through a pointer.
//
// The program never asks whether to save: SaveModified() clears the flag and
// agrees, before a new document, an open and closing the program alike.
#include <QObject>
#include <QString>

#include "memory/PhraseSet.h"

class CRuziZidDoc : public QObject {
    Q_OBJECT
public:
    explicit CRuziZidDoc(QObject* parent = nullptr);

    // The view's eight memories (set when the view has created them).
    void SetMemories(MemoryArray* memories) { m_pMemories = memories; }

    // Ctrl+N: an untitled document, "無題", with no path. The memories stay
    // as they are.
    bool OnNewDocument();
    // Reads the memories from `path`. On success the document takes the
    // file's name and is unmodified; on failure ("読み込みに失敗しました" has
    // been shown) nothing changes.
    bool OnOpenDocument(const QString& path);
    // Writes the memories to `path`. On success the document takes the
    // file's name and is unmodified; on failure ("書き込みに失敗しました" has
    // been shown) nothing changes.
    bool OnSaveDocument(const QString& path);
    bool SaveModified();

    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    bool IsModified() const { return m_bModified; }
    QString GetPathName() const { return m_strPathName; }
    QString GetTitle() const { return m_strTitle; }

    static QString UntitledTitle();

signals:
    void titleChanged(const QString& title);

private:
    void SetPathName(const QString& path);

    MemoryArray* m_pMemories = nullptr;
    QString m_strPathName;
    QString m_strTitle = UntitledTitle();
    bool m_bModified = false;
};

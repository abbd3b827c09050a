#pragma once
// The document: the name and path under which the eight memories were last
// opened or saved, and whether they changed since. It holds no data of its
// own; the memories are the keyboard view's, reached through a pointer.
//
// Reading a file and replacing the memories are two steps (ReadDocument,
// TakeDocument), so that the frame can ask whether to save the changes in
// between, once it knows the file reads, and Cancel leaves everything as it
// was. Every failure is told here, with the file and the reason.
#include <QObject>
#include <QString>
#include <memory>

#include "memory/PhraseSet.h"

class CMemoryReader;

class MemoriesDocument : public QObject {
    Q_OBJECT
public:
    explicit MemoriesDocument(QObject* parent = nullptr);
    ~MemoriesDocument() override;

    // The view's eight memories (set when the view has created them).
    void SetMemories(MemoryArray* memories) { m_pMemories = memories; }

    // Ctrl+N: an untitled document, "無題", with no path. The memories stay
    // as they are, and so does the modified flag: changes not yet saved are
    // the untitled document's now.
    bool OnNewDocument();

    // Reads `path` without touching the memories. Null when the file cannot
    // be read or is no memory document: "読み込みに失敗しました" has been
    // shown with the file and the reason.
    std::unique_ptr<CMemoryReader> ReadDocument(const QString& path) const;
    // The memories take what `reader` read from `path`; the document takes
    // the file's name and is unmodified. Values that did not read as written
    // are then shown with their lines.
    void TakeDocument(const CMemoryReader& reader, const QString& path);
    // ReadDocument, then TakeDocument: false (nothing changed) if unread.
    bool OnOpenDocument(const QString& path);
    // The memories take a recovery copy's contents (app/CRecoveryCopy.h);
    // the document becomes `documentPath` (empty: untitled) again, modified,
    // since nothing of it is saved there.
    void TakeRecovered(const CMemoryReader& reader, const QString& documentPath);

    // Writes the memories to `path`. On success the document takes the
    // file's name and is unmodified; on failure "書き込みに失敗しました" has
    // been shown with the file and the system's words, and nothing changes.
    bool OnSaveDocument(const QString& path);

    void SetModifiedFlag(bool modified = true);
    bool IsModified() const { return m_bModified; }
    QString GetPathName() const { return m_strPathName; }
    QString GetTitle() const { return m_strTitle; }

    static QString UntitledTitle();

signals:
    void titleChanged(const QString& title);
    void modifiedChanged(bool modified);

private:
    void SetPathName(const QString& path);
    void ShowProblems(const CMemoryReader& reader, const QString& path) const;

    MemoryArray* m_pMemories = nullptr;
    QString m_strPathName;
    QString m_strTitle = UntitledTitle();
    bool m_bModified = false;
};

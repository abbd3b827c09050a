#include "app/CRuziZidDoc.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "memory/MemoryDocument.h"

CRuziZidDoc::CRuziZidDoc(QObject* parent) : QObject(parent) {}

bool CRuziZidDoc::OnNewDocument() {
    SetPathName(QString());
    m_bModified = false;
    return true;
}

bool CRuziZidDoc::OnOpenDocument(const QString& path) {
    if (!m_pMemories || !ReadMemoriesFromFile(path, *m_pMemories)) return false;
    SetPathName(path);
    m_bModified = false;
    return true;
}

bool CRuziZidDoc::OnSaveDocument(const QString& path) {
    if (!m_pMemories || !WriteMemoriesToFile(path, *m_pMemories)) return false;
    SetPathName(path);
    m_bModified = false;
    return true;
}

bool CRuziZidDoc::SaveModified() {
    m_bModified = false;
    return true;
}

void CRuziZidDoc::SetPathName(const QString& path) {
    m_strPathName = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    m_strTitle = path.isEmpty() ? UntitledTitle() : QFileInfo(path).fileName();
    emit titleChanged(m_strTitle);
}

QString CRuziZidDoc::UntitledTitle() { return tr("無題"); }

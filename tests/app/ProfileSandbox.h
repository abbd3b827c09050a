#pragma once
// Points the profile (QSettings of "Hollinwerk" / "カンヴォクサ") and the
// user's data folder (XDG_DATA_HOME: the user's tuning.txt and read-me) at
// temporary folders for the whole test program, so that no test reads or
// writes the real user's settings or files. Included by the test files that make a
// view or a frame; the environment is registered once per program.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <memory>

#include "app/CProfile.h"

class ProfileSandbox : public ::testing::Environment {
public:
    void SetUp() override {
        m_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_dir->isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir->path());
        m_data = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_data->isValid());
        qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
    }
    void TearDown() override {
        m_dir.reset();
        m_data.reset();
    }
    static QString ProfileFile() {
        return QSettings(CProfile::kOrganization, CProfile::kApplication).fileName();
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_data;
};

inline ::testing::Environment* const kProfileSandbox =
    ::testing::AddGlobalTestEnvironment(new ProfileSandbox);

// Empties the profile (a test's own starting point).
inline void ClearProfile() {
    QSettings settings(CProfile::kOrganization, CProfile::kApplication);
    settings.clear();
    settings.sync();
}

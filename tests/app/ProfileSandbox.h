#pragma once
// Points the profile (QSettings of "Hollinwerk" / "カンヴォクサ") at a
// temporary folder for the whole test program, so that no test reads or
// writes the real user's settings. Included by the test files that make a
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
    }
    void TearDown() override { m_dir.reset(); }
    static QString ProfileFile() {
        return QSettings(CProfile::kOrganization, CProfile::kApplication).fileName();
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

inline ::testing::Environment* const kProfileSandbox =
    ::testing::AddGlobalTestEnvironment(new ProfileSandbox);

// Empties the profile (a test's own starting point).
inline void ClearProfile() {
    QSettings settings(CProfile::kOrganization, CProfile::kApplication);
    settings.clear();
    settings.sync();
}

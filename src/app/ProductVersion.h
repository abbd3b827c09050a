#pragma once
// The product name with its version, as the about box and --version show it.
#include <QString>

inline const QString kProductVersion = QStringLiteral("カンヴォクサ 1.65");

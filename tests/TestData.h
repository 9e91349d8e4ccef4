#pragma once

// The fixtures under tests/data, wherever the tests run from.
#include <QString>

inline QString TestData(const QString& name)
{
    return qEnvironmentVariable("VIRESKA_TEST_DATA") + QLatin1Char('/') + name;
}
